#!/usr/bin/env bash
# The answers of both programs: --help and --version answer on standard
# output and end, 1 with a message when that output cannot be written, with
# one version; for the viewer anything else but one movie file is a usage
# error, told in one line.
set -u
bin=${ZORVI_BIN:?}
fail() { echo "FAIL: $*"; exit 1; }

out=$("$bin/zorvi" --help); rc=$?
[ $rc -eq 0 ] && [[ "$out" == "Usage: zorvi [FILE]"* ]] || fail "--help gave $rc: $out"
out=$("$bin/zorvi" -h); [ "$out" = "$("$bin/zorvi" --help)" ] || fail "-h differs from --help"
out=$("$bin/zorvi" --version); rc=$?
[ $rc -eq 0 ] && [[ "$out" =~ ^zorvi\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version gave $rc: $out"
[ "$("$bin/zorvi-dump" --version)" = "zorvi-dump ${out#zorvi }" ] || fail "the two programs show different versions"
for opts in "zorvi --help" "zorvi --version" "zorvi-dump --help" "zorvi-dump --version" "zorvi-dump --schema"; do
  read -r prog opt <<<"$opts"
  err=$("$bin/$prog" "$opt" 2>&1 >/dev/full); rc=$?
  [ $rc -eq 1 ] && [ "$err" = "$prog: cannot write the output: No space left on device" ] ||
    fail "$prog $opt to a full disk gave $rc: $err"
done
# A usage error: the one line that names what is wrong, and the hint to the help.
for args in "-x|unknown option '-x'" "--nosuch|unknown option '--nosuch'" "a.rvk b.rvk|one movie file at most" \
            "--help-me|unknown option '--help-me'"; do
  # shellcheck disable=SC2086
  out=$("$bin/zorvi" ${args%%|*} 2>"${TMPDIR:-/tmp}/zorvi-cli-err.$$"); rc=$?
  err=$(cat "${TMPDIR:-/tmp}/zorvi-cli-err.$$"); rm -f "${TMPDIR:-/tmp}/zorvi-cli-err.$$"
  [ $rc -eq 2 ] && [ -z "$out" ] && [ "$err" = "zorvi: ${args#*|}"$'\n'"Try 'zorvi --help'." ] ||
    fail "'${args%%|*}' gave $rc: $out / $err"
done
echo "answers of both programs: passed"
