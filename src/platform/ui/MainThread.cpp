/*
 * Throws ThreadAccessingUIException whenever the scheduler reports that the caller is off the main
 * thread.
 */
#include "platform/ui/MainThread.h"

#include "platform/Exceptions.h"
#include "platform/threads/Scheduler.h"

namespace platform {

void CheckMainThread() {
  if (!Scheduler::instance().isMainThread()) throw ThreadAccessingUIException();
}

}  // namespace platform
