// A picture record as a PICT file: 512 bytes of zeros, then the record.
// The record stands right after the chunk header or after a chunk name; it
// is taken where its size, its frame and its version opcode fit.
#include "convert/media.h"
#include "convert/parts.h"

namespace convert {

namespace {

constexpr size_t CB_PICT_PREFIX = 512;
constexpr uint64_t CB_RECORD_START = 2 + 8;  // the size and the frame (top, left, bottom, right)

// The version of the picture record at chunk offset off: 1 or 2 when its
// size and a frame of at least one pixel stand there, then the version 1
// opcode (11 01) or the version 2 opcode with its header opcode
// (00 11 02 FF 0C 00), all inside the chunk; 0 otherwise. A version 1
// record's size is its own, so it must fit too.
int RecordVersionAt(const ChunkView& c, uint64_t off) {
  if (!c.Holds(off, CB_RECORD_START + 2)) return 0;
  const auto field = [&](uint64_t at) { return static_cast<int16_t>(BE16(c, off + at)); };
  if (field(6) <= field(2) || field(8) <= field(4)) return 0;
  const auto byte = [&](uint64_t at) { return HpByte(c.hp, static_cast<DWORD>(off + at)); };
  if (byte(10) == 0x11 && byte(11) == 0x01) {
    const WORD cbRecord = BE16(c, off);
    return cbRecord > CB_RECORD_START + 2 && c.Holds(off, cbRecord) ? 1 : 0;
  }
  return c.Holds(off, CB_RECORD_START + 6) && BE16(c, off + 10) == 0x0011 && BE16(c, off + 12) == 0x02FF &&
                 BE16(c, off + 14) == 0x0C00
             ? 2
             : 0;
}

// Finds the record: after the chunk header, or after the chunk name.
PICTUREMEDIA FindRecord(const ChunkView& c) {
  PICTUREMEDIA m;
  for (const uint64_t off : {uint64_t{8}, uint64_t{c.NameEnd()}}) {
    m.iVersion = RecordVersionAt(c, off);
    if (m.iVersion == 0) continue;
    m.fRecord = true;
    m.offRecord = static_cast<uint32_t>(off);
    for (int i = 0; i < 4; ++i) m.rgFrame[i] = static_cast<int16_t>(BE16(c, off + 2 + 2 * uint64_t(i)));
    return m;
  }
  m.strRefused = "no picture record after the chunk header or the chunk name";
  return m;
}

}  // namespace

PICTUREMEDIA ReadPictureMedia(HPBYTE hpChunk) { return FindRecord(ViewChunk(hpChunk)); }

Conversion PictureToPict(const ChunkView& chunk) {
  const PICTUREMEDIA m = FindRecord(chunk);
  if (!m.fRecord) return RawData(chunk, m.strRefused);
  Conversion conv;
  conv.format = "pict";
  conv.ext = ".pict";
  conv.bytes.Append(std::vector<uint8_t>(CB_PICT_PREFIX, 0));
  conv.bytes.AppendImage(chunk.hp + m.offRecord, static_cast<DWORD>(chunk.End() - m.offRecord));
  return conv;
}

}  // namespace convert
