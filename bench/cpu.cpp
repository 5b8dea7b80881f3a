// Runs a command to its end and reports the CPU time, wall time and peak memory it used.
//   bench_cpu NAME -- COMMAND [ARGUMENTS]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"

// Spawns the command after `--` with this process's environment and waits for it. It then reports
// the command's CPU time, wall time and peak memory under NAME-prefixed keys and exits with its
// status.
extern char** environ;

int main(int argc, char** argv) {
  // NAME, `--` and a command are all required; usage errors and spawn failures exit 2.
  if (argc < 4 || std::string(argv[2]) != "--") {
    std::fprintf(stderr, "usage: bench_cpu NAME -- COMMAND [ARGUMENTS]\n");
    return 2;
  }
  const std::string name = argv[1];
  std::vector<char*> command(argv + 3, argv + argc);
  command.push_back(nullptr);
  const auto started = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, command[0], nullptr, nullptr, command.data(), environ) != 0) {
    std::fprintf(stderr, "bench_cpu: cannot start %s\n", command[0]);
    return 2;
  }
  int status = 0;
  rusage usage{};
  // Calling wait4 on the child's pid returns that child's own resource usage.
  wait4(pid, &status, 0, &usage);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  bench::Report(name + "_cpu_seconds", seconds(usage.ru_utime) + seconds(usage.ru_stime));
  bench::Report(name + "_wall_seconds", wall);
  // ru_maxrss counts kilobytes on Linux, so dividing by 1024 gives megabytes.
  bench::Report(name + "_peak_memory_mb", usage.ru_maxrss / 1024.0);
  // A child ended by a signal yields 1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
