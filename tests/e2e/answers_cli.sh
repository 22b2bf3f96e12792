#!/usr/bin/env bash
# The answers of both programs: --help and --version answer on standard
# output and end, 1 when that output cannot be written, with one version;
# for the viewer anything else but one movie file is a usage error.
set -u
bin=${ZORVI_BIN:?}
fail() { echo "FAIL: $*"; exit 1; }

out=$("$bin/zorvi" --help); rc=$?
[ $rc -eq 0 ] && [[ "$out" == "Usage: zorvi [FILE]"* ]] || fail "--help gave $rc: $out"
out=$("$bin/zorvi" -h); [ "$out" = "$("$bin/zorvi" --help)" ] || fail "-h differs from --help"
out=$("$bin/zorvi" --version); rc=$?
[ $rc -eq 0 ] && [[ "$out" =~ ^zorvi\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version gave $rc: $out"
[ "$("$bin/zorvi-dump" --version)" = "zorvi-dump ${out#zorvi }" ] || fail "the two programs show different versions"
for prog in zorvi zorvi-dump; do
  for opt in --help --version; do
    "$bin/$prog" $opt > /dev/full 2>/dev/null; rc=$?
    [ $rc -eq 1 ] || fail "$prog $opt to a full disk gave $rc"
  done
done
for args in "-x" "--nosuch" "a.rvk b.rvk" "--help-me"; do
  out=$("$bin/zorvi" $args 2>"${TMPDIR:-/tmp}/zorvi-cli-err.$$"); rc=$?
  err=$(cat "${TMPDIR:-/tmp}/zorvi-cli-err.$$"); rm -f "${TMPDIR:-/tmp}/zorvi-cli-err.$$"
  [ $rc -eq 2 ] && [ -z "$out" ] && [[ "$err" == *"Usage: zorvi"* ]] || fail "'$args' gave $rc: $out / $err"
done
echo "answers of both programs: passed"
