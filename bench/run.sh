#!/usr/bin/env bash
# The benchmarks of the batch reporter and the viewer, each comparison run
# side by side: in every round each command of a comparison runs once, in
# turn, so that all of them meet the same load, and the median of the
# rounds is taken. Peak memory is measured in runs of its own (/usr/bin/time).
# The data is made in a temporary folder under /tmp and removed at the end.
#  1. one movie of 258 MiB with 100,001 chunks of every kind: zorvi-dump
#     --json against a plain read of the file into one malloced block of its
#     size, and against cat; beside them --summary-only, the same read and
#     check without a report;
#  2. movies of 1,000,000 entries (a table pointing at one chunk, 16 MB; and
#     1,000,001 chunks of every kind, 419 MB): one worker per core against one;
#  3. 10,000 movies of 1 KiB to 4 MiB, 2 GiB in nested folders:
#     zorvi-dump -r --summary-only against find | xargs -P cat, from the
#     page cache and (as root) from a cold cache;
#  3b. 500 movies of about 4 MiB like a CD-ROM title's (60 chunks, most of
#     the bytes in large bitmaps, sounds and pictures): -r --summary-only
#     against find | xargs -0 -P15 -n 64 cat, from the page cache and (as
#     root) from a cold cache, with the bytes each read from the disk;
#  3c. 2,048 movies of 0.5 to 7 MB in 64 folders, one in four with a chunk
#     every few hundred bytes: the same from the page cache;
#  4. the viewer with 1,000,000 entries: open to first repaint, key to repaint;
#  5. 15 files of 4 GiB - 2 bytes, a movie's header and a hole, under -r
#     with 15 workers: peak memory against the memory budget, and the same
#     output as one worker;
#  6. --extract of the movie of 1. against cp of the file into the same
#     file system;
#  7. (in 3.) --catalog: a first run against --json > /dev/null, and a
#     second run over the unchanged collection against the first; (in 2.)
#     the peak memory of --catalog of the movie of 1,000,001 chunks.
#  Beside the runs of 1., 3. to 3c. and 7. stand their floors
#  (zorvi-bench-floor): the least that plain code with no report does to the
#  same files, mapping every page of the large movie, reading the pages that
#  the check needs, digesting every byte.
#  A warm run finds every file of its collection in the page cache: the
#  collection is read whole before each run of each command, as the system
#  gives back pages of files left unread for a while.
#  With ZORVI_BENCH_BASELINE set to another zorvi-dump (an earlier version,
#  built the same way), the movie of 1. is also reported by it, side by
#  side, text and JSON, and the collections of 3. to 3c. are summed up by it.
# Usage: bench/run.sh [BUILD_FOLDER]   (default: build-bench, configured and built here)
# ZORVI_BENCH_RUNS (default 7) sets the rounds, ZORVI_BENCH_COLD_RUNS (3) those from a cold cache.
# ZORVI_BENCH_ONLY, a list of the sections above ("3 3b"), runs those alone.
set -eu
cd "$(dirname "$0")/.."
. bench/timing.sh
bench_build "${1:-}" zorvi-dump zorvi-bench-make zorvi-bench-viewer zorvi-bench-floor
viewer=$(realpath "$build/bench/zorvi-bench-viewer")
floor=$(realpath "$build/bench/zorvi-bench-floor")
runs=${ZORVI_BENCH_RUNS:-7}
coldruns=${ZORVI_BENCH_COLD_RUNS:-3}
cores=$(nproc)

