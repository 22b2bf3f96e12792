#!/usr/bin/env bash
# Builds and runs every test: the normal build with warnings as errors, the
# same tests under AddressSanitizer and UndefinedBehaviorSanitizer, and a
# short run of each fuzz target with a replay of its corpus.
set -eu
cd "$(dirname "$0")/.."
bash scripts/check-tools.sh
jobs=$(nproc)
fuzz_seconds=${ZORVI_FUZZ_SECONDS:-30}

echo "== build and test (warnings are errors)"
cmake -S . -B build -G Ninja -DZORVI_WERROR=ON -DZORVI_BENCH=OFF >/dev/null
ninja -C build
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DZORVI_WERROR=ON -DZORVI_SANITIZE=ON -DZORVI_BENCH=OFF >/dev/null
ninja -C build-asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== fuzz: ${fuzz_seconds} s each, then the corpus replayed"
bash scripts/fuzz.sh "$fuzz_seconds"
