// Where a picture chunk's record stands, as the PICT converter takes it:
// the place the preview decoder reads the same record from.
#pragma once
#include <cstdint>

#include "parts.h"

namespace convert {

// The chunk offset of the picture record: right after the chunk header or
// after the chunk name, where its size, frame and version opcode fit; 0
// when neither place holds one.
uint64_t PictureRecordAt(const ChunkView& chunk);

}  // namespace convert
