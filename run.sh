#!/usr/bin/env bash
# Installs what is missing, builds, and opens the window.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/ensure-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)"
if [ ! -x build/bin/quelmo ]; then
  echo "The window (build/bin/quelmo) is not built yet."
  exit 0
fi
exec build/bin/quelmo "$@"
