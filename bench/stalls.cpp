// How long this machine keeps a real-time thread from running when it should: on every online
// core, a thread pinned there wakes each millisecond at a real-time priority (where the system
// lets it) and notes how late it woke. A sound server's graph thread waits the same way; a stall
// longer than the server's cycle is a gap that no client can prevent.
//   bench_stalls [SECONDS]
// Reports, over all cores:
//   stalls_per_minute           wake-ups kStallMillis or more late (a stall counts once)
//   stall_worst_ms              the latest wake-up
//   stall_cores                 the cores that had a stall
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "BenchSupport.h"

namespace {

constexpr long kPeriodNanos = 1000000;
constexpr double kStallMillis = 5;
constexpr int kPriority = 80;  // about a sound server's own graph thread

struct CoreFigures {
  int stalls = 0;
  double worstMillis = 0;
};

long nowNanos() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000L + t.tv_nsec;
}

void watch(int core, double seconds, CoreFigures& figures) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(core, &set);
  pthread_setaffinity_np(pthread_self(), sizeof(set), &set);
  sched_param parameters{};
  parameters.sched_priority = kPriority;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters);
  const long end = nowNanos() + static_cast<long>(seconds * 1e9);
  long next = nowNanos();
  while (next < end) {
    next += kPeriodNanos;
    const timespec wake{next / 1000000000L, next % 1000000000L};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
    const long woke = nowNanos();
    const double lateMillis = (woke - next) / 1e6;
    figures.worstMillis = std::max(figures.worstMillis, lateMillis);
    if (lateMillis >= kStallMillis) {
      ++figures.stalls;
      next = woke;  // the periods slept through are one stall, not many late wake-ups
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 30;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: bench_stalls [SECONDS]\n");
    return 2;
  }
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  std::vector<CoreFigures> figures(cores);
  std::vector<std::thread> watchers;
  for (int core = 0; core < cores; ++core) {
    watchers.emplace_back(watch, core, seconds, std::ref(figures[core]));
  }
  for (auto& watcher : watchers) watcher.join();
  int stalls = 0;
  int stalled = 0;
  double worst = 0;
  for (const auto& core : figures) {
    stalls += core.stalls;
    stalled += core.stalls > 0 ? 1 : 0;
    worst = std::max(worst, core.worstMillis);
  }
  bench::Report("stalls_per_minute", stalls * 60 / seconds);
  bench::Report("stall_worst_ms", worst);
  bench::Report("stall_cores", stalled);
  return 0;
}