work=$(mktemp -d /tmp/zorvi-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
loadavg() { cut -d' ' -f1-3 /proc/loadavg; }
want() { [ -z "${ZORVI_BENCH_ONLY:-}" ] || [[ " $ZORVI_BENCH_ONLY " == *" $1 "* ]]; }
echo "machine: $cores cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')), $(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)," \
  "transparent huge pages $(sed 's/.*\[\(.*\)\].*/\1/' /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null || echo none)"
echo "load average at the start: $(loadavg); data in $work"

# With a baseline: baseline_side_by_side FOLDER [BEFORE] times its -r
# --summary-only over FOLDER against this build's (BEFORE before each run),
# and baseline_rows prints them.
baseline_side_by_side() {
  [ -n "${ZORVI_BENCH_BASELINE:-}" ] || return 0
  side_by_side "$runs" "${2:-:}" bsum "'$(realpath "$ZORVI_BENCH_BASELINE")' -r --summary-only $1" nsum "'$dump' -r --summary-only $1"
}
baseline_rows() {
  [ -n "${ZORVI_BENCH_BASELINE:-}" ] || return 0
  row "baseline -r --summary-only (side by side with the next)" "$T_bsum"
  row "zorvi-dump -r --summary-only" "$T_nsum"
  echo "  against the baseline: $(ratio "$T_nsum" "$T_bsum")x its time"
}
# collection_warm FOLDER TARGET: -r --summary-only over FOLDER against
# find | xargs -0 -n 64 -P cat (in $xargsn), both from the page cache, and
# its peak memory; the baseline beside it when there is one.
collection_warm() {
  local folder=$1 target=$2 r
  echo "  $(find "$folder" -type f | wc -l) files, $(du -sb "$folder" | cut -f1) bytes"
  find "$folder" -type f >"$folder.list"
  warm="find $folder -type f -print0 | xargs -0 -P$cores cat > /dev/null"
  xargsn="find $folder -type f -print0 | xargs -0 -n 64 -P$cores cat > /dev/null"
  side_by_side "$runs" "$warm" xargsn "$xargsn" sum "'$dump' -r --summary-only $folder" \
    pages "'$floor' pages $cores \$(cat $folder.list)"
  m_sum=$(peak "'$dump' -r --summary-only $folder")
  baseline_side_by_side "$folder" "$warm"
  echo "  from the page cache; load average $(loadavg)"
  row "find ... -print0 | xargs -0 -n 64 -P$cores cat > /dev/null" "$T_xargsn"
  row "zorvi-dump -r --summary-only ($cores workers)" "$T_sum"
  row "floor: the pages the check reads, read alone ($cores threads)" "$T_pages"
  r=$(ratio "$T_sum" "$T_xargsn")
  echo "  --summary-only against cat: ${r}x (target at most ${target}x: $(verdict "$r" '<=' "$target")); peak memory $m_sum KiB;" \
    "the floor against cat: $(ratio "$T_pages" "$T_xargsn")x"
  baseline_rows
}
can_drop_caches() { [ "$(id -u)" -eq 0 ] && [ -w /proc/sys/vm/drop_caches ]; }
drop_caches='sync; echo 3 > /proc/sys/vm/drop_caches'
# The KiB that one run of a command read from the disk (its file system inputs).
disk_kib() {
  /usr/bin/time -f %I -o inputs.txt sh -c "$1" >/dev/null 2>&1
  echo $(( $(tail -1 inputs.txt) / 2 ))
}

if want 1; then
echo
echo "== 1. one large movie"
"$make" big big.rvk 256 100000 >/dev/null
size=$(stat -c %s big.rvk)
cat big.rvk >/dev/null
side_by_side "$runs" : read "'$make' read big.rvk" cat 'cat big.rvk' json "'$dump' --json big.rvk" \
  text "'$dump' big.rvk" one "'$dump' --jobs 1 --json big.rvk" floor "'$dump' --summary-only big.rvk" \
  touch "'$floor' touch $cores big.rvk"
m_json=$(peak "'$dump' --json big.rvk")
m_read=$(peak "'$make' read big.rvk")
echo "  file: $size bytes, $("$dump" --json big.rvk | wc -c) bytes of JSON; load average $(loadavg)"
row "plain read into one malloced block of its size" "$T_read"
row "cat file > /dev/null" "$T_cat"
row "zorvi-dump --json file > /dev/null ($cores workers)" "$T_json"
row "zorvi-dump file > /dev/null (text)" "$T_text"
row "zorvi-dump --jobs 1 --json file > /dev/null" "$T_one"
row "zorvi-dump --summary-only file (the read and check alone)" "$T_floor"
row "floor: every page of the file mapped and read, nothing else ($cores threads)" "$T_touch"
r_read=$(ratio "$T_json" "$T_read")
r_cat=$(ratio "$T_json" "$T_cat")
above=$(awk -v m="$m_json" -v s="$size" 'BEGIN { printf "%.1f", (m * 1024 - s) / 1048576 }')
echo "  --json against the plain read: ${r_read}x (target at most 0.4x: $(verdict "$r_read" '<=' 0.4))"
echo "  --json against cat: ${r_cat}x (target at most 0.6x: $(verdict "$r_cat" '<=' 0.6));" \
  "without the reports (--summary-only) $(ratio "$T_floor" "$T_cat")x; the floor $(ratio "$T_touch" "$T_cat")x"
echo "  peak memory of --json: $m_json KiB, the file's size + $above MiB (target at most 16 MiB: $(verdict "$above" '<=' 16));" \
  "the plain read's $m_read KiB"
# Extraction against a copy of the file into the same file system.
side_by_side 3 'rm -rf out copy.rvk' cp 'cp big.rvk copy.rvk' \
  extract "'$dump' -q --summary-only --extract out big.rvk" extract1 "'$dump' -q --summary-only --jobs 1 --extract out big.rvk"
rm -rf out copy.rvk
row "cp file (into the same file system)" "$T_cp"
row "zorvi-dump --summary-only --extract DIR file" "$T_extract"
row "the same, --jobs 1" "$T_extract1"
echo "  extraction against cp: $(ratio "$T_extract" "$T_cp")x its time (target 2x)"
if [ -n "${ZORVI_BENCH_BASELINE:-}" ]; then
  base=$(realpath "$ZORVI_BENCH_BASELINE")
  side_by_side "$runs" : bjson "'$base' --json big.rvk" njson "'$dump' --json big.rvk" \
    btext "'$base' big.rvk" ntext "'$dump' big.rvk"
  echo "  side by side with $base: JSON $("$base" --json big.rvk | wc -c) bytes before, $("$dump" --json big.rvk | wc -c) now"
  row "baseline --json file > /dev/null" "$T_bjson"
  row "zorvi-dump --json file > /dev/null" "$T_njson"
  row "baseline file > /dev/null" "$T_btext"
  row "zorvi-dump file > /dev/null" "$T_ntext"
  echo "  against the baseline: JSON $(ratio "$T_njson" "$T_bjson")x (target 1.15x), text $(ratio "$T_ntext" "$T_btext")x (target 1x)"
fi
rm -f big.rvk

fi
if want 2; then
echo
echo "== 2. movies of 1,000,000 entries, $cores workers against one"
"$make" table table.rvk 1000000 >/dev/null
"$make" big chunks.rvk 256 1000000 >/dev/null
cat table.rvk chunks.rvk >/dev/null
side_by_side "$runs" : t1 "'$dump' --jobs 1 --json table.rvk" tn "'$dump' --jobs $cores --json table.rvk" \
  c1 "'$dump' --jobs 1 --json chunks.rvk" cn "'$dump' --jobs $cores --json chunks.rvk"
target=$(awk -v c="$cores" 'BEGIN { t = c >= 15 ? 8 : 0.55 * c; printf "%.2f", t }')
for kind in t c; do
  t1=T_${kind}1 tn=T_${kind}n
  what=$([ $kind = t ] && echo "table of 1,000,000 entries ($(stat -c %s table.rvk) bytes)" || echo "1,000,001 chunks ($(stat -c %s chunks.rvk) bytes)")
  echo "  $what"
  row "  --jobs 1 --json" "${!t1}"
  row "  --jobs $cores --json" "${!tn}"
  r=$(ratio "${!t1}" "${!tn}")
  echo "    $cores workers ${r}x as fast as one (target at least ${target}x: $(verdict "$r" '>=' "$target"))"
done
for j in 1 "$cores"; do
  [ "$("$dump" --jobs "$j" --json chunks.rvk | md5sum)" = "$("$dump" --jobs 1 --json chunks.rvk | md5sum)" ] || echo "  OUTPUT DIFFERS with --jobs $j"
done
# The catalog of the movie of 1,000,001 chunks: its peak memory against the
# file's size plus the documented 64 MiB above that of --json.
m_cjson=$(peak "'$dump' -q --json chunks.rvk")
t0=$(date +%s%N)
m_cat=$(peak "rm -f chunks.db*; '$dump' -q --summary-only --catalog chunks.db chunks.rvk")
t1=$(date +%s%N)
above_json=$(awk -v m="$m_cjson" -v s="$(stat -c %s chunks.rvk)" 'BEGIN { printf "%.1f", (m * 1024 - s) / 1048576 }')
above_cat=$(awk -v m="$m_cat" -v s="$(stat -c %s chunks.rvk)" 'BEGIN { printf "%.1f", (m * 1024 - s) / 1048576 }')
echo "  --catalog of the 1,000,001 chunks: $(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", (b - a) / 1e9 }') s," \
  "peak memory the file's size + $above_cat MiB, --json's + $above_json MiB" \
  "(target at most 64 MiB more than --json: $(verdict "$(awk -v a="$above_cat" -v b="$above_json" 'BEGIN { print a - b }')" '<=' 64))"
