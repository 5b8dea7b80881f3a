#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Tessaran 18 and starts it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" --target tessaran-18
exec "$top/build/bin/tessaran-18"
