#!/usr/bin/env bash
# Our jobs side by side with the standard tools on a generated cache:
#   export            against  zip -q -8 -r of the same cache files
#   import (empty)    against  unzip -q -o of the same archive
#   re-import (all entries present) against the same round's unzip
#   size              against  a find walk summing the file sizes
#   site report       against  a walk reading 5000 bytes of every file
# Rounds alternate which side runs first; the page cache is warm and holds
# nothing unwritten when a timed run starts. Prints
# medians of wall time, CPU time and peak memory (from /usr/bin/time -v) and
# the median of each round's ratio ours/theirs.
#
#   bench/side_by_side.sh BUILD_DIR [SET [ROUNDS]]     SET: quick | default | pages | chromium
# The set 'chromium' is the 'default' set in a Chromium cache (its Cache_Data
# folder made by importing the set's archive into an empty Chromium profile;
# the cookies, which a Chromium cache does not keep, are left out): export and
# size of that cache, and imports into an empty Chromium profile.
# Generated caches are kept in $TAVROLUNDE_BENCH_DIR (default
# /tmp/tavrolunde-bench) and reused. Everything runs under nice
# $TAVROLUNDE_BENCH_NICE (default 19), ours and theirs alike, so that a
# benchmark never crowds out other work; the profiles have "Low priority"
# turned off, so that our jobs run at that same nice value.
set -euo pipefail

build=${1:?usage: bench/side_by_side.sh BUILD_DIR [SET [ROUNDS]]}
set_name=${2:-default}
rounds=${3:-3}
generated_set=$set_name
[[ $set_name == chromium ]] && generated_set=default
program=$(realpath "$build/tavrolunde")
generator=$(realpath "$build/bench/tavrolunde-cachegen")
work=${TAVROLUNDE_BENCH_DIR:-/tmp/tavrolunde-bench}/$set_name
export TAVROLUNDE_NO_POWEROFF=1
export LC_ALL=C
niceness=${TAVROLUNDE_BENCH_NICE:-19}

source_profile=$work/source
results=$work/results.txt
mkdir -p "$work"

if [[ ! -f $source_profile/generated ]]; then
  rm -rf "$source_profile"
  echo "generating the '$set_name' cache in $source_profile"
  nice -n 19 "$generator" "$generated_set" "$source_profile" | tee "$source_profile.summary"
  touch "$source_profile/generated"
fi
# A small archive whose entries are all present when the timed import runs, so
# that an import with --report times the site report.
if [[ ! -f $work/sample.zip ]]; then
  rm -rf "$work/sample-profile"
  "$generator" sample "$work/sample-profile" >/dev/null
  "$program" --profile "$work/sample-profile" export "$work/sample.zip" --yes >/dev/null
fi

normal_priority() {
  mkdir -p "$1"
  printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Tavrolunde]\n"LowPriority"=dword:00000000\n' \
    >"$1/settings.reg"
}
normal_priority "$source_profile"

cache_files() { find "$1/urlcache" -mindepth 2 -type f; }

# Waits, untimed, until the disk holding the bench folder has done what
# earlier steps left it: sync writes out what they wrote, and the deletion of
# a 100,000-file folder on a file system mounted with `discard` goes on
# discarding its blocks for seconds after that. Until it is done, new files
# are made and flushed more slowly (our import flushes once per group). The
# disk counts as done once its write and discard counters stand still for a
# second (at most 30 s).
settle() {
  sync
  local device stat
  device=$(df --output=source "$work" 2>/dev/null | tail -n 1)
  stat=/sys/class/block/$(basename "$device")/stat
  if [[ ! -r $stat ]]; then sleep 1; return; fi
  local before after
  before=$(awk '{ print $5, $9, $12 }' "$stat")
  for _ in $(seq 30); do
    sleep 1
    after=$(awk '{ print $5, $9, $12 }' "$stat")
    [[ $after == "$before" ]] && return
    before=$after
  done
}

# measure NAME SIDE COMMAND...: one timed run, appended to the results.
# What earlier steps wrote is flushed first, untimed: our import flushes the
# file system once per group (its files must be on the disk before their
# rows), and would otherwise also pay for writing out the archives and the
# unzipped files of the steps before it.
measure() {
  local name=$1 side=$2
  shift 2
  local report=$work/time.txt
  settle
  nice -n "$niceness" /usr/bin/time -v -o "$report" "$@" >/dev/null 2>"$work/stderr.txt" || {
    echo "$name/$side failed:" >&2; cat "$work/stderr.txt" >&2; exit 1; }
  awk -v name="$name" -v side="$side" -v round="$round" -F': ' '
    /Elapsed \(wall clock\)/ { n = split($2, p, ":"); wall = 0
                               for (i = 1; i <= n; i++) wall = wall * 60 + p[i] }
    /User time/   { user = $2 }
    /System time/ { sys = $2 }
    /Maximum resident set size/ { rss = $2 }
    END { printf "%s %s %s %.3f %.3f %d\n", name, side, round, wall, user + sys, rss }
  ' "$report" >>"$results"
}

