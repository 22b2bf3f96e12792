// A builder of movie files for tests, benchmarks, fuzz seeds and the bundled
// sample movies. Not part of the programs.
#pragma once
#include <cstdint>
#include <functional>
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
void PutText(Bytes& b, std::string_view s);     // the characters, no length, no 0
void PutCounted(Bytes& b, std::string_view s);  // length byte and characters
void PutId(Bytes& b, std::string_view id4);     // four characters, blank-filled
void PutZeros(Bytes& b, size_t n);
void PokeLE32(Bytes& b, size_t at, uint32_t v);

// The 40 bytes of a BITMAPINFOHEADER, little-endian as on the PC, with one
// plane, 72 pixels per inch and clrUsed colours (256 unless given); biSize
// other than 40 makes a damaged header.
void PutBitmapInfoHeader(Bytes& b, int32_t width, int32_t height, unsigned bits, uint32_t compression,
                         uint32_t sizeImage, uint32_t biSize = 40, uint32_t clrUsed = 256);

// The start of the data of a named chunk, as it stands from chunk offset 8:
// the 4 unread bytes, then the chunk name (length byte, characters, a fill
// byte when the length is even). What follows is the payload, at E.
Bytes NamedData(std::string_view name);

struct Chunk {
  std::string id;  // four characters as they stand in the file
  Bytes data;      // the chunk data after the 8-byte header
  // Overrides for making damaged files; the defaults give a sound file.
  std::string listedId;         // the identifier in the contents entry ("" = id)
  int64_t listedLength = -1;    // the entry's length (-1 = 8 + data size)
  int64_t listedPosition = -1;  // the entry's position (-1 = where it stands)
  int64_t headerSize = -1;      // the chunk header's size field (-1 = data size)
  bool listed = true;           // false: the chunk is in the file but not in the table
};

struct Movie {
  std::vector<Chunk> chunks;
  bool listCftc = true;        // the table of contents lists itself as its first entry
  int64_t riffSize = -1;       // the RIFF size field (-1 = file size - 8)
  bool endMarker = true;       // false: the table has no end marker entry
  uint32_t firstTocField = 0;  // the unread field at file offset 20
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
// The sample movie of decodable media: a tone as a standard 8-bit sound and
// as an extended 16-bit stereo one, a palette, a bitmap with its colours
// and one that takes the palette's, a version 2 picture, a styled text and
// a string with Mac Roman characters, and the movie's name.
Movie MediaMovie();

// ---- decodable media (media.cpp): chunk data from offset 8, after a chunk name ----
// A sound resource with one sampled sound.
struct Sound {
  unsigned format = 2;         // 1: the sampled synthesiser as its one modifier; 2 (or any other): a reference count
  bool extended = false;       // the extended header (channels, frames, sample size) instead of the standard one
  uint32_t rate = 0x56EE8BA3;  // 16.16 samples per second: 22254.545
  unsigned channels = 1;       // kept by the extended header only
  unsigned bits = 8;           // likewise: 8 or 16
  uint32_t loopStart = 0;
  uint32_t loopEnd = 0;
  unsigned headerCommand = 0x8051;  // the one command, naming the header; 0: none, the header follows
  unsigned cbGap = 0;               // bytes of 0xEE between the commands and the header
  Bytes samples;                    // as stored: 8 bits offset binary, 16 bits big-endian, frames interleaved
};
Bytes SoundData(std::string_view name, const Sound& s);
// A sine tone of cFrames frames in the stored form of bits (8 or 16), each
// further channel a fifth above the one before.
Bytes ToneSamples(uint32_t cFrames, unsigned channels, unsigned bits, double dRate, double dHz);

// A bitmap: its 40-byte header, colour table and pixels as stored.
struct Bitmap {
  int32_t width = 0;
  int32_t height = 0;
  unsigned bits = 8;
  uint32_t compression = 0;       // 0 none, 1 8-bit run lengths
  std::vector<uint32_t> colours;  // 0x00RRGGBB each; empty: the chunk holds no colour table
  uint32_t clrUsed = 0;
  Bytes pixels;  // biSizeImage is their size
};
Bytes BitmapData(std::string_view name, const Bitmap& bm);
// Pixel rows bottom-up (top-down for a negative height), each filled out to
// 32 bits, from pixel(x, y) (y = 0 the top row): a colour index, or
// 0xRRGGBB for 24 bits and more.
Bytes BitmapPixels(int32_t width, int32_t height, unsigned bits,
                   const std::function<uint32_t(int32_t, int32_t)>& pixel);
// The same 8-bit pixels as run lengths, rows bottom-up, an end of line
// each, then the end of the bitmap.
Bytes RunLength8(int32_t width, int32_t height, const std::function<uint32_t(int32_t, int32_t)>& pixel);

struct RGB16 {
  unsigned r, g, b;
};
Bytes PaletteData(std::string_view name, const std::vector<RGB16>& colours);

// Picture records (no chunk name): version 1 with a painted rectangle;
// version 2 with an 8-bit indexed pixel map, packed, of the given colours.
Bytes PictureV1(int16_t width, int16_t height);
Bytes PictureV2(int16_t width, int16_t height, const std::vector<RGB16>& colours,
                const std::function<uint32_t(int32_t, int32_t)>& index);

// A styled text (Mac Roman bytes) and one style run of format information.
Bytes StyledTextData(std::string_view name, std::string_view text);

bool WriteFile(const std::string& path, const Bytes& b);

}  // namespace mb
