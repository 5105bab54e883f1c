#!/bin/sh
# Runs a command inside a tmux pane and records the terminal's state just
# before it starts and just after it ends: tmux's mode flags and the tty's
# settings. Usage: run_in_pane.sh OUTDIR COMMAND ARGS...
out=$1
shift
state() {
  tmux display -p 'alternate=#{alternate_on} cursor=#{cursor_flag} insert=#{insert_flag} keypad_cursor=#{keypad_cursor_flag} keypad=#{keypad_flag} wrap=#{wrap_flag} origin=#{origin_flag} mouse=#{mouse_any_flag}'
  stty -g
}
state > "$out/before"
"$@" 0<&0 &
echo $! > "$out/pid"
wait $!
echo $? > "$out/status"
state > "$out/after"
tmux display -p '#{cursor_x} #{cursor_y}' > "$out/cursor"
touch "$out/done"
