# Shared by the end-to-end scripts: start the program, click its controls as a user would, take
# screenshots and marks in the captured sound, and check them with e2e_probe.
# Needs: E2E_WORK (a scratch folder), PROBE (the e2e_probe binary), a DISPLAY.

CONTENT_HEIGHT=470
failures=0

# Content coordinates (below the menu bar) where a user clicks each control.
declare -A CONTROL=(
  ["original chords"]="40 30" ["original melody"]="170 30" ["original drums"]="290 30"
  ["one shot chords"]="40 70" ["one shot melody"]="170 70" ["one shot drums"]="290 70"
  ["random chords"]="40 110" ["random melody"]="170 111" ["random drums"]="290 110"
  ["build and loop"]="40 150" ["random"]="170 150" ["build and loop random"]="290 150"
  ["start"]="225 220" ["stop"]="225 334" ["text"]="197 418" ["play"]="252 418"
  ["about item"]="60 10"
)

pass() { echo "  ok: $*"; }
fail() {
  echo "  FAILED: $*"
  failures=$((failures + 1))
}

# launch NAME COMMAND...: starts the program, its sound captured to NAME.raw and its stderr
# kept in NAME.err, and waits until its window is up and its SoundFont has had time to load
# (E2E_SETTLE_SECONDS, default 1; 0 to press as soon as the window is up).
launch() {
  run=$1
  shift
  capture=$E2E_WORK/$run.raw
  rm -f "$capture"
  SDL_AUDIODRIVER=${SDL_AUDIODRIVER_FOR_RUN:-disk} SDL_DISKAUDIOFILE=$capture \
    "$@" 2>"$E2E_WORK/$run.err" &
  pid=$!
  await_window
}

# launch_heard NAME COMMAND...: the same through the sound server of servers.sh, whose null sink
# is captured to NAME.raw from before the program starts.
launch_heard() {
  run=$1
  shift
  capture=$E2E_WORK/$run.raw
  capture_start "$capture" || {
    fail "$run: no capture"
    return 1
  }
  "$@" 2>"$E2E_WORK/$run.err" &
  pid=$!
  await_window
}

await_window() {
  wid=$(timeout 10 xdotool search --sync --onlyvisible --name '^Tessaran 18$' | head -1)
  if [[ -z "$wid" ]]; then
    fail "$run: no window within 10 s"
    kill -9 "$pid" 2>/dev/null
    return 1
  fi
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  content_top=$((HEIGHT - CONTENT_HEIGHT))
  sleep "${E2E_SETTLE_SECONDS:-1}"
}

click() {
  local at
  read -r -a at <<<"${CONTROL[$1]}"
  xdotool mousemove --window "$wid" "${at[0]}" $((at[1] + content_top)) click 1
}

click_menu() {
  xdotool mousemove --window "$wid" 40 $((content_top / 2)) click 1
}

# The frame the capture has reached, and the real time in nanoseconds.
mark() { echo $(($(stat -c %s "$capture") / 8)); }
now() { date +%s%N; }

# expect_window SHOT STATE: what the window shows, read from a screenshot.
expect_window() {
  import -window "$wid" "ppm:$E2E_WORK/$1.ppm"
  local shown
  shown=$("$PROBE" window "$E2E_WORK/$1.ppm")
  if [[ "$shown" == "$2" ]]; then
    pass "$1: $shown"
  else
    fail "$1: shows \"$shown\", expected \"$2\""
  fi
}

# check PROBE-ARGUMENTS...: one check of the captured sound.
check() {
  local out
  if out=$("$PROBE" "$@" 2>&1); then echo "  $out"; else
    echo "  $out"
    echo "    (again: $PROBE $*)"
    failures=$((failures + 1))
  fi
}

# quit: Ctrl+Q ends the process with status 0 within 10 s.
quit() {
  xdotool windowfocus --sync "$wid" key ctrl+q
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid"
    wait "$pid" 2>/dev/null
    fail "$run: still running 10 s after Ctrl+Q"
    return
  fi
  local status=0
  wait "$pid" || status=$?
  if [[ $status -eq 0 ]]; then pass "$run: Ctrl+Q ended it with status 0"; else
    fail "$run: ended with status $status"
  fi
}

# expect_stderr PATTERN: the program's stderr, beside SDL's notice about its disk driver, is one
# line matching PATTERN; with no PATTERN, it is empty.
expect_stderr() {
  local said
  said=$(grep -v -e '^CRITICAL: You are using the SDL disk i/o audio driver!$' \
    -e '^CRITICAL:  Writing to file \[.*\]\.$' "$E2E_WORK/$run.err" || true)
  if [[ -z "$1" && -z "$said" ]]; then
    pass "$run: nothing on stderr"
  elif [[ -n "$1" && $(wc -l <<<"$said") -eq 1 && "$said" =~ $1 ]]; then
    pass "$run: stderr says: $said"
  else
    fail "$run: stderr was: ${said:-nothing}"
  fi
}

# The window's state in the words of e2e_probe window.
state() {
  local modes=$1 selected=$2 playing=$3 selector=$4
  if [[ $playing == playing ]]; then
    echo "modes 12 $modes; selected $selected; start disabled; stop enabled; wheel shown; selector $selector"
  else
    echo "modes 12 $modes; selected $selected; start enabled; stop disabled; wheel hidden; selector $selector"
  fi
}

# choose MODE: the radio button captioned MODE; "random" is random on "play" and "text" random on
# "text" (choosing "random" again, after another mode, is what enables the selector).
choose() {
  case $1 in
    random | text)
      click "original chords"
      click random
      click "$([[ $1 == random ]] && echo play || echo text)"
      ;;
    *) click "$1" ;;
  esac
  sleep 0.3
}

# start_after_pauses PLAYED PAUSE...: after each pause (s), start the chosen mode, let it play
# PLAYED s and stop it; each start's span of the capture goes into STARTS_FROM and STARTS_TO.
start_after_pauses() {
  local played=$1 pause
  shift
  STARTS_FROM=()
  STARTS_TO=()
  for pause in "$@"; do
    sleep "$pause"
    STARTS_FROM+=("$(mark)")
    click start
    sleep "$played"
    STARTS_TO+=("$(mark)")
    click stop
  done
}
