#pragma once

#include "platform/ui/DesktopUIControl.h"

namespace platform {

// A spinning progress indicator; animates only while visible.
class DesktopProgressWheel : public DesktopUIControl {
 public:
  static const ClassInfo& Class();
  const ClassInfo& classInfo() const override { return Class(); }
  bool animating() const;

 protected:
  QWidget* createWidget(QWidget* parent) override;
};

}  // namespace platform
