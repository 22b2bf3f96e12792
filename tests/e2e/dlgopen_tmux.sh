#!/usr/bin/env bash
# The open-file dialog in a real terminal: tests/tools/dlgopen_driver runs
# under tmux over a small directory tree; a file is picked with the keyboard
# (Tab to the file list, Down twice, Enter), and the screen and the printed
# result are checked. The tmux server of this test is ended on every exit.
set -eu
driver=${ZORVI_TOOLS:?ZORVI_TOOLS must name the folder of the test tools}/dlgopen_driver
command -v tmux >/dev/null || { echo "dlgopen_tmux: tmux is needed (Debian package tmux)" >&2; exit 1; }
[ -x "$driver" ] || { echo "dlgopen_tmux: no $driver" >&2; exit 1; }
driver=$(cd "$(dirname "$driver")" && pwd -P)/dlgopen_driver  # the session starts elsewhere

work=$(cd "$(mktemp -d)" && pwd -P)
sock=zorvi-dlgopen-$$
tmx() { tmux -L "$sock" -f /dev/null "$@"; }
cleanup() {
  tmx kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/tree/sub"
: >"$work/tree/alpha.rvk"
: >"$work/tree/beta.rvk"
: >"$work/tree/notes.txt"
: >"$work/tree/caf"$'\xe9'".rvk"        # no UTF-8: listed escaped
: >"$work/tree/caf"$'\xc3\xa9'".rvk"    # café.rvk, UTF-8
: >"$work/tree/sub/inner.rvk"

fail() {
  echo "dlgopen_tmux: $*" >&2
  echo "--- screen:" >&2
  tmx capture-pane -p -t dlg 2>/dev/null >&2 || true
  exit 1
}
screen() { tmx capture-pane -p -t dlg; }
# Waits up to 10 s for a text on the screen.
wait_for() {
  for _ in $(seq 100); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  fail "\"$1\" never showed"
}

tmx new-session -d -s dlg -x 80 -y 24 -c "$work/tree" \
  "TERM=screen '$driver' '*.rvk' '$work/result'; echo DRIVER-EXIT=\$?; sleep 60"

wait_for "alpha.rvk"
shown=$(screen)
for text in "Open Animation File" "Filename:" "beta.rvk" "[sub]" "[..]" "[-c-]" "Open" "Cancel" "$work/tree" \
  'caf\xe9.rvk' "caf"$'\xc3\xa9'".rvk"; do
  grep -qF -- "$text" <<<"$shown" || fail "the dialog does not show \"$text\""
done
grep -qF "notes.txt" <<<"$shown" && fail "notes.txt does not match *.rvk but is listed"
grep -qF "inner.rvk" <<<"$shown" && fail "a file of a subdirectory is listed"

tmx send-keys -t dlg Tab
sleep 0.2
tmx send-keys -t dlg Down
sleep 0.2
tmx send-keys -t dlg Down
wait_for "beta.rvk"
sleep 0.2
tmx send-keys -t dlg Enter
wait_for "DRIVER-EXIT=0"

expected="path=$work/tree/beta.rvk"
grep -qF -- "$expected" "$work/result" || fail "result file: $(cat "$work/result" 2>/dev/null), expected $expected"
grep -qE '^result=[1-9][0-9]* ' "$work/result" || fail "the result is no file handle: $(cat "$work/result")"
shown=$(screen)
grep -qF -- "$expected" <<<"$shown" || fail "the printed result is not on the screen"
grep -qF "Open Animation File" <<<"$shown" && fail "the dialog is still on the screen after it ended"

tmx kill-server
tmx has-session -t dlg 2>/dev/null && fail "the tmux session is still running"
echo "dlgopen_tmux: ok"
