#!/usr/bin/env bash
# zorvi-dump --catalog for real, read back with the sqlite3 shell: the
# entries as --json gives them, a rescan, files added and gone, --prune and
# --rescan, shards merged, a run killed at random moments and resumed, a
# full disk, two writers and a reader, and databases that are refused.
set -u
dump=${ZORVI_BIN:?}/zorvi-dump
samples=${ZORVI_SAMPLES:?}
command -v sqlite3 >/dev/null || { echo "FAIL: no sqlite3 shell (Debian package sqlite3)"; exit 1; }
work=$(mktemp -d /tmp/zorvi-e2e-catalog-XXXXXX)
cleanup() {
  mountpoint -q "$work/full" 2>/dev/null && umount "$work/full"
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
q() { sqlite3 -batch "$@"; }
# What a catalog holds, without the numbers of its runs and rows: the files
# by path and their entries.
content() {
  q "$1" "SELECT hex(path), path_text, dev, ino, size, mtime_ns, sha256, status, reason, errno, error, entries,
            gone_run IS NULL FROM files ORDER BY path;
          SELECT hex(f.path), e.idx, e.id, hex(e.id_bytes), e.kind, e.length, e.position, e.lines, e.fields,
            e.problems, e.chunk_sha256 FROM entries AS e JOIN files AS f ON f.id = e.file_id ORDER BY f.path, e.idx;"
}
# Every file recorded whole has all its entries: only whole batches. A run
# killed before it made the tables leaves an empty database, whole too.
whole() {
  [ "$(q "$1" "PRAGMA integrity_check")" = ok ] || fail "$2: integrity_check"
  [ "$(q "$1" "SELECT count(*) FROM sqlite_schema")" = 0 ] && return
  [ "$(q "$1" "SELECT count(*) FROM files AS f WHERE status != 'reading'
               AND entries != (SELECT count(*) FROM entries WHERE file_id = f.id)")" = 0 ] || fail "$2: a file half recorded"
}

# The samples and a file that is no movie; the entries as --json gives them.
mkdir -p "$work/s"
cp "$samples"/*.rvk "$work/s/"
echo "no movie" >"$work/s/notes.txt"
"$dump" -q --catalog "$work/c.db" -r "$work/s" >"$work/out" 2>"$work/err"
[ $? -eq 1 ] || fail "the first run's status (broken.rvk is corrupt)"
"$dump" -q -r "$work/s" >"$work/want" 2>/dev/null
cmp -s "$work/out" "$work/want" || fail "--catalog changed the report on standard output"
[ "$(q "$work/c.db" "SELECT status, count(*) FROM files GROUP BY status ORDER BY status" | tr '\n' ' ')" = \
  "corrupt|1 loaded|3 not a movie|1 " ] || fail "statuses: $(q "$work/c.db" "SELECT path_text, status FROM files")"
[ "$(q "$work/c.db" "PRAGMA journal_mode; PRAGMA user_version" | tr '\n' ' ')" = "wal 1 " ] || fail "WAL mode and version"
"$dump" -q --json "$work/s/media.rvk" >"$work/media.json"
q "$work/c.db" "SELECT '\"position\": ' || position || ', \"lines\": ' || lines || ', \"id_bytes\": \"' ||
    lower(hex(id_bytes)) || '\", \"kind\": \"' || kind || '\", \"fields\": ' || fields || ', \"problems\": ' ||
    problems || coalesce(', \"media\": ' || media, '') || '}' FROM entries WHERE file_id = (SELECT id FROM files WHERE path_text LIKE '%/media.rvk')" >"$work/rows"
[ "$(wc -l <"$work/rows")" -eq "$(q "$work/c.db" "SELECT entries FROM files WHERE path_text LIKE '%/media.rvk'")" ] &&
  [ -s "$work/rows" ] || fail "the entries of media.rvk"
while IFS= read -r row; do
  grep -qF -- "$row" "$work/media.json" || { fail "an entry is not as --json gives it: $row"; break; }
done <"$work/rows"
# The data of the table of contents chunk, by its digest.
[ "$(q "$work/c.db" "SELECT chunk_sha256 FROM entries WHERE idx = 0 AND file_id =
      (SELECT id FROM files WHERE path_text LIKE '%/sound.rvk')")" = \
  "$(tail -c +21 "$work/s/sound.rvk" | head -c "$(q "$work/c.db" "SELECT length - 8 FROM entries WHERE idx = 0 AND
      file_id = (SELECT id FROM files WHERE path_text LIKE '%/sound.rvk')")" | sha256sum | cut -d' ' -f1)" ] ||
  fail "chunk_sha256 of the table of contents"

# A rescan reads nothing; a file added is read, one removed is gone, and
# --prune takes it out; --rescan reads everything again.
"$dump" -q --catalog "$work/c.db" -r "$work/s" --summary-only >"$work/out" 2>&1
grep -q '^  unchanged            5$' "$work/out" || fail "the rescan's summary: $(cat "$work/out")"
[ "$(q "$work/c.db" "SELECT files_read, unchanged, gone FROM runs WHERE id = 2")" = "0|5|0" ] || fail "the rescan's run"
cp "$samples/sound.rvk" "$work/s/added.rvk"
rm "$work/s/big.rvk"
"$dump" -q --catalog "$work/c.db" -r "$work/s" --summary-only >/dev/null 2>&1
[ "$(q "$work/c.db" "SELECT files_read, unchanged, gone FROM runs WHERE id = 3")" = "1|4|1" ] || fail "added and removed"
[ "$(q "$work/c.db" "SELECT gone_run FROM files WHERE path_text LIKE '%/big.rvk'")" = 3 ] || fail "big.rvk not gone"
[ "$(q "$work/c.db" "SELECT count(*) FROM entries WHERE file_id = (SELECT id FROM files WHERE path_text LIKE '%/big.rvk')")" -gt 0 ] ||
  fail "a gone file lost its entries without --prune"
"$dump" -q --catalog "$work/c.db" --prune -r "$work/s" --summary-only >/dev/null 2>&1
[ "$(q "$work/c.db" "SELECT count(*) FROM files WHERE path_text LIKE '%/big.rvk'")" = 0 ] || fail "--prune"
[ "$(q "$work/c.db" "SELECT count(*) FROM entries WHERE file_id NOT IN (SELECT id FROM files)")" = 0 ] || fail "--prune left entries"
# A file moved away and back, the same inode and time: gone, then found
# again unchanged.
mv "$work/s/media.rvk" "$work/media.away"
"$dump" -q --catalog "$work/c.db" -r "$work/s" --summary-only >/dev/null 2>&1
[ "$(q "$work/c.db" "SELECT gone_run IS NOT NULL FROM files WHERE path_text LIKE '%/media.rvk'")" = 1 ] || fail "moved away"
mv "$work/media.away" "$work/s/media.rvk"
"$dump" -q --catalog "$work/c.db" -r "$work/s" --summary-only >/dev/null 2>&1
[ "$(q "$work/c.db" "SELECT gone_run IS NULL FROM files WHERE path_text LIKE '%/media.rvk';
      SELECT files_read, unchanged FROM runs ORDER BY id DESC LIMIT 1" | tr '\n' ' ')" = "1 0|5 " ] ||
  fail "found again unchanged"
"$dump" -q --catalog "$work/c.db" --rescan -r "$work/s" --summary-only >/dev/null 2>&1
[ "$(q "$work/c.db" "SELECT files_read, unchanged FROM runs ORDER BY id DESC LIMIT 1")" = "5|0" ] || fail "--rescan"

# Hostile paths come back as their bytes; every input option.
mkdir -p "$work/h"
for name in $'new\nline.rvk' "quo\"te's.rvk" $'\xff\xfe.rvk' $'tab\t\x1b[31m.rvk'; do cp "$samples/sound.rvk" "$work/h/$name"; done
find "$work/h" -type f -print0 | "$dump" -q -0 --files-from - --catalog "$work/h.db" --summary-only >/dev/null 2>&1
cat "$samples/media.rvk" | "$dump" -q --catalog "$work/h.db" --summary-only - >/dev/null 2>&1
[ "$(q "$work/h.db" "SELECT hex(path) FROM files WHERE path != CAST('-' AS BLOB) ORDER BY hex(path)")" = \
  "$(find "$work/h" -type f -print0 | while IFS= read -r -d '' p; do printf %s "$p" | od -An -tx1 | tr -d ' \n' |
      tr a-f A-F; echo; done | sort)" ] || fail "hostile paths are not their bytes"
[ "$(q "$work/h.db" "SELECT count(*) FROM files WHERE path_text LIKE '%' || char(65533) || char(65533) || '.rvk'")" = 1 ] ||
  fail "path_text of a path that is no UTF-8"
[ "$(q "$work/h.db" "SELECT status, entries FROM files WHERE path = CAST('-' AS BLOB)")" = "loaded|11" ] || fail "standard input"

# Shards merged equal one run over all their paths.
mkdir -p "$work/p1" "$work/p2"
cp "$samples/sound.rvk" "$samples/broken.rvk" "$work/p1/"
cp "$samples/media.rvk" "$samples/big.rvk" "$work/p2/"
"$dump" -q --catalog "$work/all.db" -r "$work/p1" "$work/p2" --summary-only >/dev/null 2>&1
"$dump" -q --catalog "$work/shard1.db" -r "$work/p1" --summary-only >/dev/null 2>&1
"$dump" -q --catalog "$work/shard2.db" -r "$work/p2" --summary-only >/dev/null 2>&1
"$dump" --merge-catalog "$work/merged.db" "$work/shard1.db" "$work/shard2.db" 2>"$work/err" || fail "merge: $(cat "$work/err")"
[ "$(content "$work/merged.db")" = "$(content "$work/all.db")" ] || fail "the merged catalog differs from one run"
[ "$(q "$work/merged.db" "SELECT count(*) FROM runs")" = 2 ] || fail "the runs of the shards"
"$dump" --merge-catalog "$work/merged.db" "$work/c.db" "$work/s/notes.txt" >/dev/null 2>"$work/err"
[ $? -eq 1 ] && grep -q "not a SQLite database" "$work/err" || fail "a shard that is no catalog"

# A run killed at random moments, then resumed: the same as a clean run.
mkdir -p "$work/k"
for i in $(seq 1 120); do
  mkdir -p "$work/k/d$((i % 6))"
  cp "$samples/big.rvk" "$work/k/d$((i % 6))/b$i.rvk"
  cp "$samples/media.rvk" "$work/k/d$((i % 6))/m$i.rvk"
done
cp "$samples/broken.rvk" "$work/k/"
t0=$(date +%s%N)
"$dump" -q --hash --catalog "$work/clean.db" -r "$work/k" --summary-only >/dev/null 2>&1
us=$(( ($(date +%s%N) - t0) / 1000 ))
for round in 1 2 3 4 5 6 7 8; do
  "$dump" -q --hash --catalog "$work/killed.db" -r "$work/k" --summary-only >/dev/null 2>&1 &
  pid=$!
  sleep "$(awk -v us="$us" -v r="$RANDOM" 'BEGIN { printf "%.6f", us * r / 32768 / 1e6 }')"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  whole "$work/killed.db" "killed in round $round"
done
"$dump" -q --hash --catalog "$work/killed.db" -r "$work/k" --summary-only >/dev/null 2>&1
whole "$work/killed.db" "resumed"
[ "$(content "$work/killed.db")" = "$(content "$work/clean.db")" ] || fail "the resumed catalog differs from a clean run"

# A full disk: a clear message, status 1, the catalog whole as of its last batch.
mkdir -p "$work/full"
if mount -t tmpfs -o size=2m tmpfs "$work/full" 2>/dev/null; then
  "$dump" -q --catalog "$work/full/c.db" -r "$work/k" --summary-only >/dev/null 2>"$work/err"
  [ $? -eq 1 ] && grep -q "^zorvi-dump: cannot write the catalog '.*': database or disk is full$" "$work/err" ||
    fail "a full disk: $(cat "$work/err")"
  whole "$work/full/c.db" "full disk"
  umount "$work/full"
else
  echo "note: no tmpfs could be mounted here; the full disk is not tested"
fi

# A second writer waits, then gives up; a reader meanwhile sees the run begun.
(sleep 9; cat "$samples/sound.rvk") | "$dump" -q --catalog "$work/busy.db" --summary-only - >/dev/null 2>&1 &
first=$!
for _ in $(seq 50); do
  [ "$(q "$work/busy.db" "SELECT count(*) FROM runs" 2>/dev/null)" = 1 ] && break
  sleep 0.1
done
[ "$(q "$work/busy.db" "SELECT count(*), count(ended) FROM runs")" = "1|0" ] || fail "a reader during a run"
"$dump" -q --catalog "$work/busy.db" --summary-only "$samples/sound.rvk" >/dev/null 2>"$work/err"
[ $? -eq 1 ] && grep -q "^zorvi-dump: the catalog '.*' is in use by another run of zorvi-dump$" "$work/err" ||
  fail "a second writer: $(cat "$work/err")"
wait "$first" || fail "the first writer"
[ "$(q "$work/busy.db" "SELECT count(*), count(ended) FROM runs")" = "1|1" ] || fail "the first writer's run"

# Databases refused, and left as they were.
mkdir "$work/folder.db"
echo "text" >"$work/text.db"
q "$work/foreign.db" "CREATE TABLE t (x); INSERT INTO t VALUES (1)"
cp "$work/c.db" "$work/later.db"
q "$work/later.db" "PRAGMA user_version = 99" >/dev/null
cp "$work/c.db" "$work/older.db"
q "$work/older.db" "PRAGMA user_version = 0" >/dev/null
for case in "folder.db|it is a folder" "text.db|it is not a SQLite database" \
  "foreign.db|it is a SQLite database of another program, not a catalog" \
  "later.db|it is a catalog of version 99, and this zorvi-dump reads version 1" \
  "older.db|it is a catalog of version 0, and this zorvi-dump reads version 1"; do
  db=$work/${case%%|*}
  before=$(ls -la "$work" | grep -c "${case%%|*}"; [ -f "$db" ] && md5sum <"$db")
  "$dump" -q --catalog "$db" --summary-only "$samples/sound.rvk" >/dev/null 2>"$work/err"
  [ $? -eq 1 ] && grep -qF "cannot use '$db' as a catalog: ${case#*|}" "$work/err" || fail "${case%%|*}: $(cat "$work/err")"
  after=$(ls -la "$work" | grep -c "${case%%|*}"; [ -f "$db" ] && md5sum <"$db")
  [ "$before" = "$after" ] || fail "${case%%|*} was touched"
done
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  chmod 755 "$work"
  cp "$work/c.db" "$work/readonly.db"
  chmod 444 "$work/readonly.db"
  setpriv --reuid=65534 --regid=65534 --clear-groups "$dump" -q --catalog "$work/readonly.db" --summary-only \
    "$samples/sound.rvk" >/dev/null 2>"$work/err"
  [ $? -eq 1 ] && grep -q "as a catalog: cannot write it: Permission denied" "$work/err" || fail "unwritable: $(cat "$work/err")"
fi

[ $failures -eq 0 ] && echo "catalog: all passed"
exit $((failures > 0))
