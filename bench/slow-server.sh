#!/usr/bin/env bash
# A sound server slow to answer at launch: a private PulseAudio server stopped (SIGSTOP) before
# the program starts and continued DELAY seconds later. Reports, as "name value" lines, how long
# the window took to appear, whether the program then plays through its own stream to that server
# and is heard, its CPU while idle, and after the server is killed and started again, how long
# until the music is heard again; then what the program said on stderr.
#   bench/slow-server.sh [BUILD_DIR] [DELAY]     (default: build-bench, built in Release; 4 s)
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$@"
fi
build=${1:-$top/build-bench}
delay=${2:-4}
if [[ -z "${1:-}" ]]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j 4 --target tessaran-18 e2e_probe bench_launch >/dev/null
fi
EXE=$build/bin/tessaran-18
PROBE=$build/tests/e2e_probe
E2E_WORK=$(mktemp -d /tmp/tessaran-slow.XXXXXX)
unset QT_QPA_PLATFORM SDL_AUDIODRIVER
source "$top/tests/e2e/lib.sh"
source "$top/tests/e2e/servers.sh"

pid=""
trap '{ [[ -n "$pid" ]] && kill -9 "$pid"; } 2>/dev/null; server_stop' EXIT
trap 'exit 130' INT TERM HUP

stop_server() { kill -STOP "${SERVER_PIDS[0]}"; }
continue_server() { kill -CONT "${SERVER_PIDS[0]}"; }

# Polls the server until the program's stream plays on it; prints the seconds since BACK_NS.
stream_back() {
  local back=$1
  for _ in $(seq 400); do
    pactl list short sink-inputs 2>/dev/null | grep -q . && break
    sleep 0.005
  done
  echo "$((($(now) - back) / 1000))" | awk '{ printf "%.3f\n", $1 / 1e6 }'
}

server_start pulseaudio || exit 1
capture_start "$E2E_WORK/slow.raw" || exit 1

# The window, timed from the process's start by bench_launch, while the server does not answer.
stop_server
"$build/bin/bench_launch" -- "$EXE" 2>>"$E2E_WORK/chatter.log"
continue_server
sleep 1

# The same stopped server, continued DELAY seconds after the launch.
stop_server
capture=$E2E_WORK/slow.raw
"$EXE" 2>"$E2E_WORK/slow.err" &
pid=$!
run=slow
sleep "$delay"
continue_server
await_window
sleep 1
streams=$(pactl list short sink-inputs | wc -l)
echo "server_streams_after_continue $streams"
choose "original chords"
m0=$(mark)
click start
sleep 3
m1=$(mark)
click stop
"$PROBE" music "$capture" "$m0" "$m1" | sed 's/^/  /' >&2 && echo "heard_after_continue 1" ||
  echo "heard_after_continue 0"
sleep 2
"$PROBE" --figures cpu "$pid" 30 | sed 's/^/idle_/'

# Killed and started again while "original chords" plays: how long until it is heard again.
click start
sleep 2
capture_stop
server_kill
sleep 1
server_restart || exit 1
back=$(now)
echo "restart_stream_back_s $(stream_back "$back")"
capture=$E2E_WORK/slow-back.raw
capture_start "$capture"
seen=$(mark) seen_at=$(now)
sleep 3
"$PROBE" --figures resumed "$capture" "$back" "$seen_at" "$seen" 2 | sed 's/^/restart_/'
click stop
quit >&2
echo "stderr_lines $(grep -c '' "$E2E_WORK/slow.err" || true)"
sed 's/^/  stderr: /' "$E2E_WORK/slow.err" >&2
