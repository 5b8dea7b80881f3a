#!/usr/bin/env bash
# End to end, as a user meets the program: the real binary under Xvfb, driven by real clicks and
# keys, its sound captured through SDL's disk driver; then the same with its surroundings wrong;
# then heard through private PulseAudio and PipeWire servers, one slow to answer at the launch,
# one killed and restarted.
#   tests/e2e/run.sh [BUILD_DIR]     (default: build)
# Needs xvfb-run, xdotool, ImageMagick's import, pulseaudio, pipewire, pipewire-pulse, wireplumber,
# dbus-daemon, pactl and parec; the SoundFont fault needs root or user namespaces. Screenshots,
# captures and stderr stay in $E2E_WORK (default: a temporary folder).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)

if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$build"
fi

EXE=$build/bin/tessaran-18
PROBE=$build/tests/e2e_probe
RECORDING=$build/share/tessaran-18/tessaran_18_with_text.mp3
E2E_WORK=${E2E_WORK:-$(mktemp -d /tmp/tessaran-e2e.XXXXXX)}
mkdir -p "$E2E_WORK/runtime"
chmod 700 "$E2E_WORK/runtime"
export XDG_RUNTIME_DIR=$E2E_WORK/runtime
unset QT_QPA_PLATFORM SDL_AUDIODRIVER

for needed in "$EXE" "$PROBE" "$RECORDING"; do
  [[ -e "$needed" ]] || { echo "missing $needed: build first" >&2; exit 2; }
done

source "$here/lib.sh"
source "$here/user.sh"
source "$here/faults.sh"
source "$here/servers.sh"
source "$here/heard.sh"

pid=""
main() {
  trap '[[ -n "$pid" ]] && kill -9 "$pid" 2>/dev/null; server_stop' EXIT
  trap 'exit 130' INT TERM HUP  # so the servers go with a run that is stopped
  local started=$SECONDS
  user_session
  fault_runs
  heard_runs
  echo "end-to-end: $failures failed, $((SECONDS - started)) s; screenshots, captures, stderr and" \
    "this report in $E2E_WORK"
  [[ $failures -eq 0 ]]
}
main 2>&1 | tee "$E2E_WORK/report.txt"
exit "${PIPESTATUS[0]}"
