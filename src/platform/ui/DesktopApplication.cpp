/*
 * Holds the process-wide application object, the dark-mode flag and the Qt application in file
 * statics, and provides the runtime entry points. Initialize adopts the main thread, creates a
 * QApplication if none exists and installs a notifier that queues deliverUpdates onto the Qt event
 * loop. RuntimeRun runs the loop and then shuts the scheduler down. Exit tears things down in
 * order. Menu handlers run inside a MainHandlerScope, so the main thread holds the baton while
 * program code runs.
 */
#include "platform/ui/DesktopApplication.h"

#include <QApplication>
#include <QMetaObject>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "platform/Exceptions.h"
#include "platform/threads/Scheduler.h"
#include "platform/ui/DesktopWindow.h"
#include "platform/ui/MainThread.h"

namespace platform {

namespace {
std::shared_ptr<DesktopApplication> appObject;
bool darkMode = false;
std::unique_ptr<QApplication> qtApplication;
}  // namespace

DesktopApplication::DesktopApplication() = default;
DesktopApplication::~DesktopApplication() = default;

const ClassInfo& DesktopApplication::Class() {
  static const ClassInfo info("DesktopApplication", &Object::Class(), {});
  return info;
}

void DesktopApplication::EnableDarkModeSupport() {
  // Qt follows the system palette; nothing forces a light one on the program's windows.
  darkMode = true;
}

bool DesktopApplication::darkModeSupport() {
  return darkMode;
}

void DesktopApplication::SetAppObject(const std::shared_ptr<DesktopApplication>& app) {
  appObject = app;
}

std::shared_ptr<DesktopApplication> DesktopApplication::GetAppObject() {
  return appObject;
}

void DesktopApplication::_x_SetVersionData(std::int64_t major, std::int64_t minor, std::int64_t bug,
                                           std::int64_t nonRelease, std::int64_t stage,
                                           std::string shortVersion, std::string longVersion,
                                           std::string packageInfo) {
  MajorVersion = major;
  MinorVersion = minor;
  BugVersion = bug;
  NonReleaseVersion = nonRelease;
  StageCode = stage;
  ShortVersion = std::move(shortVersion);
  LongVersion = std::move(longVersion);
  PackageInfo = std::move(packageInfo);
}

void DesktopApplication::setMenuBar(const std::shared_ptr<DesktopMenuBar>& menuBar) {
  CheckMainThread();
  menuBar_ = menuBar;
}

void DesktopApplication::AddMenuHandler(const std::string& itemName,
                                        std::function<bool()> handler) {
  CheckMainThread();
  // One handler per item name; registering the same name again replaces the old handler.
  menuHandlers_[itemName] = std::move(handler);
}

std::size_t DesktopApplication::menuHandlerCount(const std::string& itemName) const {
  // Always 0 or 1, since the handlers live in a map.
  return menuHandlers_.count(itemName);
}

bool DesktopApplication::invokeMenuHandler(const std::string& itemName) {
  CheckMainThread();
  auto it = menuHandlers_.find(itemName);
  if (it == menuHandlers_.end()) return false;
  // The scope holds the baton only while the handler runs; an exception from it is reported and
  // counts as not handled.
  try {
    MainHandlerScope scope;
    return it->second();
  } catch (...) {
    runtime::UnhandledException(std::current_exception());
    return false;
  }
}

namespace runtime {

bool HasDisplay() {
  // Any of these three variables set to a non-empty value counts; an empty value counts as unset.
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

void Initialize(int& argc, char** argv) {
  // Comes first, so isMainThread is right before any mode thread starts.
  Scheduler::instance().adoptMainThread();
  // On X11 the window's small repaints (the spinning wheel) go out as plain images: shared memory
  // makes each a round trip to the server, which costs more than the copy it saves.
  if (!std::getenv("QT_XCB_NO_MITSHM")) setenv("QT_XCB_NO_MITSHM", "1", 1);
  // An existing QApplication is reused and is then not owned here.
  if (!QApplication::instance()) qtApplication = std::make_unique<QApplication>(argc, argv);
  QApplication::setApplicationName("Tessaran 18");
  Scheduler::instance().setUpdateNotifier([] {
    if (auto* app = QCoreApplication::instance()) {
      // The notifier may run on any thread; the queued call runs deliverUpdates in the application
      // object's thread, the main thread.
      QMetaObject::invokeMethod(
          app, [] { Scheduler::instance().deliverUpdates(); }, Qt::QueuedConnection);
    }
  });
}

void RunFrameworkInitialization(const std::function<void()>& callback) {
  callback();
}

void RuntimeRun() {
  QApplication::exec();
  // Once the loop ends, every mode thread is stopped and joined.
  Scheduler::instance().shutdown();
}

void Quit() {
  QCoreApplication::quit();
}

void UnhandledException(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    std::cerr << "Tessaran 18: unhandled exception: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "Tessaran 18: unhandled exception\n";
  }
}

int Exit() {
  // Threads stop first so none posts again, and the notifier is cleared before the windows and the
  // QApplication go away.
  Scheduler::instance().shutdown();
  Scheduler::instance().setUpdateNotifier({});
  DesktopWindow::CloseAllWindows();
  appObject.reset();
  qtApplication.reset();  // while the argument count it refers to still exists
  return 0;
}

}  // namespace runtime

}  // namespace platform
