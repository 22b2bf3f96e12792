// A picture record as a PICT file: 512 bytes of zeros, then the record.
// The record stands right after the chunk header or after a chunk name; it
// is taken where its size, its frame and its version opcode fit.
#include "picture.h"

namespace convert {

namespace {

constexpr size_t CB_PICT_PREFIX = 512;
constexpr uint64_t CB_RECORD_START = 2 + 8;  // the size and the frame (top, left, bottom, right)

// True when a picture record starts at chunk offset off: its size and a
// frame of at least one pixel, then the version 1 opcode (11 01) or the
// version 2 opcode with its header opcode (00 11 02 FF 0C 00), all inside
// the chunk. A version 1 record's size is its own, so it must fit too.
bool IsRecordAt(const ChunkView& c, uint64_t off) {
  if (!c.Holds(off, CB_RECORD_START + 2)) return false;
  const auto field = [&](uint64_t at) { return static_cast<int16_t>(BE16(c, off + at)); };
  if (field(6) <= field(2) || field(8) <= field(4)) return false;
  const auto byte = [&](uint64_t at) { return HpByte(c.hp, static_cast<DWORD>(off + at)); };
  if (byte(10) == 0x11 && byte(11) == 0x01) {
    const WORD cbRecord = BE16(c, off);
    return cbRecord > CB_RECORD_START + 2 && c.Holds(off, cbRecord);
  }
  return c.Holds(off, CB_RECORD_START + 6) && BE16(c, off + 10) == 0x0011 && BE16(c, off + 12) == 0x02FF &&
         BE16(c, off + 14) == 0x0C00;
}

}  // namespace

uint64_t PictureRecordAt(const ChunkView& chunk) {
  for (const uint64_t off : {uint64_t{8}, uint64_t{chunk.NameEnd()}})
    if (IsRecordAt(chunk, off)) return off;
  return 0;
}

Conversion PictureToPict(const ChunkView& chunk) {
  const uint64_t off = PictureRecordAt(chunk);
  if (off == 0) return RawData(chunk, "no picture record after the chunk header or the chunk name");
  Conversion conv;
  conv.format = "pict";
  conv.ext = ".pict";
  conv.bytes.Append(std::vector<uint8_t>(CB_PICT_PREFIX, 0));
  conv.bytes.AppendImage(chunk.hp + static_cast<DWORD>(off), static_cast<DWORD>(chunk.End() - off));
  return conv;
}

}  // namespace convert
