/*
 * Gives every Qt-backed control its stored state and its property table. Most setters record
 * values in members and push them to the widget when one exists. Constructor later makes the
 * widget on the window's content area, and applyToWidget copies the stored values across, so
 * values set before creation still take effect. DesktopTextControl adds font settings that rebuild
 * the whole QFont on each change.
 */
#include "platform/ui/DesktopUIControl.h"

#include <QFont>

#include "platform/Exceptions.h"
#include "platform/ui/DesktopWindow.h"
#include "platform/ui/MainThread.h"

namespace platform {

namespace {
using Control = DesktopUIControl;
using PT = PropertyType;

// Wraps Property for DesktopUIControl so each captureless lambda below converts to a plain setter
// function.
template <class V>
PropertyInfo P(std::string name, PT type, void (*set)(Control&, V)) {
  return Property<Control, V>(std::move(name), type, set);
}
}  // namespace

DesktopUIControl::~DesktopUIControl() {
  // QPointer is null once Qt has deleted the widget with its parent; otherwise deletion waits for
  // the event loop.
  if (widget_) widget_->deleteLater();
}

const ClassInfo& DesktopUIControl::Class() {
  static const ClassInfo info(
      "DesktopUIControl", &DesktopControl::Class(),
      {P<std::int64_t>("Left", PT::Integer,
                       [](Control& c, std::int64_t v) {
                         // Each geometry property changes one edge and passes the other three
                         // unchanged: setting Left to 10 on a control at 0,0,80,20 gives
                         // 10,0,80,20.
                         c.setGeometry(static_cast<int>(v), c.top_, c.width_, c.height_);
                       }),
       P<std::int64_t>("Top", PT::Integer,
                       [](Control& c, std::int64_t v) {
                         c.setGeometry(c.left_, static_cast<int>(v), c.width_, c.height_);
                       }),
       P<std::int64_t>("Width", PT::Integer,
                       [](Control& c, std::int64_t v) {
                         c.setGeometry(c.left_, c.top_, static_cast<int>(v), c.height_);
                       }),
       P<std::int64_t>("Height", PT::Integer,
                       [](Control& c, std::int64_t v) {
                         c.setGeometry(c.left_, c.top_, c.width_, static_cast<int>(v));
                       }),
       P<bool>("Enabled", PT::Boolean, [](Control& c, bool v) { c.setEnabled(v); }),
       P<bool>("Visible", PT::Boolean, [](Control& c, bool v) { c.setVisible(v); }),
       P<bool>("TabStop", PT::Boolean,
               [](Control& c, bool v) {
                 // TabStop and AllowTabStop share one flag, so whichever is set last decides the
                 // focus policy.
                 c.tabStop_ = v;
                 if (c.widget_) c.widget_->setFocusPolicy(v ? Qt::StrongFocus : Qt::NoFocus);
               }),
       P<bool>("AllowTabStop", PT::Boolean,
               [](Control& c, bool v) {
                 c.tabStop_ = v;
                 if (c.widget_) c.widget_->setFocusPolicy(v ? Qt::StrongFocus : Qt::NoFocus);
               }),
       P<const std::string&>("Tooltip", PT::String,
                             [](Control& c, const std::string& v) {
                               // Applied only to an existing widget; no copy is stored for
                               // applyToWidget.
                               if (c.widget_) c.widget_->setToolTip(QString::fromStdString(v));
                             }),
       Kept("LockLeft", PT::Boolean), Kept("LockTop", PT::Boolean), Kept("LockRight", PT::Boolean),
       Kept("LockBottom", PT::Boolean), Kept("TabIndex", PT::Integer),
       Kept("TabPanelIndex", PT::Integer), Kept("PanelIndex", PT::Integer),
       Kept("AllowAutoDeactivate", PT::Boolean), Kept("Transparent", PT::Boolean),
       Kept("InitialParent", PT::String)});
  return info;
}

void DesktopUIControl::Constructor() {
  CheckMainThread();
  auto window = window_.lock();
  // The window is held weakly and set through setWindow, as DesktopWindow::New does; without a
  // live window there is no parent widget.
  if (!window) throw NilObjectException("NilObjectException: control has no window");
  // createWidget must return a non-null widget, since applyToWidget uses it without a check.
  widget_ = createWidget(window->content());
  applyToWidget();
}

void DesktopUIControl::applyToWidget() {
  applyGeometry();
  widget_->setEnabled(enabled_);
  widget_->setVisible(visible_);
  // StrongFocus lets both Tab and clicks focus the widget; NoFocus removes it from the tab chain.
  widget_->setFocusPolicy(tabStop_ ? Qt::StrongFocus : Qt::NoFocus);
}

void DesktopUIControl::applyGeometry() {
  if (widget_) widget_->setGeometry(left_, top_, width_, height_);
}

bool DesktopUIControl::Enabled() const {
  CheckMainThread();
  return enabled_;
}

void DesktopUIControl::setEnabled(bool enabled) {
  CheckMainThread();
  enabled_ = enabled;
  if (widget_) widget_->setEnabled(enabled);
}

bool DesktopUIControl::Visible() const {
  CheckMainThread();
  return visible_;
}

void DesktopUIControl::setVisible(bool visible) {
  CheckMainThread();
  visible_ = visible;
  if (widget_) widget_->setVisible(visible);
}

void DesktopUIControl::setGeometry(int left, int top, int width, int height) {
  // Values are stored even before the widget exists and reach it through applyGeometry now or
  // through applyToWidget later.
  CheckMainThread();
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  applyGeometry();
}

const ClassInfo& DesktopTextControl::Class() {
  using T = DesktopTextControl;
  static const ClassInfo info("DesktopTextControl", &DesktopUIControl::Class(),
                              {Property<T, const std::string&>("FontName", PT::String,
                                                               [](T& c, const std::string& v) {
                                                                 // Each font property stores its value and rebuilds
                                                                 // the whole font, so setters may come in any order.
                                                                 c.fontName_ = v;
                                                                 c.applyFont();
                                                               }),
                               Property<T, float>("FontSize", PT::Single,
                                                  [](T& c, float v) {
                                                    c.fontSize_ = v;
                                                    c.applyFont();
                                                  }),
                               Kept("FontUnit", PT::ByteEnumeration),
                               Property<T, bool>("Bold", PT::Boolean,
                                                 [](T& c, bool v) {
                                                   c.bold_ = v;
                                                   c.applyFont();
                                                 }),
                               Property<T, bool>("Italic", PT::Boolean,
                                                 [](T& c, bool v) {
                                                   c.italic_ = v;
                                                   c.applyFont();
                                                 }),
                               Property<T, bool>("Underline", PT::Boolean, [](T& c, bool v) {
                                 c.underline_ = v;
                                 c.applyFont();
                               })});
  return info;
}

void DesktopTextControl::applyToWidget() {
  DesktopUIControl::applyToWidget();
  applyFont();
}

void DesktopTextControl::applyFont() {
  // Font settings made before the widget exists are applied later by applyToWidget.
  if (!widget()) return;
  // "System" is a compact interface sans whose metrics fit the fixed layout; sizes are pixels.
  QFont font;
  // An empty name counts as System and gets the fallback list, tried in order.
  if (fontName_ == "System" || fontName_.empty()) {
    font.setFamilies({"Liberation Sans", "Arimo", "Nimbus Sans", "Arial", "Helvetica"});
  } else {
    font.setFamily(QString::fromStdString(fontName_));
  }
  // A size of 0 or less keeps the default font size; otherwise the float is truncated, so 12.7
  // gives 12 pixels.
  if (fontSize_ > 0) font.setPixelSize(static_cast<int>(fontSize_));
  font.setBold(bold_);
  font.setItalic(italic_);
  font.setUnderline(underline_);
  widget()->setFont(font);
}

}  // namespace platform
