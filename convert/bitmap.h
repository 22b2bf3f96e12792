// A bitmap cast member's layout and the colours it takes: what the BMP
// converter, the reporter's media facts and the preview decoder all read,
// so that they agree.
#pragma once
#include <cstdint>
#include <string>

#include "convert/media.h"
#include "convert/parts.h"

namespace convert {

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t CB_INFO_HEADER = 40;  // the later headers (108, 124 bytes) begin the same way

// The layout of the bitmap after the chunk name, from its header: what the
// reporter is told (fColourTable: whether the chunk holds its colours), and
// where the parts lie.
struct DIBLAYOUT : BITMAPMEDIA {
  uint64_t cbMasks = 0;  // the three bit-field masks after a 40-byte header
  uint64_t cbPixels = 0;
  uint64_t offTable = 0;  // the chunk offset of the colour table (or of the pixels without one)
  uint64_t cbAfter = 0;   // the chunk's bytes from there on

  // The chunk offset of the pixels.
  uint64_t OffPixels() const { return offTable + (fColourTable ? 4 * cColours : 0); }
};
// Reads and checks the bitmap header of the chunk, and decides whether the
// chunk holds its colour table; false, with *pWhy, when the bitmap is not
// one a BMP file holds.
bool ReadBitmapLayout(const ChunkView& c, DIBLAYOUT* pl, std::string* pWhy);

// A bitmap without a colour table of its own takes the colours of the
// movie's one palette (pPalette, or null); false, with *pWhy, when there is
// none or it holds too few colours.
bool CheckBitmapPalette(const DIBLAYOUT& l, const ChunkView* pPalette, const MovieContext& ctx, std::string* pWhy);

}  // namespace convert
