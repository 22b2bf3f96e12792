// Decodes the chunk of every contents entry of arbitrary bytes as a bitmap,
// a picture, a sound and a score, and writes the PNG of each small preview: no
// decoder may read outside the image, run without end or make a picture
// beyond its bound.
#include <vector>

#include "decode/decode.h"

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
  // An exact-size copy, so that the sanitizer sees any read past the image.
  std::vector<uint8_t> image(pb, pb + cb);
  const HPBYTE hpStart = HpImage(image.data(), static_cast<DWORD>(cb));
  const convert::MovieContext ctx = convert::ScanMovie(hpStart);
  const DWORD cEntries = CountEntries(hpStart);
  for (DWORD i = 0; i < cEntries && i < 64; ++i) {
    const DWORD dwPosition = EntryPosition(EntryAt(hpStart, i));
    std::string why;
    decode::PIXELS px;
    if (decode::DecodeBitmap(hpStart, dwPosition, ctx, &px, &why)) Check(px);
    if (decode::DecodePicture(hpStart + dwPosition, &px, &why)) Check(px);
    decode::SOUNDFACTS facts;
    if (decode::DecodeSound(hpStart + dwPosition, 600, 80, &facts, &px, &why)) Check(px);
    decode::SCOREFACTS score;
    if (decode::DecodeScore(hpStart + dwPosition, &score, &px, &why)) Check(px);
  }
  return 0;
}
