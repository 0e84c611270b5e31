#!/usr/bin/env bash
# The systemd user units as installed: systemd-analyze verify finds nothing to say about the
# service and the timer of a job, and the service runs the installed quelmo-harvest.
#   systemd_units_test.sh BUILD_DIR BIN_DIR
# BIN_DIR: the install folder of programs the build was configured for.
set -euo pipefail
build=$1 bindir=$2

command -v systemd-analyze >/dev/null || { echo "systemd-analyze is missing"; exit 77; }  # skipped
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
DESTDIR=$work/stage cmake --install "$build" --component harvest >/dev/null
units=$work/stage${bindir%/bin}/lib/systemd/user
[ -f "$units/quelmo-harvest@.service" ] && [ -f "$units/quelmo-harvest@.timer" ] ||
  fail "the units are not installed in ${bindir%/bin}/lib/systemd/user"

grep -qx "ExecStart=$bindir/quelmo-harvest --job %i" "$units/quelmo-harvest@.service" ||
  fail "the service does not run $bindir/quelmo-harvest --job %i"

# verify checks that the command exists, so the copies to verify run the staged program. A job
# instance of each template, as systemctl enable makes them.
mkdir "$work/units"
sed "s#^ExecStart=$bindir/#ExecStart=$work/stage$bindir/#" "$units/quelmo-harvest@.service" \
  >"$work/units/quelmo-harvest@.service"
cp "$units/quelmo-harvest@.timer" "$work/units/"
ln -s quelmo-harvest@.service "$work/units/quelmo-harvest@monthly-leads.service"
ln -s quelmo-harvest@.timer "$work/units/quelmo-harvest@monthly-leads.timer"

# The user manager that verify starts wants a runtime folder, even where no session has one.
mkdir -m 700 "$work/runtime"
cd "$work/units"
said=$(XDG_RUNTIME_DIR=$work/runtime systemd-analyze verify --user --man=no \
  quelmo-harvest@monthly-leads.service quelmo-harvest@monthly-leads.timer 2>&1) ||
  fail "systemd-analyze verify: $said"
[ -z "$said" ] || fail "systemd-analyze verify: $said"
echo "systemd-analyze verify: the service and the timer of a job are clean"
