#!/usr/bin/env bash
# How the program sounds and what it costs through the sound servers users have: the real program
# under Xvfb, heard through a private PulseAudio server and a private PipeWire server (null sink,
# its monitor captured; the four starts also through a PulseAudio null sink that cannot rewind),
# and on SDL's dummy driver; the fluidsynth player playing the same drum
# bars into the same server beside it. Builds in Release first; prints one table of medians for
# each SoundFont of FONTS that is installed, each as if it were the machine's default font (see
# scripts/with-soundfont.sh), then the main figures of every font side by side.
#   bench/run.sh [--loaded] [RUNS]     the tables, RUNS runs a font (default 3, some 5 minutes each)
#   bench/run.sh tables                the tables again, from the figures kept of the last runs
#   bench/run.sh [--loaded] long       gaps in 60 s of "random" on "play" and of "build and loop
#                                      random" through each server (some 5 minutes)
#   bench/run.sh engine [RUNS]         the engine on its own and the peer offline (engine.sh)
# --loaded: the same while busy loops keep all but two of the cores busy.
# Every figure of every run is kept in build-bench/bench-results/FONT/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
[[ "${1:-}" == engine ]] && exec "$top/bench/engine.sh" "${@:2}"
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$@"
fi

loaded=""
[[ "${1:-}" == --loaded ]] && loaded=yes && shift
into=""  # --into DIR: only the runs, with the machine's default font, their figures into DIR
[[ "${1:-}" == --into ]] && into=$2 && shift 2
what=${1:-3}
FONTS=(/usr/share/sounds/sf2/TimGM6mb.sf2 /usr/share/sounds/sf2/FluidR3_GM.sf2)
declare -A MEMORY_TARGET=([TimGM6mb]="<= 60" [FluidR3_GM]="<= 80")
SERVERS=(pulseaudio pipewire)
STALL_SECONDS=60
STALL_MILLIS=5

"$top/scripts/install-deps.sh"
build="$top/build-bench"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j 4 --target tessaran-18 e2e_probe bench_play bench_heard bench_stop \
  bench_stalls >/dev/null
EXE=$build/bin/tessaran-18
BIN=$build/bin
PROBE=$build/tests/e2e_probe
E2E_WORK=$(mktemp -d /tmp/tessaran-bench.XXXXXX)
SOUNDFONT=$("$BIN/bench_play" --which-soundfont)
PEER_MIDI=$E2E_WORK/peer-drums.mid
unset QT_QPA_PLATFORM SDL_AUDIODRIVER

source "$top/tests/e2e/lib.sh"
source "$top/tests/e2e/servers.sh"
source "$top/bench/heard.sh"

pid=""
load_pids=()
finish() {
  [[ -n "$pid" ]] && kill -9 "$pid" 2>/dev/null
  server_stop
  local p
  for p in "${load_pids[@]}"; do kill "$p" 2>/dev/null || true; done
}
trap finish EXIT
trap 'exit 130' INT TERM HUP  # so the busy loops go with a run that is stopped

start_load() {
  local cores=$(($(nproc) - 2)) i
  for ((i = 0; i < cores; i++)); do
    (while :; do :; done) &
    load_pids+=($!)
  done
  echo "load: $cores busy loops" >&2
}

# The stop handler's way to its last note-off, and the drum bars as a MIDI file for the peer:
# neither needs a sound server.
without_server() {
  mkdir -p "$E2E_WORK/runtime-none"
  chmod 700 "$E2E_WORK/runtime-none"
  XDG_RUNTIME_DIR=$E2E_WORK/runtime-none SDL_AUDIODRIVER=dummy "$@" 2>>"$E2E_WORK/chatter.log"
}

# The machine's own stalls of real-time threads, with nothing of ours running.
machine_figures() {
  echo "  the machine: real-time wake-ups on every core, ${STALL_SECONDS} s" >&2
  "$BIN/bench_stalls" "$STALL_SECONDS" | record machine ""
}

one_run() {
  out=$1
  echo "load_average $(cut -d' ' -f1 /proc/loadavg)" >"$out"
  machine_figures
  local kind
  for kind in "${SERVERS[@]}"; do
    echo "  $kind: the program, a restart, latency, the peer" >&2
    server_start "$kind"
    program_figures "$kind" || echo "  $kind: the program's run failed" >&2
    starts_figures "$kind" || echo "  $kind: the four starts failed" >&2
    restart_figures "$kind" || echo "  $kind: the restart failed" >&2
    latency_figures "$kind" || echo "  $kind: bench_heard failed" >&2
    restart_latency_figures "$kind" || echo "  $kind: bench_heard after a restart failed" >&2
    peer_figures "$kind" || echo "  $kind: the peer's run failed" >&2
    server_stop
  done
  echo "  pulseaudio-norewinds: the four starts through a sink that cannot rewind" >&2
  server_start pulseaudio-norewinds
  starts_figures pulseaudio-norewinds || echo "  pulseaudio-norewinds: the starts failed" >&2
  server_stop
  echo "  SDL's dummy driver: the program; the stop press" >&2
  program_figures dummy || echo "  dummy: the program's run failed" >&2
  without_server "$BIN/bench_stop" --cycles 3 | record dummy ""
}

