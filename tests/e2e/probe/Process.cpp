/*
 * Reads a process's CPU time and peak resident memory from its Linux /proc files. Each file is
 * opened through one helper, which throws when the file cannot be read.
 */
#include "Process.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace probe {

namespace {
std::ifstream open(pid_t pid, const char* file) {
  const std::string path = "/proc/" + std::to_string(pid) + "/" + file;
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  return in;
}
}  // namespace

double CpuSeconds(pid_t pid) {
  std::string stat;
  std::getline(open(pid, "stat"), stat);
  // The command name may hold spaces; the fields after it are plain.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  // The substring begins at field 3, just after the closing parenthesis and its space, so the loop
  // can stop once field 15 is read.
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 14 || number == 15) ticks += std::stod(field);  // utime, stime
  }
  // Ticks become seconds through the kernel's clock-tick rate.
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double PeakMemoryMb(pid_t pid) {
  auto in = open(pid, "status");
  for (std::string line; std::getline(in, line);) {
    // VmHWM is given in kB, so dividing by 1024 yields MB; stod skips the spaces after the colon.
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  throw std::runtime_error("no VmHWM for process " + std::to_string(pid));
}

}  // namespace probe
