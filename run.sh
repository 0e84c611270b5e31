#!/usr/bin/env bash
# Installs what is missing, builds what it opens, and opens the window.
#   ./run.sh           the window of the build (build/bin/quelmo)
#   ./run.sh --demo    the window against the demo site, in a folder of its own
set -euo pipefail
cd "$(dirname "$0")"
./scripts/ensure-deps.sh
cmake -S . -B build -G Ninja >/dev/null
targets=(quelmo)
[ "${1:-}" != --demo ] || targets+=(quelmo-demo-site)
cmake --build build -j "$(nproc)" --target "${targets[@]}"
[ "${1:-}" = --demo ] || exec build/bin/quelmo "$@"

# The demo: the fake QUELMO on a free loopback port, and a copy of the window in a new folder
# whose qlm.ini points at it; a copy beside its own settings, so the build's qlm.ini is left
# alone. When the window closes the site stops and the copy goes; the folder stays only for the
# CSV files saved in it.
demo=$(mktemp -d "${TMPDIR:-/tmp}/quelmo-demo-XXXXXX")
site_pid=
clean_up() {
  [ -z "$site_pid" ] || kill "$site_pid" 2>/dev/null || true
  rm -f "$demo/quelmo" "$demo/quelmo.desktop" "$demo/qlm.ini" "$demo/site.txt"
  if rmdir "$demo" 2>/dev/null; then
    echo "Demo folder removed."
  else
    echo "Demo folder kept for what you saved there: $demo"
  fi
}
trap clean_up EXIT
# A tenth of a listing's shops change each time it is walked again, so repeat runs differ.
build/bin/quelmo-demo-site --turnover 10 >"$demo/site.txt" &
site_pid=$!
for _ in $(seq 1 100); do
  [ -s "$demo/site.txt" ] && break
  kill -0 "$site_pid" 2>/dev/null || { echo "The demo site did not start." >&2; exit 1; }
  sleep 0.1
done
site=$(head -n1 "$demo/site.txt")
cp build/bin/quelmo build/bin/quelmo.desktop "$demo/"
printf '[Site]\r\nBaseUrl=%s\r\n' "$site" >"$demo/qlm.ini"
echo "Demo site: $site"
echo "Demo folder (settings and the CSV files you save): $demo"
status=0
(cd "$demo" && ./quelmo) || status=$?
[ "$status" -ne 1 ] || echo "The window did not open: another quelmo is running." >&2
exit "$status"
