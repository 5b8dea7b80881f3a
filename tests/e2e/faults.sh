# The program's surroundings gone wrong. Each time it must run on, say what is wrong in one line
# on stderr, lose nothing and hang nothing.

RECORDING_NAME=tessaran_18_with_text.mp3

# A copy of the program in a tree of its own: TREE/bin/tessaran-18 and TREE/share/tessaran-18/.
make_tree() {
  local tree=$E2E_WORK/tree-$1
  rm -rf "$tree"
  mkdir -p "$tree/bin" "$tree/share/tessaran-18"
  cp "$EXE" "$tree/bin/"
  echo "$tree"
}

# After a recording fault: the text variant starts nothing and says so once; the chords still play.
text_variant_refused() {
  local m0 m1
  expect_window "$run-launch" "$(state enabled random idle 'disabled on text')"
  click start
  sleep 0.5
  expect_window "$run-refused" "$(state enabled random idle 'enabled on text')"
  click start
  sleep 0.3
  click "original chords"
  m0=$(mark)
  click start
  sleep 2
  m1=$(mark)
  expect_window "$run-chords" "$(state disabled 'original chords' playing 'disabled on text')"
  click stop
  check music "$capture" "$m0" "$m1"
  quit
}

recording_fault() {
  local fault=$1 pattern=$2 tree file
  echo "== the recording $fault"
  tree=$(make_tree "$fault")
  file=$tree/share/tessaran-18/$RECORDING_NAME
  case $fault in
    missing) ;;
    empty) : >"$file" ;;
    truncated) head -c $(($(stat -c %s "$RECORDING") / 2)) "$RECORDING" >"$file" ;;
    "random bytes") "$PROBE" noise "$file" 200000 18 ;;
    unreadable) cp "$RECORDING" "$file" && chmod 000 "$file" ;;
  esac
  # Root reads any file; without these capabilities it is refused like everyone else.
  local as_user=()
  [[ $fault == unreadable && $(id -u) -eq 0 ]] &&
    as_user=(setpriv --inh-caps=-dac_override,-dac_read_search
      --bounding-set=-dac_override,-dac_read_search)
  launch "recording-${fault// /-}" "${as_user[@]}" "$tree/bin/tessaran-18" || return
  text_variant_refused
  expect_stderr "$pattern"
}

resources_missing() {
  echo "== the resources folder missing"
  local tree
  tree=$(make_tree resources)
  rm -rf "$tree/share"
  launch resources-missing "$tree/bin/tessaran-18" || return
  text_variant_refused
  expect_stderr "^tessaran-18: no resources folder at "
}

# The note players stay silent; the recording is still heard.
no_soundfont() {
  echo "== no SoundFont"
  local empty=$E2E_WORK/no-soundfonts m0 m1
  mkdir -p "$empty"
  local private=(unshare -m --propagation private)
  [[ $(id -u) -eq 0 ]] || private=(unshare -r -m --propagation private)
  if ! "${private[@]}" true 2>/dev/null; then
    fail "no SoundFont: cannot make a private mount namespace here"
    return
  fi
  launch no-soundfont "${private[@]}" sh -c \
    'mount --bind "$1" /usr/share/sounds/sf2 && exec "$2"' sh "$empty" "$EXE" || return
  click "original chords"
  m0=$(mark)
  click start
  sleep 2
  m1=$(mark)
  expect_window no-soundfont-playing "$(state disabled 'original chords' playing 'disabled on text')"
  click stop
  check quiet "$capture" "$m0" "$m1"
  click random
  m0=$(mark)
  click start
  sleep 4
  check recording "$capture" "$RECORDING" "$m0" heard
  click stop
  quit
  expect_stderr "^tessaran-18: no General MIDI SoundFont at "
}

# SDL cannot open the output it is told to use: the program plays silently on SDL's dummy driver.
no_audio_device() {
  echo "== no audio device"
  SDL_AUDIODRIVER_FOR_RUN=no-such-driver launch no-audio-device "$EXE" || return
  expect_window no-device-launch "$(state enabled random idle 'disabled on text')"
  click "original chords"
  click start
  sleep 1
  expect_window no-device-playing "$(state disabled 'original chords' playing 'disabled on text')"
  click stop
  sleep 0.5
  expect_window no-device-stopped "$(state enabled 'original chords' idle 'disabled on text')"
  quit
  expect_stderr "^tessaran-18: no audio device \(.*\); playing silently$"
}

fault_runs() {
  no_soundfont
  no_audio_device
  recording_fault missing "^tessaran-18: cannot open the sound \".*\": no such file$"
  recording_fault empty "^tessaran-18: cannot open the sound \".*\": "
  recording_fault truncated "^tessaran-18: cannot open the sound \".*\": truncated"
  recording_fault "random bytes" "^tessaran-18: cannot open the sound \".*\": "
  recording_fault unreadable "^tessaran-18: cannot open the sound \".*\": "
  resources_missing
}
