/*
 * Runs start-up in a fixed order: EarlyStartup enables dark mode, sets up file types, creates the
 * application object with its menu bar, and binds the About handler; the framework then calls
 * LateStartup, which creates the main window, and RuntimeRun runs the event loop. Each stage
 * reports its name to an optional observer. RunProgram wraps this with a display check, runtime
 * setup and the audio engine installed as the note sink.
 */
#include "app/Startup.h"

#include <iostream>

#include "app/App.h"
#include "app/FileTypes.h"
#include "app/MenuBar1.h"
#include "platform/Exceptions.h"
#include "platform/audio/AudioEngine.h"
#include "platform/ui/DesktopApplication.h"
#include "window/Window1.h"

namespace app {

namespace {
std::function<void(const char*)> stepObserver;

// Does nothing unless an observer has been set.
void step(const char* name) {
  if (stepObserver) stepObserver(name);
}
}  // namespace

void SetStepObserver(std::function<void(const char* step)> observer) {
  stepObserver = std::move(observer);
}

// Any exception from start-up or the run loop goes to UnhandledException.
void Main() {
  try {
    EarlyStartup();
    step("RunFrameworkInitialization");
    platform::runtime::RunFrameworkInitialization(&LateStartup);
    step("RuntimeRun");
    platform::runtime::RuntimeRun();
  } catch (...) {
    platform::runtime::UnhandledException(std::current_exception());
  }
}

void EarlyStartup() {
  step("EnableDarkModeSupport");
  platform::DesktopApplication::EnableDarkModeSupport();
  InitFileTypes();
  NewAppInstance();
  ApplicationAddMenuHandlers();
}

void InitFileTypes() {
  step("InitFileTypes");
  FileTypes::Initialize();
}

// The object is registered before Constructor and the menu bar are set, so implicit::App finds it
// in ApplicationAddMenuHandlers, which runs next.
void NewAppInstance() {
  step("NewAppInstance");
  auto application = std::make_shared<App>();
  platform::DesktopApplication::SetAppObject(application);
  application->Constructor();
  application->_x_SetVersionData(1, 0, 1, 0, 3, "", "", "");
  application->setMenuBar(implicit::MenuBar1());
}

void ApplicationAddMenuHandlers() {
  step("ApplicationAddMenuHandlers");
  auto bindOn = implicit::App();
  auto target = implicit::App();
  if (!bindOn || !target) throw platform::NilObjectException();
  // Weak, so the application object and its own handler table hold no cycle.
  bindOn->AddMenuHandler("abouttz", [weak = std::weak_ptr<App>(target)] {
    auto application = weak.lock();
    if (!application) throw platform::NilObjectException();
    return application->_abouttz_Action();
  });
}

void LateStartup() {
  step("LateStartup");
  MakeDefaultView();
}

void MakeDefaultView() {
  window::implicit::Window1();
}

int RunProgram(int argc, char** argv) {
  // The toolkit would abort the process without a display.
  if (!platform::runtime::HasDisplay()) {
    std::cerr << "tessaran-18: no display to open the window on (neither DISPLAY nor "
                 "WAYLAND_DISPLAY is set)\n";
    return 1;
  }
  platform::runtime::Initialize(argc, argv);
  // The engine lives on this frame for the whole run; the sink is cleared before the engine is
  // destroyed on return.
  platform::audio::AudioEngine engine;  // the SoundFont loads in the background
  engine.start();
  platform::SetNoteSink(&engine);
  Main();
  const int status = platform::runtime::Exit();
  platform::SetNoteSink(nullptr);
  return status;
}

}  // namespace app
