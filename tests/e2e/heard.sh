# The program as users hear it: through a private PulseAudio server, with a null sink that rewinds
# and with one that cannot, and a private PipeWire server, each capturing its null sink; a server
# that answers late at the launch; and a server killed and started again while the music plays.
# Needs servers.sh.

# "original chords" for a few bars: no gap, strikes on the grid with their envelope, every one
# from the first within a millisecond of it, then silence; and once more after the output fell
# idle, from its first strike again.
chords_heard() {
  local kind=$1 m0 m1 m2 m3 m4
  echo "== \"original chords\" through $kind"
  server_start "$kind" || {
    fail "$kind: the server did not start"
    server_stop
    return
  }
  if launch_heard "heard-$kind" "$EXE"; then
    click "original chords"
    m0=$(mark)
    click start
    sleep 4.7
    m1=$(mark)
    click stop
    m2=$(mark)
    sleep 1.2
    check gaps "$capture" "$m0" "$m1"
    # The null sink keeps the system's clock. A capture that lags more than the program's output
    # holds the stop press before the mark: the grid is judged up to 0.2 s before it.
    check chords "$capture" "$m0" "$((m1 - 8820))" 44100
    check beats "$capture" "$m0" "$m1"
    check silence "$capture" "$m2" 0.5
    sleep 3
    m3=$(mark)
    click start
    sleep 2.7
    m4=$(mark)
    click stop
    check beats "$capture" "$m3" "$m4"
    quit
    expect_stderr ""
  fi
  server_stop
}

# quit_at_once: Ctrl+Q ends the process with status 0 within a second.
quit_at_once() {
  local started
  started=$(now)
  xdotool windowfocus --sync "$wid" key ctrl+q
  for _ in $(seq 20); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  local took=$((($(now) - started) / 1000000)) status=0
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid"
    wait "$pid" 2>/dev/null
    fail "$run: still running 1 s after Ctrl+Q"
    return
  fi
  wait "$pid" || status=$?
  if [[ $status -eq 0 ]]; then pass "$run: Ctrl+Q ended it in $took ms with status 0"; else
    fail "$run: ended with status $status"
  fi
}

# The server dies (SIGKILL) two seconds into the piece and is back a second later, in the same
# runtime folder with the same null sink: the program runs on, says so in one line, plays again
# within 2 s of the server's return, and still quits at once.
server_restarted() {
  local kind=$1 lines back
  echo "== the $kind server killed and started again while playing"
  server_start "$kind" || {
    fail "$kind: the server did not start"
    server_stop
    return
  }
  if launch_heard restart "$EXE"; then
    click "original chords"
    click start
    sleep 2
    lines=$(grep -c '' "$E2E_WORK/restart.err" || true)
    capture_stop
    server_kill
    sleep 1
    if server_restart; then
      back=$(now)
      capture=$E2E_WORK/restart-back.raw
      capture_start "$capture" || fail "restart: no capture after the server's return"
      local seen seen_at
      seen=$(mark) seen_at=$(now)
      sleep 3
      restart_checks "$lines"
      check resumed "$capture" "$back" "$seen_at" "$seen" 2
      click stop
      quit_at_once
    else
      fail "restart: the server did not come back"
      kill -9 "$pid" 2>/dev/null
    fi
  fi
  server_stop
}

# The program runs on and has said once that it lost its output.
restart_checks() {
  local before=$1 said
  if kill -0 "$pid" 2>/dev/null; then pass "restart: still running"; else
    fail "restart: the program ended when the server went away"
  fi
  said=$(tail -n +$((before + 1)) "$E2E_WORK/restart.err")
  if [[ -n "$said" && $(grep -c '' <<<"$said") -eq 1 && "$said" =~ lost ]]; then
    pass "restart: stderr says once: $said"
  else
    fail "restart: stderr after the kill was: ${said:-nothing}"
  fi
}

# A PulseAudio server that answers only 3 s after the launch (stopped, then continued): the
# window comes at once, the program says once that it plays silently, and then plays through
# its own stream to that server.
slow_server() {
  local started took streams m0 m1
  echo "== a pulseaudio server that answers 3 s late"
  server_start pulseaudio && capture_start "$E2E_WORK/slow.raw" || {
    fail "slow: the server did not start"
    server_stop
    return
  }
  capture=$E2E_WORK/slow.raw run=slow
  kill -STOP "${SERVER_PIDS[0]}"
  started=$(now)
  "$EXE" 2>"$E2E_WORK/slow.err" &
  pid=$!
  wid=$(timeout 10 xdotool search --sync --onlyvisible --name '^Tessaran 18$' | head -1)
  took=$((($(now) - started) / 1000000))
  if [[ -n $wid && $took -lt 2000 ]]; then pass "slow: the window came in $took ms"; else
    fail "slow: the window came in $took ms"
  fi
  sleep 3
  kill -CONT "${SERVER_PIDS[0]}"
  if [[ -n $wid ]]; then
    await_window
    streams=$(pactl list short sink-inputs | grep -c . || true)
    if [[ $streams -eq 1 ]]; then pass "slow: one stream of its own on the server"; else
      fail "slow: $streams streams on the server"
    fi
    click "original chords"
    m0=$(mark)
    click start
    sleep 2
    m1=$(mark)
    click stop
    check music "$capture" "$m0" "$m1"
    quit
    expect_stderr "^tessaran-18: the sound server does not answer; playing silently until it does$"
  else
    kill -9 "$pid" 2>/dev/null
  fi
  server_stop
}

heard_runs() {
  slow_server
  chords_heard pulseaudio
  chords_heard pulseaudio-norewinds
  chords_heard pipewire
  # PipeWire: parec on a PulseAudio null sink that has just started hears nothing for its first
  # ~1.9 s, too late to time the music's return.
  server_restarted pipewire
}
