#!/usr/bin/env bash
# Installs the build into a staging root (DESTDIR), checks what landed there, and runs the
# installed window as the ordinary user `nobody` against the demo site: the settings must land
# in that user's configuration folder and the page file in a private folder of the run, nothing
# beside the installed program.
#   installed_window_test.sh BUILD_DIR INSTALL_PREFIX ROBOT_LIBRARY DEMO_SITE
set -euo pipefail
build=$1 prefix=$2 robot=$3 demo_site=$4

if [ "$(id -u)" -ne 0 ]; then
  echo "needs root to run the program as another user"
  exit 77  # skipped
fi

fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
site_pid=
cleanup() {
  [ -n "$site_pid" ] && kill "$site_pid" 2>/dev/null && wait "$site_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"

stage=$work/stage
DESTDIR=$stage cmake --install "$build" >/dev/null
root=$stage$prefix
for file in bin/quelmo bin/quelmo-harvest share/applications/quelmo.desktop \
    share/metainfo/quelmo.metainfo.xml share/icons/hicolor/scalable/apps/quelmo.svg \
    share/man/man1/quelmo-harvest.1.gz share/man/man1/quelmo.1.gz; do
  [ -f "$root/$file" ] || fail "not installed: $file"
done
for size in 16 32 48 64 128 256; do
  file "$root/share/icons/hicolor/${size}x$size/apps/quelmo.png" | grep -q "$size x $size" ||
    fail "$size px icon"
done
# Debian 12's validator predates version 1.5 of the format, which brought SingleMainWindow.
problems=$(desktop-file-validate "$root/share/applications/quelmo.desktop" |
  grep -v 'key "SingleMainWindow"' || true)
[ -z "$problems" ] || fail "desktop entry: $problems"
# The id is the desktop entry's name, which the dock's launcher entry must match: not reverse DNS.
appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info \
  "$root/share/metainfo/quelmo.metainfo.xml" >/dev/null
for page in quelmo-harvest quelmo; do
  [ -z "$(man -l --warnings "$root/share/man/man1/$page.1.gz" 2>&1 >/dev/null)" ] ||
    fail "manual page warnings: $page"
done

# The site, and a default settings file beside the installed program pointing at it.
"$demo_site" >"$work/site.txt" &
site_pid=$!
for _ in $(seq 1 200); do [ -s "$work/site.txt" ] && break; sleep 0.1; done
site=$(head -n1 "$work/site.txt")
[ -n "$site" ] || fail "the demo site printed no address"
printf '[Site]\r\nBaseUrl=%s\r\n' "$site" >"$root/bin/qlm.ini"
cp "$root/bin/qlm.ini" "$work/default.ini"

user=nobody
home=$work/home runtime=$work/runtime
mkdir -m 700 "$home" "$runtime"
chown "$user:" "$home" "$runtime"
[ -r "$robot" ] || fail "no robot at $robot"
status=0
timeout 100 setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups \
  env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen \
  LD_PRELOAD="$robot" QUELMO_ROBOT_OUT="$home/out.csv" QUELMO_ROBOT_REPORT="$home/report.txt" \
  ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 \
  "$root/bin/quelmo" || status=$?
cat "$home/report.txt" 2>/dev/null || true
[ "$status" -eq 0 ] || fail "the window ended with $status"

settings=$home/.config/quelmo/qlm.ini
[ -f "$settings" ] || fail "no settings in the user's folder"
[ "$(stat -c %U "$settings")" = "$user" ] || fail "settings not the user's"
grep -q "^Category1=1" "$settings" || fail "category not saved"
grep -q "^Area=01000" "$settings" || fail "prefecture not saved"
grep -q "^BaseUrl=$site" "$settings" || fail "the default's site address not carried over"
[ "$(stat -c %a "$home/.config/quelmo")" = 700 ] || fail "settings folder not private"
cmp -s "$root/bin/qlm.ini" "$work/default.ini" || fail "the default beside the program changed"
[ "$(ls "$root/bin")" = "$(printf 'qlm.ini\nquelmo\nquelmo-harvest')" ] ||
  fail "files beside the installed program: $(ls "$root/bin")"

grep -q "^page-folder $runtime/quelmo-[^ ]* 700 1$" "$home/report.txt" ||
  fail "the page file was not seen in a private folder of the run"
[ -z "$(ls "$runtime" | grep '^quelmo-' || true)" ] || fail "the run's page folder was left behind"
grep -q "^message 情報の取得が完了しました。" "$home/report.txt" || fail "the run did not complete"
[ "$(grep -c $'\r$' "$home/out.csv")" -eq 3 ] || fail "the CSV file lacks its header and two rows"
echo "installed window: settings in $settings, page file in a private folder of the run"
