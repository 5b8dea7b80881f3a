/*
 * Builds and tracks top-level windows. Each DesktopWindow owns a HostWindow made on first need, a
 * name-to-object registry with a creation-order list, and settings that the WindowProperties
 * setters store and push through applySettings. Constructor registers the window in a process-wide
 * list that keeps it alive and runs the subclass's Layout and CreateControls. It then applies
 * settings, shows and centres the window if Visible, and raises Opening on each registered object
 * in creation order.
 */
#include "platform/ui/DesktopWindow.h"

#include <QApplication>
#include <QScreen>

#include "platform/DesktopControl.h"
#include "platform/Exceptions.h"
#include "platform/ui/DesktopUIControl.h"
#include "platform/ui/HostWindow.h"
#include "platform/ui/MainThread.h"

namespace platform {

struct WindowProperties {
  using W = DesktopWindow;
  static void width(W& w, std::int64_t v) {
    w.width_ = static_cast<int>(v);
    w.applySettings();
  }
  static void height(W& w, std::int64_t v) {
    w.height_ = static_cast<int>(v);
    w.applySettings();
  }
  static void title(W& w, const std::string& v) {
    w.title_ = v;
    w.applySettings();
  }
  static void close(W& w, bool v) {
    w.closeButton_ = v;
    w.applySettings();
  }
  static void minimize(W& w, bool v) {
    w.minimizeButton_ = v;
    w.applySettings();
  }
  static void maximize(W& w, bool v) {
    w.maximizeButton_ = v;
    w.applySettings();
  }
  static void resizeable(W& w, bool v) {
    w.resizeable_ = v;
    w.applySettings();
  }
  // Visible is only stored; Constructor reads it once to decide whether to show.
  static void visible(W& w, bool v) { w.visible_ = v; }
};

const ClassInfo& DesktopWindow::Class() {
  using W = DesktopWindow;
  using PT = PropertyType;
  using WP = WindowProperties;
  static const ClassInfo info(
      "DesktopWindow", &Object::Class(),
      {Property<W, std::int64_t>("Width", PT::Integer, &WP::width),
       Property<W, std::int64_t>("Height", PT::Integer, &WP::height),
       Kept("MinimumWidth", PT::Integer), Kept("MinimumHeight", PT::Integer),
       Kept("MaximumWidth", PT::Integer), Kept("MaximumHeight", PT::Integer),
       Kept("Type", PT::Enumeration),
       Property<W, const std::string&>("Title", PT::String, &WP::title),
       Property<W, bool>("HasCloseButton", PT::Boolean, &WP::close),
       Property<W, bool>("HasMaximizeButton", PT::Boolean, &WP::maximize),
       Property<W, bool>("HasMinimizeButton", PT::Boolean, &WP::minimize),
       Kept("HasFullScreenButton", PT::Boolean),
       Property<W, bool>("Resizeable", PT::Boolean, &WP::resizeable),
       Kept("FullScreen", PT::Boolean), Kept("DefaultLocation", PT::Enumeration),
       Property<W, bool>("Visible", PT::Boolean, &WP::visible),
       Kept("HasBackgroundColor", PT::Boolean)});
  return info;
}

namespace {
// Holds a strong reference to every constructed window until CloseAllWindows.
std::vector<std::shared_ptr<DesktopWindow>> openWindows;
}

DesktopWindow::DesktopWindow() = default;

std::shared_ptr<DesktopWindow> DesktopWindow::FindOpenWindow(const ClassInfo& cls) {
  for (const auto& window : openWindows) {
    // Compares ClassInfo addresses, so only the exact class matches, not a subclass; the first
    // opened wins.
    if (&window->classInfo() == &cls) return window;
  }
  return nullptr;
}

void DesktopWindow::CloseAllWindows() {
  // The list is moved out and emptied first, so it is empty while hosts are hidden; windows with
  // no other owner are destroyed when this local goes.
  auto windows = std::move(openWindows);
  openWindows.clear();
  for (const auto& window : windows) {
    if (window->host_) window->host_->hide();
  }
}

DesktopWindow::~DesktopWindow() {
  registry_.clear();  // controls first, while their widgets' window still stands
}

void DesktopWindow::ensureHost() {
  CheckMainThread();
  if (!host_) host_ = std::make_unique<HostWindow>();
}

void DesktopWindow::Constructor() {
  ensureHost();
  // shared_from_this needs the window to be owned by a shared_ptr already.
  openWindows.push_back(std::static_pointer_cast<DesktopWindow>(shared_from_this()));
  Layout();
  CreateControls();
  applySettings();
  if (visible_) {
    host_->show();
    if (QScreen* screen = host_->screen()) {
      // Centres on the available area: a 400 by 300 host on an area at 0,0 sized 1920 by 1040 has
      // rect centre 199,149 and area centre 959,519, so it moves to 760,370.
      host_->move(screen->availableGeometry().center() - host_->rect().center());
    }
  }
  raiseOpening();
}

void DesktopWindow::applySettings() {
  if (!host_) return;
  host_->setWindowTitle(QString::fromStdString(title_));
  // CustomizeWindowHint drops the default decorations, so only the title and the buttons chosen
  // below appear.
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (closeButton_) flags |= Qt::WindowCloseButtonHint;
  if (minimizeButton_) flags |= Qt::WindowMinimizeButtonHint;
  if (maximizeButton_) flags |= Qt::WindowMaximizeButtonHint;
  // Flags are set only when they differ, because setting window flags hides a shown window.
  if (host_->windowFlags() != flags) host_->setWindowFlags(flags);
  host_->setContentSize(width_, height_, resizeable_);
}

void DesktopWindow::raiseOpening() {
  for (const auto& name : order_) {
    if (auto object = ControlByName(name)) object->raiseEvent(events::Opening);
  }
}

void DesktopWindow::adopt(Object& object) {
  if (auto* control = dynamic_cast<DesktopUIControl*>(&object)) {
    // Only UI controls need the window, to find their parent widget; other objects pass through
    // untouched.
    control->setWindow(std::static_pointer_cast<DesktopWindow>(shared_from_this()));
  }
}

void DesktopWindow::AddControl(const std::string& name, const std::shared_ptr<Object>& object) {
  CheckMainThread();
  if (!object) throw NilObjectException();
  // emplace never overwrites: a duplicate name throws and leaves registry and order unchanged.
  if (!registry_.emplace(name, object).second) {
    throw RuntimeException("RuntimeException: a control named " + name + " already exists");
  }
  order_.push_back(name);
}

std::shared_ptr<Object> DesktopWindow::ControlByName(const std::string& name) const {
  auto it = registry_.find(name);
  return it == registry_.end() ? nullptr : it->second;
}

void DesktopWindow::setBackgroundColor(const ColorGroup& color) {
  CheckMainThread();
  background_ = color;
}

std::shared_ptr<DesktopMenuBar> DesktopWindow::MenuBar() const {
  CheckMainThread();
  return menuBar_;
}

void DesktopWindow::setMenuBar(const std::shared_ptr<DesktopMenuBar>& menuBar) {
  ensureHost();
  menuBar_ = menuBar;
  if (menuBar_) host_->installMenuBar(*menuBar_);
}

QWidget* DesktopWindow::content() const {
  // Null until the host exists, which Constructor or setMenuBar creates.
  return host_ ? host_->content() : nullptr;
}
QWidget* DesktopWindow::hostWidget() const {
  return host_.get();
}

}  // namespace platform