long_runs() {
  out=$E2E_WORK/long.txt
  : >"$out"
  machine_figures
  local kind
  for kind in "${SERVERS[@]}"; do
    echo "  $kind: 60 s of \"random\" on \"play\", 60 s of \"build and loop random\"" >&2
    server_start "$kind"
    long_gaps "$kind" random random || echo "  $kind: \"random\" failed" >&2
    long_gaps "$kind" "build and loop random" build_loop_random ||
      echo "  $kind: \"build and loop random\" failed" >&2
    server_stop
  done
  printf '%-44s %12s %12s\n' "gaps of exact silence in 60 s" "${SERVERS[@]}"
  local name
  local -A caption=([random]='"random" on "play"' [build_loop_random]='"build and loop random"')
  for name in random build_loop_random; do
    printf '%-44s' "${caption[$name]}"
    for kind in "${SERVERS[@]}"; do
      printf ' %12s' "$(awk -v k="${kind}_${name}_gaps" -v l="${kind}_${name}_gaps_longest_ms" '
        $1 == k { n = $2 } $1 == l { m = $2 } END { printf "%d (%.1f ms)", n, m }' "$out")"
    done
    echo
  done
  printf '%-44s' "  cycles PipeWire's graph missed meanwhile"
  for name in random build_loop_random; do
    printf ' %s: %s' "${caption[$name]}" "$(awk -v k="pipewire_${name}_server_missed_cycles" \
      '$1 == k { print $2 }' "$out")"
  done
  echo
  awk -v s="$STALL_SECONDS" -v m="$STALL_MILLIS" '{ v[$1] = $2 } END {
    printf "The machine, nothing of ours running, %d s: %.1f stalls of %d ms or more a minute, " \
      "the worst %.1f ms\n", s, v["machine_stalls_per_minute"], m, v["machine_stall_worst_ms"] }' \
    "$out"
}

# The median over the runs in RUNS_DIR of one figure, in FORMAT; "-" where no run has it.
median() {
  cat "$RUNS_DIR"/run*.txt | awk -v k="$1" '$1 == k { print $2 }' | sort -g |
    awk -v f="${2:-%.3f}" '{ v[NR] = $1 } END { if (NR == 0) { print "-"; exit }
      m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf f "\n", m }'
}

# row FIGURE KEY TARGET [FORMAT]: KEY's median for each server and the dummy driver.
row() {
  local format=${4:-%.3f} kind cells=()
  for kind in "${SERVERS[@]}" dummy; do cells+=("$(median "${kind}_$2" "$format")"); done
  row_cells "$1" "$3" "${cells[@]}"
}

# norewinds_row FIGURE KEY TARGET [FORMAT]: KEY's median through the PulseAudio sink that cannot
# rewind, in the PulseAudio column.
norewinds_row() {
  row_cells "$1" "$3" "$(median "pulseaudio-norewinds_$2" "${4:-%.3f}")" - -
}

# row_cells FIGURE TARGET CELL...: one line of the table.
row_cells() {
  printf '%-58s' "$1"
  printf ' %11s' "${@:3}"
  printf '  %s\n' "$2"
}

