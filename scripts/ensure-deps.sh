#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
#   scripts/ensure-deps.sh          build, run and test
#   scripts/ensure-deps.sh bench    also what bench/run.sh needs
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config qt6-base-dev libcurl4-openssl-dev libssl-dev
  # the icon's PNG sizes drawn from its SVG; the .deb's dependencies (dpkg-shlibdeps)
  librsvg2-bin dpkg-dev
  # run time: the UI font, Qt's Japanese captions, opening the finished file, TLS roots
  fonts-ipafont-gothic qt6-translations-l10n xdg-utils ca-certificates
  # tests and benchmarks (man renders the manual pages as a reader sees them)
  man-db libgtest-dev libgmock-dev libcpp-httplib-dev dbus openssl xvfb xauth libbenchmark-dev
  # a real proxy for the proxy tests: the program alone, without the package's system service
  tinyproxy-bin
  # checking the installed desktop entry and AppStream metadata
  desktop-file-utils appstream
  # checking the two Debian packages
  lintian
  # checking the formatting of the C++ files (version 14: another formats differently)
  clang-format
  # fuzzing: clang with libFuzzer and its sanitizer run-times
  clang libclang-rt-14-dev
)
if [ "${1:-}" = bench ]; then
  # the Python peer of the page scan (Debian's own python3, not another one on PATH)
  packages+=(python3 python3-bs4 python3-lxml)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
