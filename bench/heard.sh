# The program as users hear it, measured through a private sound server (or SDL's dummy driver):
# each function appends "name value" lines, every name prefixed with its server, to $out.
# Sourced by run.sh, after tests/e2e/lib.sh and tests/e2e/servers.sh; needs EXE, PROBE, BIN,
# SOUNDFONT, PEER_MIDI, E2E_WORK and a DISPLAY.

CHORDS_SECONDS=28      # gaps are counted over these
CHORDS_BAR_SECONDS=30  # the heard tempo over these
DUMMY_CHORDS_SECONDS=14
IDLE_SECONDS=10
DRUMS_BARS=4           # the drum bars the peer plays (16 s)
MEASURED_SECONDS=14    # of "original drums" and of the peer, from a second after each began
TEXT_SECONDS=6

# record KIND PREFIX: "name value" lines on stdin into $out as KIND_PREFIXname.
record() { sed "s/^/$1_$2/" >>"$out"; }

# probe_figures KIND PREFIX PROBE-ARGUMENTS...
probe_figures() {
  local kind=$1 prefix=$2
  shift 2
  "$PROBE" --figures "$@" | record "$kind" "$prefix"
}

# PipeWire's own record of its graph's cycles (pw-profiler) while something plays: the cycles in
# which a client's node had not run by the cycle's end, however late the server itself began them.
# Such a cycle is a gap for that client; a run of them counts once.
graph_watch_start() {
  GRAPH_LOG=""
  [[ $1 == pipewire ]] || return 0
  GRAPH_LOG=$E2E_WORK/graph-$2.log
  # It leaves plotting scripts in its working folder.
  (cd "$E2E_WORK" && exec pw-profiler -o "$GRAPH_LOG") >>"$E2E_WORK/chatter.log" 2>&1 &
  GRAPH_PID=$!
}

# graph_watch_stop KIND PREFIX
graph_watch_stop() {
  [[ -n $GRAPH_LOG ]] || return 0
  kill -INT "$GRAPH_PID" 2>/dev/null || true
  wait "$GRAPH_PID" 2>/dev/null || true
  awk '{ missed = 0; for (i = 11; i <= NF; i += 8) if ($i != 3) missed = 1
         if (missed && !before) n++; before = missed }
       END { print "server_missed_cycles", n + 0 }' "$GRAPH_LOG" | record "$1" "$2"
}

# What the program costs and how it sounds: "original chords" (gaps, tempo, CPU), the idle
# window, "original drums" (CPU, gaps), the text variant (peak memory).
program_figures() {
  local kind=$1 m0 m1 m2 d0 d1
  if [[ $kind == dummy ]]; then
    mkdir -p "$E2E_WORK/runtime-dummy"
    chmod 700 "$E2E_WORK/runtime-dummy"
    XDG_RUNTIME_DIR=$E2E_WORK/runtime-dummy SDL_AUDIODRIVER_FOR_RUN=dummy \
      launch "program-$kind" "$EXE" || return 1
  else
    launch_heard "program-$kind" "$EXE" || return 1
  fi
  local heard=yes
  [[ $kind == dummy ]] && heard=""
  choose "original chords"
  if [[ -n $heard ]]; then
    graph_watch_start "$kind" chords
    m0=$(mark)
    click start
    probe_figures "$kind" chords_ cpu "$pid" "$CHORDS_SECONDS"
    m1=$(mark)
    graph_watch_stop "$kind" chords_
    sleep $((CHORDS_BAR_SECONDS - CHORDS_SECONDS))
    m2=$(mark)
  else
    click start
    probe_figures "$kind" chords_ cpu "$pid" "$DUMMY_CHORDS_SECONDS"
  fi
  click stop
  sleep 2
  probe_figures "$kind" idle_ cpu "$pid" "$IDLE_SECONDS"
  choose "original drums"
  click start
  sleep 1
  [[ -n $heard ]] && d0=$(mark)
  probe_figures "$kind" drums_ cpu "$pid" "$MEASURED_SECONDS"
  [[ -n $heard ]] && d1=$(mark)
  click stop
  sleep 1
  choose text
  click start
  sleep "$TEXT_SECONDS"
  probe_figures "$kind" text_ memory "$pid"
  click stop
  quit >>"$E2E_WORK/chatter.log"
  echo "stderr_lines $(grep -cv '^CRITICAL: ' "$E2E_WORK/$run.err")" | record "$kind" program_
  [[ -n $heard ]] || return 0
  capture_stop
  probe_figures "$kind" chords_ gaps "$capture" "$m0" "$m1"
  probe_figures "$kind" chords_ tempo "$capture" "$m0" "$m2"
  probe_figures "$kind" drums_ gaps "$capture" "$d0" "$d1"
}

