/*
 * Implements the menu tree: each item holds text fields, two flags and a vector of shared
 * children. Every member except children() first calls CheckMainThread(), so any use off the main
 * thread throws. Child searches direct children only. Lookup searches depth first, so an earlier
 * child's subtree is searched before any later sibling.
 */
#include "platform/ui/Menus.h"

#include "platform/ui/MainThread.h"

namespace platform {

const ClassInfo& DesktopMenuItem::Class() {
  static const ClassInfo info("DesktopMenuItem", &Object::Class(), {});
  return info;
}

const ClassInfo& DesktopMenuBar::Class() {
  // The bar's class info names DesktopMenuItem's info as its parent.
  static const ClassInfo info("DesktopMenuBar", &DesktopMenuItem::Class(), {});
  return info;
}

std::string DesktopMenuItem::Name() const {
  CheckMainThread();
  return name_;
}
void DesktopMenuItem::setName(std::string name) {
  CheckMainThread();
  name_ = std::move(name);
}
std::string DesktopMenuItem::Text() const {
  CheckMainThread();
  return text_;
}
void DesktopMenuItem::setText(std::string text) {
  CheckMainThread();
  text_ = std::move(text);
}
bool DesktopMenuItem::AutoEnabled() const {
  CheckMainThread();
  return autoEnabled_;
}
void DesktopMenuItem::setAutoEnabled(bool value) {
  CheckMainThread();
  autoEnabled_ = value;
}
bool DesktopMenuItem::Visible() const {
  CheckMainThread();
  return visible_;
}
void DesktopMenuItem::setVisible(bool value) {
  CheckMainThread();
  visible_ = value;
}
std::string DesktopMenuItem::Shortcut() const {
  CheckMainThread();
  return shortcut_;
}
void DesktopMenuItem::setShortcut(std::string s) {
  CheckMainThread();
  shortcut_ = std::move(s);
}

void DesktopMenuItem::AddMenu(const std::shared_ptr<DesktopMenuItem>& item) {
  CheckMainThread();
  children_.push_back(item);
}

std::shared_ptr<DesktopMenuItem> DesktopMenuItem::Child(const std::string& name) const {
  CheckMainThread();
  for (const auto& child : children_) {
    // Reads child->name_ directly, so the thread check runs once per call. With duplicate names,
    // the earliest child wins.
    if (child->name_ == name) return child;
  }
  return nullptr;
}

std::shared_ptr<DesktopMenuItem> DesktopMenuItem::Lookup(const std::string& name) const {
  CheckMainThread();
  for (const auto& child : children_) {
    if (child->name_ == name) return child;
    // Example: with children A, which contains X, and then X itself, Lookup("X") returns A's X
    // because A's subtree is searched first.
    if (auto found = child->Lookup(name)) return found;
  }
  return nullptr;
}

const std::vector<std::shared_ptr<DesktopMenuItem>>& DesktopMenuItem::children() const {
  return children_;
}

}  // namespace platform
