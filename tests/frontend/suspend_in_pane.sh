#!/bin/bash
# Runs a command as a job of a shell with job control inside a tmux pane.
# When the job stops, records its status and the terminal's state (tmux's
# flags, the tty's settings), waits for a line on the fifo OUTDIR/go, and
# brings the job back to the foreground. Usage: suspend_in_pane.sh OUTDIR COMMAND ARGS...
set -m
out=$1
shift
state() {
  tmux display -p 'alternate=#{alternate_on} cursor=#{cursor_flag} wrap=#{wrap_flag}'
  stty -g
}
state > "$out/before"
"$@"
echo $? > "$out/stopped"
state > "$out/while_stopped.part"
mv "$out/while_stopped.part" "$out/while_stopped"
read -r _ < "$out/go"
fg
echo $? > "$out/status"
state > "$out/after"
touch "$out/done"
