// A bitmap cast member's layout and the colours it takes: what the BMP
// converter and the preview decoder both read, so that the two agree.
#pragma once
#include <cstdint>
#include <string>

#include "parts.h"

namespace convert {

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t CB_INFO_HEADER = 40;  // the later headers (108, 124 bytes) begin the same way

// The layout of the bitmap after the chunk name, from its header.
struct DIBLAYOUT {
  uint32_t cbHeader = 0;
  uint32_t cBits = 0;
  int32_t lWidth = 0;
  int32_t lHeight = 0;     // negative: rows run top-down
  uint32_t dwCompression = 0;
  uint64_t cbMasks = 0;    // the three bit-field masks after a 40-byte header
  uint64_t cColours = 0;   // entries of the colour table
  uint64_t cbPixels = 0;
};
// Reads and checks the bitmap header of the chunk; false, with *pWhy, when
// the bitmap is not one a BMP file holds.
bool ReadBitmapLayout(const ChunkView& c, DIBLAYOUT* pl, std::string* pWhy);

// Where a bitmap's colours and pixels are: its own colour table (none for
// more than 8 bits a pixel), or, when the chunk holds the pixels alone, the
// movie's one palette. Chunk offsets.
struct BITMAPCOLOURS {
  bool fPalette = false;   // the colours are the movie palette's first cColours
  uint64_t offTable = 0;   // the chunk's own table (fPalette false), 4 bytes B, G, R, 0 an entry
  uint64_t offPixels = 0;
};
// The one choice of a bitmap's colours; false, with *pWhy, when the chunk
// holds neither table and pixels nor the pixels alone with a palette to
// take the colours from. pPalette: the movie's one palette chunk, or null.
bool ChooseBitmapColours(const ChunkView& chunk, const DIBLAYOUT& l, const ChunkView* pPalette,
                         const MovieContext& ctx, BITMAPCOLOURS* pc, std::string* pWhy);

}  // namespace convert
