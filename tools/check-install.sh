#!/usr/bin/env bash
# Checks the package's build (make package): installs it into a temporary
# DESTDIR and runs the installed viewer on the installed samples, then
# checks the package: its contents, its computed dependencies, lintian's
# verdict (-I --pedantic: not one tag), Debian's hardening in the binary, no
# path of the build's folders in it, and the same bytes from a second build
# of the same sources in two other folders.
# Usage: tools/check-install.sh PACKAGE_BUILD_DIR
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
  usr/share/man/man5/vistaro-cards.5.gz
  usr/share/applications/vistaro.desktop
  usr/share/bash-completion/completions/vistaro
  usr/share/zsh/vendor-completions/_vistaro
  usr/share/fish/vendor_completions.d/vistaro.fish
  usr/share/doc/vistaro/copyright
  usr/share/vistaro/dos/VISTARO.COM
  usr/share/doc/vistaro/dos/README.TXT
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
grep -qv $'\r$' "$root/usr/share/doc/vistaro/dos/README.TXT" && fail "the DOS README.TXT has a line without DOS's CR LF"
man -l "$root/usr/share/man/man1/vistaro.1.gz" 2>/dev/null >"$work/man1"
grep -q 'vistaro - full-screen GIF viewer' "$work/man1" || fail "the manual page does not render"
for section in 'EXIT STATUS' ENVIRONMENT FILES 'SEE ALSO'; do
  grep -qx "$section" "$work/man1" || fail "the manual page has no $section section"
done
man -l "$root/usr/share/man/man5/vistaro-cards.5.gz" 2>/dev/null | grep -q 'vistaro-cards - the card files' ||
  fail "the card files' manual page does not render"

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
deb=$(ls "$build"/vistaro_*.deb 2>/dev/null) || fail "no package in $build (make package makes it)"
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
# SDL2 is opened at run time when a window opens, and a GIF opened from a
# file manager can only be shown in a window: a dependency that readelf
# cannot see.
[[ " $depends," == *" libsdl2-2.0-0,"* ]] || fail "the package does not depend on SDL2: $depends"
# Everything under /usr, the card profiles too.
grep -v '^usr/' "$work/contents" && fail "the package installs outside /usr"
for card in cards/*.toml; do
  grep -qx "usr/share/vistaro/$card" "$work/contents" || fail "the package lacks /usr/share/vistaro/$card"
done
grep -qx usr/share/doc/vistaro/README.md.gz "$work/contents" || fail "the package lacks the README"
# The installed viewer lists the installed profiles (found below its prefix).
listed=$("$work/unpacked/usr/bin/vistaro" --adapter=list)
for card in cards/*.toml; do
  name=$(basename "$card" .toml)
  grep -q "^$name " <<<"$listed" || fail "the packaged viewer does not list $name: $listed"
done

# Debian's hardening: every relocation bound at start (bindnow), and the
# checked forms of the C library's functions (fortify).
dynamic=$(readelf -d --dyn-syms -W "$work/unpacked/usr/bin/vistaro")
grep -q 'FLAGS.*BIND_NOW' <<<"$dynamic" || fail "the binary is not linked with -z now"
grep -q ' __[a-z]*_chk@' <<<"$dynamic" || fail "the binary calls no fortified function (-D_FORTIFY_SOURCE)"
# No path of the sources' or the build's folder, in the packaged binary nor
# in the build's own (whose debug information names the sources).
for binary in "$work/unpacked/usr/bin/vistaro" "$build/vistaro"; do
  for folder in "$PWD" "$build"; do
    ! grep -qaF "$folder" "$binary" || fail "$binary holds the path $folder"
  done
  ! grep -qaF /usr/local "$binary" || fail "$binary names /usr/local"
done

status=0
lintian -I --pedantic --fail-on error,warning,info,pedantic --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 ||
  status=$?
grep -v 'running with root privileges' "$work/lintian" || true
[ "$status" -eq 0 ] || fail "lintian (-I --pedantic) found tags in $deb (status $status)"

# The same sources (as they are in the work tree, committed or not) built
# again in another folder, into a build folder of another name outside
# them, on the same commit's date: the same package and the same binary.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
mkdir -p "$work/elsewhere/sources"
git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$work/elsewhere/sources"
make -s -C "$work/elsewhere/sources" package PACKAGE_BUILD="$work/other-build" JOBS="${JOBS:-$(nproc)}" \
  >"$work/again" 2>&1 || { cat "$work/again"; fail "the second build failed"; }
cmp "$build/vistaro" "$work/other-build/vistaro" || fail "two builds in two folders gave two binaries"
cmp "$deb" "$work/other-build/$(basename "$deb")" || fail "two builds in two folders gave two packages"
echo "check-install: installed, ran, packaged, built again the same: $(basename "$deb") ($depends)"
