#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace platform {

class Thread;

namespace detail {
// One party that can hold the baton: the main thread or one mode thread.
struct Participant {
  enum class State { Outside, Ready, Running, Sleeping };
  State state = State::Outside;
  double due = 0;
  bool wake = false;
  std::optional<double> probedDue;  // own thread only: the due moment a wait probe looks for
  std::condition_variable cv;
  Thread* thread = nullptr;
};
}  // namespace detail

// Cooperative scheduling: exactly one of the main thread (inside a program handler) and the
// mode threads runs program code at a time; the baton changes hands only at a yield.
// Thread rules: adoptMainThread, enterMain/leaveMain, runUntil and deliverUpdates are main
// thread only; yield, now and the thread operations may be called from any thread.
class Scheduler {
 public:
  static Scheduler& instance();

  // Marks the calling thread as the main thread. Called once at start-up (and by tests).
  void adoptMainThread();
  bool isMainThread() const;

  // The clock behind Microseconds: real (monotonic) or simulated, advanced only by runUntil.
  void useSimulatedClock(double startMicros = 0);
  void useRealClock();
  bool simulated() const { return simulated_.load(); }
  // The plain clock: the same reading on every thread at one instant.
  double now() const { return clock(); }
  // The calling thread's grid time: the clock read as if the thread had woken on time from its
  // last timed yield, kGridSlackMicros earlier than now() at most. Timed waits and the note
  // stamps of what follows them read it, so a wake-up a little late does not shift the steps
  // after it; one that woke later still comes late by the rest. Equal to now() on a thread
  // that has not woken from a timed yield since its last plain one, and on the main thread.
  double gridNow() const;
  static constexpr double kGridSlackMicros = 1000;

  // Observes timed waits (benchmarks): after a yield that carried a due moment, the waiting
  // thread's first grid reading at or past it is reported as the plain clock read then, with
  // that moment, on that thread. Off (nullptr) by default, when it costs one atomic load per
  // reading.
  using WaitProbe = void (*)(double due, double reading);
  void setWaitProbe(WaitProbe probe) { waitProbe_.store(probe); }

  // Main thread: holds the baton around every call into a program handler (re-entrant).
  void enterMain();
  void leaveMain();
  int mainDepth() const { return mainDepth_; }

  // The background-task yield. A mode thread polling the clock may pass the moment it waits
  // for; it then sleeps until shortly before that moment (until it, on the simulated clock)
  // instead of spinning. Throws ThreadEndException on a stopped thread when it resumes.
  void yield(std::optional<double> due = std::nullopt);

  // Simulated clock only, main thread, outside handlers: lets the mode threads run, advancing
  // the clock from one due moment to the next, until the clock reaches `until`. Delivers
  // posted interface updates whenever every thread is asleep.
  void runUntil(double until);
  void runFor(double micros) { runUntil(now() + micros); }

  // Interface updates: `notifier` is called from any thread when an update is posted; the
  // event loop then calls deliverUpdates on the main thread.
  void setUpdateNotifier(std::function<void()> notifier);
  void deliverUpdates();
  bool hasPendingUpdates();

  // Stops every running thread and waits for all of them to end.
  void shutdown();
  // Number of mode threads currently running their Run handler.
  int runningThreads();

 private:
  friend class Thread;
  friend class MainBatonRelease;
  Scheduler() = default;

  using Lock = std::unique_lock<std::mutex>;
  void makeReady(detail::Participant& p);
  void handOff();
  void waitForBaton(Lock& lock, detail::Participant& p);
  void passOn(Lock& lock, detail::Participant& p);
  void sleep(Lock& lock, detail::Participant& p, double due, double early);
  void postUpdate(Thread& thread);
  void registerThread(Thread& thread);
  void bindCurrentThread(detail::Participant& p);
  void unregisterThread(Thread& thread);
  double clock() const { return simulated_ ? simNow_.load() : realMicros(); }
  static double realMicros();

  mutable std::mutex mutex_;
  std::condition_variable quiet_;  // signalled whenever the baton falls free
  detail::Participant* owner_ = nullptr;
  std::deque<detail::Participant*> ready_;
  detail::Participant main_;
  std::thread::id mainId_;
  int mainDepth_ = 0;
  std::atomic<bool> simulated_{false};
  std::atomic<double> simNow_{0};
  std::atomic<WaitProbe> waitProbe_{nullptr};

  // How long before its due moment a sleeping thread wakes on the real clock: first to sleep
  // again, briefly, then to poll.
  static constexpr double kNapMicros = 3000;
  static constexpr double kPollMicros = 200;
  std::set<Thread*> threads_;
  std::deque<Thread*> updated_;
  std::function<void()> notifier_;
};

// Holds the baton for the main thread for the life of the scope.
class MainHandlerScope {
 public:
  MainHandlerScope() { Scheduler::instance().enterMain(); }
  ~MainHandlerScope() { Scheduler::instance().leaveMain(); }
  MainHandlerScope(const MainHandlerScope&) = delete;
  MainHandlerScope& operator=(const MainHandlerScope&) = delete;
};

// Gives up the main thread's baton for the life of the scope (modal loops, joins).
class MainBatonRelease {
 public:
  MainBatonRelease();
  ~MainBatonRelease();
  MainBatonRelease(const MainBatonRelease&) = delete;
  MainBatonRelease& operator=(const MainBatonRelease&) = delete;

 private:
  int depth_ = 0;
};

// The background-task yield of program code.
inline void BackgroundTaskYield() {
  Scheduler::instance().yield();
}

// Monotonic microsecond counter, as a double; any thread.
inline double Microseconds() {
  return Scheduler::instance().now();
}

// The calling thread's grid time (Scheduler::gridNow), for timed waits and note stamps; any thread.
inline double GridMicroseconds() {
  return Scheduler::instance().gridNow();
}

}  // namespace platform
