#!/usr/bin/env bash
# The batch reporter's benchmarks. Makes its data in a temporary folder
# under /tmp (deleted at the end), reads it once so that it is in the page
# cache, and prints the median time of five runs and the peak memory:
#  1. one movie of about 256 MiB with 100,000 chunks of mixed kinds: load,
#     check and the reports of every entry (zorvi-dump, text and JSON)
#     against a plain read of the file into one block of its size;
#     and --extract of it against cp of the file;
#  2. 10,000 movies of 1 KiB to 4 MiB, about 2 GiB in nested folders:
#     zorvi-dump -r --summary-only against cat of the same files.
#  With ZORVI_BENCH_BASELINE set to another zorvi-dump (an earlier version,
#  built the same way), the large movie is also reported by it, the runs of
#  the two taking turns, text and JSON side by side.
# Usage: bench/run.sh [BUILD_FOLDER]   (default: build-bench, configured and built here)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build-bench}
if [ $# -eq 0 ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVI_TESTS=OFF -DZORVI_BENCH=ON >/dev/null
  ninja -C "$build" zorvi-dump zorvi-bench-make >/dev/null
fi
dump=$(realpath "$build/bin/zorvi-dump")
make=$(realpath "$build/bench/zorvi-bench-make")
runs=${ZORVI_BENCH_RUNS:-5}

work=$(mktemp -d /tmp/zorvi-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
echo "machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo); data in $work"
df -h /tmp | tail -1 | awk '{print "free in /tmp: " $4}'

# Runs a shell command $runs times; prints "<median seconds> <largest peak KiB>".
measure() {
  local times=() rss=0 t0 t1 r
  for _ in $(seq "$runs"); do
    t0=$(date +%s%N)
    /usr/bin/time -f %M -o rss.txt sh -c "$1"
    t1=$(date +%s%N)
    times+=($(( (t1 - t0) / 1000 )))
    r=$(tail -1 rss.txt)
    [ "$r" -gt "$rss" ] && rss=$r
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
  awk -v us="$median" -v kib="$rss" 'BEGIN { printf "%.3f %d\n", us / 1e6, kib }'
}
row() { printf '  %-46s %8.3f s %10d KiB\n' "$1" "$2" "$3"; }

echo
echo "== 1. one large movie"
"$make" big big.rvk 256 100000
size=$(stat -c %s big.rvk)
cat big.rvk >/dev/null
read -r t_read m_read < <(measure "'$make' read big.rvk")
read -r t_cat m_cat < <(measure 'cat big.rvk >/dev/null')
read -r t_text m_text < <(measure "'$dump' big.rvk >/dev/null")
read -r t_json m_json < <(measure "'$dump' --json big.rvk >/dev/null")
read -r t_one m_one < <(measure "'$dump' --jobs 1 --json big.rvk >/dev/null")
echo "  file: $size bytes ($(( size / 1024 )) KiB), $("$dump" --json big.rvk | wc -c) bytes of JSON"
row "plain read into one block of its size" "$t_read" "$m_read"
row "cat file > /dev/null" "$t_cat" "$m_cat"
row "zorvi-dump file > /dev/null" "$t_text" "$m_text"
row "zorvi-dump --json file > /dev/null" "$t_json" "$m_json"
row "zorvi-dump --jobs 1 --json file > /dev/null" "$t_one" "$m_one"
# Extraction against a copy of the file into the same file system.
read -r t_cp m_cp < <(measure 'rm -rf copy.rvk; cp big.rvk copy.rvk')
read -r t_ex m_ex < <(measure "rm -rf out; '$dump' -q --summary-only --extract out big.rvk >/dev/null")
read -r t_ex1 m_ex1 < <(measure "rm -rf out; '$dump' -q --summary-only --jobs 1 --extract out big.rvk >/dev/null")
rm -rf out copy.rvk
row "cp file (into the same file system)" "$t_cp" "$m_cp"
row "zorvi-dump --summary-only --extract DIR file" "$t_ex" "$m_ex"
row "the same, --jobs 1" "$t_ex1" "$m_ex1"
awk -v c="$t_cp" -v e="$t_ex" 'BEGIN { printf "  extraction against cp: %.1fx its time (target 2x)\n", e / c }'
awk -v r="$t_read" -v t="$t_text" -v j="$t_json" -v kb=$(( size / 1024 )) -v mt="$m_text" -v mj="$m_json" 'BEGIN {
  printf "  time against the plain read: text %.2fx, JSON %.2fx (target 1.25x)\n", t / r, j / r
  printf "  peak memory above the file size: text %.1f MiB, JSON %.1f MiB (target 16 MiB)\n", (mt - kb) / 1024, (mj - kb) / 1024 }'
if [ -n "${ZORVI_BENCH_BASELINE:-}" ]; then
  base=$(realpath "$ZORVI_BENCH_BASELINE")
  echo "  side by side with $base, in turns:"
  t_bj=() t_nj=() t_bt=() t_nt=()
  for _ in $(seq "$runs"); do
    read -r t _ < <(runs=1 measure "'$base' --json big.rvk >/dev/null"); t_bj+=("$t")
    read -r t _ < <(runs=1 measure "'$dump' --json big.rvk >/dev/null"); t_nj+=("$t")
    read -r t _ < <(runs=1 measure "'$base' big.rvk >/dev/null"); t_bt+=("$t")
    read -r t _ < <(runs=1 measure "'$dump' big.rvk >/dev/null"); t_nt+=("$t")
  done
  med() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
  bj=$(med "${t_bj[@]}") nj=$(med "${t_nj[@]}") bt=$(med "${t_bt[@]}") nt=$(med "${t_nt[@]}")
  echo "  JSON: $("$base" --json big.rvk | wc -c) bytes before, $("$dump" --json big.rvk | wc -c) bytes now"
  trow() { printf '  %-46s %8.3f s\n' "$1" "$2"; }
  trow "baseline --json file > /dev/null" "$bj"
  trow "zorvi-dump --json file > /dev/null" "$nj"
  trow "baseline file > /dev/null" "$bt"
  trow "zorvi-dump file > /dev/null" "$nt"
  awk -v bj="$bj" -v nj="$nj" -v bt="$bt" -v nt="$nt" 'BEGIN {
    printf "  against the baseline: JSON %.2fx (target 1.15x), text %.2fx (target 1x)\n", nj / bj, nt / bt }'