rm -f chunks.db*
echo "  load average $(loadavg)"
rm -f table.rvk chunks.rvk

fi
if want 3; then
echo
echo "== 3. a collection of 10,000 movies"
"$make" tree tree 10000 2048 >/dev/null
echo "  $(find tree -type f | wc -l) files, $(du -sb tree | cut -f1) bytes"
find tree -type f >tree.list
xargs="find tree -type f -print0 | xargs -0 -P$cores cat > /dev/null"
xargsn="find tree -type f -print0 | xargs -0 -n 64 -P$cores cat > /dev/null"
side_by_side "$runs" "$xargsn" xargs "$xargs" xargsn "$xargsn" sum "'$dump' -r --summary-only tree" \
  sum1 "'$dump' -r --summary-only --jobs 1 tree" json "'$dump' -r --json tree"
m_sum=$(peak "'$dump' -r --summary-only tree")
baseline_side_by_side tree "$xargsn"
echo "  from the page cache; load average $(loadavg)"
row "find ... -print0 | xargs -0 -P$cores cat > /dev/null" "$T_xargs"
row "find ... -print0 | xargs -0 -n 64 -P$cores cat (all $cores at work)" "$T_xargsn"
row "zorvi-dump -r --summary-only ($cores workers)" "$T_sum"
row "zorvi-dump -r --summary-only --jobs 1" "$T_sum1"
row "zorvi-dump -r --json (every report)" "$T_json"
r=$(ratio "$T_sum" "$T_xargs")
echo "  --summary-only against xargs -P$cores cat: ${r}x (target at most 1.0x: $(verdict "$r" '<=' 1.0));" \
  "against xargs -n 64: $(ratio "$T_sum" "$T_xargsn")x; peak memory $m_sum KiB"
