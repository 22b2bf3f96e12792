// The chunks an extraction writes: those the table of contents lists, each
// once however often it is listed; or, for a corrupt movie that is
// salvaged, those found one after the other from offset 12.
#pragma once
#include <cstdint>
#include <vector>

#include "convert/convert.h"

struct CHUNKREF {
  DWORD ndx;   // the index its file is named by: its first entry, or its place in the walk
  DWORD ckid;  // normalised identifier
  DWORD dwPosition;
  DWORD cbSize;  // the size field of its header
};

struct CHUNKLIST {
  std::vector<CHUNKREF> rgChunks;
  std::vector<uint32_t> rgEntryChunk;  // for each contents entry, its chunk in rgChunks (listed chunks only)
  convert::MovieContext ctx;           // the palettes of the movie, for its bitmaps
};

// The chunks of a movie that loaded, in the order of their first entries.
CHUNKLIST ListedChunks(HPBYTE hpFile);
// The chunks from offset 12 on, each at the end of the one before (filled
// out to an even offset), as long as each header lies whole in the image.
CHUNKLIST SalvagedChunks(HPBYTE hpFile);
