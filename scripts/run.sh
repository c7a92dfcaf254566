#!/usr/bin/env bash
# The program at work. With a display: the window. Without one: the sample
# archive (made at build time from the cache generator's "sample" set) is
# imported into a fresh demo profile in the build folder, with the site
# report, and that profile's cache is exported again.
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
