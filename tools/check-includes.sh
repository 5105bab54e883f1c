#!/usr/bin/env bash
# Keeps the three layers apart, by the #include "..." lines of src/:
#   the viewer (driver, gif, lzw, video) includes itself and, of the PC, only
#     the headers written for it: pc/dos.h, pc/regs.h and pc/far_memory.h;
#   the emulated PC (pc) includes only itself;
#   the front ends (frontend) include only themselves and the PC;
#   the host entry (app) includes itself, the front ends, the PC and the
#     program's entry and version (driver/driver.h, driver/version.h);
#   the browser build's host and entry (web) like the host entry, without app.
# Prints each include that crosses a seam and fails; usage: check-includes.sh [ROOT]
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root"

viewer="driver gif lzw video"
allowed_for() {
  case "$1" in
    driver | gif | lzw | video) echo "$viewer pc/dos.h pc/regs.h pc/far_memory.h" ;;
    pc) echo "pc" ;;
    frontend) echo "frontend pc" ;;
    app) echo "app frontend pc driver/driver.h driver/version.h" ;;
    web) echo "web frontend pc driver/driver.h driver/version.h" ;;
    *) echo "" ;;
  esac
}

failures=0
while IFS= read -r file; do
  layer="${file#src/}"
  layer="${layer%%/*}"
  allowed=" $(allowed_for "$layer") "
  while IFS=: read -r line included; do
    folder="${included%%/*}"
    if [ "$folder" = "$included" ]; then
      echo "$file:$line: \"$included\" names no folder (write \"$layer/$included\")"
      failures=$((failures + 1))
    elif [[ "$allowed" != *" $folder "* && "$allowed" != *" $included "* ]]; then
      echo "$file:$line: $layer/ may not include \"$included\" (allowed: $(allowed_for "$layer"))"
      failures=$((failures + 1))
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" | sed 's/^\([0-9]*\):.*"\([^"]*\)".*/\1:\2/')
done < <(find src -name '*.cpp' -o -name '*.h' | sort)

if [ "$failures" -ne 0 ]; then
  echo "check-includes: $failures include(s) cross a seam between the layers" >&2
  exit 1
fi
