# Private desktop sound servers for listening to the program as a user hears it: a PulseAudio
# server, or PipeWire with its pulse server, each in a runtime folder of its own with a null sink
# "out" whose monitor parec captures. Sourced; never touches the machine's own servers.
#   server_start KIND                   exports XDG_RUNTIME_DIR (and a session bus for PipeWire)
#     KIND: pulseaudio; pulseaudio-norewinds, whose sink cannot rewind what it has mixed, as
#     PulseAudio's ALSA sinks on devices that are not plain hardware; or pipewire
#   server_kill / server_restart        SIGKILL the server; start it again in the same folder
#   capture_start FILE / capture_stop   the null sink's monitor as float32 stereo at 44100 Hz
#   server_stop                         ends everything started here

SERVER_KIND=""
SERVER_DIR=""
SERVER_PIDS=()
DBUS_PID=""
PAREC_PID=""
SINK_SPEC="sink_name=out rate=44100 channels=2 format=float32le"

# Waits up to 5 s until the server answers.
server_wait() {
  for _ in $(seq 50); do
    pactl info >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "the $SERVER_KIND server did not answer within 5 s" >&2
  return 1
}

# Starts the daemons; their chatter goes to server.log in the runtime folder. HOME is the
# folder's own too, so no cookie or state of the machine's servers is read or written.
server_launch() {
  local log=$SERVER_DIR/server.log
  SERVER_PIDS=()
  if [[ $SERVER_KIND == pulseaudio* ]]; then
    local spec=$SINK_SPEC
    [[ $SERVER_KIND == pulseaudio-norewinds ]] && spec+=" norewinds=1"
    HOME=$SERVER_DIR/home pulseaudio -n --daemonize=no --exit-idle-time=-1 \
      --load="module-native-protocol-unix auth-anonymous=1" \
      --load="module-null-sink $spec" --load=module-always-sink >>"$log" 2>&1 &
    SERVER_PIDS+=($!)
    server_wait
    return
  fi
  local daemon
  for daemon in pipewire wireplumber pipewire-pulse; do
    HOME=$SERVER_DIR/home "$daemon" >>"$log" 2>&1 &
    SERVER_PIDS+=($!)
  done
  sleep 1.5
  server_wait
  pactl load-module module-null-sink "$SINK_SPEC" >/dev/null
  pactl set-default-sink out
}

server_start() {
  SERVER_KIND=$1
  [[ $SERVER_KIND =~ ^(pulseaudio|pulseaudio-norewinds|pipewire)$ ]] || {
    echo "unknown server \"$SERVER_KIND\": pulseaudio, pulseaudio-norewinds or pipewire" >&2
    return 1
  }
  SERVER_DIR=$(mktemp -d /tmp/tessaran-sound.XXXXXX)
  chmod 700 "$SERVER_DIR"
  mkdir -p "$SERVER_DIR/home"
  export XDG_RUNTIME_DIR=$SERVER_DIR
  unset PULSE_SERVER PULSE_RUNTIME_PATH SDL_AUDIODRIVER
  if [[ $SERVER_KIND == pipewire ]]; then
    local bus
    bus=$(HOME=$SERVER_DIR/home dbus-daemon --session --fork --print-address=1 --print-pid=1)
    export DBUS_SESSION_BUS_ADDRESS=${bus%%$'\n'*}
    DBUS_PID=${bus##*$'\n'}
  fi
  server_launch
}

server_kill() {
  local p
  for p in "${SERVER_PIDS[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  for p in "${SERVER_PIDS[@]}"; do wait "$p" 2>/dev/null || true; done
  SERVER_PIDS=()
}

# The same server again, in the same runtime folder, with the same null sink.
server_restart() {
  server_launch
}

# Returns once the capture is running (the monitor's first frames have arrived).
capture_start() {
  parec -d out.monitor --latency-msec=20 --format=float32le --rate=44100 --channels=2 --raw >"$1" &
  PAREC_PID=$!
  for _ in $(seq 100); do
    [[ -s "$1" ]] && return 0
    sleep 0.05
  done
  echo "no sound from the $SERVER_KIND server's monitor within 5 s" >&2
  return 1
}

capture_stop() {
  [[ -n "$PAREC_PID" ]] || return 0
  kill "$PAREC_PID" 2>/dev/null || true
  wait "$PAREC_PID" 2>/dev/null || true
  PAREC_PID=""
}

server_stop() {
  capture_stop
  server_kill
  if [[ -n "$DBUS_PID" ]]; then
    kill "$DBUS_PID" 2>/dev/null || true
    DBUS_PID=""
  fi
  if [[ -n "$SERVER_DIR" ]]; then
    rm -rf "$SERVER_DIR"
    SERVER_DIR=""
  fi
}
