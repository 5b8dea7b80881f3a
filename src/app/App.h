#pragma once

#include <memory>
#include <string>

#include "platform/ui/DesktopApplication.h"

namespace app {

// The application class: the About handler and nothing else of its own.
class App : public platform::DesktopApplication {
 public:
  static const platform::ClassInfo& Class();
  const platform::ClassInfo& classInfo() const override { return Class(); }

  // Shows the About message; always returns false.
  bool _abouttz_Action();
  void Constructor() {}
  bool IsEventImplemented(const std::string& eventName) const override;
};

// The About message: 26 lines joined by the platform's line ending.
std::string AboutMessage();

namespace implicit {
// The one application object, as an App.
std::shared_ptr<App> App();
}  // namespace implicit

}  // namespace app
