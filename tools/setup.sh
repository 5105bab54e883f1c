#!/usr/bin/env bash
# Installs, from Debian's packages, what the named tiers need (default: run),
# and does nothing when everything is there already. Each tier is a list in
# tools/packages/TIER, a package a line:
#   run      building and running the viewer
#   package  the Debian package and its manual page
#   check    every test (with run and package: make check)
#   web      the browser version and its test
#   dos      the viewer as a DOS program and its test
# Usage: tools/setup.sh [TIER...]
set -euo pipefail
lists=$(cd "$(dirname "$0")/packages" && pwd)
[ $# -gt 0 ] || set -- run
missing=()
for tier in "$@"; do
  [ -f "$lists/$tier" ] || { echo "tools/setup.sh: no tier $tier (tiers: $(ls "$lists" | tr '\n' ' '))" >&2; exit 2; }
  # A line: PACKAGE [COMMAND] [# comment]; with COMMAND on the PATH the package is not needed.
  while read -r package command _; do
    [ -n "$package" ] && [ "${package:0:1}" != "#" ] || continue
    [ "${command:0:1}" != "#" ] || command=""
    if [ -n "$command" ]; then
      command -v "$command" >/dev/null 2>&1 && continue
    elif dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      continue
    fi
    [[ " ${missing[*]} " == *" $package "* ]] || missing+=("$package")
  done <"$lists/$tier"
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "tools/setup.sh: installing needs root: run it as root (su -c 'tools/setup.sh $*') or install sudo" >&2
    exit 1
  fi
  sudo=(sudo)
fi
# Another apt run (an upgrade at boot, a second checkout's setup) holds the
# lock for a while: wait for it rather than fail.
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -qq)
# The tests run an sshd of their own: installing it must not start (or
# enable) the system's SSH service, which Debian's units skip while this file
# exists.
if [[ " ${missing[*]} " == *" openssh-server "* ]] && [ ! -e /etc/ssh/sshd_not_to_be_run ]; then
  "${sudo[@]}" mkdir -p /etc/ssh
  echo "made by Vistaro's tools/setup.sh: no SSH service for the tests' sshd" | "${sudo[@]}" tee /etc/ssh/sshd_not_to_be_run >/dev/null
fi
"${apt[@]}" update
"${apt[@]}" install -y --no-install-recommends "${missing[@]}"
