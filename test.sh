#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test in the configurations of
# CMakePresets.json, warnings as errors in each: the same tests under AddressSanitizer +
# UndefinedBehaviorSanitizer (preset asan), the threading tests under ThreadSanitizer (tsan), a
# 20 s fuzz run of the page scan (fuzz: clang, engine only), then a normal build (normal). Ends
# with ctest's summary line of the normal build.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/ensure-deps.sh

jobs=$(nproc)

configure_and_build() { # preset
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
}

run_ctest() { # preset (its test preset sets the sanitizers' options and which tests run)
  if command -v dbus-run-session >/dev/null; then
    dbus-run-session -- ctest --preset "$1" -j "$jobs"
  else
    ctest --preset "$1" -j "$jobs"
  fi
}

echo "== sanitizers: address, undefined"
configure_and_build asan
run_ctest asan

echo "== sanitizer: thread (threading tests)"
configure_and_build tsan
run_ctest tsan

echo "== fuzzing: page scan, text clean-up, CSV line (20 s)"
configure_and_build fuzz
run_ctest fuzz

echo "== normal build"
configure_and_build normal
run_ctest normal
