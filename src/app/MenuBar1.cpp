/*
 * Builds the shared menu bar: a top-level item named FileMenu holding one item named abouttz,
 * which Startup binds to the About action by that name.
 */
#include "app/MenuBar1.h"

#include "platform/Exceptions.h"

namespace app {

namespace {
std::shared_ptr<app::MenuBar1> implicitInstance;

// Every item gets the same text, so the menu and its item show one title and differ only by name.
std::shared_ptr<platform::DesktopMenuItem> newItem(const char* name) {
  auto item = std::make_shared<platform::DesktopMenuItem>();
  item->Constructor();
  item->setName(name);
  item->setAutoEnabled(true);
  item->setText("About Tessaran 18");
  item->setVisible(true);
  item->setShortcut("");
  return item;
}
}  // namespace

const platform::ClassInfo& MenuBar1::Class() {
  static const platform::ClassInfo info("MenuBar1", &platform::DesktopMenuBar::Class(), {});
  return info;
}

void MenuBar1::Constructor() {
  Untitled0();
}

void MenuBar1::Untitled0() {
  AddMenu(newItem("FileMenu"));
  // Looks up the menu just added by its name; a missing child throws NilObjectException.
  auto fileMenu = Child("FileMenu");
  if (!fileMenu) throw platform::NilObjectException();
  fileMenu->AddMenu(newItem("abouttz"));
}

namespace implicit {
std::shared_ptr<app::MenuBar1> MenuBar1() {
  // Built once on first call; Constructor runs before the instance is stored, so a throw while
  // building leaves nothing cached.
  if (implicitInstance) return implicitInstance;
  auto menuBar = std::make_shared<app::MenuBar1>();
  menuBar->Constructor();
  implicitInstance = menuBar;  // only once the tree is complete
  return implicitInstance;
}
}  // namespace implicit

}  // namespace app
