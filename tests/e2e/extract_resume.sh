#!/usr/bin/env bash
# An extraction interrupted by Ctrl-C (SIGINT) and run again: the run ends
# with 130, says how many movies are whole and that the same command
# completes the rest, and leaves no temporary file; the same command then
# passes over the folders that are whole, counts them, completes a folder
# whose manifest is missing without --overwrite and without "File exists",
# and leaves the folder as a run that was never interrupted leaves it.
# The run is interrupted at a known point: its movie on standard input is
# a FIFO that nothing is written to, read after the movies of the first
# folder walked, whose manifests the test waits for.
set -u
dump=${ZORVI_BIN:?}/zorvi-dump
samples=${ZORVI_SAMPLES:?}
work=$(mktemp -d /tmp/zorvi-e2e-resume-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Nested folders with odd names, a damaged copy, a file that is no movie.
odd=$(printf 'odd\nname')
mkdir -p "$work/in1/a" "$work/in1/b c" "$work/in1/$odd" "$work/in2/sub"
cp "$samples/sound.rvk" "$work/in1/a/"
cp "$samples/media.rvk" "$work/in1/b c/"
cp "$samples/sound.rvk" "$work/in1/$odd/TOUR.RVK"
cp "$samples/broken.rvk" "$work/in1/a/damaged.rvk"
echo "no movie" >"$work/in1/notes.txt"
cp "$samples/big.rvk" "$work/in2/"
cp "$samples/media.rvk" "$work/in2/sub/intro"
mkfifo "$work/fifo"
cmd=("$dump" -r -q -j 1 --summary --extract "$work/out" "$work/in1" - "$work/in2")

# The FIFO held open for writing here, so that the run's read of it waits.
# (A command started in the background of a script ignores SIGINT unless
# it is given back its default.)
exec 3<>"$work/fifo"
env --default-signal=INT "${cmd[@]}" <"$work/fifo" >/dev/null 2>"$work/err1" 3>&- &
pid=$!
for _ in $(seq 3000); do
  [ "$(find "$work/out" -name manifest.json -printf . 2>/dev/null | wc -c)" -ge 3 ] && break
  sleep 0.01
done
kill -INT "$pid"
for _ in $(seq 1000); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.01
done
kill -0 "$pid" 2>/dev/null && { fail "the run did not end on SIGINT"; kill -KILL "$pid"; }
wait "$pid"
rc=$?
exec 3>&-
[ "$rc" -eq 130 ] || fail "the interrupted run ended with $rc, not 130"
grep -qx "zorvi-dump: interrupted: 3 movies are extracted whole; the same command run again completes the rest" \
  "$work/err1" || fail "the interrupted run said: $(cat "$work/err1")"
[ -z "$(find "$work/out" -name '.zorvi-*.tmp')" ] || fail "temporary files were left"
[ ! -e "$work/out/in2" ] || fail "the run went on past the movie it waited for"

# A movie interrupted while its files were written: no manifest, a file cut short.
folder="$work/out/in1/b c/media.rvk"
rm "$folder/manifest.json"
first=$(find "$folder" -name '0001-*' | head -1)
: >"$first"

"${cmd[@]}" <"$samples/media.rvk" >"$work/out2" 2>"$work/err2"
rc=$?
[ "$rc" -eq 1 ] || fail "the second run ended with $rc, not 1 (for the damaged copy)"
grep -q "File exists" "$work/err2" && fail "the second run met files that exist: $(head -3 "$work/err2")"
grep -qx "zorvi-dump: 2 movies were extracted whole before (the manifest names the same movie); passed over" \
  "$work/err2" || fail "the second run said: $(cat "$work/err2")"
grep -qx "  extracted before     2" "$work/out2" || fail "the summary did not count the movies extracted before"

"$dump" -r -q -j 1 --summary --extract "$work/clean" "$work/in1" - "$work/in2" <"$samples/media.rvk" >/dev/null 2>&1
# The same files, the manifests the same but for the time and options of the run.
find "$work/out" "$work/clean" -name manifest.json -exec sed -i -E 's/, "provenance": \{[^}]*\}//' {} +
diff -r "$work/out" "$work/clean" >"$work/diff" || fail "the completed folder differs from a clean run's: $(head -5 "$work/diff")"
[ "$(find "$work/clean" -name manifest.json -printf . | wc -c)" -eq 6 ] || fail "a clean run did not extract 6 movies"

[ "$failures" -eq 0 ] && echo "all passed"
exit $(( failures > 0 ))
