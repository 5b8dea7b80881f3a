#pragma once

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>

#include "platform/testing/NoteRecorder.h"
#include "platform/testing/TestPlayers.h"
#include "platform/threads/Scheduler.h"
#include "platform/threads/Thread.h"

namespace platform::testing {

// A test's stage: the calling thread as the main thread, the simulated clock from 0, a
// recorder for notes and draws, and three note players. Runs work on a mode thread.
class ModeThreadHarness {
 public:
  ModeThreadHarness() {
    Scheduler::instance().adoptMainThread();
    Scheduler::instance().useSimulatedClock(0);
  }
  ~ModeThreadHarness() {
    thread_.reset();  // stops and joins a thread left running before anything it uses goes
    Scheduler::instance().useRealClock();
  }
  ModeThreadHarness(const ModeThreadHarness&) = delete;
  ModeThreadHarness& operator=(const ModeThreadHarness&) = delete;

  NoteRecorder& recorder() { return recorder_; }
  TestPlayers& players() { return players_; }
  Trace trace() const { return recorder_.trace(); }
  Thread& thread() { return *thread_; }

  // Starts `body` on a new mode thread. The exception that ends it is kept, not reported.
  void start(std::function<void()> body) {
    thread_ = std::make_shared<Thread>();
    error_ = nullptr;
    RuntimeAddEventHandler(*thread_, events::Run,
                           {"( Thread )", [this, body](Object&, const DictionaryArray*) {
                              try {
                                body();
                              } catch (...) {
                                error_ = std::current_exception();
                              }
                              endedAt_ = Microseconds();
                            }});
    thread_->Start();
  }

  // Lets the mode thread run until the clock reaches `until`.
  void runUntil(double until) { Scheduler::instance().runUntil(until); }

  // Lets the mode thread run to its end; the clock stops within a second after it.
  void runToEnd(double limit = 1e10) {
    while (thread_ && thread_->isRunning() && Microseconds() < limit) {
      runUntil(std::min(Microseconds() + 1e6, limit));
    }
  }

  // start and runToEnd: the exception that ended `body`, or nullptr.
  std::exception_ptr run(std::function<void()> body) {
    start(std::move(body));
    runToEnd();
    return error_;
  }

  std::exception_ptr error() const { return error_; }
  // The clock when the body returned or threw.
  double endedAt() const { return endedAt_; }

  // Slow work on the calling thread: the simulated clock jumps forward.
  static void stallClock(double micros) {
    Scheduler::instance().useSimulatedClock(Microseconds() + micros);
  }

 private:
  NoteRecorder recorder_;
  TestPlayers players_{&recorder_};
  std::shared_ptr<Thread> thread_;
  std::exception_ptr error_;
  double endedAt_ = 0;
};

// Rethrows `error` so a test can name the exception it expects; does nothing for nullptr.
inline void Rethrow(const std::exception_ptr& error) {
  if (error) std::rethrow_exception(error);
}

}  // namespace platform::testing
