#!/usr/bin/env bash
# The output of zorvi-dump --json, on the sample movies, on generated movies
# of every kind of chunk (cut short, listed twice, corrupt in every way the
# check knows), on the fuzz corpus and on files that cannot be opened, is
# valid against the schema that zorvi-dump --schema prints; so is that of
# --files-only; and the manifests of --extract are valid against theirs.
set -u
dump=${ZORVI_BIN:?}/zorvi-dump
tools=${ZORVI_TOOLS:?}
samples=${ZORVI_SAMPLES:?}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d /tmp/zorvi-e2e-schema-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

python3 -c 'import jsonschema' 2>/dev/null || { echo "FAIL: python3 jsonschema missing (Debian package python3-jsonschema)"; exit 1; }
"$dump" --schema >"$work/schema.json" || fail "--schema"
"$tools/make_test_movies" "$work/movies" || fail "making the movies"
cp "$here/../../fuzz/corpus/fuzz_movie/"seed-* "$work/movies/"
odd=$(printf '%s/movies/odd-\377\033.rvk' "$work")
cp "$samples/sound.rvk" "$odd"
mkfifo "$work/fifo"

"$dump" --json --hash --summary "$samples"/*.rvk "$work/movies"/* "$work/missing" "$work" "$work/fifo" \
  >"$work/files.jsonl" 2>/dev/null
[ $? -eq 1 ] || fail "the run did not end with 1"
# The same files alone, one object each, without their entries.
"$dump" --json --files-only --hash --summary "$samples"/*.rvk "$work/movies"/* "$work/missing" "$work" "$work/fifo" \
  >"$work/files-only.jsonl" 2>/dev/null
[ "$(grep -c '"entry_count": ' "$work/files-only.jsonl")" -eq "$(grep -c '"entries": ' "$work/files.jsonl")" ] ||
  fail "--files-only did not give one object per file"
"$dump" -r --json --summary-only "$work/movies" >"$work/summary.jsonl" 2>/dev/null
"$dump" -r --json --jobs 3 "$work/movies" >"$work/found.jsonl" 2>/dev/null
# A walk that meets a folder it cannot read (run as nobody when root, who
# reads every folder) and entries that are no movie or no regular file.
mkdir -p "$work/walk/locked"
cp "$samples/sound.rvk" "$work/walk/"
echo "no movie" >"$work/walk/notes.txt"
ln -s sound.rvk "$work/walk/link.rvk"
chmod 755 "$work" "$work/walk"
chmod 000 "$work/walk/locked"
as=()
[ "$(id -u)" = 0 ] && as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
"${as[@]}" "$dump" -r --json --summary "$work/walk" >"$work/walk.jsonl" 2>/dev/null
grep -q '"folder": true' "$work/walk.jsonl" || fail "no unreadable folder was met"
grep -q '"bad folders": 1' "$work/walk.jsonl" || fail "the unreadable folder was not counted"
grep -q '"passed over": \[{"file": ' "$work/walk.jsonl" || fail "no path passed over was named"
grep -q '"file_bytes"' "$work/files.jsonl" || fail "no path that is not UTF-8 was tried"
for kind in toc version mac_name config cast_records score time_codes font_map tiles labels script_commands \
  sound bitmap palette styled_text picture score_cast_member string_table unknown; do
  grep -q "\"kind\": \"$kind\"" "$work/files.jsonl" || fail "no entry of kind $kind"
done
[ "$(grep -c '"status": "corrupt"' "$work/files.jsonl")" -ge 10 ] || fail "too few corrupt files"
grep -q '"problems": \["' "$work/files.jsonl" || fail "no entry with problems"
grep -q '"media": {"encoding": "standard", "rate_hz": 11127' "$work/files.jsonl" || fail "no sound with its media"
grep -q '"media": {"header_size": 40' "$work/files.jsonl" || fail "no bitmap with its media"
grep -q '"media": {"version": ' "$work/files.jsonl" || fail "no picture with its media"
grep -q '"media": {[^}]*"refused": "' "$work/files.jsonl" || fail "no media refused by its converter"
grep -q '"name_mac": "' "$work/files.jsonl" || fail "no text with its Mac Roman reading"

python3 "$here/validate_json.py" "$work/schema.json" "$work/files.jsonl" "$work/summary.jsonl" "$work/found.jsonl" \
  "$work/walk.jsonl" "$work/files-only.jsonl" ||
  fail "output not valid against the schema"

# The manifests of extractions of the same files (salvaged, raw, narrowed
# by --id), valid against the schema --schema manifest prints, and, without
# the members only it describes, against that of --json; so is the summary
# of a run over folders extracted whole before.
"$dump" --schema manifest >"$work/manifest.schema.json" || fail "--schema manifest"
cmp -s "$work/manifest.schema.json" "$here/../../docs/zorvi-dump.manifest.schema.json" ||
  fail "--schema manifest is not docs/zorvi-dump.manifest.schema.json"
"$dump" --schema=manifest | cmp -s - "$work/manifest.schema.json" || fail "--schema=manifest differs from --schema manifest"
"$dump" -q --salvage --extract "$work/x1" "$samples"/*.rvk "$work/movies"/* >/dev/null 2>&1
"$dump" -q --raw --extract "$work/x2" "$samples"/*.rvk >/dev/null 2>&1
"$dump" -q --id snd,dib --index 0-5 --extract "$work/x3" "$samples"/*.rvk >/dev/null 2>&1
"$dump" -q --json --summary-only --id snd,dib --index 0-5 --extract "$work/x3" "$samples"/*.rvk \
  >"$work/again.jsonl" 2>/dev/null
grep -q '"extracted before": [1-9]' "$work/again.jsonl" || fail "no movie was extracted before"
find "$work"/x[123] -name manifest.json -exec cat {} + >"$work/manifests.jsonl"
grep -q '"salvaged": true' "$work/manifests.jsonl" || fail "no salvaged movie was extracted"
[ "$(wc -l <"$work/manifests.jsonl")" -ge 20 ] || fail "too few manifests"
python3 "$here/validate_json.py" --output-schema "$work/schema.json" "$work/manifest.schema.json" \
  "$work/manifests.jsonl" || fail "manifests not valid against their schema"
python3 "$here/validate_json.py" "$work/schema.json" "$work/again.jsonl" || fail "summary not valid against the schema"

[ "$failures" -eq 0 ] && echo "all passed"
exit $(( failures > 0 ))
