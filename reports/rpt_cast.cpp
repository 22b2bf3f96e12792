// The cast record array: the records are walked to the chunk's end and
// counted by cast member type.
#include "reports.h"

DWORD ChunkWalkEnd(HPBYTE hpFile) {
  // 8 + size wraps modulo 2^32, as every 32-bit sum does.
  const DWORD cbChunk = 8 + HpDword(hpFile, 4);
  const DWORD cbImage = HpAvail(hpFile);
  return cbChunk < cbImage ? cbChunk : cbImage;
}

namespace {
constexpr BYTE C_CAST_TYPES = 7;  // types 0 to 6 have a counter
}  // namespace

int16_t RptCastRecords(HPBYTE hpFile, int16_t line) {
  const DWORD dwEnd = ChunkWalkEnd(hpFile);
  line = WriteLine(line, "Cast record array");
  WORD wCast[C_CAST_TYPES] = {};
  // Each record is its length byte L and L bytes, the first of them its type.
  DWORD dwPos = ChunkNameEnd(hpFile);
  while (dwPos < dwEnd) {
    const BYTE wCastRecSize = HpByte(hpFile, dwPos);
    ++dwPos;
    if (wCastRecSize == 0) continue;
    // A type byte past the chunk's end belongs to no record of this chunk,
    // and a type without a counter is counted nowhere; the walk goes on by
    // the record's length either way.
    if (dwPos < dwEnd) {
      const BYTE bType = HpByte(hpFile, dwPos);
      if (bType < C_CAST_TYPES) ++wCast[bType];
    }
    if (dwEnd - dwPos <= wCastRecSize) break;
    dwPos += wCastRecSize;
  }
  line = WriteLine(line, "Bitmap Cast Members:  %i", wCast[1]);
  line = WriteLine(line, "Text Cast Members:    %i", wCast[3]);
  line = WriteLine(line, "Palette Cast Members: %i", wCast[4]);
  line = WriteLine(line, "Sound Cast Members:   %i", wCast[6]);
  return line;
}
