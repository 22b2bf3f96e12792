#!/usr/bin/env bash
# Makes the golden files of zorvi-dump's output on the sample movies, which
# tests/e2e/dump_cli.sh compares byte for byte: samples.txt (the text of
# every kind of chunk with the summary) and samples.jsonl (the JSON of the
# sound and the corrupt movie). After a deliberate change of the output or
# of the samples, run it with no arguments to remake tests/dump/golden/ from
# build/, then read the diff.
# Usage: scripts/golden.sh [DUMP SAMPLES OUT [JOBS]]
#   DUMP: zorvi-dump (build/bin/zorvi-dump), SAMPLES: the sample movies
#   (build/samples), OUT: the folder written (tests/dump/golden), JOBS: the
#   workers (1; the files are the same for every number).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
dump=$(realpath "${1:-$root/build/bin/zorvi-dump}")
samples=${2:-$root/build/samples}
out=$(realpath "${3:-$root/tests/dump/golden}")
jobs=${4:-1}
cd "$samples"
"$dump" --jobs "$jobs" --summary sound.rvk big.rvk broken.rvk >"$out/samples.txt" 2>/dev/null || true
"$dump" --jobs "$jobs" --json --summary sound.rvk broken.rvk >"$out/samples.jsonl" 2>/dev/null || true
