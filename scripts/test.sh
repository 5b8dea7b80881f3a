#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Tessaran 18 with warnings as errors and runs every
# test: the unit and soak tests, the end-to-end run of the real program under Xvfb, both fuzzers
# for 30 s each, the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer, and the
# scheduler, audio, mode and storm tests under ThreadSanitizer. Each build has its own folder and
# builds only what its tests need. Needs no display, no sound device and no network.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$top/scripts/install-deps.sh"

section() { printf '\n=== %s (%d s so far)\n' "$1" "$SECONDS"; }
configure() {
  local dir=$1
  shift
  cmake -S "$top" -B "$top/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

section "build and test"
configure build -DTESSARAN_WERROR=ON
cmake --build "$top/build" -j "$jobs"
ctest --test-dir "$top/build" --output-on-failure -j "$jobs"

section "end to end"
# Real time on a shared machine: a run that a busy neighbour disturbed gets one more try.
"$top/tests/e2e/run.sh" "$top/build" || {
  echo "end-to-end: one more try"
  "$top/tests/e2e/run.sh" "$top/build"
}

section "fuzzers"
configure build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTESSARAN_FUZZ=ON
cmake --build "$top/build-fuzz" -j "$jobs" --target property_list_fuzz mp3_fuzz
fuzz() {
  local target=$1 work
  shift
  work=$(mktemp -d)
  echo "$target: 30 s"
  "$top/build-fuzz/fuzz/$target" -max_total_time=30 -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$work/" "$work" "$@" 2>"$work/log" ||
    { tail -50 "$work/log"; echo "$target failed; its input is in $work"; return 1; }
  grep -E '^stat::number_of_executed_units' "$work/log"
  rm -rf "$work"
}
fuzz property_list_fuzz
fuzz mp3_fuzz "$top/src/platform/audio/tests/fixtures"

section "AddressSanitizer + UndefinedBehaviorSanitizer: every test"
configure build-asan -DTESSARAN_SANITIZE=address,undefined
cmake --build "$top/build-asan" -j "$jobs"
ctest --test-dir "$top/build-asan" --output-on-failure -j "$jobs"

section "ThreadSanitizer: scheduler, audio, mode and storm tests"
configure build-tsan -DTESSARAN_SANITIZE=thread
cmake --build "$top/build-tsan" -j "$jobs" --target platform_core_tests platform_audio_tests \
  modes_tests soak_tests
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$top/tests/sanitizers/tsan.supp"
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
"$top/build-tsan/tests/platform_core_tests" --gtest_filter='Scheduler*' --gtest_brief=1
"$top/build-tsan/tests/platform_audio_tests" --gtest_brief=1
"$top/build-tsan/tests/modes_tests" --gtest_brief=1
"$top/build-tsan/tests/soak_tests" --gtest_filter='Storm*' --gtest_brief=1

section "all passed"
