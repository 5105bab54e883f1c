#!/bin/sh
# Runs a command as a terminal's program (xterm -e), records its exit
# status, and keeps the terminal open so that its screen can be looked at.
# Usage: run_in_xterm.sh OUTDIR COMMAND ARGS...
out=$1
shift
"$@"
echo $? > "$out/status.part"
mv "$out/status.part" "$out/status"
exec sleep 600