# "original chords" started four times, 3.3 s each, after pauses of 4 s (the output falls idle
# and pauses), 4 s, 0.6 s and 4 s: the largest deviation from 500 ms over every start's intervals
# from its first strike, and over the first intervals alone.
STARTS_PAUSES=(4 4 0.6 4)
STARTS_SECONDS=3.3
starts_figures() {
  local kind=$1 i
  launch_heard "starts-$kind" "$EXE" || return 1
  choose "original chords"
  start_after_pauses "$STARTS_SECONDS" "${STARTS_PAUSES[@]}"
  sleep 1
  quit >>"$E2E_WORK/chatter.log"
  capture_stop
  for i in "${!STARTS_FROM[@]}"; do
    "$PROBE" --figures tempo "$capture" "${STARTS_FROM[i]}" "${STARTS_TO[i]}"
  done | awk '$1 == "interval_largest_deviation_ms" && $2 > all { all = $2 }
              $1 == "interval_first_deviation_ms" && $2 > first { first = $2 }
              $1 == "strikes_missed" { missed += $2 }
              END { print "largest_deviation_ms", all + 0; print "first_deviation_ms", first + 0
                    print "strikes_missed", missed + 0 }' | record "$kind" starts_
}

# The server killed (SIGKILL) three seconds into "original chords" and back a second later: the
# stderr lines that say so, and how long after the server's return the music is heard again.
restart_figures() {
  local kind=$1 before back seen seen_at
  launch_heard "restart-$kind" "$EXE" || return 1
  choose "original chords"
  click start
  sleep 3
  before=$(grep -c '' "$E2E_WORK/$run.err" || true)
  capture_stop
  server_kill
  sleep 1
  server_restart || return 1
  back=$(now)
  capture=$E2E_WORK/restart-$kind-back.raw
  capture_start "$capture" || return 1
  seen=$(mark) seen_at=$(now)
  sleep 3
  kill -0 "$pid" 2>/dev/null && echo "running 1" | record "$kind" restart_
  echo "stderr_lines $(($(grep -c '' "$E2E_WORK/$run.err") - before))" | record "$kind" restart_
  probe_figures "$kind" restart_ resumed "$capture" "$back" "$seen_at" "$seen" 2
  click stop
  quit >>"$E2E_WORK/chatter.log"
  capture_stop
}

# PlayNote to sound and note-off to release at the null sink, with the sink's own latency as the
# server reports it meanwhile.
latency_figures() {
  local kind=$1 heard
  "$BIN/bench_heard" --notes 4 >"$E2E_WORK/heard-$kind.txt" 2>>"$E2E_WORK/chatter.log" &
  heard=$!
  sleep 6
  pactl list sinks | awk '/^\tLatency:/ { print "sink_latency_ms", $2 / 1000; exit }' |
    record "$kind" ""
  wait "$heard" && record "$kind" "" <"$E2E_WORK/heard-$kind.txt"
}

# The same for the stream that took over after the server was killed and started again while
# notes went on. The sink's monitor is read from the server's return, as in restart_figures: a
# null sink nobody else uses renders seconds ahead, and would start a new stream that late.
restart_latency_figures() {
  local kind=$1 heard status=0
  "$BIN/bench_heard" --notes 4 --after-restart >"$E2E_WORK/heard-restart-$kind.txt" \
    2>>"$E2E_WORK/chatter.log" &
  heard=$!
  sleep 3
  server_kill
  sleep 1
  server_restart || return 1
  capture_start "$E2E_WORK/heard-restart-$kind.raw"
  wait "$heard" || status=$?
  capture_stop
  [[ $status -eq 0 ]] && record "$kind" restart_ <"$E2E_WORK/heard-restart-$kind.txt"
}

# The fluidsynth player playing the same drum bars into the same server: its CPU while it plays
# and the gaps in what the sink played.
peer_figures() {
  local kind=$1 peer p0 p1
  capture=$E2E_WORK/peer-$kind.raw
  capture_start "$capture" || return 1
  fluidsynth -n -i -q -r 44100 -g 0.6 -C 0 -R 1 -a pulseaudio "$SOUNDFONT" "$PEER_MIDI" \
    >>"$E2E_WORK/chatter.log" 2>&1 &
  peer=$!
  sleep 1
  p0=$(mark)
  probe_figures "$kind" peer_ cpu "$peer" "$MEASURED_SECONDS"
  p1=$(mark)
  kill "$peer" 2>/dev/null || true
  wait "$peer" || true
  capture_stop
  probe_figures "$kind" peer_ gaps "$capture" "$p0" "$p1"
}

# 60 s of MODE through the server: the gaps of exact silence.
long_gaps() {
  local kind=$1 mode=$2 name=$3 m0 m1
  launch_heard "long-$kind-$name" "$EXE" || return 1
  choose "$mode"
  graph_watch_start "$kind" "$name"
  m0=$(mark)
  click start
  sleep 60
  m1=$(mark)
  graph_watch_stop "$kind" "${name}_"
  click stop
  quit >>"$E2E_WORK/chatter.log"
  capture_stop
  probe_figures "$kind" "${name}_" gaps "$capture" "$m0" "$m1"
}
