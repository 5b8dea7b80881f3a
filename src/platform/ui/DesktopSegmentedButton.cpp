/*
 * Implements a row of exclusive toggle buttons, one per Segment. createWidget makes an empty box
 * with a margin-free horizontal layout and an exclusive button group. rebuildSegments replaces
 * every button from segments_ each time segments are added or resized. selected_ is the shared
 * selection: clicks write it through the group, and setSelectedSegmentIndex writes it and checks
 * the matching button.
 */
#include "platform/ui/DesktopSegmentedButton.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

#include "platform/ui/MainThread.h"

namespace platform {

namespace {
using PT = PropertyType;
}

const ClassInfo& Segment::Class() {
  static const ClassInfo info("Segment", &Object::Class(), {});
  return info;
}

const ClassInfo& DesktopSegmentedButton::Class() {
  using S = DesktopSegmentedButton;
  static const ClassInfo info(
      "DesktopSegmentedButton", &DesktopUIControl::Class(),
      {Property<S, std::int64_t>("MacButtonStyle", PT::Enumeration,
                                 [](S& s, std::int64_t v) { s.setMacButtonStyle(v); }),
       Property<S, std::int64_t>("SelectionStyle", PT::Enumeration,
                                 [](S& s, std::int64_t v) { s.setSelectionStyle(v); })});
  return info;
}

QWidget* DesktopSegmentedButton::createWidget(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  group_ = new QButtonGroup(box);
  group_->setExclusive(true);
  // Button ids are segment indices, so a click stores that index directly.
  QObject::connect(group_, &QButtonGroup::idClicked, box, [this](int id) { selected_ = id; });
  return box;
}

void DesktopSegmentedButton::AddSegment(const std::shared_ptr<Segment>& segment) {
  segments_.push_back(segment);
  rebuildSegments();
}

void DesktopSegmentedButton::ResizeSegmentsToFit() {
  if (segments_.empty()) return;
  // Integer division drops the remainder: 100 pixels over 3 segments gives 33 each, leaving 1
  // unused.
  const std::int64_t share = Width() / static_cast<std::int64_t>(segments_.size());
  for (auto& segment : segments_) segment->Width = share;
  rebuildSegments();
}

std::shared_ptr<Segment> DesktopSegmentedButton::SegmentAt(std::int64_t index) const {
  if (index < 0 || index >= SegmentCount()) return nullptr;
  return segments_[static_cast<std::size_t>(index)];
}

std::int64_t DesktopSegmentedButton::SelectedSegmentIndex() const {
  CheckMainThread();
  return selected_;
}

void DesktopSegmentedButton::setSelectedSegmentIndex(std::int64_t index) {
  CheckMainThread();
  selected_ = index;
  // An index with no button, such as -1 or one past the end, is still stored but checks nothing.
  if (group_) {
    if (auto* button = group_->button(static_cast<int>(index))) button->setChecked(true);
  }
}

void DesktopSegmentedButton::rebuildSegments() {
  // Before createWidget there is nothing to build; segments stay in segments_ until a later
  // rebuild.
  if (!widget() || !group_) return;
  for (QAbstractButton* old : group_->buttons()) {
    group_->removeButton(old);
    // Deferred deletion keeps the old buttons valid until control returns to the event loop.
    old->deleteLater();
  }
  auto* layout = static_cast<QHBoxLayout*>(widget()->layout());
  int id = 0;
  for (const auto& segment : segments_) {
    auto* button = new QToolButton(widget());
    button->setText(QString::fromStdString(segment->Caption));
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);  // the selector is no tab stop, nor are its segments
    button->setFixedSize(static_cast<int>(segment->Width), Height());
    button->setChecked(id == selected_);
    group_->addButton(button, id++);
    layout->addWidget(button);
  }
}

}  // namespace platform
