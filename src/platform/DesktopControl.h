#pragma once

#include <string>

#include "platform/Object.h"

namespace platform {

// Base of every control a window registers: its name and the control-array index.
class DesktopControl : public Object {
 public:
  static const ClassInfo& Class();
  const ClassInfo& classInfo() const override { return Class(); }

  const std::string& Name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

 private:
  std::string name_;
};

}  // namespace platform
