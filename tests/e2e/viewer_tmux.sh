#!/usr/bin/env bash
# The viewer in a real terminal: open a sample with the keyboard alone, read
# its reports, walk the chunk list, open a corrupt file, the about box, a
# second start, and close; the terminal must be as it was.
set -u
bin=${ZORVI_BIN:?}
samples=${ZORVI_SAMPLES:?}
work=$(mktemp -d /tmp/zorvi-e2e-viewer.XXXXXX)
sock=zorvi-e2e-$$
export XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_RUNTIME_DIR" "$work/movies"
chmod 700 "$XDG_RUNTIME_DIR"
cp "$samples"/*.rvk "$work/movies/"
cp "$samples/sound.rvk" "$work/movies/caf"$'\xe9'".rvk"  # a name that is no UTF-8
cleanup() { tmux -L "$sock" kill-server >/dev/null 2>&1; rm -rf "$work"; }
trap cleanup EXIT

fail() { echo "FAIL: $*"; echo "--- screen:"; screen; exit 1; }
screen() { tmux -L "$sock" capture-pane -p -t t; }
keys() { tmux -L "$sock" send-keys -t t "$@"; }
# Waits until the screen shows the text (a fixed string).
wait_for() {
  for _ in $(seq 1 100); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen never showed '$1'"
}
wait_gone() {
  for _ in $(seq 1 100); do
    screen | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "the screen still shows '$1'"
}

tmux -L "$sock" -f /dev/null new-session -d -s t -x 100 -y 30 \
  "cd '$work/movies' && stty -g > '$work/stty.before' && '$bin/zorvi'; echo \"EXIT=\$?\" > '$work/status'; stty -g > '$work/stty.after'; sleep 60"
wait_for "Zorvi File Viewer"
wait_for "Table Of Contents"

# A second start while the first runs, in a terminal of its own: no window,
# one line naming the running viewer, exit 0; the first is undisturbed.
first=$(tmux -L "$sock" display -p -t t '#{pane_pid}')
tmux -L "$sock" new-window -d -t t: -n second \
  "'$bin/zorvi' 2> '$work/second.err'; echo \$? > '$work/second.rc'; sleep 60"
for _ in $(seq 1 100); do [ -s "$work/second.rc" ] && break; sleep 0.1; done
[ "$(cat "$work/second.rc" 2>/dev/null)" = 0 ] || fail "second start: status $(cat "$work/second.rc" 2>/dev/null)"
[ -z "$(tmux -L "$sock" capture-pane -p -t t:second | tr -d ' \n')" ] || fail "second start drew on its terminal"
[ "$(wc -l < "$work/second.err")" = 1 ] || fail "second start said: $(cat "$work/second.err")"
running=$(pgrep -P "$first" -x zorvi)
grep -q "already runs.*(process $running)" "$work/second.err" || fail "second start said: $(cat "$work/second.err"), viewer $running"
screen | grep -qF "Table Of Contents" || fail "the running viewer was disturbed"
# Without a terminal a start says why it cannot run, whether or not one runs.
out=$("$bin/zorvi" </dev/null 2>&1 >/dev/null); rc=$?
[ $rc -eq 1 ] && [[ "$out" == *"needs a terminal"* ]] || fail "start without a terminal gave $rc: $out"

# File... has the first focus: Enter opens the open-file dialog.
keys Enter
wait_for "Open Animation File"
wait_for "sound.rvk"
keys -l "sound.rvk"
keys Enter
wait_for "Chunks in file:"
wait_for "Table of Contents"
wait_for "id:len:pos=cftc:"
screen | grep -qF "sound.rvk" || fail "the title does not name the file"

# Into the list (the control before File...) and down it: each report changes.
keys Up
prev=$(screen)
keys Down
wait_for "id:len:pos=ver "
keys Down
wait_for "id:len:pos=mcnm"
keys Down
wait_for "id:len:pos=qzcf"
[ "$(screen)" != "$prev" ] || fail "the report did not change"

# A corrupt file: the box, then "No File Loaded".
keys Tab
keys Enter
wait_for "Open Animation File"
keys -l "broken.rvk"
keys Enter
wait_for "Reconvert the Movie"
keys Enter
wait_gone "Reconvert the Movie"
wait_for "No File Loaded"

# The about box from the system menu.
keys M-Space
wait_for "About..."
keys Up
keys Enter
wait_for "About the Sample"
wait_for "Version 0.01"
keys Escape
wait_gone "About the Sample"

# A movie whose name is no UTF-8: listed escaped, and typed as shown it loads.
keys Enter
wait_for "Open Animation File"
wait_for 'caf\xe9.rvk'
keys -l 'caf\xe9.rvk'
keys Enter
wait_for "Chunks in file:"
screen | grep -qF "$work/movies/"'caf\xe9.rvk' || fail "the title does not name caf\\xe9.rvk"

# Close from the keyboard; the terminal is as it was.
keys M-F4
for _ in $(seq 1 50); do [ -f "$work/status" ] && [ -f "$work/stty.after" ] && break; sleep 0.1; done
[ -f "$work/status" ] || fail "the program did not end"
grep -q "EXIT=0" "$work/status" || fail "exit status: $(cat "$work/status")"
cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal modes differ after the program"
[ "$(tmux -L "$sock" display -p -t t '#{alternate_on}')" = 0 ] || fail "still on the alternate screen"

# A movie named at start is listed at once; a viewer killed outright leaves
# no lock behind; a name that cannot be opened gives its box and the viewer
# goes on with no movie.
tmux -L "$sock" new-window -d -t t: -n named "cd '$work/movies' && '$bin/zorvi' sound.rvk; sleep 60"
named() { tmux -L "$sock" capture-pane -p -t t:named; }
for _ in $(seq 1 100); do named | grep -qF "id:len:pos=cftc:" && break; sleep 0.1; done
named | grep -qF "id:len:pos=cftc:" || { named; fail "zorvi sound.rvk did not show the movie"; }
named | grep -qF "$work/movies/sound.rvk" || fail "the title does not name sound.rvk"
named | grep -qF "│qzcf" || fail "the chunk list is not shown"
pkill -KILL -P "$(tmux -L "$sock" display -p -t t:named '#{pane_pid}')" -x zorvi
tmux -L "$sock" new-window -d -t t: -n missing "cd '$work/movies' && '$bin/zorvi' nosuch.rvk; sleep 60"
missing() { tmux -L "$sock" capture-pane -p -t t:missing; }
for _ in $(seq 1 100); do missing | grep -qF "Cannot Open filename" && break; sleep 0.1; done
missing | grep -qF "Cannot Open filename" || { missing; fail "zorvi nosuch.rvk did not say Cannot Open"; }
tmux -L "$sock" send-keys -t t:missing Enter
for _ in $(seq 1 100); do missing | grep -qF "No File Loaded" && break; sleep 0.1; done
missing | grep -qF "No File Loaded" || { missing; fail "no 'No File Loaded' after the box"; }
pgrep -P "$(tmux -L "$sock" display -p -t t:missing '#{pane_pid}')" -x zorvi >/dev/null || fail "the viewer did not go on"
echo "viewer e2e: passed"
