#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and its tests need. Idempotent:
# it asks apt only when a package is missing. It leaves the machine's default SoundFont alone:
# timgm6mb-soundfont takes the default only where no other font provides it (its priority is the
# lowest), and without recommends neither fluidsynth nor anything it brings installs
# fluid-soundfont-gm, which would take it.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev libfluidsynth-dev libmpg123-dev libsdl2-dev libgtest-dev
  timgm6mb-soundfont fonts-liberation2
  xvfb xauth xdotool imagemagick sox
  libpulse-dev libpipewire-0.3-dev pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber
  dbus fluidsynth
  clang libclang-rt-14-dev
)
if [[ "${TESSARAN_EXTRA_PACKAGES:-}" != "" ]]; then
  read -r -a extra <<<"$TESSARAN_EXTRA_PACKAGES"
  packages+=("${extra[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" >/dev/null
