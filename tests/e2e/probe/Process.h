#pragma once

#include <sys/types.h>

// What a running process costs, read from /proc.
namespace probe {

// The process's CPU time (user + system, all its threads) in seconds, from /proc/PID/stat.
double CpuSeconds(pid_t pid);
// The process's peak resident memory in MB (VmHWM), from /proc/PID/status.
double PeakMemoryMb(pid_t pid);

}  // namespace probe
