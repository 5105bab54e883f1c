#!/usr/bin/env bash
# The README's archive recipes run as a user would: GNU parallel over a
# generated archive of 10,000 small GIF files with some broken ones, on this
# machine and, where sshd can be started, through ssh to localhost (shared
# files and transferred files); then xargs -P, and the Slurm job array's
# script with its array indices set by hand. Every input has its picture or
# its failure recorded, nothing is replaced, and a second run skips everything
# that was shown.
#
# usage: batch_parallel_test.sh VISTARO MAKE_RUN_FILES
set -euo pipefail
vistaro=$1
make_run_files=$2
skip=77  # ctest's SKIP_RETURN_CODE
scripts=$(cd "$(dirname "$0")/../.." && pwd)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
need() {
  command -v "$1" >/dev/null && return 0
  # Under CI every tool comes from tools/setup.sh: a missing one is a fault.
  [ "${CI:-}" = true ] && fail "$1 is missing (tools/setup.sh installs $2)"
  echo "SKIP: $1 is missing (tools/setup.sh installs $2)"
  exit $skip
}
need parallel parallel

work=$(mktemp -d)
sshd_pid=""
cleanup() {
  if [ -n "$sshd_pid" ]; then
    ssh -F "$work/ssh/config" -O exit localhost 2>/dev/null || true
    kill "$sshd_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
export HOME="$work/home"  # GNU parallel keeps its notes (and ssh its keys) there
mkdir -p "$HOME"
touch "$HOME/.parallel-will-cite" 2>/dev/null || true
mkdir -p "$HOME/.parallel" && touch "$HOME/.parallel/will-cite"

# The archive: 10,000 pictures in four folders, 40 of them cut short.
for part in a b c d; do
  "$make_run_files" many "archive/$part" 2500
done
broken=0
for part in a b c d; do
  for i in 0000 0111 0222 0333 0444 0555 0666 0777 0888 0999; do
    f="archive/$part/G000$i.GIF"
    head -c 40 "$f" >"$f.cut" && mv "$f.cut" "$f"
    broken=$((broken + 1))
  done
done
find archive -type f | sort >inputs.txt
total=$(wc -l <inputs.txt)
[ "$total" -eq 10000 ] || fail "the archive has $total files"

# Each input's last record: "input<TAB>status" (the archive's names need no escaping).
last_records() {
  grep -v '^#' "$1/batch.tsv" | awk -F'\t' '{ last[$1] = $2 } END { for (i in last) print i "\t" last[i] }' | sort
}
# Every record well formed: six fields, a known status, and shown ones with their picture.
check_records() {
  local out=$1
  awk -F'\t' -v out="$out" '
    /^#/ { next }
    NF != 6 { print "a line of " NF " fields: " $0; bad = 1; next }
    $2 != "shown" && $2 != "skipped" && $2 != "failed" { print "status " $2; bad = 1 }
    $2 == "shown" && $6 != out "/" $1 ".png" { print "picture " $6 " for " $1; bad = 1 }
    END { exit bad }' "$out/batch.tsv" || fail "$out/batch.tsv has malformed lines"
}
# The outcome wanted of the whole archive in OUT: each good input shown (or
# skipped) with a PNG of its screen, each broken one failed without one.
check_archive() {
  local out=$1
  last_records "$out" >last.txt
  [ "$(cut -f1 last.txt)" = "$(cat inputs.txt)" ] || fail "$out: not every input has a record"
  local shown failed
  shown=$(grep -c -P '\t(shown|skipped)$' last.txt || true)
  failed=$(grep -c -P '\tfailed$' last.txt || true)
  [ "$shown" -eq $((total - broken)) ] || fail "$out: $shown inputs shown, not $((total - broken))"
  [ "$failed" -eq "$broken" ] || fail "$out: $failed inputs failed, not $broken"
  grep -P '\tfailed$' last.txt | cut -f1 | grep -qv 'G000[0-9]*\.GIF$' && fail "$out: a good input failed"
  local pictures
  pictures=$(find "$out" -name '*.png' | wc -l)
  [ "$pictures" -eq $((total - broken)) ] || fail "$out: $pictures pictures"
  # Nothing else: no temporary file left, nothing for a broken input.
  [ "$(find "$out" -type f ! -name '*.png' ! -name batch.tsv | wc -l)" -eq 0 ] || fail "$out: stray files"
  check_records "$out"
}
# Every picture's inode and modification time, to see that none is replaced.
pictures_state() { find "$1" -name '*.png' -printf '%i %T@ %p\n' | sort -k3; }

echo "[$SECONDS s] GNU parallel, one machine: $total inputs"
status=0
tr '\n' '\0' <inputs.txt | parallel -0 -X -n 1000 -j 2 "$vistaro" --batch=out 2>errors.txt || status=$?
[ "$status" -ne 0 ] || fail "parallel reported success with broken inputs"
check_archive out
[ "$(grep -c 'Unexpected end of file' errors.txt)" -eq "$broken" ] || fail "each broken input named on stderr once"
# A picture is the card's screen: the small pictures show in mode 13h.
[ "$(grep -v '^#' out/batch.tsv | awk -F'\t' '$2 == "shown" && ($4 != "13h" || $5 != "320x200")' | wc -l)" -eq 0 ] ||
  fail "a picture not in mode 13h at 320x200"
pictures_state out >before.txt
lines_before=$(grep -vc '^#' out/batch.tsv)

echo "[$SECONDS s] GNU parallel, a second run"
status=0
tr '\n' '\0' <inputs.txt | parallel -0 -X -n 1000 -j 2 "$vistaro" --batch=out 2>/dev/null || status=$?
[ "$status" -ne 0 ] || fail "the second run reported success with broken inputs"
pictures_state out >after.txt
cmp -s before.txt after.txt || fail "a picture was replaced by the second run"
lines_after=$(grep -vc '^#' out/batch.tsv)
[ $((lines_after - lines_before)) -eq "$total" ] || fail "the second run added $((lines_after - lines_before)) lines"
second=$(grep -v '^#' out/batch.tsv | tail -n "$total")
[ "$(printf '%s\n' "$second" | grep -cP '\tskipped\t')" -eq $((total - broken)) ] ||
  fail "the second run did not skip every shown input"
check_archive out

echo "[$SECONDS s] xargs -P, the broken inputs removed: status 0"
grep -P '\tfailed$' last.txt | cut -f1 | sort >broken.txt
comm -23 inputs.txt broken.txt >all-good.txt
head -n 2000 all-good.txt >good.txt
status=0
tr '\n' '\0' <good.txt | xargs -0 -P 2 -n 500 "$vistaro" --batch=out-xargs || status=$?
[ "$status" -eq 0 ] || fail "xargs ended with $status over good inputs only"
[ "$(find out-xargs -name '*.png' | wc -l)" -eq 2000 ] || fail "xargs: not 2000 pictures"
check_records out-xargs

echo "[$SECONDS s] The Slurm job array's script over 2,000 inputs, its four tasks run here one after another"
head -n 2000 inputs.txt >slurm-inputs.txt
for task in 0 1 2 3; do
  SLURM_ARRAY_TASK_ID=$task SLURM_ARRAY_TASK_COUNT=4 SLURM_CPUS_PER_TASK=2 VISTARO="$vistaro" \
    sh "$scripts/tools/batch-array.sh" slurm-inputs.txt out-slurm 2>/dev/null || true
done
last_records out-slurm >slurm-last.txt
[ "$(cut -f1 slurm-last.txt)" = "$(sort slurm-inputs.txt)" ] || fail "slurm: not every input has a record"
[ "$(grep -cP '\tshown$' slurm-last.txt)" -eq "$(comm -12 all-good.txt <(sort slurm-inputs.txt) | wc -l)" ] ||
  fail "slurm: not every good input shown"
[ "$(find out-slurm -name '*.png' | wc -l)" -eq "$(grep -cP '\tshown$' slurm-last.txt)" ] || fail "slurm: pictures and records differ"
check_records out-slurm

# Through ssh to this machine: an sshd of the test's own on a free port of
# the loopback address, with its own keys.
if ! command -v sshd >/dev/null && [ -x /usr/sbin/sshd ]; then PATH=$PATH:/usr/sbin; fi
if ! command -v sshd >/dev/null || ! command -v ssh >/dev/null; then
  [ "${CI:-}" = true ] && fail "sshd or ssh is missing (tools/setup.sh installs openssh-server)"
  echo "SKIP (ssh part): sshd or ssh is missing"
  echo "1 passed, 0 failed"
  exit 0
fi
mkdir -p ssh
ssh-keygen -q -t ed25519 -N '' -f ssh/host_key
ssh-keygen -q -t ed25519 -N '' -f ssh/client_key
cp ssh/client_key.pub ssh/authorized_keys
chmod 700 ssh "$HOME"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >ssh/sshd_config <<EOF
ListenAddress 127.0.0.1
Port $port
HostKey $work/ssh/host_key
AuthorizedKeysFile $work/ssh/authorized_keys
PidFile $work/ssh/sshd.pid
StrictModes no
UsePAM no
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
# The sessions keep their files in the test's folder, not the user's home.
SetEnv HOME=$HOME
EOF
[ "$(id -u)" -eq 0 ] && mkdir -p /run/sshd  # privilege separation's empty folder
"$(command -v sshd)" -D -e -f ssh/sshd_config 2>ssh/sshd.log &
sshd_pid=$!
cat >ssh/config <<EOF
Host localhost
  HostName 127.0.0.1
  Port $port
  User $(id -un)
  IdentityFile $work/ssh/client_key
  IdentitiesOnly yes
  StrictHostKeyChecking no
  UserKnownHostsFile $work/ssh/known_hosts
  BatchMode yes
  LogLevel ERROR
  # One connection for the many that --transferfile and --return make.
  ControlMaster auto
  ControlPath $work/ssh/master-%C
  ControlPersist 60
EOF
ready=no
for _ in $(seq 1 300); do  # up to a minute on a loaded machine
  if ssh -F ssh/config localhost true 2>/dev/null; then
    ready=yes
    break
  fi
  kill -0 "$sshd_pid" 2>/dev/null || break
  sleep 0.2
done
if [ "$ready" != yes ]; then
  [ "${CI:-}" = true ] && { cat ssh/sshd.log >&2; fail "the test's sshd could not be reached"; }
  echo "SKIP (ssh part): sshd did not start: $(tail -n 1 ssh/sshd.log)"
  echo "1 passed, 0 failed"
  exit 0
fi
echo "2/localhost" >ssh/hosts
export PARALLEL_SSH="ssh -F $work/ssh/config"

echo "[$SECONDS s] GNU parallel through ssh, shared files: 2,000 inputs"
head -n 2000 inputs.txt >ssh-inputs.txt
status=0
tr '\n' '\0' <ssh-inputs.txt | parallel -0 -X -n 250 --sshloginfile ssh/hosts --workdir "$work" \
  "$vistaro" --batch=out-ssh 2>/dev/null || status=$?
[ "$status" -ne 0 ] || fail "parallel through ssh reported success with broken inputs"
last_records out-ssh >ssh-last.txt
[ "$(cut -f1 ssh-last.txt)" = "$(sort ssh-inputs.txt)" ] || fail "ssh: not every input has a record"
[ "$(find out-ssh -name '*.png' | wc -l)" -eq "$(grep -cP '\tshown$' ssh-last.txt)" ] || fail "ssh: pictures and records differ"
check_records out-ssh

echo "[$SECONDS s] GNU parallel through ssh, transferred files: 100 inputs"
# From a folder of its own, so that the pictures come back to a new out/.
mkdir -p transfer
head -n 100 inputs.txt >transfer/inputs.txt
(cd transfer && ln -s ../archive archive)
status=0
(cd transfer && tr '\n' '\0' <inputs.txt |
  parallel -0 -X -n 25 --sshloginfile ../ssh/hosts --workdir ... --transferfile {} --return out/{}.png --cleanup \
    "$vistaro --batch=out {} >&2; s=\$?; grep -v '^#' out/batch.tsv; exit \$s" >records.tsv 2>errors.txt) || status=$?
[ "$status" -ne 0 ] || fail "the transferred run reported success with broken inputs"
[ "$(cut -f1 transfer/records.tsv | sort)" = "$(sort transfer/inputs.txt)" ] || fail "transferred: not every input has a record"
shown=$(awk -F'\t' '$2 == "shown"' transfer/records.tsv | wc -l)
[ "$shown" -eq $((100 - $(grep -c 'G0000000\.GIF$' transfer/inputs.txt))) ] || fail "transferred: $shown shown"
awk -F'\t' '$2 == "shown" { print $6 }' transfer/records.tsv | while IFS= read -r picture; do
  [ -s "transfer/$picture" ] || fail "transferred: $picture did not come back"
done
echo "1 passed, 0 failed"
