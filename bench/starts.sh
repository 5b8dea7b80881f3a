#!/usr/bin/env bash
# The first beats after each start, as heard: "original chords" started several times in one
# session through a private sound server, its null sink's monitor captured; prints the heard
# strike-to-strike intervals of each start, from its first strike, located to the frame.
#   bench/starts.sh BINARY SERVER [starts|fresh] [RUNS]
#     BINARY  the program, e.g. build/bin/tessaran-18 (e2e_probe is taken from the same build)
#     SERVER  pulseaudio | pulseaudio-norewinds | pipewire
#     starts  (default) four starts of 3.3 s after pauses of 4 s (the output falls idle and
#             pauses), 4 s, 0.6 s and 4 s
#     fresh   one start of 7 s, 4 s after launch
#     RUNS    sessions, each with its own server and program (default 1)
# The captures stay in $E2E_WORK (default: a temporary folder).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [[ $# -lt 2 ]]; then
  sed -n '2,12s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$@"
fi

EXE=$(readlink -f "$1")
SERVER=$2
PLAN=${3:-starts}
RUNS=${4:-1}
PROBE=${PROBE:-$(dirname "$EXE")/../tests/e2e_probe}
E2E_WORK=${E2E_WORK:-$(mktemp -d /tmp/tessaran-starts.XXXXXX)}
unset QT_QPA_PLATFORM SDL_AUDIODRIVER

source "$here/../tests/e2e/lib.sh"
source "$here/../tests/e2e/servers.sh"

case $PLAN in
  starts) PAUSES=(4 4 0.6 4) PLAYED=3.3 ;;
  fresh) PAUSES=(4) PLAYED=7 ;;
  *)
    echo "unknown plan \"$PLAN\": starts or fresh" >&2
    exit 2
    ;;
esac

pid=""
finish() {
  [[ -n "$pid" ]] && kill -9 "$pid" 2>/dev/null
  server_stop
}
trap finish EXIT
trap 'exit 130' INT TERM HUP

# One session: each start's capture span, then each start's intervals.
session() {
  local n=$1 i
  server_start "$SERVER"
  launch_heard "starts-$n" "$EXE" || return 1
  choose "original chords"
  start_after_pauses "$PLAYED" "${PAUSES[@]}"
  sleep 1
  quit >/dev/null
  pid=""
  server_stop
  for i in "${!PAUSES[@]}"; do
    echo "$SERVER run $n, start $((i + 1)) after ${PAUSES[i]} s:"
    "$PROBE" tempo "$capture" "${STARTS_FROM[i]}" "${STARTS_TO[i]}" | sed 's/^/  /' || true
  done
}

for n in $(seq "$RUNS"); do session "$n"; done
echo "(captures in $E2E_WORK)"
