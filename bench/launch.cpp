// Starts the program on an X display without a window manager (Xvfb) and reports how long after
// the process started its window was mapped; with --play, presses "start" (with xdotool), lets it
// play, ends it and reports its peak memory.
//   bench_launch [--play SECONDS] -- PROGRAM [ARGUMENTS]
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The centre of "start" in the window's content area, which is this high; the menu bar lies above.
constexpr int kStartX = 190 + 70 / 2;
constexpr int kStartY = 210 + 20 / 2;
constexpr int kContentHeight = 470;

struct XcbDeleter {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

// Watches the root window for windows being mapped.
class MapWatcher {
 public:
  MapWatcher() : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_.get())) throw std::runtime_error("no X display");
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_.get(), root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_.get());
  }

  // The next top-level window mapped within `timeout`, or 0.
  xcb_window_t nextMapped(std::chrono::milliseconds timeout) {
    const auto until = Clock::now() + timeout;
    while (Clock::now() < until) {
      std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(
          xcb_poll_for_event(connection_.get()), &std::free);
      if (!event) {
        pollfd fd{xcb_get_file_descriptor(connection_.get()), POLLIN, 0};
        poll(&fd, 1, 10);
        continue;
      }
      if ((event->response_type & 0x7F) != XCB_MAP_NOTIFY) continue;
      const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
      if (map->event == root_ && !map->override_redirect) return map->window;
    }
    return 0;
  }

  int height(xcb_window_t window) {
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection_.get(), xcb_get_geometry(connection_.get(), window),
                               nullptr),
        &std::free);
    return geometry ? geometry->height : kContentHeight;
  }

 private:
  std::unique_ptr<xcb_connection_t, XcbDeleter> connection_;
  xcb_window_t root_ = 0;
};

pid_t Spawn(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot start " + command[0]);
  }
  return pid;
}

void PressStart(xcb_window_t window, int menuBarHeight) {
  const pid_t pid =
      Spawn({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(kStartX),
             std::to_string(menuBarHeight + kStartY), "click", "1"});
  int status = 0;
  waitpid(pid, &status, 0);
}

// SIGTERM would only reach SDL's handler, which queues a quit event that nobody reads.
rusage End(pid_t program) {
  kill(program, SIGKILL);
  int status = 0;
  rusage usage{};
  wait4(program, &status, 0, &usage);
  return usage;
}

}  // namespace

int main(int argc, char** argv) {
  pid_t program = 0;
  try {
    double playSeconds = 0;
    int first = 1;
    for (; first < argc && std::string(argv[first]) != "--"; ++first) {
      if (std::string(argv[first]) == "--play" && first + 1 < argc) {
        playSeconds = std::atof(argv[++first]);
      }
    }
    if (first + 1 >= argc) throw std::runtime_error("usage: bench_launch [--play S] -- PROGRAM");
    MapWatcher watcher;
    const auto started = Clock::now();
    program = Spawn({argv + first + 1, argv + argc});
    const xcb_window_t window = watcher.nextMapped(std::chrono::seconds(20));
    const auto shown = Clock::now();
    if (window == 0) throw std::runtime_error("no window was mapped");
    bench::Report("startup_window_ms",
                  std::chrono::duration<double, std::milli>(shown - started).count());
    if (playSeconds > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      PressStart(window, watcher.height(window) - kContentHeight);
      std::this_thread::sleep_for(std::chrono::duration<double>(playSeconds));
    }
    const rusage usage = End(program);
    if (playSeconds > 0) bench::Report("peak_memory_mb", usage.ru_maxrss / 1024.0);
    return 0;
  } catch (const std::exception& e) {
    if (program > 0) End(program);
    std::fprintf(stderr, "bench_launch: %s\n", e.what());
    return 2;
  }
}
