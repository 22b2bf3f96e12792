// A builder of movie files for tests, benchmarks, fuzz seeds and the bundled
// sample movies. Not part of the programs.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mb {

using Bytes = std::vector<uint8_t>;

// Appending fields to a byte vector.
void PutByte(Bytes& b, unsigned v);
void PutLE16(Bytes& b, unsigned v);
void PutLE32(Bytes& b, uint32_t v);
void PutBE16(Bytes& b, unsigned v);
void PutBE32(Bytes& b, uint32_t v);
void PutText(Bytes& b, std::string_view s);       // the characters, no length, no 0
void PutCounted(Bytes& b, std::string_view s);    // length byte and characters
void PutId(Bytes& b, std::string_view id4);       // four characters, blank-filled
void PutZeros(Bytes& b, size_t n);
void PokeLE32(Bytes& b, size_t at, uint32_t v);

// The start of the data of a named chunk, as it stands from chunk offset 8:
// the 4 unread bytes, then the chunk name (length byte, characters, a fill
// byte when the length is even). What follows is the payload, at E.
Bytes NamedData(std::string_view name);

struct Chunk {
  std::string id;         // four characters as they stand in the file
  Bytes data;             // the chunk data after the 8-byte header
  // Overrides for making damaged files; the defaults give a sound file.
  std::string listedId;   // the identifier in the contents entry ("" = id)
  int64_t listedLength = -1;   // the entry's length (-1 = 8 + data size)
  int64_t listedPosition = -1; // the entry's position (-1 = where it stands)
  int64_t headerSize = -1;     // the chunk header's size field (-1 = data size)
  bool listed = true;          // false: the chunk is in the file but not in the table
};

struct Movie {
  std::vector<Chunk> chunks;
  bool listCftc = true;       // the table of contents lists itself as its first entry
  int64_t riffSize = -1;      // the RIFF size field (-1 = file size - 8)
  bool endMarker = true;      // false: the table has no end marker entry
  uint32_t firstTocField = 0; // the unread field at file offset 20
};

// Lays out the RIFF header, the table of contents at offset 12 (entries
// from offset 24, then a 16-byte end marker of zeros), then the chunks, each
// at an even position.
Bytes Build(const Movie& movie);

// A movie with the given chunks and defaults elsewhere.
Bytes BuildChunks(const std::vector<Chunk>& chunks);

// A movie whose table is what is big: cEntries entries, not listing the
// table itself, all pointing at one "ver " chunk, entry i with the listed
// length i, so that line 0 tells the entries apart.
Bytes ManyEntries(uint32_t cEntries);

// Chunk data with plausible values for one kind of chunk, by its
// identifier as it stands in the file; empty for a kind it does not know.
// SampleDataHeaders knows "ver ", "mcnm", "qzcf", "qzcr", "qzsc" and
// "qztc"; SampleDataMedia knows "qzfm", "qztl", "qzlb", "qzac", "snd ",
// "dib ", "clut", "stxt", "pict", "scqz" and "STR#"/"str ". The seed picks
// among variants, so that a larger movie holds chunks that differ.
Bytes SampleDataHeaders(std::string_view id, unsigned seed);
Bytes SampleDataMedia(std::string_view id, unsigned seed);
// Either of the two.
Bytes SampleData(std::string_view id, unsigned seed);

bool WriteFile(const std::string& path, const Bytes& b);

}  // namespace mb
