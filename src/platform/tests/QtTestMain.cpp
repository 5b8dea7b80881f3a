#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <cstdlib>

#include "platform/threads/Scheduler.h"

namespace {

QtMessageHandler qtHandler = nullptr;

// The offscreen platform says this whenever a window shows; it tells a test nothing.
void withoutSizeHintNotice(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
  if (message == QLatin1String("This plugin does not support propagateSizeHints()")) return;
  if (qtHandler) qtHandler(type, context, message);
}

}  // namespace

// Runs the tests with a QApplication on the main thread, which is also the scheduler's main.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);  // tests need no display
  setenv("SDL_AUDIODRIVER", "dummy", 0);      // nor a sound device
  qtHandler = qInstallMessageHandler(&withoutSizeHintNotice);
  QApplication app(argc, argv);
  platform::Scheduler::instance().adoptMainThread();
  return RUN_ALL_TESTS();
}
