#!/usr/bin/env bash
# Builds and runs every test through the CMake presets: the normal build with
# warnings as errors ("default"), the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer ("asan", whose test preset sets ASAN_OPTIONS and
# UBSAN_OPTIONS), and a short run of each fuzz target with a replay of its
# corpus (scripts/fuzz.sh, the "fuzz" preset).
#   ZORVI_FUZZ_SECONDS  seconds of each fuzz target (default 30)
set -eu
cd "$(dirname "$0")/.."
bash scripts/check-tools.sh
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
fuzz_seconds=${ZORVI_FUZZ_SECONDS:-30}

echo "== build and test (warnings are errors)"
cmake --workflow --preset default

echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --workflow --preset asan

echo "== fuzz: ${fuzz_seconds} s each, then the corpus replayed"
bash scripts/fuzz.sh "$fuzz_seconds"