# Per run, figures made of others: the stop press to the output, and the peer's cost over ours.
derive() {
  local file=$1 derived
  derived=$(awk '{ v[$1] = $2 }
    END {
      split("pulseaudio pipewire", kinds, " ")
      for (i in kinds) {
        k = kinds[i]
        if ((k "_noteoff_released_max_ms") in v && "dummy_stop_to_last_noteoff_max_ms" in v)
          print k "_stop_to_released_ms", v["dummy_stop_to_last_noteoff_max_ms"] + v[k "_noteoff_released_max_ms"]
        if ((k "_drums_cpu_percent") in v && v[k "_drums_cpu_percent"] > 0)
          print k "_peer_cpu_ratio", v[k "_peer_cpu_percent"] / v[k "_drums_cpu_percent"]
      }
    }' "$file")
  echo "$derived" >>"$file"
}

# The runs with the machine's default font, their figures into DIR.
runs_into() {
  local dir=$1 runs=$2 n
  echo "  $(readlink -f "$SOUNDFONT"): the drum bars for the peer ($DRUMS_BARS bars in real time)" >&2
  without_server "$BIN/bench_play" --null --bars "$DRUMS_BARS" --sections drums \
    --midi "$E2E_WORK/peer" >/dev/null
  # Not "run": lib.sh names each launch of the program so.
  for n in $(seq "$runs"); do
    echo "run $n of $runs" >&2
    one_run "$E2E_WORK/run$n.txt"
    derive "$E2E_WORK/run$n.txt"
  done
  mkdir -p "$dir"
  cp "$E2E_WORK"/run*.txt "$dir/"
}

font_name() { basename "$1" | sed 's/\.sf[23]$//'; }

tables() {
  local runs=$1 font fonts=()
  for font in "${FONTS[@]}"; do
    [[ -f $font ]] || continue
    fonts+=("$(font_name "$font")")
    rm -rf "$build/bench-results/${fonts[-1]}"
    # A font whose runs end badly still leaves its figures; the next font is measured all the same.
    "$top/scripts/with-soundfont.sh" "$font" "$0" --into "$build/bench-results/${fonts[-1]}" \
      "$runs" || echo "  ${fonts[-1]}: the runs ended with status $?" >&2
  done
  print_tables
}

# The tables of the figures kept in bench-results/, a font's runs each.
print_tables() {
  local font fonts=()
  for font in "${FONTS[@]}"; do
    font=$(font_name "$font")
    [[ -d $build/bench-results/$font ]] && fonts+=("$font")
  done
  for font in "${fonts[@]}"; do
    RUNS_DIR=$build/bench-results/$font
    table "$(find "$RUNS_DIR" -name 'run*.txt' | wc -l)" "$font"
  done
  side_by_side "${fonts[@]}"
  notes
}

# side_by_side FONT...: the main figures, a column per font and server (PA: PulseAudio, PW:
# PipeWire).
side_by_side() {
  local font kind
  echo
  echo "Side by side, the medians of each font's runs"
  printf '%-44s' figure
  for font in "$@"; do
    for kind in PA PW; do printf ' %13s' "$(cut -c1-8 <<<"$font") $kind"; done
  done
  echo
  pair_row "gaps of exact silence, \"original chords\"" chords_gaps %.0f "$@"
  pair_row "strike-to-strike interval, median (ms)" chords_interval_median_ms %.3f "$@"
  pair_row "  largest deviation from 500 ms (ms)" chords_interval_largest_deviation_ms %.3f "$@"
  pair_row "CPU, \"original chords\" (% of a core)" chords_cpu_percent %.2f "$@"
  pair_row "CPU, \"original drums\" (% of a core)" drums_cpu_percent %.2f "$@"
  pair_row "CPU, nothing sounding (% of a core)" idle_cpu_percent %.2f "$@"
  pair_row "peak memory, text variant playing (MB)" text_peak_memory_mb %.1f "$@"
  pair_row "PlayNote to sound, median (ms)" note_latency_median_ms %.1f "$@"
}

pair_row() {
  local label=$1 key=$2 format=$3 font kind
  shift 3
  printf '%-44s' "$label"
  for font in "$@"; do
    RUNS_DIR=$build/bench-results/$font
    for kind in pulseaudio pipewire; do printf ' %13s' "$(median "${kind}_$key" "$format")"; done
  done
  echo
}

# table RUNS FONT: the medians of the runs in RUNS_DIR, made with FONT the default.
table() {
  local runs=$1 font=$2
  echo
  echo "SoundFont: $font, the machine's default for these runs"
  echo "Machine: $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo);" \
    "load average at the runs' starts $(median load_average %.2f)${loaded:+; busy loops on all but two cores}"
  echo "Program: $(git -C "$top" log -1 --format='%h %s' 2>/dev/null | cut -c1-80); medians of" \
    "$runs runs; -: not measured, or never heard"
  printf '%-58s %11s %11s %11s  %s\n' figure PulseAudio PipeWire "SDL dummy" target
  row "gaps of exact silence in ${CHORDS_SECONDS} s of \"original chords\"" chords_gaps 0 %.0f
  row "  the longest (ms)" chords_gaps_longest_ms - %.2f
  row "strike-to-strike interval as heard: median (ms)" chords_interval_median_ms "500.00+-0.05"
  row "  largest deviation from 500 ms (ms)" chords_interval_largest_deviation_ms "<= 1.0"
  row "  standard deviation (ms)" chords_interval_sd_ms "0.72+-0.05"
  row "  mean (ms)" chords_interval_mean_ms -
  row "  strikes not located (cut by a gap, or misplaced)" chords_strikes_missed 0 %.0f
  row "  the first interval after start: deviation (ms)" chords_interval_first_deviation_ms \
    "<= 1.0"
  row "four starts (idle, short pause): largest deviation (ms)" starts_largest_deviation_ms \
    "<= 1.0"
  row "  largest deviation of a first interval (ms)" starts_first_deviation_ms "<= 1.0"
  row "  strikes not located" starts_strikes_missed 0 %.0f
  norewinds_row "  the same, a PulseAudio sink that cannot rewind (ms)" \
    starts_largest_deviation_ms "<= 1.0"
  norewinds_row "    largest deviation of a first interval (ms)" starts_first_deviation_ms "<= 1.0"
  norewinds_row "    strikes not located" starts_strikes_missed 0 %.0f
  row "mean bar length as heard, ${CHORDS_BAR_SECONDS} s (s)" chords_bar_mean_s \
    "4.0000+-0.0015" %.5f
  row "CPU while \"original chords\" plays (% of a core)" chords_cpu_percent "<= 3" %.2f
  row "CPU while \"original drums\" plays (% of a core)" drums_cpu_percent "<= 3" %.2f
  row "CPU, window open, nothing sounding (% of a core)" idle_cpu_percent "<= 0.3" %.2f
  row "peak memory, text variant playing (MB)" text_peak_memory_mb \
    "${MEMORY_TARGET[$font]:--}" %.1f
  row "stderr lines in a session without faults" program_stderr_lines 0 %.0f
  row "server killed and restarted: new stderr lines" restart_stderr_lines 1 %.0f
  row "  music heard again after the server's return (s)" restart_resumed_s "<= 2" %.2f
  row "  the capture of its sink began after (s)" restart_capture_began_s - %.2f
  row "PlayNote to sound at the null sink, median (ms)" note_latency_median_ms "<= 50" %.1f
  row "  largest (ms)" note_latency_max_ms "<= 50" %.1f
  row "  the null sink's own latency, as the server says (ms)" sink_latency_ms - %.1f
  row "  after a server restart, median (ms)" restart_note_latency_median_ms "<= 50" %.1f
  row "    largest (ms)" restart_note_latency_max_ms "<= 50" %.1f
  row "  the sink monitor's lag taken off (ms)" monitor_lag_ms - %.1f
  row "note-off to the voices released at the sink, largest (ms)" noteoff_released_max_ms - %.1f
  row "stop press to the last note-off sent, largest (ms)" stop_to_last_noteoff_max_ms - %.1f
  row "stop press to the players released at the sink (ms)" stop_to_released_ms "<= 80" %.1f
  row "  cycles the PipeWire graph missed meanwhile" chords_server_missed_cycles - %.0f
  row "gaps in ${MEASURED_SECONDS} s of \"original drums\"" drums_gaps 0 %.0f
  row "fluidsynth player, the same drum bars: CPU (% of a core)" peer_cpu_percent - %.2f
  row "  its CPU over the program's (times)" peer_cpu_ratio - %.1f
  row "  gaps of exact silence in ${MEASURED_SECONDS} s" peer_gaps - %.0f
  echo "The machine, nothing of ours running, ${STALL_SECONDS} s of real-time wake-ups on every" \
    "core: $(median machine_stalls_per_minute %.1f) stalls of ${STALL_MILLIS} ms or more a" \
    "minute, the worst $(median machine_stall_worst_ms %.1f) ms (medians)"
}

notes() {
  echo
  echo "Heard: the null sink's monitor captured with parec (gaps, tempo), or recorded by bench_heard in"
  echo "its own process beside the program's engine (latency): through PulseAudio from the monitor,"
  echo "timed by the server's reports; through PipeWire as a client of the graph, timed by its cycles"
  echo "and taken back by the monitor's lag, which clicks played when PipeWire says they are heard"
  echo "show. Strikes are located to the frame by"
  echo "rebuilding them with the program's synthesizer settings. The stop press is timed in-process"
  echo "with the real window (bench_stop) and shown in the dummy column. The peer: fluidsynth -a"
  echo "pulseaudio with the program's SoundFont, rate, gain and effects."
}

if [[ -n $into ]]; then
  runs_into "$into" "$what"
  exit 0
fi
[[ $what == tables ]] && print_tables && exit 0
[[ -n $loaded ]] && start_load
if [[ $what == long ]]; then long_runs; else tables "$what"; fi
