#!/usr/bin/env bash
# Installs what building, running and testing Vistaro need, from Debian's
# packages; does nothing when everything is there already.
set -euo pipefail
packages=(
  g++ clang clang-format cmake make pkg-config
  libgtest-dev libbenchmark-dev
  libpng-dev libsdl2-dev
  libtomlplusplus-dev   # toml++: card files (--adapter=FILE)
  libgif-dev            # giflib: the tests' and benchmarks' reference decoder
  libclang-rt-14-dev    # libFuzzer and the sanitizer runtimes for clang
  xvfb x11-apps xdotool tmux
  openbox wmctrl        # a real window manager for the window tests, and a way to ask it
  xterm mlterm          # the terminal test: real terminals, with and without sixel
  python3               # the window test presses the close button through Xlib
  scdoc                 # the manual page
  dpkg-dev lintian      # the Debian package: its dependencies and its check
  man-db                # the check that the installed manual page renders
  g++-multilib binutils # the DOS build: the 32-bit headers for clang -m16, ld and objcopy
  dosbox zip            # the DOS test's PC, and the DOS zip
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "tools/setup.sh: installing needs root: run it as root (su -c tools/setup.sh) or install sudo" >&2
    exit 1
  fi
  sudo="sudo"
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
