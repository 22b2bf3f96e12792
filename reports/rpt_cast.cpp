// The cast record array: the records are walked to the chunk's end and
// counted by cast member type.
#include "reports/reports.h"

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
  // The counters are 16 bits; they are kept in 32 so that a finding can
  // tell when one wraps.
  DWORD cCast[C_CAST_TYPES] = {};
  DWORD cUntyped = 0;
  DWORD offRunsPast = 0;
  // Each record is its length byte L and L bytes, the first of them its type.
  DWORD dwPos = AfterName(hpFile) - hpFile;
  while (dwPos < dwEnd) {
    const BYTE wCastRecSize = HpByte(hpFile, dwPos);
    ++dwPos;
    if (wCastRecSize == 0) continue;
    // A type byte past the chunk's end belongs to no record of this chunk,
    // and a type without a counter is counted nowhere; the walk goes on by
    // the record's length either way.
    if (dwPos < dwEnd) {
      const BYTE bType = HpByte(hpFile, dwPos);
      if (bType < C_CAST_TYPES)
        ++cCast[bType];
      else
        ++cUntyped;
    }
    if (dwEnd - dwPos <= wCastRecSize) {
      if (dwEnd - dwPos < wCastRecSize) offRunsPast = dwPos - 1;
      break;
    }
    dwPos += wCastRecSize;
  }
  WORD wCast[C_CAST_TYPES];
  for (BYTE bType = 0; bType < C_CAST_TYPES; ++bType) wCast[bType] = static_cast<WORD>(cCast[bType]);
  if (FieldsWanted()) {
    FieldArray("type_counts");
    for (WORD w : wCast) Field(nullptr, w);
    FieldEnd();
    for (BYTE bType = 0; bType < C_CAST_TYPES; ++bType)
      if (cCast[bType] > 0xFFFF)
        Problem("%u records of type %u; the 16-bit count shows %u", cCast[bType], bType, wCast[bType]);
    if (cUntyped) Problem("%u records of a type of 7 or more, which no count takes", cUntyped);
    if (offRunsPast) CheckInChunk(hpFile + offRunsPast, 1u + HpByte(hpFile, offRunsPast), "the last record");
  }
  line = WriteLine(line, "Bitmap Cast Members:  %i", Field("bitmap_members", wCast[1]));
  line = WriteLine(line, "Text Cast Members:    %i", Field("text_members", wCast[3]));
  line = WriteLine(line, "Palette Cast Members: %i", Field("palette_members", wCast[4]));
  line = WriteLine(line, "Sound Cast Members:   %i", Field("sound_members", wCast[6]));
  return line;
}
