#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/threads/Scheduler.h"

// Runs the tests with a QApplication on the main thread, which is also the scheduler's main.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);  // tests need no display
  setenv("SDL_AUDIODRIVER", "dummy", 0);      // nor a sound device
  QApplication app(argc, argv);
  platform::Scheduler::instance().adoptMainThread();
  return RUN_ALL_TESTS();
}
