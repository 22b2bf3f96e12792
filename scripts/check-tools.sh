#!/usr/bin/env bash
# Checks that what the build and the tests need is on this machine, and names
# the Debian package of anything missing.
set -u
missing=()
need_cmd() { command -v "$1" >/dev/null 2>&1 || missing+=("$1 (Debian package $2)"); }
need_file() { [ -e "$1" ] || missing+=("$1 (Debian package $2)"); }

need_cmd cmake cmake
# The presets (CMakePresets.json, with workflows) need CMake 3.25.
if command -v cmake >/dev/null 2>&1; then
  v=$(cmake --version | sed -n 's/^cmake version \([0-9]*\)\.\([0-9]*\).*/\1 \2/p')
  read -r major minor <<<"${v:-0 0}"
  [ "$major" -gt 3 ] || { [ "$major" -eq 3 ] && [ "$minor" -ge 25 ]; } ||
    missing+=("cmake 3.25 or later, found $(cmake --version | head -1) (Debian package cmake, bookworm or later)")
fi
need_cmd ninja ninja-build
need_cmd c++ g++
need_cmd tmux tmux
need_file /usr/include/gtest/gtest.h libgtest-dev
need_file /usr/include/ncursesw/curses.h libncurses-dev
need_cmd pkg-config pkg-config
need_file /usr/include/nettle/sha2.h nettle-dev
# The catalog is a SQLite database; its tests and the README's queries use
# the sqlite3 shell. As root they are installed here.
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1 &&
  ! { [ -e /usr/include/sqlite3.h ] && command -v sqlite3; } >/dev/null 2>&1; then
  { apt-get install -y -qq libsqlite3-dev sqlite3 || { apt-get update -qq && apt-get install -y -qq libsqlite3-dev sqlite3; }; } >/dev/null 2>&1
fi
need_file /usr/include/sqlite3.h libsqlite3-dev
need_cmd sqlite3 sqlite3
# The PNG previews of --html are written through libpng.
need_file /usr/include/png.h libpng-dev
# The test of the --json output against its schema needs Python's jsonschema;
# as root it is installed here.
if ! python3 -c 'import jsonschema' >/dev/null 2>&1; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    apt-get install -y python3-jsonschema >/dev/null 2>&1 ||
      { apt-get update >/dev/null 2>&1 && apt-get install -y python3-jsonschema >/dev/null 2>&1; }
  fi
  python3 -c 'import jsonschema' >/dev/null 2>&1 || missing+=("python3 with jsonschema (Debian package python3-jsonschema)")
fi
if [ "${1:-}" != "--no-clang" ]; then
  need_cmd clang++ clang
  if command -v clang++ >/dev/null 2>&1; then
    rt=$(clang++ -print-resource-dir 2>/dev/null)/lib/linux
    ls "$rt"/libclang_rt.asan-x86_64.a "$rt"/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 ||
      missing+=("clang's sanitizer and libFuzzer runtime (Debian package libclang-rt-dev or libclang-common-$(clang++ --version | sed -n 's/.*version \([0-9]*\).*/\1/p;q')-dev)")
  fi
fi
# The full test run (not scripts/run.sh) opens what the converters write
# with sox and ImageMagick; as root it installs them when they are missing.
if [ "${1:-}" != "--no-clang" ]; then
  if [ "$(id -u)" -eq 0 ] && ! { command -v sox && command -v soxi && command -v identify; } >/dev/null 2>&1; then
    echo "zorvi: installing sox and imagemagick for the conversion tests" >&2
    { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq sox imagemagick; } >/dev/null 2>&1 ||
      echo "zorvi: apt-get install sox imagemagick failed" >&2
  fi
  need_cmd sox sox
  need_cmd soxi sox
  need_cmd identify imagemagick
fi
# The test of the README's recipe for an archive across machines runs it
# with GNU parallel; as root it is installed here (without it the test runs
# the shards with xargs -0 -P instead).
if [ "$(id -u)" -eq 0 ] && ! command -v parallel >/dev/null 2>&1 && command -v apt-get >/dev/null 2>&1; then
  { DEBIAN_FRONTEND=noninteractive apt-get install -y -qq parallel ||
    { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq parallel; }; } >/dev/null 2>&1 ||
    echo "zorvi: apt-get install parallel failed" >&2
fi
command -v parallel >/dev/null 2>&1 ||
  echo "zorvi: GNU parallel (Debian package parallel) is missing; the recipe test uses xargs -0 -P" >&2
# The browser tests of the --html pages: Debian's chromium, driven from Node
# by playwright-core, whose version tests/browser/package-lock.json keeps; as
# root chromium is installed here, and npm ci fetches playwright-core.
if [ "${1:-}" != "--no-clang" ]; then
  if [ "$(id -u)" -eq 0 ] && ! { command -v chromium && command -v node && command -v npm; } >/dev/null 2>&1; then
    echo "zorvi: installing chromium and nodejs for the browser tests" >&2
    { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq chromium nodejs npm; } >/dev/null 2>&1 ||
      echo "zorvi: apt-get install chromium nodejs npm failed" >&2
  fi
  need_cmd chromium chromium
  need_cmd node nodejs
  need_cmd npm npm
  browser="$(dirname "$0")/../tests/browser"
  installed='const lock = require("./package-lock.json").packages["node_modules/playwright-core"];
    process.exit(require("./node_modules/playwright-core/package.json").version === lock.version ? 0 : 1)'
  if command -v npm >/dev/null 2>&1 && ! (cd "$browser" && node -e "$installed") >/dev/null 2>&1; then
    (cd "$browser" && npm ci --no-audit --no-fund >/dev/null 2>&1) ||
      missing+=("playwright-core for the browser tests (cd tests/browser && npm ci)")
  fi
fi
if [ "${ZORVI_NEED_BENCH:-0}" = 1 ]; then
  need_file /usr/include/benchmark/benchmark.h libbenchmark-dev
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "zorvi: missing tools; install them with apt-get install:" >&2
  for m in "${missing[@]}"; do echo "  - $m" >&2; done
  exit 1
fi
