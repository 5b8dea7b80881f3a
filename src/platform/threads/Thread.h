#pragma once

#include <memory>
#include <thread>

#include "platform/Object.h"
#include "platform/threads/Dictionary.h"
#include "platform/threads/Scheduler.h"

namespace platform {

// A cooperative thread. Start returns at once and Run (event 0) begins at the main thread's
// next yield; Stop takes effect at the thread's next yield. Any thread may call these.
class Thread : public Object {
 public:
  Thread();
  ~Thread() override;

  static const ClassInfo& Class();
  const ClassInfo& classInfo() const override { return Class(); }

  void Start();
  void Stop();
  bool isRunning() const;
  std::int64_t Priority() const { return priority_; }

  // Queues one dictionary for the UserInterfaceUpdate event (event 1) on the main thread.
  void AddUserInterfaceUpdate(std::shared_ptr<Dictionary> update);

  // Name used in diagnostics; the window sets it when it registers the thread.
  void setDiagnosticName(std::string name) { diagnosticName_ = std::move(name); }

 private:
  friend class Scheduler;
  void body();
  void joinFinished();

  detail::Participant participant_;
  std::thread worker_;
  bool running_ = false;            // guarded by the scheduler's mutex
  bool stopRequested_ = false;      // guarded by the scheduler's mutex
  DictionaryArray pendingUpdates_;  // guarded by the scheduler's mutex
  std::int64_t priority_ = 5;
  std::string diagnosticName_;
};

}  // namespace platform
