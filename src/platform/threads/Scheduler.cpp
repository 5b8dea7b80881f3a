/*
 * Runs a baton scheme in which at most one participant, the main thread or one mode thread, holds
 * owner_ under mutex_ at a time. makeReady hands a free baton straight over or queues the
 * participant, and handOff gives it to the front of ready_ or signals quiet_ when nobody is
 * waiting. A timed yield parks the thread in sleep, and an untimed one rotates it to the back of
 * the queue. On the simulated clock, runUntil wakes the earliest sleeper and advances simNow_.
 * Threads post updates into updated_, and deliverUpdates drains them on the main thread, raising
 * each batch outside the lock.
 */
#include "platform/threads/Scheduler.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/threads/Thread.h"

namespace platform {

namespace {
// Set by adoptMainThread for the main thread and by bindCurrentThread for a mode thread; on any
// other thread it stays nullptr, so yield returns at once there.
thread_local detail::Participant* tlsParticipant = nullptr;
// How late the calling thread woke from its last timed yield, up to kGridSlackMicros: its grid
// time is the clock less this.
thread_local double tlsLateness = 0;

// Reports the plain reading whose grid reading reached the due moment of the calling thread's
// last timed yield.
void probeReading(Scheduler::WaitProbe probe, double grid, double reading) {
  detail::Participant* p = tlsParticipant;
  // Reports once per timed yield, because the reset clears the moment. Example: probedDue 5000
  // with grid 4990 reports nothing, and grid 5003 reports (5000, reading).
  if (p == nullptr || !p->probedDue || grid < *p->probedDue) return;
  const double due = *p->probedDue;
  p->probedDue.reset();
  probe(due, reading);
}
}  // namespace

double Scheduler::realMicros() {
  using namespace std::chrono;
  return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

Scheduler& Scheduler::instance() {
  static Scheduler scheduler;
  return scheduler;
}

void Scheduler::adoptMainThread() {
  Lock lock(mutex_);
  mainId_ = std::this_thread::get_id();
  tlsParticipant = &main_;
}

bool Scheduler::isMainThread() const {
  return std::this_thread::get_id() == mainId_;
}

void Scheduler::useSimulatedClock(double startMicros) {
  simNow_ = startMicros;
  simulated_ = true;
}

void Scheduler::useRealClock() {
  simulated_ = false;
}

double Scheduler::gridNow() const {
  const double reading = clock();
  // Example: woke 400 late for due 5000, so lateness is 400 and a clock reading of 5600 gives grid
  // 5200.
  const double grid = reading - tlsLateness;
  if (WaitProbe probe = waitProbe_.load(std::memory_order_relaxed)) {
    probeReading(probe, grid, reading);
  }
  return grid;
}

void Scheduler::makeReady(detail::Participant& p) {
  // A free baton with nobody queued goes straight to p, since no handOff would come to wake it;
  // otherwise ready_ keeps first-come order.
  if (owner_ == nullptr && ready_.empty()) {
    owner_ = &p;
    p.state = detail::Participant::State::Running;
    p.cv.notify_one();
    return;
  }
  p.state = detail::Participant::State::Ready;
  ready_.push_back(&p);
}

void Scheduler::handOff() {
  // quiet_ fires only when nobody runs and nobody is queued, the moment runUntil waits for.
  owner_ = nullptr;
  if (ready_.empty()) {
    quiet_.notify_all();
    return;
  }
  detail::Participant* next = ready_.front();
  ready_.pop_front();
  owner_ = next;
  next->state = detail::Participant::State::Running;
  next->cv.notify_one();
}

void Scheduler::waitForBaton(Lock& lock, detail::Participant& p) {
  // The predicate absorbs spurious wake-ups; the wait releases mutex_ while blocked.
  p.cv.wait(lock, [&] { return owner_ == &p; });
}

void Scheduler::enterMain() {
  if (!isMainThread()) return;
  // Only the outermost call takes the baton. mainDepth_ is touched only on the main thread and is
  // not guarded by mutex_.
  if (mainDepth_++ > 0) return;
  Lock lock(mutex_);
  makeReady(main_);
  waitForBaton(lock, main_);
}

void Scheduler::leaveMain() {
  // A leave with no matching enter does nothing.
  if (!isMainThread() || mainDepth_ == 0) return;
  if (--mainDepth_ > 0) return;
  Lock lock(mutex_);
  main_.state = detail::Participant::State::Outside;
  handOff();
}

void Scheduler::yield(std::optional<double> due) {
  detail::Participant* p = tlsParticipant;
  Lock lock(mutex_);
  // A thread with no participant, or one not holding the baton, returns without yielding.
  if (p == nullptr || owner_ != p) return;
  // Stopped while it ran: it ends at this yield rather than sleeping first.
  if (p->thread && p->thread->stopRequested_) throw ThreadEndException();
  if (due && waitProbe_.load(std::memory_order_relaxed)) p->probedDue = *due;
  // The main thread never sleeps; a due moment there only records the probe and passes on.
  const bool timed = due && p != &main_;
  const double left = timed ? *due - clock() : 0;
  // Real clock example: with 10000 left it wakes 3000 early; on the next yield, about 3000 left is
  // not above kNapMicros, so it wakes 200 early; at 200 or less it only passes on.
  if (timed && simulated_ && left > 0) {
    sleep(lock, *p, *due, 0);
  } else if (timed && !simulated_ && left > kPollMicros) {
    sleep(lock, *p, *due, left > kNapMicros ? kNapMicros : kPollMicros);
  } else {
    passOn(lock, *p);
  }
  // Set only after a timed wait that had time left, clamped to 0..kGridSlackMicros; a wake-up 1500
  // late gives 1000.
  tlsLateness = timed && left > 0 ? std::clamp(clock() - *due, 0.0, kGridSlackMicros) : 0;
  // Catches a Stop that came while this thread slept or waited in the queue.
  if (p->thread && p->thread->stopRequested_) throw ThreadEndException();
}

void Scheduler::passOn(Lock& lock, detail::Participant& p) {
  // With nobody ready, the caller keeps the baton and returns at once.
  if (ready_.empty()) return;
  handOff();
  // Queued after handOff, so every waiting participant runs before this one again.
  p.state = detail::Participant::State::Ready;
  ready_.push_back(&p);
  waitForBaton(lock, p);
}

// On the real clock the thread wakes `early` before its due moment. A long sleep now and then
// wakes a millisecond or more late, a short one seldom by more than 0.2 ms, a poll never: so a
// thread sleeps until kNapMicros before the moment, then until kPollMicros before it, and polls
// the rest of the way, passing through its wait's loop each time.
void Scheduler::sleep(Lock& lock, detail::Participant& p, double due, double early) {
  // The Sleeping state is what runUntil's scan and Stop look for.
  p.state = detail::Participant::State::Sleeping;
  p.due = due;
  p.wake = false;
  handOff();
  if (simulated_) {
    waitForBaton(lock, p);  // runUntil or Stop makes it ready
    return;
  }
  using namespace std::chrono;
  // due is in steady_clock microseconds since its epoch, the same base as realMicros, so the time
  // point lines up with the clock.
  const steady_clock::time_point wakeAt(
      duration_cast<steady_clock::duration>(duration<double, std::micro>(due - early)));
  // Ends at the deadline or when Stop sets wake; either way the thread then queues for the baton
  // like any other.
  p.cv.wait_until(lock, wakeAt, [&] { return p.wake; });
  makeReady(p);
  waitForBaton(lock, p);
}

void Scheduler::runUntil(double until) {
  // Mode threads cannot run while the main thread holds the baton.
  MainBatonRelease release;
  Lock lock(mutex_);
  for (;;) {
    quiet_.wait(lock, [&] { return owner_ == nullptr && ready_.empty(); });
    // Delivered with the lock released, since handlers may post again; the loop then waits for
    // quiet once more.
    if (!updated_.empty()) {
      lock.unlock();
      deliverUpdates();
      lock.lock();
      continue;
    }
    detail::Participant* earliest = nullptr;
    for (Thread* t : threads_) {
      auto& p = t->participant_;
      if (p.state == detail::Participant::State::Sleeping && (!earliest || p.due < earliest->due)) {
        earliest = &p;
      }
    }
    // Example: sleepers due 100 and 250 with until 200 set simNow_ to 100 and wake the first. If
    // it sleeps to 300, 250 exceeds 200, so simNow_ becomes 200 and the call returns. max keeps
    // the clock from going back.
    if (earliest && earliest->due <= until) {
      simNow_ = std::max(simNow_.load(), earliest->due);
      makeReady(*earliest);
      continue;
    }
    simNow_ = std::max(simNow_.load(), until);
    return;
  }
}

void Scheduler::setUpdateNotifier(std::function<void()> notifier) {
  Lock lock(mutex_);
  notifier_ = std::move(notifier);
}

void Scheduler::postUpdate(Thread& thread) {
  std::function<void()> notify;
  {
    Lock lock(mutex_);
    // A thread appears at most once; its dictionaries wait together in pendingUpdates_.
    if (std::find(updated_.begin(), updated_.end(), &thread) == updated_.end()) {
      updated_.push_back(&thread);
    }
    notify = notifier_;
  }
  // The notifier is copied under the lock and called outside it.
  if (notify) notify();
}

bool Scheduler::hasPendingUpdates() {
  Lock lock(mutex_);
  return !updated_.empty();
}

void Scheduler::deliverUpdates() {
  for (;;) {
    Thread* thread = nullptr;
    DictionaryArray batch;
    {
      Lock lock(mutex_);
      if (updated_.empty()) return;
      thread = updated_.front();
      updated_.pop_front();
      // Takes the whole batch and leaves the thread's array empty; later posts go to the next
      // round.
      batch.swap(thread->pendingUpdates_);
    }
    if (!batch.empty()) thread->raiseEvent(events::UserInterfaceUpdate, &batch);
  }
}

void Scheduler::bindCurrentThread(detail::Participant& p) {
  tlsParticipant = &p;
}

void Scheduler::registerThread(Thread& thread) {
  Lock lock(mutex_);
  threads_.insert(&thread);
}

void Scheduler::unregisterThread(Thread& thread) {
  Lock lock(mutex_);
  threads_.erase(&thread);
  // Drops the thread from the update queue so deliverUpdates never reaches it afterwards.
  updated_.erase(std::remove(updated_.begin(), updated_.end(), &thread), updated_.end());
}

int Scheduler::runningThreads() {
  Lock lock(mutex_);
  return static_cast<int>(
      std::count_if(threads_.begin(), threads_.end(), [](Thread* t) { return t->running_; }));
}

void Scheduler::shutdown() {
  std::vector<Thread*> all;
  {
    Lock lock(mutex_);
    all.assign(threads_.begin(), threads_.end());
  }
  // Every thread is stopped first; the main baton is then released so each can reach a yield and
  // end before the joins.
  for (Thread* t : all) t->Stop();
  MainBatonRelease release;
  for (Thread* t : all) t->joinFinished();
}

MainBatonRelease::MainBatonRelease() {
  auto& s = Scheduler::instance();
  if (!s.isMainThread() || s.mainDepth_ == 0) return;
  // Saves the nesting depth and forces it to 1 so one leaveMain frees the baton; the destructor
  // re-enters and restores it.
  depth_ = s.mainDepth_;
  s.mainDepth_ = 1;
  s.leaveMain();
}

MainBatonRelease::~MainBatonRelease() {
  if (depth_ == 0) return;
  auto& s = Scheduler::instance();
  s.enterMain();
  s.mainDepth_ = depth_;
}

}  // namespace platform
