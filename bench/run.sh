#!/usr/bin/env bash
# Runs every benchmark program of a build; it builds nothing.
#   bench/run.sh BUILD_DIR [Google Benchmark options...]
# Each program makes its own scratch profile, and the power-off guard is set
# in case a benchmark ever runs a whole job.
set -euo pipefail

build=${1:?usage: bench/run.sh BUILD_DIR [benchmark options...]}
shift
export TAVROLUNDE_NO_POWEROFF=1

status=0
found=0
for program in "$build"/bench/*_bench; do
  [[ -f $program && -x $program ]] || continue
  found=1
  echo "== ${program##*/}"
  "$program" "$@" || status=1
done
if (( !found )); then
  echo "no benchmark programs in $build/bench: build them first" >&2
  exit 2
fi
exit "$status"
