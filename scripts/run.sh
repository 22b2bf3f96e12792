#!/usr/bin/env bash
# Builds everything and starts the viewer in the folder of the bundled
# sample movies, so that "File..." lists them at once.
set -eu
cd "$(dirname "$0")/.."
bash scripts/check-tools.sh --no-clang
cmake -S . -B build -G Ninja -DZORVI_BENCH=OFF >/dev/null
ninja -C build >/dev/null
cd build/samples
if [ -x ../bin/zorvi ]; then
  exec ../bin/zorvi
fi
echo "The viewer is not built yet; the batch reporter on the sample movies:"
exec ../bin/zorvi-dump ./*.rvk