fi
rm -f big.rvk

echo
echo "== 2. a collection of 10,000 movies"
"$make" tree tree 10000 2048
largest=$(find tree -type f -printf '%s\n' | sort -n | tail -1)
find tree -type f -print0 | xargs -0 cat >/dev/null
read -r t_cat m_cat < <(measure 'find tree -type f -print0 | xargs -0 cat >/dev/null')
read -r t_sum m_sum < <(measure "'$dump' -r --summary-only tree >/dev/null")
read -r t_sum1 m_sum1 < <(measure "'$dump' -r --summary-only --jobs 1 tree >/dev/null")
read -r t_json m_json < <(measure "'$dump' -r --json tree >/dev/null")
row "find | xargs cat > /dev/null" "$t_cat" "$m_cat"
row "zorvi-dump -r --summary-only ($(nproc) workers)" "$t_sum" "$m_sum"
row "zorvi-dump -r --summary-only --jobs 1" "$t_sum1" "$m_sum1"
row "zorvi-dump -r --json (every report)" "$t_json" "$m_json"
awk -v c="$t_cat" -v s="$t_sum" -v m="$m_sum" -v big="$largest" -v n="$(nproc)" 'BEGIN {
  printf "  speed against cat: %.2fx as fast (target: at least 1x)\n", c / s
  printf "  peak memory %.1f MiB; bound: the largest movie (%.1f MiB) x %d workers + 64 MiB = %.1f MiB\n",
    m / 1024, big / 1048576, n, big * n / 1048576 + 64 }'
