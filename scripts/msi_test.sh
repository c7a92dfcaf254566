#!/usr/bin/env bash
# The Windows installer as a user meets it, under wine64 in the caller's Wine
# prefix (scripts/wine_tests.sh makes one): an older version installs, the
# build's MSI upgrades it in place, the installed console program runs, the
# older MSI then refuses to downgrade, and msiexec /x leaves nothing behind.
# Usage: scripts/msi_test.sh WINDOWS_BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
: "${WINEPREFIX:?run under scripts/wine_tests.sh, which makes the prefix}"

msi=$(ls "$build"/tavrolunde-*-x64.msi 2>/dev/null) || {
  echo "no MSI in $build: wixl (scripts/setup.sh windows) builds it with make windows"
  exit 1
}
version=$(basename "$msi" | sed 's/^tavrolunde-\(.*\)-x64\.msi$/\1/')
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrolunde-msi-XXXXXX")
trap 'rm -rf "$work"' EXIT

# An "older version": the same files under version 0.9.0.
(cd "$build" && wixl -a x64 -D Version=0.9.0 -D ProgramDir=. \
  -D SourceDir="$(realpath --relative-to="$build" "$source_dir")" -o "$work/older.msi" \
  "$source_dir/packaging/windows/tavrolunde.wxs" package/languages.wxs 2>/dev/null)

product_code() { msiinfo export "$1" Property | sed -n 's/^ProductCode\t\(.*\)\r\?$/\1/p' | tr -d '\r'; }
uninstall_key() { echo "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$1"; }
registered_key() { wine reg query "$1" >/dev/null 2>&1; }
registered() { registered_key "$(uninstall_key "$1")"; }
msiexec() { wine msiexec "$@" >/dev/null 2>&1; }

folder="$WINEPREFIX/drive_c/Program Files/Tavrolunde"
# Windows puts a per-machine install's shortcut in the common Start menu;
# Wine's installer puts it in the installing user's.
shortcut_there() {
  local link
  for link in "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tavrolunde.lnk" \
      "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/"Start Menu"/Programs/Tavrolunde.lnk; do
    [ -f "$link" ] && return 0
  done
  return 1
}
older_code=$(product_code "$work/older.msi")
code=$(product_code "$msi")
failures=0
check() {
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
not() { ! "$@"; }

msiexec /i "$work/older.msi" /qn
check "the older version installs" registered "$older_code"

msiexec /i "$msi" /qn
check "msiexec /i installs $version" registered "$code"
check "the older version is gone after the upgrade" not registered "$older_code"
for file in tavrolunde.exe tavrolunde-cli.exe LICENSE.txt english.lng german.lng; do
  check "Program Files\\Tavrolunde\\$file is installed" test -f "$folder/$file"
done
check "the Start-menu shortcut is there" shortcut_there
display=$(wine reg query "$(uninstall_key "$code")" /v DisplayName 2>/dev/null | tr -d '\r' || true)
check "the uninstall entry names Tavrolunde" grep -q 'Tavrolunde' <<<"$display"
size=$(wine 'C:\Program Files\Tavrolunde\tavrolunde-cli.exe' size 2>&1 | tr -d '\r' || true)
check "the installed tavrolunde-cli.exe size runs ($size)" grep -Eq '^Cache size = [0-9]+\.[0-9]{2} MB$' <<<"$size"

status=0
wine msiexec /i "$work/older.msi" /qn >/dev/null 2>&1 || status=$?
check "the older MSI refuses to replace $version" test "$status" -ne 0
check "$version stays installed" registered "$code"

msiexec /x "$msi" /qn
check "msiexec /x unregisters $version" not registered "$code"
check "msiexec /x removes the program folder" not test -e "$folder"
check "msiexec /x removes the shortcut" not shortcut_there
check "msiexec /x removes the installer's registry key" \
  not registered_key 'HKLM\Software\Tavrolunde\Installer'

if ((failures > 0)); then
  echo "MSI test: $failures checks failed"
  exit 1
fi
echo "MSI test: install, upgrade, run, refused downgrade and removal pass"
