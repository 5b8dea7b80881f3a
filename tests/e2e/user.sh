# A user's session with the real program: every mode family, the text and play variants, the
# About box and Ctrl+Q, checked from screenshots and the captured sound.

user_session() {
  echo "== a user's session"
  launch session "$EXE" || return
  expect_window launch "$(state enabled random idle 'disabled on text')"
  # The disk driver runs a few per cent slow; the engine's clock takes a moment to follow it.
  sleep 2

  click "original chords"
  local m0 t0 m1 t1 m2
  m0=$(mark) t0=$(now)
  click start
  sleep 4.7
  m1=$(mark) t1=$(now)
  expect_window chords-playing "$(state disabled 'original chords' playing 'disabled on text')"
  click stop
  m2=$(mark)
  sleep 1.2
  expect_window chords-stopped "$(state enabled 'original chords' idle 'disabled on text')"
  check chords "$capture" "$m0" "$m1" $(((m1 - m0) * 1000000000 / (t1 - t0)))
  check melody "$capture" "$m0" "$m1" none
  check silence "$capture" "$m2" 0.5

  click "random melody"
  m0=$(mark)
  click start
  sleep 8
  m1=$(mark)
  click stop
  m2=$(mark)
  sleep 1
  check melody "$capture" "$m0" "$m1" some
  check silence "$capture" "$m2" 1.0  # the melody's pad takes longer to die away

  # "random" is selected at launch, so choosing it again is what enables the selector.
  click "original chords"
  click random
  click play
  sleep 0.3
  expect_window play-chosen "$(state enabled random idle 'enabled on play')"
  m0=$(mark)
  click start
  sleep 3
  m1=$(mark)
  expect_window play-playing "$(state disabled random playing 'enabled on play')"
  click stop
  sleep 0.5
  check music "$capture" "$m0" "$m1"
  check recording "$capture" "$RECORDING" "$m0" absent

  click text
  sleep 0.3
  expect_window text-chosen "$(state enabled random idle 'enabled on text')"
  m0=$(mark)
  click start
  sleep 4
  m1=$(mark)
  expect_window text-playing "$(state disabled random playing 'enabled on text')"
  click stop
  check music "$capture" "$m0" "$m1"
  check recording "$capture" "$RECORDING" "$m0" heard

  about_box
  quit
  expect_stderr ""
}

# The menu's one item opens the About box; Return closes it and the window answers again.
about_box() {
  click_menu
  sleep 0.5
  click "about item"
  local box="" id
  for _ in $(seq 30); do
    for id in $(xdotool search --onlyvisible --name '^Tessaran 18$'); do
      [[ $id != "$wid" ]] && box=$id
    done
    [[ -n "$box" ]] && break
    sleep 0.1
  done
  if [[ -z "$box" ]]; then
    fail "the About box did not open"
    return
  fi
  eval "$(xdotool getwindowgeometry --shell "$box")"
  import -window "$box" "$E2E_WORK/about.png"
  pass "the About box opened (${WIDTH}x${HEIGHT}, about.png)"
  xdotool windowfocus --sync "$box" key Return
  for _ in $(seq 30); do
    xdotool search --onlyvisible --name '^Tessaran 18$' | grep -qx "$box" || break
    sleep 0.1
  done
  if xdotool search --onlyvisible --name '^Tessaran 18$' | grep -qx "$box"; then
    fail "the About box did not close"
    return
  fi
  pass "the About box closed"
  click "one shot chords"
  sleep 0.3
  expect_window after-about "$(state enabled 'one shot chords' idle 'disabled on text')"
}
