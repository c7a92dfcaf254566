#!/usr/bin/env bash
# The program's main job on the default profile: the window when a display is
# there, otherwise an export of the cache to ~/tavrolunde-cache.zip.
set -euo pipefail
program=${1:-build/tavrolunde}
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$program"
fi
archive="${HOME}/tavrolunde-cache.zip"
"$program" size
echo "Exporting the URL cache to ${archive}"
exec "$program" export "$archive" --yes
