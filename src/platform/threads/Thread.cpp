/*
 * Wraps an OS worker that runs the Run handler under the scheduler's baton. Start queues the
 * participant as ready and then spawns the worker. body waits for the baton, binds the
 * participant, raises Run unless a stop already came, and then clears running_ and hands the baton
 * on. Stop sets the flag and wakes a sleeping participant. The destructor stops the thread, joins
 * it with the main baton released, and then unregisters it.
 */
#include "platform/threads/Thread.h"

#include <iostream>

#include "platform/Exceptions.h"

namespace platform {

Thread::Thread() {
  // Registered at construction, so runUntil and shutdown see it before it starts.
  participant_.thread = this;
  Scheduler::instance().registerThread(*this);
}

Thread::~Thread() {
  Stop();
  {
    // A main thread holding the baton would keep the worker from reaching its end, and the join
    // would never return.
    MainBatonRelease release;
    joinFinished();
  }
  Scheduler::instance().unregisterThread(*this);
}

const ClassInfo& Thread::Class() {
  static const ClassInfo info(
      "Thread", &Object::Class(),
      {Kept("Type", PropertyType::Enumeration), Kept("DebugIdentifier", PropertyType::String),
       Property<Thread, std::int64_t>("Priority", PropertyType::Integer,
                                      [](Thread& t, std::int64_t v) { t.priority_ = v; }),
       Kept("StackSize", PropertyType::Integer)});
  return info;
}

bool Thread::isRunning() const {
  std::lock_guard lock(Scheduler::instance().mutex_);
  return running_;
}

void Thread::Start() {
  auto& s = Scheduler::instance();
  {
    Scheduler::Lock lock(s.mutex_);
    if (running_) return;
  }
  // A finished earlier worker must be joined before worker_ is reassigned, since assigning over a
  // joinable std::thread terminates the program.
  joinFinished();
  Scheduler::Lock lock(s.mutex_);
  running_ = true;
  stopRequested_ = false;
  // Queued here, so the thread counts as ready before its OS thread is even scheduled.
  s.makeReady(participant_);
  worker_ = std::thread([this] { body(); });
}

void Thread::Stop() {
  auto& s = Scheduler::instance();
  Scheduler::Lock lock(s.mutex_);
  if (!running_) return;
  stopRequested_ = true;
  // Without this, a sleeping thread would see the stop only at its deadline. The simulated clock
  // queues it; the real clock sets wake to satisfy sleep's wait predicate.
  if (participant_.state == detail::Participant::State::Sleeping) {
    if (s.simulated()) {
      s.makeReady(participant_);
    } else {
      participant_.wake = true;
      participant_.cv.notify_one();
    }
  }
}

void Thread::AddUserInterfaceUpdate(std::shared_ptr<Dictionary> update) {
  auto& s = Scheduler::instance();
  {
    Scheduler::Lock lock(s.mutex_);
    pendingUpdates_.push_back(std::move(update));
  }
  s.postUpdate(*this);
}

void Thread::body() {
  auto& s = Scheduler::instance();
  {
    Scheduler::Lock lock(s.mutex_);
    // Blocks until Start's makeReady or a later handOff gives this participant the baton.
    s.waitForBaton(lock, participant_);
  }
  // tlsParticipant is private to the scheduler; a yield finds this thread by it.
  s.bindCurrentThread(participant_);
  bool stoppedEarly = false;
  {
    Scheduler::Lock lock(s.mutex_);
    // A Stop that comes before the first run skips Run entirely.
    stoppedEarly = stopRequested_;
  }
  if (!stoppedEarly) {
    try {
      raiseEvent(events::Run);
    } catch (const ThreadEndException&) {
    } catch (const std::exception& e) {
      std::cerr << "Tessaran 18: thread " << diagnosticName_
                << " ended by an unhandled exception: " << e.what() << '\n';
    } catch (...) {
      std::cerr << "Tessaran 18: thread " << diagnosticName_
                << " ended by an unhandled exception\n";
    }
  }
  Scheduler::Lock lock(s.mutex_);
  running_ = false;
  participant_.state = detail::Participant::State::Outside;
  // The baton passes on before the worker returns and can be joined.
  s.handOff();
}

void Thread::joinFinished() {
  // A thread joined from its own worker is skipped, since a thread cannot join itself.
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

}  // namespace platform
