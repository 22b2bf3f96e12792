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
  for (DWORD i = 0; i < in.cEntries; ++i) {
    const DWORD dwPosition = EntryPosition(EntryAt(hpStart, i));
    std::string why;
    decode::PIXELS px;
    if (decode::DecodeBitmap(hpStart, dwPosition, in.ctx, &px, &why)) Check(px);
    if (decode::DecodePicture(hpStart + dwPosition, &px, &why)) Check(px);
    convert::SOUNDMEDIA facts;
    if (decode::DecodeSound(hpStart + dwPosition, 600, 80, &facts, &px, &why)) Check(px);
    decode::SCOREFACTS score;
    if (decode::DecodeScore(hpStart + dwPosition, &score, &px, &why)) Check(px);
  }
  return 0;
}
