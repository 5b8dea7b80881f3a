#!/usr/bin/env bash
# Measures how well the engine plays in time, beside the fluidsynth command-line player playing
# the same notes: the waits and bars on the real clock, the onsets in the output, the CPU cost and
# the responsiveness. Builds everything in Release first; prints one table of medians.
#   bench/run.sh engine [RUNS]    (default 3 runs, some 4 minutes each)
# Needs no display and no sound device: the program runs under Xvfb and SDL's disk and dummy
# audio drivers; the peer renders through SDL's dummy driver.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}
bars=10

TESSARAN_EXTRA_PACKAGES="fluidsynth ${TESSARAN_EXTRA_PACKAGES:-}" "$top/scripts/install-deps.sh"
build="$top/build-bench"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target tessaran-18 bench_play bench_onsets bench_cpu \
  bench_launch bench_stop >/dev/null
bin="$build/bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
soundfont=$("$bin/bench_play" --which-soundfont)
peer_synth=(fluidsynth -n -i -q -r 44100 -g 0.6 -C 0 -R 1)  # the program's synthesizer settings

# A MIDI file with no notes: what starting and ending the peer costs on its own.
printf 'MThd\0\0\0\6\0\0\0\1\3\350MTrk\0\0\0\4\0\377\57\0' >"$work/empty.mid"

# Runs a command with its chatter kept aside; shows the chatter if it fails.
quiet() { "$@" 2>>"$work/stderr.log" || { tail -20 "$work/stderr.log" >&2; return 1; }; }
# The value of NAME in a results file.
value() { awk -v k="$1" '$1 == k { print $2 }' "$2"; }

one_run() {
  local out=$1
  echo "load_average $(cut -d' ' -f1 /proc/loadavg)" >"$out"
  echo "  the program: $bars bars of each arrangement on the real clock" >&2
  quiet "$bin/bench_play" --bars "$bars" --pcm "$work/ours.raw" --midi "$work/perf" >>"$out"
  echo "  the program with no synthesizer: $bars drum bars" >&2
  quiet "$bin/bench_play" --null --bars "$bars" --sections drums | sed 's/^/null_/' >>"$out"

  echo "  the peer: playing the drum bars in real time, rendering them, rendering the chord bars" >&2
  SDL_AUDIODRIVER=dummy quiet "$bin/bench_cpu" peer_idle -- \
    "${peer_synth[@]}" -a sdl2 "$soundfont" "$work/empty.mid" >>"$out"
  SDL_AUDIODRIVER=dummy quiet "$bin/bench_cpu" peer_live -- \
    "${peer_synth[@]}" -a sdl2 "$soundfont" "$work/perf-drums.mid" >>"$out"
  quiet "$bin/bench_cpu" peer_render -- \
    "${peer_synth[@]}" -F "$work/peer.raw" -T raw -O float "$soundfont" "$work/perf-drums.mid" >>"$out"
  quiet "${peer_synth[@]}" -F "$work/peer.raw" -T raw -O float "$soundfont" "$work/perf-chords.mid"
  quiet "$bin/bench_onsets" --pcm "$work/peer.raw" --midi "$work/perf-chords.mid" \
    --soundfont "$soundfont" >>"$out"

  echo "  the program's window: start-up, stop, peak memory" >&2
  SDL_AUDIODRIVER=dummy quiet "$bin/bench_stop" --cycles 5 >>"$out"
  for _ in 1 2 3; do
    SDL_AUDIODRIVER=dummy quiet xvfb-run -a -s "-screen 0 1024x768x24" \
      "$bin/bench_launch" -- "$bin/tessaran-18" >>"$out"
  done
  SDL_AUDIODRIVER=dummy quiet xvfb-run -a -s "-screen 0 1024x768x24" \
    "$bin/bench_launch" --play 8 -- "$bin/tessaran-18" | grep peak_memory >>"$out"

  # Figures derived from the ones above: the peer's CPU per second of music, less its start, and
  # the last note-off's way to the output.
  local music idle derived
  music=$(value drums_music_seconds "$out")
  idle=$(value peer_idle_cpu_seconds "$out")
  derived=$(awk -v m="$music" -v i="$idle" '
    $1 == "peer_live_cpu_seconds" { print "peer_live_cpu_percent", 100 * ($2 - i) / m }
    $1 == "peer_render_cpu_seconds" { print "peer_render_cpu_percent", 100 * ($2 - i) / m }
    $1 == "stop_to_last_noteoff_max_ms" { s = $2 }
    $1 == "onset_latency_max_ms" { l = $2 }
    END { print "stop_to_output_ms", s + l }' "$out")
  echo "$derived" >>"$out"
}

for run in $(seq "$runs"); do
  echo "run $run of $runs" >&2
  one_run "$work/run$run.txt"
done
mkdir -p "$build/bench-results"
cp "$work"/run*.txt "$build/bench-results/"  # every figure of every run, for a closer look

# The median over the runs (and over the start-ups within them) of one figure, in FORMAT.
median() {
  cat "$work"/run*.txt | awk -v k="$1" '$1 == k { print $2 }' | sort -g |
    awk -v f="${2:-%.3f}" '{ v[NR] = $1 } END { if (NR == 0) { print "-"; exit }
      m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf f "\n", m }'
}
row() {  # figure, key, target, peer (a key as key:NAME, or text), format
  local peer=$4 format=${5:-%.3f}
  [[ $peer == key:* ]] && peer=$(median "${peer#key:}" "$format")
  printf '%-62s %10s  %-9s %s\n' "$1" "$(median "$2" "$format")" "$3" "$peer"
}

