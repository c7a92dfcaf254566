#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build tree: first over the kept regression
# inputs (each once), then fuzzing for SECONDS each from the seed corpus and
# the tree's own growing corpus. Targets run side by side, FUZZ_JOBS at a time,
# at the lowest CPU priority. New crashing inputs land in TREE/crashes/TARGET/.
#   scripts/fuzz.sh TREE SECONDS [TARGET...]
set -euo pipefail
tree=$1
seconds=$2
shift 2
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
jobs=${FUZZ_JOBS:-3}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in "$tree"/fuzz/fuzz_*; do
    [ -x "$program" ] && targets+=("$(basename "$program")")
  done
fi

run_target() {
  local name=$1 program="$tree/fuzz/$1"
  local corpus="$tree/corpus/$name" crashes="$tree/crashes/$name/" log="$tree/logs/$name.log"
  local regressions="$source_dir/fuzz/regressions/$name"
  mkdir -p "$corpus" "$crashes" "$(dirname "$log")"
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    "$program" -runs=1 "$regressions"/* >"$log.regressions" 2>&1 ||
      { echo "$name: a kept regression input fails again (see $log.regressions)"; return 1; }
  fi
  # Leaks are found by the test trees; a fuzzing process lives too long for a
  # leak check at each input to pay.
  if nice -n 19 "$program" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 \
       -max_len=65536 -print_final_stats=1 -artifact_prefix="$crashes" \
       "$corpus" "$source_dir/fuzz/corpus/$name" >"$log" 2>&1; then
    local runs
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
    echo "$name: $runs executions in ${seconds}s, no finding"
  else
    echo "$name: FINDING, see $log and $crashes"
    return 1
  fi
}

status=0
pids=()
for name in "${targets[@]}"; do
  run_target "$name" & pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit $status
