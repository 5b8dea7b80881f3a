#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"

namespace platform {

// A menu item; items form the menu tree below a menu bar. Main thread only.
class DesktopMenuItem : public Object {
 public:
  static const ClassInfo& Class();
  const ClassInfo& classInfo() const override { return Class(); }

  void Constructor() {}
  std::string Name() const;
  void setName(std::string name);
  std::string Text() const;
  void setText(std::string text);
  bool AutoEnabled() const;
  void setAutoEnabled(bool value);
  bool Visible() const;
  void setVisible(bool value);
  std::string Shortcut() const;
  void setShortcut(std::string shortcut);

  // Appends `item` as the last child.
  void AddMenu(const std::shared_ptr<DesktopMenuItem>& item);
  // The direct child of that name, or nullptr.
  std::shared_ptr<DesktopMenuItem> Child(const std::string& name) const;
  // The item of that name anywhere below this one, or nullptr.
  std::shared_ptr<DesktopMenuItem> Lookup(const std::string& name) const;
  const std::vector<std::shared_ptr<DesktopMenuItem>>& children() const;

 private:
  std::string name_, text_, shortcut_;
  bool autoEnabled_ = true, visible_ = true;
  std::vector<std::shared_ptr<DesktopMenuItem>> children_;
};

class DesktopMenuBar : public DesktopMenuItem {
 public:
  static const ClassInfo& Class();
  const ClassInfo& classInfo() const override { return Class(); }
};

}  // namespace platform
