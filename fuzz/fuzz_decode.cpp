// Decodes the chunk of every contents entry of arbitrary bytes as a bitmap,
// a picture, a sound and a score, and writes the PNG of each small preview: no
// decoder may read outside the image, run without end or make a picture
// beyond its bound.
#include "decode/decode.h"
#include "fuzz/fuzz_image.h"

namespace {
// PNG files only of the small previews: the large ones cost time, not cases.
constexpr uint64_t C_PIXELS_ENCODED = 1 << 16;

void Check(const decode::PIXELS& px) {
  if (uint64_t{px.cx} * px.cy > decode::C_PIXELS_MAX || px.rgba.size() != 4 * uint64_t{px.cx} * px.cy) __builtin_trap();
  if (uint64_t{px.cx} * px.cy <= C_PIXELS_ENCODED && decode::EncodePng(px).empty()) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb, size_t cb) {
  if (cb > 0xFFFFFFF0u) return 0;
  const FUZZIMAGE in(pb, cb);
  const HPBYTE hpStart = in.hpStart;
  // Each picture is bounded, but a few bytes of run-length codes may make
  // the largest: the entries of one input are decoded until the pictures
  // made reach the pixels of the largest, so that one input costs at most
  // about two of them, not one for every entry.
  uint64_t cPixelsMade = 0;
  // Runs one decoder on a picture of its own, checks what it made and counts it.
  const auto run = [&](const auto& fnDecode) {
    decode::PIXELS px;
    if (fnDecode(&px)) Check(px);
    cPixelsMade += px.rgba.size() / 4;
  };
  for (DWORD i = 0; i < in.cEntries && cPixelsMade <= decode::C_PIXELS_MAX; ++i) {
    const DWORD dwPosition = EntryPosition(EntryAt(hpStart, i));
    const HPBYTE hpChunk = hpStart + dwPosition;
    std::string why;
    run([&](decode::PIXELS* ppx) { return decode::DecodeBitmap(hpStart, dwPosition, in.ctx, ppx, &why); });
    run([&](decode::PIXELS* ppx) { return decode::DecodePicture(hpChunk, ppx, &why); });
    convert::SOUNDMEDIA facts;
    run([&](decode::PIXELS* ppx) { return decode::DecodeSound(hpChunk, 600, 80, &facts, ppx, &why); });
    decode::SCOREFACTS score;
    run([&](decode::PIXELS* ppx) { return decode::DecodeScore(hpChunk, &score, ppx, &why); });
  }
  return 0;
}
