#!/usr/bin/env bash
# An export past 4 GiB and back: three sparse 1.5 GiB entries (stored, so the
# archive holds all 4.5 GiB) exported, checked by this program and by unzip,
# 7z and Python's zipfile, imported into a new profile and compared.
#   bench/big_archive.sh BUILD_DIR [WORK_DIR]
# Needs about 10 GB free in WORK_DIR (default: a new folder under /tmp).
set -euo pipefail

build=${1:?usage: bench/big_archive.sh BUILD_DIR [WORK_DIR]}
work=${2:-$(mktemp -d)}
program=$build/tavrolunde
export TAVROLUNDE_NO_POWEROFF=1
trap 'rm -rf "$work/from" "$work/to" "$work/big.zip"' EXIT

timed() {  # label command...: wall seconds and peak resident kB
  local log=$work/time.log
  /usr/bin/time -v -o "$log" "$@"
  printf '%-10s %8s s %8s kB\n' "$1 ${2:-}" \
    "$(awk -F': ' '/Elapsed/ {print $2}' "$log")" \
    "$(awk -F': ' '/Maximum resident/ {print $2}' "$log")" >&2
}

"$build/bench/tavrolunde-cachegen" past4gib "$work/from"
timed "$program" --profile "$work/from" export "$work/big.zip" --yes
ls -l "$work/big.zip"
timed "$program" test "$work/big.zip"
timed unzip -tq "$work/big.zip"
timed 7z t "$work/big.zip" >/dev/null
timed python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); sys.exit(z.testzip() is not None)' "$work/big.zip"
timed "$program" --profile "$work/to" import "$work/big.zip" --no-report
"$program" --profile "$work/to" size
find "$work/to/urlcache" -name 'part*.gz' -printf '%s %p\n' | sort
