#!/usr/bin/env bash
# The terminal screen in a real terminal: mouse reports are on and the
# cursor hidden while the viewer runs; after it ends, by Alt+F4, Ctrl+C or a
# signal (a crash included), the terminal has its modes, its main screen, a
# visible cursor and no mouse reports, and a signal ended the viewer as
# itself (the shell sees 128 + its number). With NO_COLOR the screen holds
# no colours.
set -u
bin=${ZORVI_BIN:?}
command -v tmux >/dev/null || { echo "tmux is missing"; exit 1; }
work=$(mktemp -d /tmp/zorvi-e2e-ui.XXXXXX)
sock=zorvi-e2e-ui-$$
socks=()
export XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cleanup() {
  for s in "${socks[@]}" "$sock"; do tmux -L "$s" kill-server >/dev/null 2>&1; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; echo "--- screen:"; tmux -L "$sock" capture-pane -p -t t; exit 1; }
# Mouse reports (any, SGR), the alternate screen, the cursor shown.
flags() { tmux -L "$sock" display -p -t t '#{mouse_any_flag} #{mouse_sgr_flag} #{alternate_on} #{cursor_flag}'; }
wait_for() {
  for _ in $(seq 1 100); do
    tmux -L "$sock" capture-pane -p -t t | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen never showed '$1'"
}

# Runs the viewer, ends it the given way and checks the terminal.
run() {
  local how=$1 env=${2:-}
  # A server of its own for each run: a new session on a socket whose
  # server is still shutting down can fail.
  sock=zorvi-e2e-ui-$$-$how
  socks+=("$sock")
  rm -f "$work/status" "$work/stty.before" "$work/stty.after" "$work/pid"
  tmux -L "$sock" -f /dev/null new-session -d -s t -x 80 -y 24 \
    "trap '' INT; cd '$work' && stty -g > '$work/stty.before'; (echo \$BASHPID > '$work/pid'; exec env $env '$bin/zorvi'); echo \"EXIT=\$?\" > '$work/status'; stty -g > '$work/stty.after'; sleep 60"
  wait_for "Zorvi File Viewer"
  [ "$(flags)" = "1 1 1 0" ] || fail "$how: mouse reports, the program's screen and the hidden cursor are not on while it runs ($(flags))"
  case $how in
    altf4) tmux -L "$sock" send-keys -t t M-F4 ;;
    ctrlc) tmux -L "$sock" send-keys -t t C-c ;;
    *) kill "-$how" "$(cat "$work/pid")" ;;
  esac
  for _ in $(seq 1 150); do [ -f "$work/stty.after" ] && break; sleep 0.1; done
  [ -f "$work/stty.after" ] || fail "$how: the viewer did not end"
  [ "$(flags)" = "0 0 0 1" ] || fail "$how: the terminal was not put back ($(flags))"
  cmp -s "$work/stty.before" "$work/stty.after" || fail "$how: terminal modes differ after the viewer"
  local want=0
  case $how in
    altf4) ;;
    ctrlc) want=$((128 + $(kill -l INT))) ;;
    *) want=$((128 + $(kill -l "$how"))) ;;
  esac
  grep -qx "EXIT=$want" "$work/status" || fail "$how: exit status $(cat "$work/status"), not $want"
  tmux -L "$sock" kill-server >/dev/null 2>&1
}

run altf4
run ctrlc
run TERM
run HUP
run SEGV
run ABRT

# A terminal without an alternate screen (the Linux console's): after a
# signal the cursor is shown at the start of the last row, below the dialog,
# not where it stood in the file dialog's name field.
sock=zorvi-e2e-ui-$$-linux
socks+=("$sock")
rm -f "$work/status" "$work/pid"
tmux -L "$sock" -f /dev/null new-session -d -s t -x 80 -y 24 \
  "cd '$work' && (echo \$BASHPID > '$work/pid'; exec env TERM=linux '$bin/zorvi'); echo \"EXIT=\$?\" > '$work/status'; sleep 60"
wait_for "Zorvi File Viewer"
tmux -L "$sock" send-keys -t t Enter
wait_for "Open Animation File"
kill -TERM "$(cat "$work/pid")"
for _ in $(seq 1 150); do [ -f "$work/status" ] && break; sleep 0.1; done
grep -qx "EXIT=$((128 + $(kill -l TERM)))" "$work/status" || fail "TERM=linux: exit status $(cat "$work/status" 2>/dev/null)"
where=$(tmux -L "$sock" display -p -t t '#{cursor_flag} #{cursor_x} #{cursor_y}')
[ "$where" = "1 0 23" ] || fail "TERM=linux: the cursor is not shown at the start of the last row ($where)"
tmux -L "$sock" kill-server >/dev/null 2>&1

# Without colours: no colour attributes anywhere on the screen.
sock=zorvi-e2e-ui-$$-nocolor
socks+=("$sock")
tmux -L "$sock" -f /dev/null new-session -d -s t -x 80 -y 24 "cd '$work' && NO_COLOR=1 '$bin/zorvi'; sleep 60"
wait_for "Zorvi File Viewer"
if tmux -L "$sock" capture-pane -p -e -t t | grep -qE $'\e\\[[0-9;]*(3[0-7]|4[0-7]|38;|48;)'; then
  fail "NO_COLOR: the screen has colours"
fi
tmux -L "$sock" capture-pane -p -e -t t | grep -qF $'\e[7m' || fail "NO_COLOR: the caption is not in reverse video"
echo "ok"
