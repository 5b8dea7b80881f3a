/*
 * Declares Segment, a caption with a width, and DesktopSegmentedButton, which keeps its segments
 * in order and builds one checkable button per segment on its widget.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/DesktopUIControl.h"

class QButtonGroup;

namespace platform {

// One segment of a segmented button.
class Segment : public Object {
 public:
  static const ClassInfo& Class();
  const ClassInfo& classInfo() const override { return Class(); }
  std::string Caption;
  // Pixel width of the segment's button; ResizeSegmentsToFit overwrites it with an equal share.
  std::int64_t Width = 0;
};

// Exclusive segments side by side; raises Opening (event 2) when its window opens.
class DesktopSegmentedButton : public DesktopUIControl {
 public:
  static const ClassInfo& Class();
  const ClassInfo& classInfo() const override { return Class(); }

  void AddSegment(const std::shared_ptr<Segment>& segment);
  void ResizeSegmentsToFit();
  std::int64_t SegmentCount() const { return static_cast<std::int64_t>(segments_.size()); }
  std::shared_ptr<Segment> SegmentAt(std::int64_t index) const;
  std::int64_t SelectedSegmentIndex() const;
  void setSelectedSegmentIndex(std::int64_t index);
  std::int64_t SelectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(std::int64_t style) { selectionStyle_ = style; }
  std::int64_t MacButtonStyle() const { return macButtonStyle_; }
  void setMacButtonStyle(std::int64_t style) { macButtonStyle_ = style; }

 protected:
  QWidget* createWidget(QWidget* parent) override;

 private:
  void rebuildSegments();

  std::vector<std::shared_ptr<Segment>> segments_;
  // Owned by the widget box as its Qt parent; null until createWidget runs.
  QButtonGroup* group_ = nullptr;
  // Index of the selected segment; -1 selects none, since button ids start at 0.
  std::int64_t selected_ = -1;
  std::int64_t selectionStyle_ = 0;
  std::int64_t macButtonStyle_ = 0;
};

}  // namespace platform
