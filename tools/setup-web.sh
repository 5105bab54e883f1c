#!/usr/bin/env bash
# Installs what the browser version needs, from Debian's packages: emscripten
# (its compiler, with the system libraries prebuilt; it downloads nothing),
# node and npm for the browser test, and chromium for the test to drive.
# Does nothing when everything is there already.
set -euo pipefail
# command -> package (node may come from elsewhere with npm inside it)
declare -A wanted=([emcc]=emscripten [node]=nodejs [npm]=npm [chromium]=chromium)
missing=()
for command in emcc node npm chromium; do
  command -v "$command" >/dev/null 2>&1 || missing+=("${wanted[$command]}")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
