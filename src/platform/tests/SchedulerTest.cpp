/*
 * Tests the scheduler that runs Thread bodies one at a time, handing a baton round at each yield.
 * The main thread drives them with runFor and runUntil. On the simulated clock, a timed yield
 * makes the clock jump to the due moment instead of waiting. The tests cover when Run begins,
 * round-robin order, Stop and Start, the grid clock of a thread that woke late, updates delivered
 * to the main thread, exceptions, destruction and the wait probe.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/threads/Thread.h"

using platform::Scheduler;
using platform::Thread;

namespace {

// Each test adopts the calling thread as main and starts the simulated clock at 0. TearDown brings
// back the real clock so it does not carry over to other suites.
class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scheduler::instance().adoptMainThread();
    Scheduler::instance().useSimulatedClock(0);
  }
  void TearDown() override { Scheduler::instance().useRealClock(); }

  // A thread whose Run calls `body`.
  static std::shared_ptr<Thread> makeThread(std::function<void()> body) {
    auto thread = std::make_shared<Thread>();
    platform::RuntimeAddEventHandler(
        *thread, platform::events::Run,
        {"( Thread )", [body](platform::Object&, const platform::DictionaryArray*) { body(); }});
    return thread;
  }

  std::vector<std::string> log_;
};

// Sleeps until `due` the way a timed wait does: read, test, yield with the due moment.
void sleepUntil(double due) {
  while (platform::GridMicroseconds() < due) Scheduler::instance().yield(due);
}

// Inside a MainHandlerScope, Start does not run the body at once. It begins only when the main
// thread yields, so "handler goes on" is logged before "run".
TEST_F(SchedulerTest, RunBeginsOnlyAtTheMainThreadsNextYield) {
  auto thread = makeThread([&] { log_.push_back("run"); });
  {
    platform::MainHandlerScope handler;
    thread->Start();
    log_.push_back("handler goes on");
    Scheduler::instance().yield();  // the main thread's yield hands the baton round once
    log_.push_back("after yield");
  }
  Scheduler::instance().runFor(0);
  EXPECT_EQ(log_, (std::vector<std::string>{"handler goes on", "run", "after yield"}));
}

// inside counts bodies between their increment and decrement. A maximum of 1 shows no two bodies
// ever overlapped, and the log shows each yield passing the turn to the other thread.
TEST_F(SchedulerTest, OnlyOneRunnerAtATimeAndRoundRobinAtYields) {
  std::atomic<int> inside{0};
  int maxInside = 0;
  auto worker = [&](const std::string& name) {
    return [&, name] {
      for (int i = 0; i < 3; ++i) {
        maxInside = std::max(maxInside, ++inside);
        log_.push_back(name + std::to_string(i));
        --inside;
        platform::BackgroundTaskYield();
      }
    };
  };
  auto a = makeThread(worker("a"));
  auto b = makeThread(worker("b"));
  {
    platform::MainHandlerScope handler;
    a->Start();
    b->Start();
  }
  Scheduler::instance().runFor(0);
  EXPECT_EQ(maxInside, 1);
  EXPECT_EQ(log_, (std::vector<std::string>{"a0", "b0", "a1", "b1", "a2", "b2"}));
}

// The body logs a step and then sleeps to 1000, 2000, 3000 and so on. By 2500 it has logged step0
// to step2 and is waiting for 3000. Stop ends it at that wait, so step3 is never logged.
TEST_F(SchedulerTest, StopTakesEffectAtTheNextYieldAndNothingRunsAfter) {
  auto thread = makeThread([&] {
    for (int i = 0;; ++i) {
      log_.push_back("step" + std::to_string(i));
      sleepUntil((i + 1) * 1000.0);
    }
  });
  thread->Start();
  Scheduler::instance().runUntil(2500);
  EXPECT_TRUE(thread->isRunning());
  {
    platform::MainHandlerScope handler;
    thread->Stop();
    thread->Stop();  // a second stop changes nothing
  }
  Scheduler::instance().runFor(10000);
  EXPECT_FALSE(thread->isRunning());
  EXPECT_EQ(log_, (std::vector<std::string>{"step0", "step1", "step2"}));
}

// The stop comes before the thread's only yield. That yield ends the thread instead of sleeping,
// so the clock never jumps toward 1e9 and stays at 0.
TEST_F(SchedulerTest, AThreadStoppedWhileItRunsEndsAtItsNextYieldWithoutSleeping) {
  std::shared_ptr<Thread> thread;
  thread = makeThread([&] {
    thread->Stop();  // as another thread might while this one holds the baton
    sleepUntil(1e9);
    log_.push_back("not reached");
  });
  thread->Start();
  Scheduler::instance().runFor(0);
  EXPECT_FALSE(thread->isRunning());
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(platform::Microseconds(), 0);
}

// Each reading equals its due moment exactly. Once the body ends, runUntil still moves the clock
// to its target of 1e7.
TEST_F(SchedulerTest, SimulatedClockJumpsBetweenDueMoments) {
  std::vector<double> seen;
  auto thread = makeThread([&] {
    for (double due : {125000.0, 500000.0, 4000000.0}) {
      sleepUntil(due);
      seen.push_back(platform::Microseconds());
    }
  });
  thread->Start();
  Scheduler::instance().runUntil(1e7);
  EXPECT_EQ(seen, (std::vector<double>{125000.0, 500000.0, 4000000.0}));
  EXPECT_EQ(platform::Microseconds(), 1e7);
}

// A thread that woke late from a timed yield reads its grid time as if it had woken on time, by
// kGridSlackMicros at most, until its next yield; the plain clock reads the same on every thread.
TEST_F(SchedulerTest, AThreadThatWokeLateReadsItsGridTimeAsIfOnTime) {
  struct Case {
    double wokeAt;
    double gridReads;
  };
  const double slack = Scheduler::kGridSlackMicros;
  for (const Case& c :
       {Case{1000, 1000}, Case{1400, 1000}, Case{1000 + 3 * slack, 1000 + 2 * slack}}) {
    // The clock is reset for each case, because the previous case left it at its own wake time.
    Scheduler::instance().useSimulatedClock(0);
    std::vector<double> grid;
    std::vector<double> plain;
    auto thread = makeThread([&] {
      sleepUntil(1000);
      grid.push_back(platform::GridMicroseconds());
      plain.push_back(platform::Microseconds());
      platform::BackgroundTaskYield();
      grid.push_back(platform::GridMicroseconds());
    });
    thread->Start();
    Scheduler::instance().runUntil(500);
    // The clock jumps past the due moment of 1000 while the thread waits, which is what waking
    // late looks like. With 1000 + 3·slack, the first grid read is pulled back by slack at most,
    // to 1000 + 2·slack. After the next yield it reads the wake time itself.
    Scheduler::instance().useSimulatedClock(c.wokeAt);
    Scheduler::instance().runUntil(c.wokeAt);
    EXPECT_EQ(grid, (std::vector<double>{c.gridReads, c.wokeAt})) << "woke at " << c.wokeAt;
    EXPECT_EQ(plain, (std::vector<double>{c.wokeAt})) << "woke at " << c.wokeAt;
    EXPECT_EQ(Scheduler::instance().gridNow(), c.wokeAt) << "the main thread, woke at " << c.wokeAt;
  }
}

// The Stop before any Start does nothing, and the second Start comes while the thread already
// runs, so the body runs once. Once it has ended, Start runs it again.
TEST_F(SchedulerTest, StartOnARunningThreadDoesNothingAndStopOnAnIdleOneDoesNothing) {
  int runs = 0;
  auto thread = makeThread([&] {
    ++runs;
    sleepUntil(1000);
  });
  thread->Stop();
  thread->Start();
  thread->Start();
  Scheduler::instance().runFor(5000);
  EXPECT_EQ(runs, 1);
  thread->Start();  // ended, so it runs again
  Scheduler::instance().runFor(5000);
  EXPECT_EQ(runs, 2);
}

// The receiving thread is never started, yet updates posted to it still reach its handler. They
// arrive on the main thread as batches, in the order they were posted.
TEST_F(SchedulerTest, UpdatesAreDeliveredOnTheMainThreadInOrderOnce) {
  auto thread = makeThread([] {});
  std::vector<long long> delivered;
  bool onMain = false;
  platform::RuntimeAddEventHandler(
      *thread, platform::events::UserInterfaceUpdate,
      {"( Thread, Dictionary() )", [&](platform::Object&, const platform::DictionaryArray* batch) {
         onMain = Scheduler::instance().isMainThread();
         for (const auto& d : *batch) delivered.push_back(std::get<long long>(d->value("n")));
       }});
  auto poster = makeThread([&] {
    for (long long n = 1; n <= 3; ++n) {
      auto d = std::make_shared<platform::Dictionary>();
      d->setValue("n", n);
      thread->AddUserInterfaceUpdate(d);
    }
  });
  poster->Start();
  Scheduler::instance().runFor(0);
  Scheduler::instance().runFor(0);
  EXPECT_TRUE(onMain);
  EXPECT_EQ(delivered, (std::vector<long long>{1, 2, 3}));
}

// The exception ends only the failing thread. It is reported on stderr as exactly one line that
// names the exception.
TEST_F(SchedulerTest, AnExceptionLeavingRunEndsOnlyThatThread) {
  auto failing = makeThread([] { throw platform::NilObjectException(); });
  testing::internal::CaptureStderr();
  failing->Start();
  Scheduler::instance().runFor(0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(failing->isRunning());
  EXPECT_NE(err.find("NilObjectException"), std::string::npos);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

// Dropping the only reference while the body waits until 1e9 stops the thread. Its body never
// resumes, and the scheduler counts no running threads.
TEST_F(SchedulerTest, DestroyingARunningThreadStopsIt) {
  auto thread = makeThread([&] {
    sleepUntil(1e9);
    log_.push_back("not reached");
  });
  thread->Start();
  Scheduler::instance().runFor(1000);
  thread.reset();
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(Scheduler::instance().runningThreads(), 0);
}

// At namespace scope so the probe lambda, which captures nothing, can reach it.
std::vector<std::pair<double, double>> probed;

// A wait probe sees each timed wait once: its due moment and the reading that reached it. Plain
// yields, readings short of the moment and later readings are not reported.
TEST_F(SchedulerTest, WaitProbeReportsTheReadingThatReachesTheDueMoment) {
  probed.clear();
  Scheduler::instance().setWaitProbe(
      [](double due, double reading) { probed.emplace_back(due, reading); });
  auto thread = makeThread([&] {
    sleepUntil(1000);
    platform::BackgroundTaskYield();
    sleepUntil(2500);
    (void)platform::GridMicroseconds();
  });
  thread->Start();
  Scheduler::instance().runUntil(10000);
  // The probe is removed so that it does not go on filling probed during later tests.
  Scheduler::instance().setWaitProbe(nullptr);
  EXPECT_EQ(probed, (std::vector<std::pair<double, double>>{{1000, 1000}, {2500, 2500}}));
}

}  // namespace