ours_export()   { rm -f "$work/ours.zip"; measure export ours "$program" --profile "$source_profile" export "$work/ours.zip" --yes; }
theirs_export() { rm -f "$work/theirs.zip"; (cd "$source_profile/urlcache" &&
                    measure export theirs zip -q -8 -r "$work/theirs.zip" . -x 'index.sqlite*'); }
ours_import()   { rm -rf "$work/imported"; normal_priority "$work/imported"; measure import ours "$program" --profile "$work/imported" import "$work/ours.zip" --no-report; }
theirs_import() { rm -rf "$work/unzipped"; mkdir -p "$work/unzipped"
                  measure import theirs unzip -q -o "$work/ours.zip" -d "$work/unzipped"; }
ours_reimport() { measure reimport ours "$program" --profile "$work/imported" import "$work/ours.zip" --no-report; }
theirs_reimport() { :; }  # compared with the same round's unzip
ours_size()     { measure size ours "$program" --profile "$source_profile" size; }
theirs_size()   { measure size theirs bash -c 'find "$1/urlcache" -mindepth 2 -type f -printf "%s\n" |
                    awk "{ s += \$1 } END { print s }"' size "$source_profile"; }
ours_report()   { "$program" --profile "$work/imported" import "$work/sample.zip" --no-report >/dev/null
                  measure report ours "$program" --profile "$work/imported" import "$work/sample.zip" --report; }
theirs_report() { measure report theirs bash -c 'find "$1/urlcache" -mindepth 2 -type f -exec head -q -c 5000 {} +' \
                    walk "$work/imported"; }

steps="export import reimport size report"
if [[ $set_name == chromium ]]; then
  # The same jobs on a Chromium profile: --cache names its user-data folder.
  browser_source=$work/chromium-source
  chromium_data=$browser_source/Default/Cache/Cache_Data
  if [[ ! -f $browser_source.generated ]]; then
    rm -rf "$browser_source" && mkdir -p "$browser_source"
    echo "filling a Chromium cache in $browser_source"
    "$program" --profile "$source_profile" export "$work/generated.zip" --yes >/dev/null
    "$program" --profile "$source_profile" --cache "$browser_source" import "$work/generated.zip" --no-report
    echo "$(find "$chromium_data" -name '*_0' | wc -l) entries, $(find "$chromium_data" -type f -printf '%s\n' |
      awk '{ s += $1 } END { print s }') bytes in Cache_Data" >"$source_profile.summary"
    touch "$browser_source.generated"
  fi
  cache_files() { find "$chromium_data" -type f; }
  ours_export()   { rm -f "$work/ours.zip"; measure export ours "$program" --profile "$source_profile" --cache "$browser_source" export "$work/ours.zip" --yes; }
  theirs_export() { rm -f "$work/theirs.zip"; (cd "$chromium_data" && measure export theirs zip -q -8 -r "$work/theirs.zip" .); }
  ours_import()   { rm -rf "$work/imported"; mkdir -p "$work/imported"
                    measure import ours "$program" --profile "$source_profile" --cache "$work/imported" import "$work/ours.zip" --no-report; }
  ours_reimport() { measure reimport ours "$program" --profile "$source_profile" --cache "$work/imported" import "$work/ours.zip" --no-report; }
  ours_size()     { measure size ours "$program" --profile "$source_profile" --cache "$browser_source" size; }
  theirs_size()   { measure size theirs bash -c 'find "$1" -type f -printf "%s\n" | awk "{ s += \$1 } END { print s }"' \
                      size "$chromium_data"; }
  steps="export import reimport size"
fi

: >"$results"
echo "warming the page cache"
cache_files "$source_profile" | xargs -d '\n' cat >/dev/null
for round in $(seq 1 "$rounds"); do
  echo "round $round of $rounds"
  for step in $steps; do
    if (( round % 2 )); then "ours_$step"; "theirs_$step"; else "theirs_$step"; "ours_$step"; fi
  done
done

python3 "$(dirname "$0")/side_by_side_summary.py" "$results" "$work/ours.zip" "$work/theirs.zip" \
  "$set_name" "$(cat "$source_profile.summary")"
