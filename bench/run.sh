#!/usr/bin/env bash
# Every performance figure of quelmo next to its goal; the last line is "goals met: N/M".
#   bench/run.sh           quick mode, under ten minutes
#   bench/run.sh --full    more samples
# Figures and how they are measured: bench/README.md.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/ensure-deps.sh bench
cmake -S . -B build -G Ninja >/dev/null
targets=(quelmo-harvest quelmo-demo-site quelmo_page_work)
if grep -q '^QUELMO_BUILD_GUI:BOOL=ON' build/CMakeCache.txt; then targets+=(quelmo_window_bench); fi
cmake --build build -j "$(nproc)" --target "${targets[@]}" >/dev/null
exec /usr/bin/python3 bench/figures.py build "$@"
