#!/usr/bin/env bash
# The benchmarks of zorvi-dump --html, each comparison run side by side (in
# every round each command once, in turn; the median of the rounds):
#  1. --extract --html of the movie of 258 MiB with 100,001 chunks against
#     --extract alone (target: at most 1.25x);
#  2. decoding 240 bitmaps (640 x 480 and 320 x 240; 4, 8, RLE8, 16, 24 and
#     32 bits) and writing their PNG files, against ImageMagick converting
#     the extracted BMP files to PNG files (mogrify, one process, as ours;
#     target: at most 0.25x);
#  3. in Debian's chromium: navigation to first contentful paint of the
#     first page of the movie of 1. (target 1 s), of a later page of the
#     movie of 1,000,001 chunks, and of the collection page of 10,000 movies
#     (target 1.5 s); and the longest frame while each scrolls to its end.
# The data is made in a temporary folder under /tmp and removed at the end.
# Usage: bench/html.sh [BUILD_FOLDER]   (default: build-bench, configured and built here)
# ZORVI_BENCH_RUNS (default 5) sets the rounds.
set -eu
cd "$(dirname "$0")/.."
. bench/timing.sh
bench_build "${1:-}" zorvi-dump zorvi-bench-make zorvi-bench-png
png=$(realpath "$build/bench/zorvi-bench-png")
paint=$(realpath bench/html_paint.mjs)
runs=${ZORVI_BENCH_RUNS:-5}

work=$(mktemp -d /tmp/zorvi-bench-html-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
echo "machine: $(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')); load average $(cut -d' ' -f1-3 /proc/loadavg)"

echo
echo "== 1. --extract --html of one large movie"
"$make" big big.rvk 256 100000 >/dev/null
cat big.rvk >/dev/null
side_by_side "$runs" "rm -rf x h" extract "'$dump' -q --extract x big.rvk" html "'$dump' -q --extract h --html big.rvk"
row "--extract alone" "$T_extract"
row "--extract --html" "$T_html"
r=$(ratio "$T_html" "$T_extract")
echo "  --html: ${r}x the extraction alone (target at most 1.25x: $(verdict "$r" "<=" 1.25))"

echo
echo "== 2. bitmap previews against ImageMagick"
"$png" make bitmaps.rvk 240 >/dev/null
"$dump" -q --extract bmp bitmaps.rvk >/dev/null
side_by_side "$runs" "rm -rf p q; mkdir p q" ours "'$png' png p bitmaps.rvk" imagemagick "mogrify -path q -format png bmp/bitmaps.rvk/*.bmp"
row "240 bitmaps decoded and written as PNG by zorvi" "$T_ours"
row "the same BMP files to PNG by ImageMagick (mogrify)" "$T_imagemagick"
r=$(ratio "$T_ours" "$T_imagemagick")
echo "  previews: ${r}x ImageMagick's time (target at most 0.25x: $(verdict "$r" "<=" 0.25))"

echo
echo "== 3. the pages in chromium"
rm -rf h x bmp p q
"$dump" -q --extract h --html big.rvk >/dev/null
"$make" big chunks.rvk 256 1000000 >/dev/null
"$dump" -q --extract c --html chunks.rvk >/dev/null
"$make" tree tree 10000 64 >/dev/null
"$dump" -q -r --extract t --html tree >/dev/null || true
node "$paint" "$runs" h/big.rvk/index.html c/chunks.rvk/entries-500.html t/index.html | sed 's/^/  /'
echo "  targets: the movie of 1. at most 1 s, the collection page at most 1.5 s to first contentful paint"