baseline_rows
if can_drop_caches; then
  side_by_side "$coldruns" "$drop_caches" cxargs "$xargs" csum "'$dump' -r --summary-only tree"
  echo "  from a cold cache (caches dropped before each run); load average $(loadavg)"
  row "find ... -print0 | xargs -0 -P$cores cat > /dev/null" "$T_cxargs"
  row "zorvi-dump -r --summary-only ($cores workers)" "$T_csum"
  r=$(ratio "$T_csum" "$T_cxargs")
  echo "  --summary-only against xargs -P$cores cat, cold: ${r}x (target at most 1.0x: $(verdict "$r" '<=' 1.0))"
else
  echo "  (from a cold cache: needs root to drop the caches; not measured)"
fi
# The catalog, side by side with --json > /dev/null: a first run into a
# new catalog, and a second run over the unchanged collection. A first run
# digests every chunk, nearly every byte: beside it, --hash --json, which
# reads and digests every byte, and the floor, the SHA-256 of every byte
# with nothing else, on every core.
"$dump" -q -r --summary-only --catalog kept.db tree >/dev/null 2>&1
side_by_side "$runs" "$xargsn" cjson "'$dump' -q -r --json tree" chash "'$dump' -q -r --hash --json tree" \
  csha "'$floor' sha $cores \$(cat tree.list)" \
  cfirst "rm -f first.db first.db-wal first.db-shm; '$dump' -q -r --summary-only --catalog first.db tree" \
  crescan "'$dump' -q -r --summary-only --catalog kept.db tree"
