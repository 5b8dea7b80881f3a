#!/usr/bin/env bash
# Listens to the real program as a user hears it: starts a private sound server, runs the program
# under Xvfb, chooses a mode, presses start, captures SECONDS of the server's null sink, presses
# stop, captures 2 s more, measures the idle window for 10 s and quits with Ctrl+Q. Prints one
# line per figure: gaps of exact silence while music plays, the strike-to-strike intervals and bar
# length as heard ("original chords", to the frame), CPU while playing and idle, peak memory and
# the program's stderr.
#   tests/e2e/listen.sh BINARY SERVER MODE SECONDS
#     BINARY   the program, e.g. build/bin/tessaran-18 (e2e_probe is taken from the same build)
#     SERVER   pulseaudio | pipewire | disk (SDL's disk driver: exact frames, approximate pace)
#     MODE     a radio button's caption ("original chords", "original drums", "build and loop
#              random", ...), "random" for random on "play", or "text" for random on "text"
#   e.g. tests/e2e/listen.sh build/bin/tessaran-18 pipewire "original chords" 28
# The capture, stderr and the probe's output stay in $E2E_WORK (default: a temporary folder).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [[ $# -ne 4 ]]; then
  sed -n '2,15s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$@"
fi

EXE=$(readlink -f "$1")
SERVER=$2
MODE=$3
SECONDS_PLAYED=$4
PROBE=${PROBE:-$(dirname "$EXE")/../tests/e2e_probe}
E2E_WORK=${E2E_WORK:-$(mktemp -d /tmp/tessaran-listen.XXXXXX)}
IDLE_SECONDS=10
unset QT_QPA_PLATFORM SDL_AUDIODRIVER

source "$here/lib.sh"
source "$here/servers.sh"
[[ -n "${CONTROL[$MODE]:-}" || $MODE == text ]] || {
  echo "no mode \"$MODE\"" >&2
  exit 2
}
for needed in "$EXE" "$PROBE"; do
  [[ -x "$needed" ]] || { echo "missing $needed: build first" >&2; exit 2; }
done

pid=""
finish() {
  [[ -n "$pid" ]] && kill -9 "$pid" 2>/dev/null
  server_stop
}
trap finish EXIT
trap 'exit 130' INT TERM HUP  # so the servers go with a run that is stopped

start_program() {
  if [[ $SERVER == disk ]]; then
    mkdir -p "$E2E_WORK/runtime"
    chmod 700 "$E2E_WORK/runtime"
    XDG_RUNTIME_DIR=$E2E_WORK/runtime launch listen "$EXE"
  else
    server_start "$SERVER"
    launch_heard listen "$EXE"
  fi
}

# figure LABEL PROBE-ARGUMENTS...: one line from e2e_probe, whatever its verdict.
figure() {
  local label=$1
  shift
  printf '%-22s %s\n' "$label" "$("$PROBE" "$@" 2>&1 || true)"
}

main() {
  start_program || exit 1
  choose "$MODE"
  local m0 m1 playing idle memory
  m0=$(mark)
  click start
  playing=$("$PROBE" cpu "$pid" "$SECONDS_PLAYED")
  m1=$(mark)
  click stop
  sleep 2
  idle=$("$PROBE" cpu "$pid" "$IDLE_SECONDS")
  memory=$("$PROBE" memory "$pid")
  quit >"$E2E_WORK/quit.txt"
  capture_stop
  pid=""
  echo "$SERVER, \"$MODE\", $SECONDS_PLAYED s; capture $capture"
  figure "gaps" gaps "$capture" "$m0" "$m1"
  if [[ $MODE == "original chords" ]]; then
    figure "strikes as heard" tempo "$capture" "$m0" "$m1"
  fi
  echo "CPU while playing      $playing"
  echo "CPU idle               $idle, from 2 s after stop"
  echo "peak memory            $memory"
  echo "quit                   $(sed 's/^ *//' "$E2E_WORK/quit.txt")"
  echo "stderr                 $(grep -c '' "$E2E_WORK/listen.err") lines:"
  sed 's/^/  /' "$E2E_WORK/listen.err"
  echo "(again: $PROBE gaps|tempo $capture $m0 $m1)"
}
main
