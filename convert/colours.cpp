// Which colour table a bitmap takes: its own, when the chunk holds it
// before the pixels; the movie's one palette, when the chunk holds the
// pixels alone right after the header and masks.
#include <cinttypes>

#include "bitmap.h"

namespace convert {

bool ChooseBitmapColours(const ChunkView& chunk, const DIBLAYOUT& l, const ChunkView* pPalette,
                         const MovieContext& ctx, BITMAPCOLOURS* pc, std::string* pWhy) {
  const uint64_t offTable = uint64_t{chunk.NameEnd()} + l.cbHeader + l.cbMasks;
  const uint64_t cbTable = 4 * l.cColours;
  const uint64_t cbAfter = chunk.End() > offTable ? chunk.End() - offTable : 0;
  pc->offTable = offTable;
  if (cbAfter >= cbTable + l.cbPixels) {
    pc->fPalette = false;
    pc->offPixels = offTable + cbTable;
    return true;
  }
  if (cbAfter < l.cbPixels) return Fail(pWhy, Say("%" PRIu64 " bytes of pixels run past the chunk's end", l.cbPixels));
  // The pixels alone follow the header when there is no room for even one
  // colour more.
  if (l.cBits > 8 || cbAfter >= l.cbPixels + 4)
    return Fail(pWhy, Say("the %" PRIu64 " bytes after the bitmap header hold neither its colour table and pixels (%" PRIu64
                          ") nor its pixels alone (%" PRIu64 ")",
                          cbAfter, cbTable + l.cbPixels, l.cbPixels));
  // No colour table in the chunk: the movie's palette gives it.
  if (pPalette == nullptr)
    return Fail(pWhy, Say("the %u-bit bitmap has no colour table, and the movie has %s", l.cBits,
                          ctx.cPalettes == 0 ? "no palette" : "more than one palette"));
  const DWORD cEntries = PaletteEntryCount(*pPalette);
  if (cEntries < l.cColours)
    return Fail(pWhy, Say("the %u-bit bitmap has no colour table, and the movie's palette holds %u of its %" PRIu64
                          " colours",
                          l.cBits, cEntries, l.cColours));
  pc->fPalette = true;
  pc->offPixels = offTable;
  return true;
}

}  // namespace convert
