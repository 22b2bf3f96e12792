#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 600,
# the long run), all at once, then replays each corpus.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
# The "fuzz" preset, in its own folder build-fuzz/ or in ZORVI_FUZZ_BUILD.
fuzzdir=${ZORVI_FUZZ_BUILD:-build-fuzz}
cmake --preset fuzz -B "$fuzzdir" >/dev/null
cmake --build "$fuzzdir"
# Absolute paths: a target may change its current directory.
out=$PWD/$fuzzdir
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$out"/fuzz/fuzz_*; do targets+=("$(basename "$f")"); done
fi
# Any input that takes a second is a finding; for the decoders, five: the
# largest picture they may make, 64 megapixels, takes about a second in the
# instrumented build, and one input makes at most about two of them.
input_timeout() { if [ "$1" = fuzz_decode ]; then echo 5; else echo 1; fi; }
pids=()
for t in "${targets[@]}"; do
  corpus=$out/corpus/$t
  mkdir -p "$corpus"
  if [ -d "fuzz/corpus/$t" ]; then cp -n fuzz/corpus/"$t"/* "$corpus"/ 2>/dev/null || true; fi
  if [ "$t" = fuzz_movie ] || [ "$t" = fuzz_convert ]; then
    "$out"/tools/zorvi-make-samples "$corpus" --seeds
    "$out"/tools/zorvi-make-samples "$corpus"
    rm -f "$corpus/.stamp"
  fi
  "$out/fuzz/$t" "$corpus" -max_total_time="$seconds" -timeout="$(input_timeout "$t")" -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/$t-" >"$out/$t.log" 2>&1 &
  pids+=($!)
done
status=0
i=0
for t in "${targets[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "fuzz: $t found a problem; see $out/$t.log" >&2
    tail -n 40 "$out/$t.log" >&2
    status=1
  else
    grep -E "stat::number_of_executed_units|Done" "$out/$t.log" | tail -n 2 | sed "s/^/$t: /"
  fi
  i=$((i + 1))
done
for t in "${targets[@]}"; do
  "$out/fuzz/$t" -runs=0 -timeout="$(input_timeout "$t")" "$out/corpus/$t" >"$out/$t.replay.log" 2>&1 ||
    { echo "fuzz: replay of $t failed; see $out/$t.replay.log" >&2; status=1; }
done
[ $status -eq 0 ] && echo "fuzz: no findings"
exit $status
