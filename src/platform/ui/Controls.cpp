/*
 * Implements three Qt-backed controls. Each keeps its state in fields, writes it to the widget
 * when one exists, and pushes the whole state in applyToWidget after the base class's. Each
 * ClassInfo table routes named properties to the setters. Setters check that they run on the main
 * thread. The radio button's Value comes back from Qt through its toggled signal.
 */
#include "platform/ui/Controls.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "platform/ui/MainThread.h"

namespace platform {

namespace {
using PT = PropertyType;
}

// --- DesktopButton

const ClassInfo& DesktopButton::Class() {
  using B = DesktopButton;
  static const ClassInfo info(
      "DesktopButton", &DesktopTextControl::Class(),
      {Property<B, const std::string&>("Caption", PT::String,
                                       [](B& b, const std::string& v) { b.setCaption(v); }),
       Kept("MacButtonStyle", PT::Enumeration), Kept("Cancel", PT::Boolean),
       Kept("Default", PT::Boolean)});
  return info;
}

QWidget* DesktopButton::createWidget(QWidget* parent) {
  auto* button = new QPushButton(parent);
  // The button serves as the connection's context, so the connection ends with the widget; the
  // lambda captures this control.
  QObject::connect(button, &QPushButton::clicked, button, [this] { raiseEvent(events::Pressed); });
  return button;
}

void DesktopButton::applyToWidget() {
  DesktopTextControl::applyToWidget();
  // The cast relies on createWidget having built a QPushButton.
  static_cast<QPushButton*>(widget())->setText(QString::fromStdString(caption_));
}

void DesktopButton::setCaption(std::string caption) {
  CheckMainThread();
  caption_ = std::move(caption);
  if (widget()) static_cast<QPushButton*>(widget())->setText(QString::fromStdString(caption_));
}

void DesktopButton::Press() {
  CheckMainThread();
  // Like a click, it does nothing without a widget or while the widget is disabled.
  if (widget() && widget()->isEnabled()) raiseEvent(events::Pressed);
}

// --- DesktopLabel

struct LabelProperties {
  // A friend of DesktopLabel, so the ClassInfo setters can reach its private fields.
  static void multiLine(DesktopLabel& l, bool v) {
    l.multiLine_ = v;
    if (l.widget()) static_cast<QLabel*>(l.widget())->setWordWrap(v);
  }
  static void alignment(DesktopLabel& l, std::int64_t v) {
    l.alignment_ = v;
    // Reapplies the whole state, since the horizontal alignment is combined with vertical centring
    // there.
    if (l.widget()) l.applyToWidget();
  }
};

const ClassInfo& DesktopLabel::Class() {
  using L = DesktopLabel;
  static const ClassInfo info(
      "DesktopLabel", &DesktopTextControl::Class(),
      {Property<L, const std::string&>("Text", PT::String,
                                       [](L& l, const std::string& v) { l.setText(v); }),
       Property<L, bool>("MultiLine", PT::Boolean, &LabelProperties::multiLine),
       Kept("Selectable", PT::Boolean),
       Property<L, std::int64_t>("TextAlignment", PT::Enumeration, &LabelProperties::alignment)});
  return info;
}

QWidget* DesktopLabel::createWidget(QWidget* parent) {
  return new QLabel(parent);
}

void DesktopLabel::applyToWidget() {
  DesktopTextControl::applyToWidget();
  auto* label = static_cast<QLabel*>(widget());
  label->setText(QString::fromStdString(text_));
  label->setWordWrap(multiLine_);
  // 2 centres, 3 right-aligns, and any other value, 0 included, left-aligns; text is always
  // vertically centred.
  const Qt::Alignment horizontal = alignment_ == 2   ? Qt::AlignHCenter
                                   : alignment_ == 3 ? Qt::AlignRight
                                                     : Qt::AlignLeft;
  label->setAlignment(horizontal | Qt::AlignVCenter);
  QPalette palette = label->palette();
  const Color c = textColor_.color();
  // The text colour goes through the palette's WindowText role.
  palette.setColor(QPalette::WindowText, QColor(c.red, c.green, c.blue));
  label->setPalette(palette);
}

void DesktopLabel::setText(std::string text) {
  CheckMainThread();
  text_ = std::move(text);
  if (widget()) static_cast<QLabel*>(widget())->setText(QString::fromStdString(text_));
}

void DesktopLabel::setTextColor(const ColorGroup& color) {
  CheckMainThread();
  textColor_ = color;
  if (widget()) applyToWidget();
}

// --- DesktopRadioButton

const ClassInfo& DesktopRadioButton::Class() {
  using R = DesktopRadioButton;
  static const ClassInfo info(
      "DesktopRadioButton", &DesktopTextControl::Class(),
      {Property<R, const std::string&>("Caption", PT::String,
                                       [](R& r, const std::string& v) { r.setCaption(v); }),
       Property<R, bool>("Value", PT::Boolean, [](R& r, bool v) { r.setValue(v); })});
  return info;
}

QWidget* DesktopRadioButton::createWidget(QWidget* parent) {
  auto* radio = new QRadioButton(parent);
  // Every radio button on the content area belongs to the window's one exclusive group.
  radio->setAutoExclusive(true);
  // toggled also fires for setChecked and when the exclusive group unchecks another button; the
  // comparison keeps a call that leaves value_ unchanged from raising ValueChanged.
  QObject::connect(radio, &QRadioButton::toggled, radio, [this](bool checked) {
    if (checked == value_) return;
    value_ = checked;
    raiseEvent(events::ValueChanged);
  });
  return radio;
}

void DesktopRadioButton::applyToWidget() {
  DesktopTextControl::applyToWidget();
  auto* radio = static_cast<QRadioButton*>(widget());
  radio->setText(QString::fromStdString(caption_));
  radio->setChecked(value_);
}

void DesktopRadioButton::setCaption(std::string caption) {
  CheckMainThread();
  caption_ = std::move(caption);
  if (widget()) static_cast<QRadioButton*>(widget())->setText(QString::fromStdString(caption_));
}

bool DesktopRadioButton::Value() const {
  CheckMainThread();
  return value_;
}

void DesktopRadioButton::setValue(bool value) {
  CheckMainThread();
  if (widget()) {
    static_cast<QRadioButton*>(widget())->setChecked(value);  // toggled() updates value_
  } else {
    // With no widget, no event is raised; applyToWidget later sets the stored value on the new
    // widget.
    value_ = value;
  }
}

}  // namespace platform
