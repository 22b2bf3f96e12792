// A score ("qzsc") drawn as frames x tape bytes: the frames and update
// blocks walked as the score report walks them (frame sizes, word counts,
// word offsets, tape positions), each block's data bytes applied to the
// tape, and each pixel telling whether the frame wrote that byte and changed
// it. The tape's ranges that the report names, the sound, transition, tempo
// and script channels (bytes 0 to 15) and the palette (16 to 31), are
// tinted. The walk ends with the score size, and any frame or block that
// would reach past it or past the chunk ends it as damaged.
#include <algorithm>
#include <cinttypes>

#include "convert/parts.h"
#include "decode/decode.h"

namespace decode {

namespace {
constexpr uint32_t CB_TAPE_SHOWN = 1024;  // tape bytes drawn; a block beyond is still applied
constexpr uint32_t UNTOUCHED = 0xFFFFFFFF, UNTOUCHED_CHANNELS = 0xFFE7C2FF, UNTOUCHED_PALETTE = 0xD7E9FFFF;
constexpr uint32_t WRITTEN = 0x9A9A9AFF, CHANGED = 0x1B1B1BFF;
}  // namespace

namespace {

// Walks the frames and blocks, calling fnBlock(frame, tape position, chunk
// offset of the data, data bytes) for each; false, with *pWhy, at the first
// frame or block that does not fit. *pcFrames: the frames walked.
template <class FN>
bool WalkScore(const convert::ChunkView& c, uint32_t* pcFrames, std::string* pWhy, FN fnBlock) {
  const uint64_t offScore = c.NameEnd();
  if (!c.Holds(offScore, 4)) return convert::Fail(pWhy, "the chunk is too short for a score");
  const uint64_t cbScore = convert::BE32(c, offScore);
  if (cbScore < 4) return convert::Fail(pWhy, convert::Say("a score size of %" PRIu64, cbScore));
  if (!c.Holds(offScore, cbScore))
    return convert::Fail(pWhy, convert::Say("the score's %" PRIu64 " bytes run past the chunk's end", cbScore));
  const uint64_t end = offScore + cbScore;
  // Each frame takes 2 bytes at least and each block 2, so the walk ends.
  uint32_t cFrames = 0;
  for (uint64_t off = offScore + 4; off < end; ++cFrames) {
    if (end - off < 2) return convert::Fail(pWhy, convert::Say("frame %u: its size runs past the score", cFrames));
    const uint64_t cbFrame = convert::BE16(c, off);
    if (cbFrame < 2 || cbFrame > end - off)
      return convert::Fail(
          pWhy, convert::Say("frame %u: a size of %" PRIu64 " bytes does not fit the score", cFrames, cbFrame));
    const uint64_t endFrame = off + cbFrame;
    uint32_t offTape = 0;
    for (off += 2; off < endFrame;) {
      if (endFrame - off < 2)
        return convert::Fail(pWhy, convert::Say("frame %u: an update block runs past the frame", cFrames));
      const uint32_t cb = 2u * HpByte(c.hp, static_cast<DWORD>(off));
      offTape = (offTape + 2u * HpByte(c.hp, static_cast<DWORD>(off + 1))) & 0xFFFF;  // 16 bits, as the report adds
      if (cb > endFrame - off - 2)
        return convert::Fail(pWhy,
                             convert::Say("frame %u: an update block's %u bytes run past the frame", cFrames, cb));
      fnBlock(cFrames, offTape, off + 2, cb);
      off += 2 + cb;
    }
  }
  *pcFrames = cFrames;
  return true;
}

void Put(PIXELS* ppx, uint32_t x, uint32_t y, uint32_t rgba) {
  uint8_t* p = ppx->At(x, y);
  p[0] = uint8_t(rgba >> 24), p[1] = uint8_t(rgba >> 16), p[2] = uint8_t(rgba >> 8), p[3] = uint8_t(rgba);
}

}  // namespace

bool DecodeScore(HPBYTE hpChunk, SCOREFACTS* pf, PIXELS* ppx, std::string* pWhy) {
  const convert::ChunkView c = convert::ViewChunk(hpChunk);
  // First the sizes, then, within the bound of a picture, the drawing.
  uint32_t cFrames = 0, cBlocks = 0, cbTape = 0;
  if (!WalkScore(c, &cFrames, pWhy, [&](uint32_t, uint32_t offTape, uint64_t, uint32_t cb) {
        ++cBlocks;
        cbTape = std::max(cbTape, offTape + cb);
      }))
    return false;
  pf->cFrames = cFrames, pf->cBlocks = cBlocks, pf->cbTape = cbTape;
  pf->cbShown = std::min(std::max<uint32_t>(cbTape, 32), CB_TAPE_SHOWN);
  if (!NewPixels(pf->cbShown, std::max<uint32_t>(cFrames, 1), UNTOUCHED, ppx, pWhy)) return false;
  for (uint32_t y = 0; y < ppx->cy; ++y)
    for (uint32_t t = 0; t < 32; ++t) Put(ppx, t, y, t < 16 ? UNTOUCHED_CHANNELS : UNTOUCHED_PALETTE);
  // The tape as the frames leave it, byte by byte.
  std::vector<uint8_t> tape(std::max<uint32_t>(cbTape, 1), 0);
  return WalkScore(c, &cFrames, pWhy, [&](uint32_t iFrame, uint32_t offTape, uint64_t offData, uint32_t cb) {
    for (uint32_t i = 0; i < cb; ++i) {
      const uint8_t v = HpByte(c.hp, static_cast<DWORD>(offData + i));
      const uint32_t t = offTape + i;
      const bool fChanged = tape[t] != v;
      tape[t] = v;
      if (t < ppx->cx) Put(ppx, t, iFrame, fChanged ? CHANGED : WRITTEN);
    }
  });
}

}  // namespace decode
