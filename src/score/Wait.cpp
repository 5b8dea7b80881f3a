#include "score/Wait.h"

#include "platform/threads/Scheduler.h"
#include "score/Score.h"

namespace score {

void WaitMicroseconds(double duration) {
  detail::WaitWith(
      duration, [] { return platform::Microseconds(); },
      [](double due) { platform::Scheduler::instance().yield(due); });
}

}  // namespace score
