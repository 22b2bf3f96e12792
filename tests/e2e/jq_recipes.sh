#!/usr/bin/env bash
# The README's jq recipes, as it prints them, on the sample movies: the
# sounds at about 11 kHz are the 11,127 Hz ones, format-1 sounds among them
# (their rate comes from "media", which a format-1 sound's fields lack), and
# the stages that are not 640 x 480 name each movie once, however many
# configuration chunks it has.
set -u
dump=${ZORVI_BIN:?}/zorvi-dump
samples=${ZORVI_SAMPLES:?}
fail() { echo "FAIL: $*"; exit 1; }
command -v jq >/dev/null || fail "jq missing (Debian package jq)"

cd "$samples" || fail "no samples"
sounds=$("$dump" -r --json . | jq -r '.file as $f | .entries[]
  | select(.kind == "sound" and .media.rate_hz >= 11000 and .media.rate_hz < 11200)
  | "\($f) [\(.index)] \(.media.rate_hz) Hz, \(.media.channels) x \(.media.sample_bits) bits, \(.media.seconds) s"')
[ "$(grep -c '^\./big\.rvk \[[0-9]*\] 11127 Hz, 1 x 8 bits, ' <<<"$sounds")" -eq 12 ] || fail "big.rvk's sounds: $sounds"
[ "$(grep -c '^\./sound\.rvk \[[0-9]*\] 11127 Hz, 1 x 8 bits, 0.0043' <<<"$sounds")" -eq 1 ] || fail "sound.rvk's sound: $sounds"
[ "$(wc -l <<<"$sounds")" -eq 13 ] || fail "other sounds: $sounds"
"$dump" --json sound.rvk | jq -e '[.entries[] | select(.kind == "sound" and .fields.format == 1 and .media.rate_hz == 11127)] | length == 1' \
  >/dev/null || fail "the 11,127 Hz sound of sound.rvk is not the format-1 one"

stages=$("$dump" -r --json . | jq -r '.file as $f | [.entries[] | select(.kind == "config") | .fields.movie_rect
  | "\(.right - .left) x \(.bottom - .top)"] | unique - ["640 x 480"] | select(length > 0)
  | "\($f): \(join(", "))"')
[ "$stages" = "./big.rvk: 512 x 342"$'\n'"./sound.rvk: 512 x 342" ] || fail "the stages: $stages"
[ "$("$dump" --json big.rvk | jq '[.entries[] | select(.kind == "config")] | length')" -gt 1 ] ||
  fail "big.rvk has no second configuration chunk to count twice"
exit 0
