#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/Object.h"
#include "platform/ui/Menus.h"

namespace platform {

// The application object: one per process, held by the platform. Main thread only.
class DesktopApplication : public Object {
 public:
  DesktopApplication();
  ~DesktopApplication() override;
  static const ClassInfo& Class();
  const ClassInfo& classInfo() const override { return Class(); }

  // Turns on the system's dark appearance for the program's windows.
  static void EnableDarkModeSupport();
  static bool darkModeSupport();

  // Makes `app` the platform's application object.
  static void SetAppObject(const std::shared_ptr<DesktopApplication>& app);
  static std::shared_ptr<DesktopApplication> GetAppObject();

  void _x_SetVersionData(std::int64_t major, std::int64_t minor, std::int64_t bug,
                         std::int64_t nonRelease, std::int64_t stage, std::string shortVersion,
                         std::string longVersion, std::string packageInfo);
  std::int64_t MajorVersion = 0, MinorVersion = 0, BugVersion = 0, NonReleaseVersion = 0,
               StageCode = 0;
  std::string ShortVersion, LongVersion, PackageInfo;

  std::shared_ptr<DesktopMenuBar> MenuBar() const { return menuBar_; }
  void setMenuBar(const std::shared_ptr<DesktopMenuBar>& menuBar);

  // Binds the menu item of that name to `handler`; choosing the item calls it on the main thread.
  void AddMenuHandler(const std::string& itemName, std::function<bool()> handler);
  std::size_t menuHandlerCount(const std::string& itemName) const;
  // Runs the handler bound to the item of that name, if any (the menu's action).
  bool invokeMenuHandler(const std::string& itemName);

  virtual bool IsEventImplemented(const std::string&) const { return false; }

 private:
  std::shared_ptr<DesktopMenuBar> menuBar_;
  std::map<std::string, std::function<bool()>> menuHandlers_;
};

// The runtime around the event loop. Main thread only.
namespace runtime {
// Whether the toolkit has a display to open windows on: DISPLAY or WAYLAND_DISPLAY names one,
// or QT_QPA_PLATFORM chose a platform, which is then the toolkit's to judge. Before Initialize.
bool HasDisplay();
// Initialises the toolkit with the process's arguments; adopts the calling thread as main.
void Initialize(int& argc, char** argv);
// Calls `callback` once, before the user can use any window.
void RunFrameworkInitialization(const std::function<void()>& callback);
// Runs the event loop; returns when the application quits, after every mode thread has ended.
void RuntimeRun();
// Ends the event loop (Ctrl+Q, the window manager's close request).
void Quit();
// Default handling of an exception nothing else handled: one line on stderr.
void UnhandledException(const std::exception_ptr& error);
int Exit();
}  // namespace runtime

}  // namespace platform
