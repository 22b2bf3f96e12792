// Converts every contents entry of arbitrary bytes, converted and raw, and
// every kind of conversion on the chunk of the first entry and at the start
// of the image: no conversion may read outside the image, run without end,
// or give more than the chunk's own bytes and what its format adds.
#include <cstdlib>
#include <vector>

#include "convert/convert.h"
#include "convert/kinds.h"
#include "fuzz/fuzz_image.h"
#include "tests/convert/bounds.h"

namespace {

// The chunk's data inside the image, counted as the converters must.
uint64_t DataInImage(HPBYTE hpChunk) {
  if (HpAvail(hpChunk) < 8) return 0;
  const DWORD cbSize = HpDword(hpChunk, 4);
  return cbSize < HpAvail(hpChunk, 8) ? cbSize : HpAvail(hpChunk, 8);
}

void Check(const std::vector<uint8_t>& image, HPBYTE hpChunk, const convert::Conversion& c) {
  if (c.ext != "." + c.format) std::abort();
  if (!c.rawReason.empty() && c.format != "bin") std::abort();
  uint64_t cb = 0;
  const uint8_t* pbBegin = image.data();
  const uint8_t* pbEnd = image.data() + image.size();
  volatile uint8_t bSum = 0;
  c.bytes.Write([&](std::span<const uint8_t> s) {
    if (s.size() > convert::Output::CB_PIECE) std::abort();
    cb += s.size();
    if (s.data() >= pbBegin && s.data() < pbEnd) {
      // A piece that begins in the image ends in it.
      if (s.size() > static_cast<size_t>(pbEnd - s.data())) std::abort();
      return true;
    }
    // A piece of its own is read whole, so that the sanitizer sees one that is not there.
    for (const uint8_t b : s) bSum = static_cast<uint8_t>(bSum + b);
    return true;
  });
  if (cb > cvt::MaxOutputSize(c.format, DataInImage(hpChunk))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb, size_t cb) {
  if (cb > 0xFFFFFFF0u) return 0;
  const FUZZIMAGE in(pb, cb);
  const std::vector<uint8_t>& image = in.image;
  const HPBYTE hpStart = in.hpStart;
  const convert::MovieContext& ctx = in.ctx;
  for (DWORD i = 0; i < in.cEntries; ++i) {
    const HPBYTE hpChunk = hpStart + EntryPosition(EntryAt(hpStart, i));
    for (const bool fRaw : {false, true}) Check(image, hpChunk, convert::ConvertEntry(hpStart, i, ctx, fRaw));
  }
  // Every kind with a conversion, and one without, on the first entry's
  // chunk and at the start of the image, with the movie's palettes and with
  // the first entry's chunk taken as its one palette.
  convert::MovieContext one;
  one.cPalettes = 1;
  one.dwPalettePosition = EntryPosition(EntryAt(hpStart, 0));
  std::vector<DWORD> rgckid = {CKID_CONFIG};
  for (const convert::CONVERTKIND& kind : convert::RG_CONVERT_KINDS) rgckid.push_back(kind.ckid);
  for (const DWORD ckid : rgckid) {
    for (const DWORD dwPos : {EntryPosition(EntryAt(hpStart, 0)), DWORD{0}})
      for (const convert::MovieContext& c : {ctx, one})
        Check(image, hpStart + dwPos, convert::ConvertChunk(hpStart, dwPos, ckid, c, false));
  }
  return 0;
}