echo "  the catalog ($(stat -c %s kept.db) bytes, $(sqlite3 kept.db 'SELECT count(*) FROM entries') entries); load average $(loadavg)"
row "zorvi-dump -r --json > /dev/null" "$T_cjson"
row "zorvi-dump -r --hash --json > /dev/null (every byte digested)" "$T_chash"
row "floor: the SHA-256 of every byte, nothing else ($cores threads)" "$T_csha"
row "zorvi-dump -r --summary-only --catalog NEW.db (first run)" "$T_cfirst"
row "zorvi-dump -r --summary-only --catalog DB (unchanged collection)" "$T_crescan"
r=$(ratio "$T_cfirst" "$T_cjson")
echo "  first run against --json: ${r}x (target at most 1.3x: $(verdict "$r" '<=' 1.3));" \
  "--hash --json against --json: $(ratio "$T_chash" "$T_cjson")x; the floor against --json: $(ratio "$T_csha" "$T_cjson")x"
r=$(ratio "$T_crescan" "$T_cfirst")
echo "  second run against the first: ${r}x (target at most 0.05x: $(verdict "$r" '<=' 0.05))"
rm -rf tree tree.list first.db* kept.db*

fi
if want 3b; then
echo
echo "== 3b. 500 movies of about 4 MiB, as on a CD-ROM title"
"$make" titles titles 500 >/dev/null
collection_warm titles 0.2
if can_drop_caches; then
  side_by_side "$coldruns" "$drop_caches" cxargsn "$xargsn" csum "'$dump' -r --summary-only titles"
  eval "$drop_caches"
  k_cat=$(disk_kib "$xargsn")
  eval "$drop_caches"
  k_sum=$(disk_kib "'$dump' -r --summary-only titles")
  echo "  from a cold cache (caches dropped before each run); load average $(loadavg)"
  row "find ... -print0 | xargs -0 -n 64 -P$cores cat > /dev/null" "$T_cxargsn"
  row "zorvi-dump -r --summary-only ($cores workers)" "$T_csum"
  r=$(ratio "$T_csum" "$T_cxargsn")
  echo "  --summary-only against cat, cold: ${r}x (target at most 0.25x: $(verdict "$r" '<=' 0.25));" \
    "read from the disk: cat $k_cat KiB, zorvi-dump $k_sum KiB"
else
  echo "  (from a cold cache: needs root to drop the caches; not measured)"
fi
rm -rf titles titles.list

fi
if want 3c; then
echo
echo "== 3c. 2,048 movies of 0.5 to 7 MB in 64 folders, one in four dense with chunks"
"$make" dense dense 2048 >/dev/null
collection_warm dense 0.5
rm -rf dense dense.list

fi
if want 4; then
echo
echo "== 4. the viewer with 1,000,000 entries (headless)"
"$viewer" --benchmark_format=csv 2>/dev/null | awk -F, '/^"BM_/ {
  gsub(/"/, "", $1); split($1, a, "/"); ms = $3 + 0
  lim = a[1] == "BM_OpenToFirstRepaint" ? 500 : 16
  ok = ms <= lim ? "met" : "NOT met"
  printf "  %-30s %10.3f ms (target at most %d ms: %s)\n", a[1], ms, lim, ok }'
echo "  load average $(loadavg)"

fi
if want 5; then
echo
echo "== 5. 15 files of 4 GiB - 2 bytes (a movie's header, then a hole), -r, 15 workers"
mkdir sparse
for i in $(seq -w 1 15); do
  printf 'RIFF\366\377\377\377RMMPcftc' >"sparse/s$i.rvk"
  truncate -s $(( (1 << 32) - 2 )) "sparse/s$i.rvk"
done
budget=$(awk '/MemTotal/ { printf "%d", $2 / 4 }' /proc/meminfo)
lim=$(ulimit -v)
[ "$lim" != unlimited ] && [ $(( lim / 4 )) -lt "$budget" ] && budget=$(( lim / 4 ))
t0=$(date +%s%N)
/usr/bin/time -f %M -o peak.txt "$dump" -r --json --jobs 15 sparse >out15.json
t1=$(date +%s%N)
m15=$(tail -1 peak.txt)
"$dump" -r --json --jobs 1 sparse >out1.json
same=$(cmp -s out1.json out15.json && echo "the same as --jobs 1" || echo "NOT the same as --jobs 1")
echo "  $(grep -c '"status": "loaded"' out15.json) of 15 loaded in $(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", (b - a) / 1e9 }') s;" \
  "peak memory $m15 KiB, the budget $budget KiB (a quarter of the memory): $(verdict "$m15" '<=' "$budget"); output $same"
rm -rf sparse out1.json out15.json
fi
echo
echo "load average at the end: $(loadavg)"
