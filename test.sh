#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the same tests under
# AddressSanitizer + UndefinedBehaviorSanitizer, the threading tests under ThreadSanitizer, a
# 20 s fuzz run of the page scan (clang, engine only), then a normal build. Ends with ctest's
# summary line of the normal build.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/ensure-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

configure_and_build() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

run_ctest() { # dir, extra ctest args...
  local dir=$1; shift
  if command -v dbus-run-session >/dev/null; then
    dbus-run-session -- ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
  else
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
  fi
}

echo "== sanitizers: address, undefined"
configure_and_build build-asan -DQUELMO_SANITIZE=address,undefined -DQUELMO_BUILD_BENCH=OFF
run_ctest build-asan

echo "== sanitizer: thread (threading tests)"
configure_and_build build-tsan -DQUELMO_SANITIZE=thread -DQUELMO_BUILD_GUI=OFF -DQUELMO_BUILD_BENCH=OFF
run_ctest build-tsan -L thread

echo "== fuzzing: page scan, text clean-up, CSV line (20 s)"
configure_and_build build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DQUELMO_FUZZ=ON \
  -DQUELMO_SANITIZE=address,undefined -DQUELMO_BUILD_GUI=OFF -DQUELMO_BUILD_BENCH=OFF
run_ctest build-fuzz -L fuzz

echo "== normal build"
configure_and_build build
run_ctest build
