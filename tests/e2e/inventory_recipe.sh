#!/usr/bin/env bash
# The README's recipe for an archive across machines, run on a folder like
# one received for an archive: NUL-separated lists of every regular file,
# sorted as a walk sorts them, split into shards, each shard run with -r so
# that its files are taken by their content, and the JSON Lines summed up.
# Its summary must be that of one run of -r over the folder. GNU parallel
# runs the shards when it is there, xargs -0 -P otherwise.
set -u
dump=${ZORVI_BIN:?}/zorvi-dump
samples=${ZORVI_SAMPLES:?}
work=$(mktemp -d /tmp/zorvi-e2e-recipe-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Movies known only by their content (no name ends in .rvk), a name with a
# newline, nested folders, "Movies 2" beside "Movies" (a walk takes Movies/
# first, byte order would not), damaged copies and files that are no movies.
a=$work/archive
mkdir -p "$a/Movies/sub/deeper" "$a/Movies 2" "$a/empty"
cp "$samples/sound.rvk" "$a/Movies/TOUR.RVK"
cp "$samples/media.rvk" "$a/Movies/intro.mov"
cp "$samples/big.rvk" "$a/Movies 2/noextension"
cp "$samples/sound.rvk" "$a/Movies/sub/one
two.rvk"
cp "$samples/sound.rvk" "$a/Movies/sub/deeper/copy.rvk"
cp "$samples/broken.rvk" "$a/Movies/damaged.rvk"
head -c 3000 "$samples/big.rvk" >"$a/Movies 2/cut short.rvk"
echo "not a movie" >"$a/notes.txt"
echo "not a movie either" >"$a/Movies/sub/readme.rvk"

"$dump" -r --summary-only "$a" >"$work/one.txt" 2>/dev/null
"$dump" -r --json --summary-only "$a" >"$work/one.json" 2>/dev/null
grep -q '^  not movies           2$' "$work/one.txt" || fail "the folder is not the one meant: $(cat "$work/one.txt")"

# The recipe, as the README gives it (without other hosts).
cd "$work" || exit 1
find "$a" -type f -print0 | perl -0 -e 'print sort { $a =~ tr|/|\0|r cmp $b =~ tr|/|\0|r } <>' >paths
split -n l/4 -t '\0' -d paths shard.
if command -v parallel >/dev/null 2>&1; then
  parallel -k "$dump" -q -r -0 --json --summary --files-from {} ::: shard.* >all.jsonl
else
  printf '%s\0' shard.* | xargs -0 -P 4 -I{} sh -c '"$1" -q -r -0 --json --summary --files-from "$2" >"$2.jsonl"' sh "$dump" {}
  cat shard.*.jsonl >all.jsonl
fi
[ "$(tr -cd '\0' <paths | wc -c)" -eq 9 ] || fail "the list does not hold the 9 files"
"$dump" --summary-of all.jsonl >"$work/recipe.txt" 2>"$work/err"
[ $? -eq 1 ] || fail "--summary-of did not end with 1 for the damaged copies"
cmp -s "$work/one.txt" "$work/recipe.txt" ||
  { fail "the recipe's summary differs from -r's:"; diff "$work/one.txt" "$work/recipe.txt"; }
"$dump" --json --summary-of all.jsonl >"$work/recipe.json" 2>/dev/null
cmp -s "$work/one.json" "$work/recipe.json" || fail "the recipe's JSON summary differs from -r's"
[ "$(grep -c '^{"file": ' all.jsonl)" -eq 7 ] || fail "the shards did not report the 7 movies and damaged copies"

[ "$failures" -eq 0 ] && echo "the recipe's summary is -r's: passed"
exit $(( failures > 0 ))
