#include "score/Wait.h"

#include "platform/threads/Scheduler.h"
#include "score/Score.h"

namespace score {

// On the thread's grid time: a wake-up a little late does not push the next step back.
void WaitMicroseconds(double duration) {
  detail::WaitWith(
      duration, [] { return platform::GridMicroseconds(); },
      [](double due) { platform::Scheduler::instance().yield(due); });
}

}  // namespace score
