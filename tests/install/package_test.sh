#!/usr/bin/env bash
# Makes the two Debian packages as a packager would, in a Release build of their own with the
# prefix /usr, and checks them: exactly the two packages, each with its own programs, lintian
# --pedantic without an error or a warning, and nothing of Qt or X11 behind the command-line tool.
#   package_test.sh SOURCE_DIR WORK_DIR GENERATOR [CXX_COMPILER [COMPILER_LAUNCHER]]
set -euo pipefail
source=$1 work=$2 generator=$3 compiler=${4:-} launcher=${5:-}

for tool in lintian dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 77; }  # skipped
done
fail() { echo "FAIL: $*" >&2; exit 1; }

args=(-G "$generator" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
      -DQUELMO_BUILD_TESTS=OFF -DQUELMO_BUILD_BENCH=OFF)
[ -z "$compiler" ] || args+=(-DCMAKE_CXX_COMPILER="$compiler")
[ -z "$launcher" ] || args+=(-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher")
cmake -S "$source" -B "$work" "${args[@]}" >"$work.log" 2>&1 || { cat "$work.log"; fail "configure"; }
cmake --build "$work" --parallel >"$work.log" 2>&1 || { tail -n 60 "$work.log"; fail "build"; }
rm -f "$work"/*.deb
(cd "$work" && cpack -G DEB) >"$work.log" 2>&1 || { cat "$work.log"; fail "cpack"; }
rm -f "$work.log"

debs=$(cd "$work" && ls ./*.deb)
[ "$debs" = "$(printf './quelmo-harvest_%s_%s.deb\n./quelmo_%s_%s.deb' \
  "$(dpkg-deb -f "$work"/quelmo_*.deb Version)" "$(dpkg --print-architecture)" \
  "$(dpkg-deb -f "$work"/quelmo_*.deb Version)" "$(dpkg --print-architecture)")" ] ||
  fail "not the two packages: $debs"
harvest=$(ls "$work"/quelmo-harvest_*.deb) window=$(ls "$work"/quelmo_*.deb)

holds() { dpkg-deb -c "$1" | awk '{print $6}' | grep -qx "./usr/$2"; }
for file in bin/quelmo-harvest share/man/man1/quelmo-harvest.1.gz \
    share/doc/quelmo-harvest/copyright share/doc/quelmo-harvest/changelog.gz; do
  holds "$harvest" "$file" || fail "quelmo-harvest lacks $file"
done
for file in bin/quelmo share/man/man1/quelmo.1.gz share/applications/quelmo.desktop \
    share/metainfo/quelmo.metainfo.xml share/icons/hicolor/16x16/apps/quelmo.png \
    share/doc/quelmo/copyright share/doc/quelmo/changelog.gz; do
  holds "$window" "$file" || fail "quelmo lacks $file"
done
! holds "$harvest" bin/quelmo || fail "the window is in quelmo-harvest"
! holds "$window" bin/quelmo-harvest || fail "the command-line tool is in quelmo"

depends=$(dpkg-deb -f "$harvest" Depends)
echo "quelmo-harvest depends on: $depends"
! grep -qiE 'qt|libx11|libxcb|font|xdg' <<<"$depends" || fail "quelmo-harvest pulls in the desktop"
grep -q 'libcurl' <<<"$depends" || fail "quelmo-harvest does not name libcurl"
depends=$(dpkg-deb -f "$window" Depends)
echo "quelmo depends on: $depends"
for package in libqt6widgets6 fonts-ipafont-gothic qt6-translations-l10n xdg-utils ca-certificates; do
  grep -q "$package" <<<"$depends" || fail "quelmo does not depend on $package"
done

# lintian warns on stderr when run as root; that line is about this machine, not the packages.
# It leaves some of its temporary files behind: they go in the build folder.
rm -rf "$work/lintian-tmp" && mkdir "$work/lintian-tmp"
report=$(TMPDIR=$work/lintian-tmp lintian --pedantic "$harvest" "$window" 2>&1 |
  grep -v 'running with root privileges' || true)
rm -rf "$work/lintian-tmp"
echo "lintian --pedantic: ${report:-(nothing)}"
! grep -qE '^[EW]: ' <<<"$report" || fail "lintian found errors or warnings"
