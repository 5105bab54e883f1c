#!/usr/bin/env bash
# Shows the sample pictures with the viewer; with no display and no terminal,
# writes their snapshots to snapshots/ and says so.
set -euo pipefail
vistaro=$1
cd "$(dirname "$0")/.."
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ -t 1 ]; then
  exec "$vistaro" 'samples/*.gif'
fi
rm -rf snapshots && mkdir -p snapshots
"$vistaro" --display=none --snapshot=snapshots 'samples/*.gif' </dev/null
echo "No display or terminal here: the sample pictures are in $(pwd)/snapshots/"
