#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and runs the installed viewer on
# the installed samples, then builds the Debian package and checks its
# contents, its computed dependencies and lintian's verdict (no errors, no
# warnings).
# Usage: tools/check-install.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }

# The install, under the prefix a package uses.
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
root=$work/root
expected=(
  usr/bin/vistaro
  usr/share/man/man1/vistaro.1.gz
  usr/share/applications/vistaro.desktop
  usr/share/bash-completion/completions/vistaro
  usr/share/zsh/vendor-completions/_vistaro
  usr/share/fish/vendor_completions.d/vistaro.fish
  usr/share/doc/vistaro/copyright
)
for f in "${expected[@]}"; do [ -f "$root/$f" ] || fail "the install lacks /$f"; done
# The installed copyright file gives the licence of LICENSE, word for word,
# for the project's files.
copyright=$root/usr/share/doc/vistaro/copyright
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
words() { tr -s ' \n' '\n\n' | grep -vx '[.]\?'; }
licence_words=$(sed -n '/^Permission/,$p' LICENSE | words)
stanza_words=$(awk '/^License: Expat$/ { on = 1; next } on && /^[^ ]/ { on = 0 } on' "$copyright" | words)
[ -n "$licence_words" ] && [ "$licence_words" = "$stanza_words" ] ||
  fail "the copyright file's Expat licence is not the text of LICENSE"
grep -q "^Copyright: $(sed -n 's/^Copyright (c) //p' LICENSE)\$" "$copyright" ||
  fail "the copyright file lacks LICENSE's copyright line"
samples=$(ls samples/*.gif | wc -l)
installed_samples=$(ls "$root"/usr/share/vistaro/samples/*.gif | wc -l)
[ "$samples" -eq "$installed_samples" ] || fail "$installed_samples of $samples samples installed"
grep -qx 'MimeType=image/gif;' "$root/usr/share/applications/vistaro.desktop" || fail "the desktop entry opens no GIF"
grep -qx 'Exec=vistaro %F' "$root/usr/share/applications/vistaro.desktop" || fail "the desktop entry passes no files"
bash -n "$root/usr/share/bash-completion/completions/vistaro" || fail "the bash completion does not parse"
man -l "$root/usr/share/man/man1/vistaro.1.gz" 2>/dev/null | grep -q 'vistaro - full-screen GIF viewer' ||
  fail "the manual page does not render"

# The installed viewer, from another folder, on the installed samples: the
# directory, the shell's expansion and a quoted wild card each show them all.
vistaro=$root/usr/bin/vistaro
shown() { ls "$1" | grep -c '\.png$' || true; }
run() {  # folder-for-snapshots, arguments...
  local shots=$1
  shift
  (cd "$work" && "$vistaro" --display=none --clock=virtual --snapshot="$shots" "$@" </dev/null >/dev/null) ||
    fail "vistaro $* ended with status $?"
  [ "$(shown "$work/$shots")" -eq "$samples" ] || fail "vistaro $* showed $(shown "$work/$shots") of $samples samples"
}
run by-folder "$root/usr/share/vistaro/samples"
run expanded "$root"/usr/share/vistaro/samples/*.gif
run quoted "$root/usr/share/vistaro/samples/*.gif"

# The package: its files, its dependencies (computed from the binary), lintian.
(cd "$build" && cpack -G DEB >"$work/cpack" 2>&1) || { cat "$work/cpack"; fail "cpack failed"; }
deb=$(ls "$build"/vistaro_*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' | grep -v '/$' | sort >"$work/contents"
for f in "${expected[@]}" $(cd samples && ls *.gif | sed 's|^|usr/share/vistaro/samples/|'); do
  grep -qx "$f" "$work/contents" || fail "the package lacks /$f"
done
depends=$(dpkg-deb -f "$deb" Depends)
# Each library that the packaged binary needs is a dependency: the package
# that holds the library on this machine, whoever computed the field.
dpkg-deb -x "$deb" "$work/unpacked"
needed=$(readelf -d "$work/unpacked/usr/bin/vistaro" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || fail "the packaged binary needs no library at all (readelf)"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for soname in $needed; do
  owner=$(dpkg -S "$soname" 2>/dev/null | awk -v n="/$multiarch/$soname" 'substr($NF, length($NF) - length(n) + 1) == n {
    sub(/:.*/, "", $1); print $1; exit }')
  [ -n "$owner" ] || fail "no installed package holds $soname"
  [[ " $depends," == *" $owner "* || " $depends," == *" $owner,"* ]] ||
    fail "the package's Depends lacks $owner (for $soname): $depends"
done
# The card files' TOML reader is compiled in: a run loads no library for it.
[[ $needed != *libtomlplusplus* ]] || fail "the binary needs libtomlplusplus: $needed"
# SDL2 is opened at run time when a window opens: recommended, not required.
[[ $depends != *libsdl2* ]] || fail "the package depends on SDL2: $depends"
[[ $(dpkg-deb -f "$deb" Recommends) == *libsdl2-2.0-0* ]] || fail "the package does not recommend SDL2"
status=0
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || status=$?
grep -v 'running with root privileges' "$work/lintian" || true
[ "$status" -eq 0 ] || fail "lintian found errors or warnings in $deb (status $status)"
echo "check-install: installed, ran, packaged: $(basename "$deb") ($depends)"
