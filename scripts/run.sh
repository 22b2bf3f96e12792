#!/usr/bin/env bash
# Builds the two programs and the sample movies (not the tests), showing the
# build's progress, and starts the viewer on the sample movie that holds
# every kind of chunk, in the folder of the samples, so that "File..." lists
# the others at once.
set -eu
cd "$(dirname "$0")/.."
bash scripts/check-tools.sh --no-clang
echo "zorvi: building the viewer, the batch reporter and the sample movies in build/"
cmake --preset default
cmake --build --preset default --target zorvi zorvi-dump samples
cd build/samples
exec ../bin/zorvi sound.rvk
