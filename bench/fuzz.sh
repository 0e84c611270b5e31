#!/usr/bin/env bash
# The long fuzz run of the page scan, the text clean-up and the CSV line (ASan + UBSan):
#   bench/fuzz.sh [SECONDS]     (default 3600)
# Builds build-fuzz/ (the fuzz preset: clang) if needed; new inputs collect in build-fuzz's
# corpus, and a crash leaves its input as crash-* in the current folder.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-3600}
./scripts/ensure-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
exec build-fuzz/bin/page_scan_fuzz -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
  -dict=tests/fuzz/page_markers.dict build-fuzz/tests/fuzz/corpus tests/data
