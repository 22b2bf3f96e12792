#!/usr/bin/env bash
# zorvi-dump run for real: the sample movies, exit statuses, the command
# line, files that are no regular files, paths of any bytes, folders, and
# no raw control byte in any output.
set -u
dump=${ZORVI_BIN:?}/zorvi-dump
samples=${ZORVI_SAMPLES:?}
work=$(mktemp -d /tmp/zorvi-e2e-dump-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_rc() {  # expected status, then the command
  local want=$1; shift
  "$@" >"$work/out" 2>"$work/err"
  local got=$?
  [ "$got" -eq "$want" ] || fail "$* gave $got, not $want"
}
# No byte below 0x20 but the newline, no DEL, no C1 code point in UTF-8.
clean() { ! LC_ALL=C grep -q -P '[\x00-\x09\x0b-\x1f\x7f]|\xc2[\x80-\x9f]' "$1"; }

expect_rc 0 "$dump" "$samples/sound.rvk"
grep -q '^  \[0\] "cftc"$' "$work/out" || fail "text output lacks the first entry"
grep -q '^      1  Table of Contents$' "$work/out" || fail "text output lacks the summary's title"
clean "$work/out" || fail "text output holds control bytes"

expect_rc 0 "$dump" --json "$samples/sound.rvk" "$samples/big.rvk"
[ "$(wc -l <"$work/out")" -eq 2 ] || fail "--json gave not one line per file"
grep -q '"status": "loaded", "message": "", "entries": \[{"index": 0, "id": "cftc"' "$work/out" || fail "JSON object"
clean "$work/out" || fail "JSON output holds control bytes"

expect_rc 1 "$dump" --json "$samples/broken.rvk" "$samples/sound.rvk"
head -1 "$work/out" | grep -q '"status": "corrupt", "message": "Reconvert the Movie", "entries": \[\], "size": [0-9]*, "reason": "entry 4 at 0x58: .*", "schema_version": 1}$' || fail "corrupt"
sed -n 2p "$work/out" | grep -q '"status": "loaded"' || fail "a corrupt file stopped the next one"

# Standard input closed: the movie must not take its place as descriptor 0.
"$dump" "$samples/sound.rvk" <&- >"$work/out" 2>"$work/err"
[ $? -eq 0 ] && grep -q ': loaded, ' "$work/out" || fail "a movie with standard input closed did not load"
# "-" with standard input closed: it says so, never a corrupt empty movie
# read from what holds descriptor 0.
"$dump" --json - <&- >"$work/out" 2>"$work/err"
[ $? -eq 1 ] && grep -q '"status": "cannot open", .*"errno": "EBADF", "error": "standard input is closed"' "$work/out" ||
  fail "- with standard input closed: $(cat "$work/out")"
"$dump" - <&- >"$work/out" 2>"$work/err"
[ "$(cat "$work/out")" = "-: cannot open: standard input is closed" ] || fail "- with standard input closed, text"
# A list or earlier JSON Lines on standard input closed: a list that cannot
# be read, never an empty one read from what holds descriptor 0.
for opt in --files-from --summary-of; do
  "$dump" $opt - <&- >"$work/out" 2>"$work/err"
  [ $? -eq 1 ] && grep -q '^zorvi-dump: cannot read .*standard input: Bad file descriptor$' "$work/err" ||
    fail "$opt - with standard input closed: $(cat "$work/err")"
done
# Standard output closed: a write error, never output into a movie's descriptor.
"$dump" "$samples/sound.rvk" >&- 2>"$work/err"
[ $? -eq 1 ] && grep -q '^zorvi-dump: cannot write the output' "$work/err" || fail "closed standard output not reported"

# A movie on standard input, from a pipe and from a file; the paths of
# find -print0 as a NUL-separated list on standard input.
cat "$samples/sound.rvk" | "$dump" --json - >"$work/out" 2>"$work/err"
[ $? -eq 0 ] && grep -q '^{"file": "-", "status": "loaded"' "$work/out" || fail "a movie from a pipe"
expect_rc 1 "$dump" - <"$samples/broken.rvk"
grep -q '^-: corrupt' "$work/out" || fail "a corrupt movie on standard input"
"$dump" "$samples/sound.rvk" >"$work/want" 2>/dev/null
"$dump" - <"$samples/sound.rvk" | sed 1d >"$work/got"
sed 1d "$work/want" | cmp -s - "$work/got" || fail "standard input reported otherwise than the file"
mkdir -p "$work/list/a b"
cp "$samples/sound.rvk" "$work/list/a b/one
two.rvk"
cp "$samples/big.rvk" "$work/list/three.rvk"
find "$work/list" -type f -print0 | "$dump" -0 --files-from - --summary-only >"$work/out" 2>"$work/err"
[ $? -eq 0 ] && grep -q '^Summary: 2 files, 130700 bytes read$' "$work/out" || fail "find -print0 | --files-from -"

# Output that cannot be written: a full disk, a reader that went away.
"$dump" "$samples/sound.rvk" >/dev/full 2>"$work/err"
[ $? -eq 1 ] && grep -q '^zorvi-dump: cannot write the output: No space left on device$' "$work/err" ||
  fail "a full disk not reported"
"$dump" --csv "$samples/big.rvk" "$samples/big.rvk" "$samples/big.rvk" 2>"$work/err" | head -c 10 >/dev/null
rc=${PIPESTATUS[0]}
[ "$rc" -eq 1 ] && [ ! -s "$work/err" ] || fail "a closed pipe gave $rc and '$(cat "$work/err")'"
"$dump" --json "$samples/sound.rvk" >"$work/err"
"$dump" --summary-of - <"$work/err" >/dev/full 2>"$work/err2"
[ $? -eq 1 ] && grep -q 'cannot write the output' "$work/err2" || fail "--summary-of to a full disk"
# An extracted file past the limit of file sizes (ulimit -f, in KiB): a
# failed write with its message, not a death by SIGXFSZ, and no temporary
# file left behind.
(ulimit -f 4 && exec "$dump" -q --summary-only --extract "$work/fsize" "$samples/sound.rvk") >/dev/null 2>"$work/err"
rc=$?
[ "$rc" -eq 1 ] && grep -q ': File too large$' "$work/err" || fail "ulimit -f gave $rc and '$(cat "$work/err")'"
[ -z "$(find "$work/fsize" -name '.zorvi-*')" ] || fail "ulimit -f left a temporary file"

# No regular file: a folder, a FIFO without a writer (must not hang), a device.
mkfifo "$work/fifo"
expect_rc 1 timeout 10 "$dump" --json "$work" "$work/fifo" /dev/zero
[ "$(grep -c '"status": "cannot open"' "$work/out")" -eq 3 ] || fail "folder, FIFO and device not cannot open"
grep -q "\"message\": \"Cannot Open $work/fifo\"" "$work/out" || fail "Cannot Open message"

# A path of any bytes: opened as given, shown visibly and as UTF-8 in JSON.
odd=$(printf '%s/odd-\033]0;x\007-\377.rvk' "$work")
cp "$samples/sound.rvk" "$odd"
expect_rc 0 "$dump" "$odd"
head -1 "$work/out" | grep -qF -- 'odd-\x1b]0;x\x07-\xff.rvk: loaded' || fail "odd path in text"
clean "$work/out" || fail "odd path reached the output raw"
expect_rc 0 "$dump" --json "$odd"
grep -qF -- 'odd-\u001b]0;x\u0007-'$'\xef\xbf\xbd''.rvk"' "$work/out" || fail "odd path in JSON"
rm -f "$odd"

# --hash: the file's SHA-256, as sha256sum has it.
expect_rc 0 "$dump" --json --hash "$samples/sound.rvk"
grep -q "\"sha256\": \"$(sha256sum <"$samples/sound.rvk" | cut -c1-64)\"" "$work/out" || fail "--hash"
expect_rc 0 "$dump" --json "$samples/sound.rvk"
grep -q '"sha256"' "$work/out" && fail "a digest without --hash"
# --files-only --hash: the lines of sha256sum, names with a backslash, a
# line feed or a carriage return escaped as it escapes them, which
# sha256sum -c checks; a file that cannot be read has no line, and is told
# on standard error.
mkdir -p "$work/sums"
for name in plain.rvk 'back\slash.rvk' $'line\nfeed.rvk' $'carriage\rreturn.rvk' $'esc\033[1m.rvk' 'sp  ace.rvk'; do
  cp "$samples/sound.rvk" "$work/sums/$name"
done
cp "$samples/broken.rvk" "$work/sums/broken.rvk"
sums=("$work/sums/"*)
"$dump" --files-only --hash "${sums[@]}" >"$work/got" 2>"$work/err"
[ $? -eq 1 ] || fail "--files-only --hash with a corrupt movie did not end with 1"
sha256sum "${sums[@]}" >"$work/want"
cmp -s "$work/want" "$work/got" || { fail "--files-only --hash is not what sha256sum prints"; diff "$work/want" "$work/got"; }
[ -s "$work/err" ] && fail "--files-only --hash told something: $(cat "$work/err")"
sha256sum -c --quiet "$work/got" || fail "sha256sum -c does not check the lines of --files-only --hash"
"$dump" -r --files-only --hash "$work/sums" >"$work/got" 2>/dev/null
[ "$(wc -l <"$work/got")" -eq 7 ] && sha256sum -c --quiet "$work/got" || fail "sha256sum -c after -r --files-only --hash"
printf 'x' >>"$work/sums/plain.rvk"
sha256sum -c --quiet "$work/got" >/dev/null 2>&1 && fail "sha256sum -c passed a changed file"
expect_rc 1 "$dump" --files-only --hash "$work/sums/plain.rvk" "$work/nosuch"
[ "$(wc -l <"$work/out")" -eq 1 ] || fail "a file that cannot be read has a line of sha256sum's"
grep -qx "zorvi-dump: $work/nosuch: cannot open: No such file or directory" "$work/err" || fail "the unread file not told"
rm -rf "$work/sums"
# --schema: the schema in the repository, byte for byte.
expect_rc 0 "$dump" --schema
cmp -s "$work/out" "$(dirname "${BASH_SOURCE[0]}")/../../docs/zorvi-dump.schema.json" || fail "--schema"

expect_rc 0 "$dump" --help
grep -q '^Usage: zorvi-dump' "$work/out" || fail "--help"
expect_rc 0 "$dump" --version
grep -q '^zorvi-dump [0-9]' "$work/out" || fail "--version"
# A usage error: its one line and the hint to the help, not the help.
for args in "" "--bogus x" "-j 0 x" "--jobs" "--csv --json x" "--ext x"; do
  # shellcheck disable=SC2086
  expect_rc 2 "$dump" $args
  [ "$(wc -l <"$work/err")" -eq 2 ] && grep -q '^zorvi-dump: ' "$work/err" &&
    [ "$(tail -1 "$work/err")" = "Try 'zorvi-dump --help'." ] || fail "usage error for '$args': $(cat "$work/err")"
done
"$dump" --bogus 2>&1 | grep -q "^zorvi-dump: unknown option '--bogus'$" || fail "--bogus not named"

# A folder: movies by content, a link loop, the summary, one worker or many.
mkdir -p "$work/tree/a/b" "$work/tree/c"
cp "$samples/sound.rvk" "$work/tree/a/b/first"
cp "$samples/big.rvk" "$work/tree/c/second.dat"
cp "$samples/broken.rvk" "$work/tree/c/third.rvk"
echo "not a movie" >"$work/tree/notes.txt"
ln -s .. "$work/tree/a/b/up"
expect_rc 1 timeout 30 "$dump" -r --summary "$work/tree"
grep -q "^$work/tree/a/b/first: loaded" "$work/out" || fail "movie by content"
grep -q "notes.txt: " "$work/out" && fail "a file that is no movie was reported"
grep -qx "  not a movie  $work/tree/notes.txt" "$work/out" || fail "a file that is no movie not named as passed over"
grep -qx "  not regular  $work/tree/a/b/up" "$work/out" || fail "a link not named as passed over"
grep -q '^Summary: 3 files' "$work/out" || fail "summary"
"$dump" -r --json --jobs 1 "$work/tree" >"$work/one" 2>/dev/null
"$dump" -r --json --jobs 9 "$work/tree" >"$work/many" 2>/dev/null
cmp -s "$work/one" "$work/many" || fail "one worker and many differ"
[ "$(wc -l <"$work/one")" -eq 3 ] || fail "the link loop was followed"
# A folder reached twice (mounted in two places, and inside itself; root
# only): walked once, under its path of least depth, the same with one
# worker and many.
mkdir -p "$work/twice/a/x/deep" "$work/twice/b/c/y" "$work/twice/z/a2"
cp "$samples/sound.rvk" "$work/twice/a/x/one"
cp "$samples/sound.rvk" "$work/twice/a/x/deep/two"
if mount --bind "$work/twice/a/x" "$work/twice/b/c/y" 2>/dev/null; then
  mount --bind "$work/twice" "$work/twice/z/a2"
  for j in 1 2 9; do timeout 30 "$dump" -r --files-only --jobs "$j" "$work/twice" >"$work/twice.$j" 2>/dev/null; done
  umount "$work/twice/z/a2" "$work/twice/b/c/y"
  printf '%s: loaded, 20 entries, 7226 bytes\n' "$work/twice/a/x/deep/two" "$work/twice/a/x/one" >"$work/twice.want"
  for j in 1 2 9; do cmp -s "$work/twice.$j" "$work/twice.want" || fail "a folder reached twice, --jobs $j"; done
else
  echo "note: no folder could be mounted here; a folder reached twice is not tested"
fi
# Standard error is no terminal here: no progress line.
"$dump" -r --summary-only "$work/tree" >/dev/null 2>"$work/err"
[ -s "$work/err" ] && fail "progress output when standard error is no terminal"

# The exact output on the sample movies, pinned byte for byte: the text of
# every kind of chunk with the summary, and the JSON of the sound and the
# corrupt movie, with one worker and with many. scripts/golden.sh makes the
# files of tests/dump/golden/ that are read here; after a deliberate change
# of the output or of the samples, run it to remake them and read their diff.
golden=$(cd "$(dirname "${BASH_SOURCE[0]}")/../dump/golden" && pwd)
makegolden=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts" && pwd)/golden.sh
for jobs in 1 3 16; do
  mkdir -p "$work/golden"
  "$makegolden" "$dump" "$samples" "$work/golden" $jobs
  cmp -s "$work/golden/samples.txt" "$golden/samples.txt" ||
    { fail "text output on the samples (--jobs $jobs) differs:"; diff "$golden/samples.txt" "$work/golden/samples.txt" | head -20; }
  cmp -s "$work/golden/samples.jsonl" "$golden/samples.jsonl" ||
    { fail "JSON output on the samples (--jobs $jobs) differs:"; cmp "$golden/samples.jsonl" "$work/golden/samples.jsonl"; }
done

# Shards of a folder, its subfolders, run apart as GNU parallel would run
# them, and their JSON Lines summed up: the summary of one run over them all.
(cd "$work/tree" && find . -mindepth 1 -maxdepth 1 -type d | LC_ALL=C sort) >"$work/shards"
one=$(sed "s|^|$work/tree/|" "$work/shards" | "$dump" -r --summary-only --files-from - 2>/dev/null)
rm -f "$work/parts"
while read -r shard; do
  "$dump" -r --json --summary "$work/tree/$shard" >>"$work/parts" 2>/dev/null
done <"$work/shards"
"$dump" --summary-of - <"$work/parts" >"$work/out" 2>"$work/err"
[ $? -eq 1 ] || fail "--summary-of did not end with 1 for a corrupt file"
diff <(echo "$one") "$work/out" >/dev/null || fail "shards summed up differ from one run"

[ "$failures" -eq 0 ] && echo "all passed"
exit $(( failures > 0 ))