echo
echo "Machine: $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)"
echo "SoundFont: $(readlink -f "$soundfont"); medians of $runs runs;" \
  "load average at their starts $(median load_average %.2f)"
peer_version=$(fluidsynth --version | awk 'NR == 1 { print $NF }')
printf '%-62s %10s  %-9s %s\n' "figure" "measured" "target" "peer (fluidsynth $peer_version)"
row "wait overrun, median, all arrangements (ms)" all_overrun_median_ms "<= 0.1" \
  "plain sleep $(median plain_sleep_late_median_ms %.4f)" %.4f
row "wait overrun, 99th percentile, all arrangements (ms)" all_overrun_p99_ms "<= 0.5" \
  "plain sleep $(median plain_sleep_late_p99_ms %.4f)" %.4f
row "wait overrun, median, chord bars (ms)" chords_overrun_median_ms "-" "-" %.4f
row "wait overrun, 99th percentile, chord bars (ms)" chords_overrun_p99_ms "-" "-" %.4f
row "mean bar length, chord bars (s)" chords_bar_mean_s "<= 4.003" "-" %.5f
row "mean bar length, melody bars (s)" melody_bar_mean_s "<= 4.010" "-" %.5f
row "mean bar length, drum bars (s)" drums_bar_mean_s "<= 4.010" "-" %.5f
row "strike-to-strike interval error, standard deviation (ms)" onset_interval_error_sd_ms \
  "<= 0.1" key:peer_onset_interval_error_sd_ms
row "  the same error that the synthesizer's 64-frame step alone makes (ms)" \
  onset_step_bound_sd_ms "-" "-"
row "strike-to-strike interval error, largest (ms)" onset_interval_error_max_ms "-" \
  key:peer_onset_interval_error_max_ms
row "PlayNote to sound, median (ms)" onset_latency_median_ms "<= 10" "-"
row "PlayNote to sound, largest (ms)" onset_latency_max_ms "<= 10" "-"
row "chord strikes located in the output" onset_found "$((bars * 8))" key:peer_onset_found %.0f
row "CPU, drum bars with synthesis and output (% of a core)" drums_cpu_percent "<= 4" \
  "live $(median peer_live_cpu_percent %.2f), offline $(median peer_render_cpu_percent %.2f)" %.2f
row "CPU, drum bars, no synthesizer (% of a core)" null_drums_cpu_percent "<= 0.5" "-" %.2f
row "CPU, chord bars with synthesis and output (% of a core)" chords_cpu_percent "-" "-" %.2f
row "stop press to last note-off sent (ms)" stop_to_last_noteoff_median_ms "<= 10" "-"
row "stop press to last note-off sent, largest (ms)" stop_to_last_noteoff_max_ms "<= 10" "-"
row "stop press to players released at the output (ms)" stop_to_output_ms "<= 50" "-"
row "process start to window shown (ms)" startup_window_ms "<= 250" "-" %.0f
row "peak memory, text variant playing (MB)" peak_memory_mb "<= 80" key:peer_live_peak_memory_mb %.1f
echo
echo "The peer plays through SDL's dummy driver (live) or renders to a file (offline), with the"
echo "program's SoundFont, rate, gain and effects; its CPU is per second of music, less its start."
echo "Plain sleep: how late the system woke a thread sleeping 125 ms on a condition variable while"
echo "the program played; the waits' overruns come from the same moments."
