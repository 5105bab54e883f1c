#!/usr/bin/env bash
# Keeps the layers apart, by the #include "..." lines of src/:
#   the viewer (viewer/driver, gif, lzw, video) includes itself and its seam
#     (viewer/seam: far memory, DOS services, interrupt calls), nothing else;
#   the emulated PC (pc) and the real-DOS runtime (dos) implement that seam:
#     each includes itself and the seam, never the rest of the viewer;
#   the front ends (frontend) include only themselves and what the PC shows
#     a host: pc/host.h and its read-only screen, pc/screen.h;
#   the host entry (app) includes itself, the front ends, the PC and the
#     program's entry and version (viewer/driver/driver.h, viewer/driver/version.h);
#   the browser build's host and entry (web) like the host entry, without app.
# Prints each include that crosses a seam and fails; usage: check-includes.sh [ROOT]
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root"

entry="viewer/driver/driver.h viewer/driver/version.h"
allowed_for() {
  case "$1" in
    viewer) echo "viewer" ;;
    pc) echo "pc viewer/seam" ;;
    dos) echo "dos viewer/seam" ;;
    frontend) echo "frontend pc/host.h pc/screen.h" ;;
    app) echo "app frontend pc $entry" ;;
    web) echo "web frontend pc $entry" ;;
    *) echo "" ;;
  esac
}

# An include names a folder (or a header) of src/; "viewer/seam/dos.h" is
# allowed where "viewer/seam" or the header itself is listed.
allows() {
  local allowed=" $1 " included="$2" prefix="$2"
  while [ "$prefix" != "${prefix%/*}" ]; do
    prefix="${prefix%/*}"
    [[ "$allowed" == *" $prefix "* ]] && return 0
  done
  [[ "$allowed" == *" $included "* ]]
}

failures=0
while IFS= read -r file; do
  layer="${file#src/}"
  layer="${layer%%/*}"
  allowed="$(allowed_for "$layer")"
  while IFS=: read -r line included; do
    if [ "${included%%/*}" = "$included" ]; then
      echo "$file:$line: \"$included\" names no folder (write it from src/, as \"$layer/...\")"
      failures=$((failures + 1))
    elif ! allows "$allowed" "$included"; then
      echo "$file:$line: $layer/ may not include \"$included\" (allowed: $allowed)"
      failures=$((failures + 1))
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" | sed 's/^\([0-9]*\):.*"\([^"]*\)".*/\1:\2/')
done < <(find src -name '*.cpp' -o -name '*.h' | sort)

if [ "$failures" -ne 0 ]; then
  echo "check-includes: $failures include(s) cross a seam between the layers" >&2
  exit 1
fi
