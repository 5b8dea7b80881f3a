#!/usr/bin/env bash
# Runs a command as if FONT were the machine's default General MIDI SoundFont (what
# `update-alternatives --set default-GM.sf2/sf3 FONT` would make it), for that command alone: a
# private mount namespace shows it a copy of /etc/alternatives with both links on FONT. Needs root
# (or unshare's rights); the machine's own alternatives stay as they are.
#   scripts/with-soundfont.sh FONT COMMAND [ARGS...]
#   e.g. scripts/with-soundfont.sh /usr/share/sounds/sf2/FluidR3_GM.sf2 ctest --test-dir build
set -euo pipefail
if [[ $# -lt 2 || ! -f "$1" ]]; then
  sed -n '2,7s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
font=$(readlink -f "$1")
shift
alternatives=$(mktemp -d /tmp/tessaran-alternatives.XXXXXX)
trap 'rm -rf "$alternatives"' EXIT
cp -a /etc/alternatives/. "$alternatives/"
ln -sfn "$font" "$alternatives/default-GM.sf2"
ln -sfn "$font" "$alternatives/default-GM.sf3"
unshare --mount --propagation private bash -c \
  'mount --bind "$0" /etc/alternatives && exec "$@"' "$alternatives" "$@"
