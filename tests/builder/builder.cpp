// The movie builder: RIFF header, table of contents and chunks.
#include "tests/builder/builder.h"

#include <cstdio>

namespace mb {

void PutByte(Bytes& b, unsigned v) { b.push_back(static_cast<uint8_t>(v)); }
void PutLE16(Bytes& b, unsigned v) {
  PutByte(b, v & 0xFF);
  PutByte(b, (v >> 8) & 0xFF);
}
void PutLE32(Bytes& b, uint32_t v) {
  PutLE16(b, v & 0xFFFF);
  PutLE16(b, v >> 16);
}
void PutBE16(Bytes& b, unsigned v) {
  PutByte(b, (v >> 8) & 0xFF);
  PutByte(b, v & 0xFF);
}
void PutBE32(Bytes& b, uint32_t v) {
  PutBE16(b, v >> 16);
  PutBE16(b, v & 0xFFFF);
}
void PutText(Bytes& b, std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }
// The length goes into one byte, so s can hold at most 255 characters if the byte is to match the
// text.
void PutCounted(Bytes& b, std::string_view s) {
  PutByte(b, static_cast<unsigned>(s.size()));
  PutText(b, s);
}
// Writes exactly four bytes: a shorter id is filled with spaces, so "ver" becomes "ver ", and a
// longer one is cut.
void PutId(Bytes& b, std::string_view id4) {
  for (size_t i = 0; i < 4; ++i) PutByte(b, i < id4.size() ? static_cast<uint8_t>(id4[i]) : ' ');
}
void PutZeros(Bytes& b, size_t n) { b.insert(b.end(), n, 0); }
// Overwrites four bytes already in b and never grows it, so at + 4 must not exceed b.size().
void PokeLE32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes 40 bytes whatever biSize says, so a caller can store a header size that disagrees with
// the real one.
void PutBitmapInfoHeader(Bytes& b, int32_t width, int32_t height, unsigned bits, uint32_t compression,
                         uint32_t sizeImage, uint32_t biSize, uint32_t clrUsed) {
  PutLE32(b, biSize);
  PutLE32(b, static_cast<uint32_t>(width));
  PutLE32(b, static_cast<uint32_t>(height));
  PutLE16(b, 1);
  PutLE16(b, bits);
  PutLE32(b, compression);
  PutLE32(b, sizeImage);
  PutLE32(b, 2835);  // 72 pixels per inch
  PutLE32(b, 2835);
  PutLE32(b, clrUsed);
  PutLE32(b, 0);
}

// For "ab" the length byte and characters take 3 bytes, so one zero follows; "abc" takes 4 and
// needs none.
Bytes NamedData(std::string_view name) {
  Bytes b;
  PutZeros(b, 4);
  PutCounted(b, name);
  if (name.size() % 2 == 0) PutByte(b, 0);  // the length byte and the characters fill out to even
  return b;
}

// Table entries need chunk positions that are known only once the chunks are written, so the table
// is first reserved as zeros and then overwritten in place.
Bytes Build(const Movie& movie) {
  std::vector<const Chunk*> listed;
  for (const Chunk& c : movie.chunks)
    if (c.listed) listed.push_back(&c);
  const size_t cEntries = listed.size() + (movie.listCftc ? 1 : 0);
  // The 4 is firstTocField; three entries and an end marker give 4 + 48 + 16 = 68.
  const size_t cbToc = 4 + 16 * cEntries + (movie.endMarker ? 16 : 0);

  Bytes b;
  PutText(b, "RIFF");
  PutLE32(b, 0);  // filled in below
  PutText(b, "RMMP");
  PutText(b, "cftc");
  PutLE32(b, static_cast<uint32_t>(cbToc));
  PutLE32(b, movie.firstTocField);
  const size_t offEntries = b.size();
  // An end marker is the last 16 of these zeros, which no entry overwrites.
  PutZeros(b, cbToc - 4);

  std::vector<size_t> rgPos;
  for (const Chunk& c : movie.chunks) {
    // The pad comes before the position is taken, and no chunk's size counts it.
    if (b.size() % 2) PutByte(b, 0);
    rgPos.push_back(b.size());
    PutId(b, c.id);
    // A negative headerSize means the real size; any other value is stored as given, while the
    // data is still written whole.
    PutLE32(b, c.headerSize >= 0 ? static_cast<uint32_t>(c.headerSize) : static_cast<uint32_t>(c.data.size()));
    b.insert(b.end(), c.data.begin(), c.data.end());
  }
  if (b.size() % 2) PutByte(b, 0);

  size_t offEntry = offEntries;
  // Entries fill the reserved room in order; the calls must number cEntries, as std::copy cannot
  // extend b.
  auto putEntry = [&](std::string_view id, uint32_t len, uint32_t pos) {
    Bytes e;
    PutId(e, id);
    PutLE32(e, len);
    PutLE32(e, 0);
    PutLE32(e, pos);
    std::copy(e.begin(), e.end(), b.begin() + offEntry);
    offEntry += 16;
  };
  if (movie.listCftc) putEntry("cftc", static_cast<uint32_t>(8 + cbToc), 12);
  size_t iChunk = 0;
  for (const Chunk& c : movie.chunks) {
    // rgPos also covers unlisted chunks, so the index has to advance before the skip.
    const size_t pos = rgPos[iChunk++];
    if (!c.listed) continue;
    putEntry(c.listedId.empty() ? c.id : c.listedId,
             c.listedLength >= 0 ? static_cast<uint32_t>(c.listedLength) : static_cast<uint32_t>(8 + c.data.size()),
             c.listedPosition >= 0 ? static_cast<uint32_t>(c.listedPosition) : static_cast<uint32_t>(pos));
  }
  // Done last, when b has its final size; the RIFF size leaves out the first 8 bytes.
  PokeLE32(b, 4, movie.riffSize >= 0 ? static_cast<uint32_t>(movie.riffSize) : static_cast<uint32_t>(b.size() - 8));
  return b;
}

Bytes BuildChunks(const std::vector<Chunk>& chunks) {
  Movie m;
  m.chunks = chunks;
  return Build(m);
}

// Every entry points at the single chunk after the table, and its length field is its own index.
Bytes ManyEntries(uint32_t cEntries) {
  Bytes b;
  PutText(b, "RIFF");
  PutLE32(b, 0);
  PutText(b, "RMMPcftc");
  PutLE32(b, 4 + 16 * cEntries + 16);
  PutLE32(b, 0);
  // For two entries: 24 bytes up to the first entry, 32 of entries and 16 of end marker put the
  // chunk at 72.
  const uint32_t posChunk = 24 + 16 * cEntries + 16;
  for (uint32_t i = 0; i < cEntries; ++i) {
    PutId(b, "ver ");
    PutLE32(b, i);
    PutLE32(b, 0);
    PutLE32(b, posChunk);
  }
  PutZeros(b, 16);
  PutId(b, "ver ");
  PutLE32(b, 4);
  PutLE32(b, 0x104);
  PokeLE32(b, 4, static_cast<uint32_t>(b.size() - 8));
  return b;
}

Bytes SampleData(std::string_view id, unsigned seed) {
  Bytes b = SampleDataHeaders(id, seed);
  if (b.empty()) b = SampleDataMedia(id, seed);
  return b;
}

bool WriteFile(const std::string& path, const Bytes& b) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  // fclose runs first so that the file is closed even after a short write; it can also report a
  // failed flush.
  return std::fclose(f) == 0 && ok;
}

}  // namespace mb
