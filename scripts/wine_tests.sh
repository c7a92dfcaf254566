#!/usr/bin/env bash
# Runs the Windows build's tests under wine64: a fresh Wine prefix for this run
# only, one persistent wineserver for it (without one every test process pays
# for a server start, about 4 s), and an Xvfb display for the window tests.
# Everything it starts is ended by the pid or prefix it started, and the
# prefix is removed. The MSI test (scripts/msi_test.sh) runs after the tests.
# Usage: scripts/wine_tests.sh BUILD_DIR [ctest arguments]
set -euo pipefail

build=$(cd "$1" && pwd)
shift
jobs=$(nproc)
started=$(date +%s)

work=$(mktemp -d "${TMPDIR:-/tmp}/tavrolunde-wine-XXXXXX")
export WINEPREFIX="$work/prefix"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# The prefix's user is made for this run: tests may empty its URL cache and
# write its settings.
export TAVROLUNDE_DISPOSABLE_USER=1
# Wine's ANSI code page follows the host locale.
export LANG=C.UTF-8 LC_ALL=C.UTF-8

xvfb_pid=
cleanup() {
  WINEPREFIX="$WINEPREFIX" wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

if command -v Xvfb >/dev/null; then
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$work/display")"
fi

# The server changes into the prefix, so the folder must be there first.
mkdir -p "$WINEPREFIX"
wineserver -p >/dev/null 2>&1
wineboot -i >/dev/null 2>&1
# Without a window manager under Xvfb, managed windows have no frame and are slow.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
booted=$(date +%s)

status=0
(cd "$build" && ctest --output-on-failure -j "$jobs" "$@") || status=$?
finished=$(date +%s)
echo "Windows tests under wine: prefix ready in $((booted - started)) s, tests in $((finished - booted)) s"
# The installer last, once no test uses the prefix: it installs for every user.
"$(dirname "$0")/msi_test.sh" "$build" || status=1
exit $status
