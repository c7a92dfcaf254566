#!/usr/bin/env bash
# The program at work. With a display: the window on the default profile.
# Without one: first the sample archive (made at build time from the cache
# generator's "sample" set) goes through a fresh demo profile in the build
# folder (import with the site report, size, export), since a fresh Linux
# machine has nothing in its own cache; then the main job runs on the default
# profile: its size and an export to ~/tavrolunde-cache.zip.
set -euo pipefail
build=${1:-build}
program="$build/tavrolunde"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$program"
fi
sample="$build/sample/sample-cache.zip"
demo="$build/demo"
rm -rf "$demo"
mkdir -p "$demo"
run() {
  echo "\$ tavrolunde $*"
  "$program" "$@"
}
run --profile "$demo/profile" import "$sample" --report
run --profile "$demo/profile" size
run --profile "$demo/profile" export "$demo/exported.zip"
run size
run export "$HOME/tavrolunde-cache.zip" --yes
