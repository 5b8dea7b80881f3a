#pragma once

#include <memory>

#include "platform/ui/Menus.h"

namespace app {

// The program's one menu bar: one menu and one item, both "About Tessaran 18".
class MenuBar1 : public platform::DesktopMenuBar {
 public:
  static const platform::ClassInfo& Class();
  const platform::ClassInfo& classInfo() const override { return Class(); }

  void Constructor();
  void Untitled0();
};

namespace implicit {
// The shared instance, created (with its menu tree) on first use. Main thread only.
std::shared_ptr<MenuBar1> MenuBar1();
}  // namespace implicit

}  // namespace app
