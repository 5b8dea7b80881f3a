#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/ui/ColorGroup.h"
#include "platform/ui/Menus.h"

class QWidget;

namespace platform {

class HostWindow;

// A top-level window whose content area holds the controls. A subclass builds itself in its
// Layout and CreateControls events, which Constructor raises. Main thread only, except
// ControlByName and New.
class DesktopWindow : public Object {
 public:
  DesktopWindow();
  ~DesktopWindow() override;
  static const ClassInfo& Class();
  const ClassInfo& classInfo() const override { return Class(); }

  // Builds the window: raises Layout and CreateControls, shows it when Visible, then raises
  // Opening on its controls in creation order.
  void Constructor();

  // The open window of that class, if any; the platform holds every open window until
  // CloseAllWindows.
  static std::shared_ptr<DesktopWindow> FindOpenWindow(const ClassInfo& cls);
  static void CloseAllWindows();

  // Makes an object of class T in this window's context (no main-thread check).
  template <class T>
  std::shared_ptr<T> New() {
    auto object = std::make_shared<T>();
    adopt(*object);
    return object;
  }
  void AddControl(const std::string& name, const std::shared_ptr<Object>& object);
  // The object registered under `name`, or nullptr. Any thread.
  std::shared_ptr<Object> ControlByName(const std::string& name) const;
  const std::vector<std::string>& controlNames() const { return order_; }

  ColorGroup BackgroundColor() const { return background_; }
  void setBackgroundColor(const ColorGroup& color);
  std::shared_ptr<DesktopMenuBar> MenuBar() const;
  void setMenuBar(const std::shared_ptr<DesktopMenuBar>& menuBar);
  std::string Title() const { return title_; }
  bool Visible() const { return visible_; }
  // The content area, where the controls stand.
  QWidget* content() const;
  QWidget* hostWidget() const;

 protected:
  virtual void Layout() {}
  virtual void CreateControls() {}

 private:
  friend struct WindowProperties;
  void adopt(Object& object);
  void ensureHost();
  void applySettings();
  void raiseOpening();

  std::unique_ptr<HostWindow> host_;
  std::map<std::string, std::shared_ptr<Object>> registry_;
  std::vector<std::string> order_;
  ColorGroup background_;
  std::shared_ptr<DesktopMenuBar> menuBar_;
  std::string title_;
  int width_ = 100, height_ = 100;
  bool resizeable_ = true, visible_ = false;
  bool closeButton_ = true, minimizeButton_ = true, maximizeButton_ = true;
};

}  // namespace platform
