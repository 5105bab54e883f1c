#!/usr/bin/env bash
# First picture on the screen: Vistaro's window beside feh, nsxiv and gifview,
# and Vistaro in xterm (sixel) beside timg and chafa, on one 1024x768 GIF, on
# a private Xvfb (1920x1080) with openbox. bench/first_picture.py polls a
# screen pixel from each viewer's start until the picture is there. Installs
# the peers from Debian where they are missing (as root); writes the two
# tables to OUT (default: stdout). timg and chafa end once they have drawn,
# so a shell keeps their terminal open after them.
#
#   bench/first_picture.sh [BUILD_DIR] [REPEAT] [OUT]     (defaults: build, 7)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
repeat=${2:-7}
out=${3:-/dev/stdout}
here=$(cd "$(dirname "$0")" && pwd)
peers=(feh nsxiv gifsicle timg chafa xvfb openbox xterm python3-xlib)
missing=()
for p in "${peers[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}" >&2
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -qq update >/dev/null
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -qq install -y \
    --no-install-recommends "${missing[@]}" >/dev/null
fi
work=$(mktemp -d "$build/first-picture-XXXXXX")
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
cd "$work"
# 1024x768, one colour (FF00FF, which the DAC shows as it is), LZW-coded.
/usr/bin/python3 - <<'PY'
import struct
w, h = 1024, 768
data = bytes(w * h)
size = 8
clear, end = 1 << size, (1 << size) + 1
table = {bytes([i]): i for i in range(1 << size)}
nxt, width = end + 1, size + 1
bits, nbits, out = 0, 0, bytearray()
def put(code):
    global bits, nbits
    bits |= code << nbits
    nbits += width
    while nbits >= 8:
        out.append(bits & 0xFF)
        bits >>= 8
        nbits -= 8
put(clear)
run = b""
for i in range(len(data)):
    c = data[i:i + 1]
    if run + c in table:
        run += c
        continue
    put(table[run])
    if nxt < 4096:
        table[run + c] = nxt
        nxt += 1
        if nxt > (1 << width) and width < 12:
            width += 1
    else:
        put(clear)
        table = {bytes([i]): i for i in range(1 << size)}
        nxt, width = end + 1, size + 1
    run = c
put(table[run])
put(end)
if nbits:
    out.append(bits & 0xFF)
palette = bytes([0xFF, 0x00, 0xFF]) + bytes(3 * 255)
gif = b"GIF89a" + struct.pack("<HHBBB", w, h, 0xF7, 0, 0) + palette
gif += b"," + struct.pack("<HHHHB", 0, 0, w, h, 0) + bytes([size])
for i in range(0, len(out), 255):
    gif += bytes([len(out[i:i + 255])]) + out[i:i + 255]
gif += b"\x00;"
open("picture.gif", "wb").write(gif)
PY
exec 3< <(Xvfb -displayfd 1 -screen 0 1920x1080x24 -br -nolisten tcp 2>/dev/null)
read -r number <&3
pids+=($!)
export DISPLAY=":$number"
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
until /usr/bin/python3 "$here/../tests/frontend/x_window.py" wm-ready 2>/dev/null; do sleep 0.1; done
vistaro="$build/vistaro"
{
  echo "| window (1024x768, Xvfb and openbox) | median ms | range ms |"
  echo "|---|---|---|"
  /usr/bin/python3 "$here/first_picture.py" - picture.gif FF00FF 700 450 "$repeat" \
    "vistaro=$vistaro --display=window {}" "feh=/usr/bin/feh {}" "nsxiv=/usr/bin/nsxiv {}" "gifview=/usr/bin/gifview {}"
  echo
  echo "| terminal (xterm -ti vt340, 160x60) | median ms | range ms |"
  echo "|---|---|---|"
  xt="/usr/bin/xterm -ti vt340 -geometry 160x60 -e"
  /usr/bin/python3 "$here/first_picture.py" - picture.gif FF00FF 700 450 "$repeat" \
    "vistaro=$xt $vistaro --display=terminal {}" \
    "timg=$xt /bin/sh -c /usr/bin/timg\${IFS}-ps\${IFS}{};sleep\${IFS}10" \
    "chafa=$xt /bin/sh -c /usr/bin/chafa\${IFS}-f\${IFS}sixel\${IFS}{};sleep\${IFS}10"
} >"$out"
