/*
 * Gives each test a new Window1 running on a simulated scheduler clock that starts at 0, then
 * tears it down and restores the real clock.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/threads/Scheduler.h"
#include "window/Window1.h"

// A freshly built player window for each test, on the simulated clock.
class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Scheduler::instance().adoptMainThread();
    platform::Scheduler::instance().useSimulatedClock(0);
    window = std::make_shared<window::Window1>();
    window->Constructor();
  }
  // Shuts the scheduler down before closing windows, and restores the real clock last.
  void TearDown() override {
    platform::Scheduler::instance().shutdown();
    window::Window1::CloseAllWindows();
    window.reset();
    platform::Scheduler::instance().useRealClock();
  }

  std::shared_ptr<window::Window1> window;
};
