// Plausible chunk data for the movie header, cast, score and time-code kinds.
#include <array>
#include <vector>

#include "tests/builder/builder.h"

namespace mb {

namespace {

constexpr std::array<const char*, 5> k_rgMovieNames = {"Zorvi Tour", "Gallery of Tiles", "Intro", "Sound Check 2",
                                                       "Kiosk Attract Loop"};

// An update block: its data go to the tape at 2 x wWordOffset beyond the
// previous block's position; wWords words of data follow.
struct BLOCK {
  unsigned wWords;
  unsigned wWordOffset;
};

// One frame: its size, then its blocks with data bytes that count up.
void PutFrame(Bytes& b, const std::vector<BLOCK>& rgBlocks) {
  unsigned cb = 2;
  for (const BLOCK& blk : rgBlocks) cb += 2 + 2 * blk.wWords;
  PutBE16(b, cb);
  for (const BLOCK& blk : rgBlocks) {
    PutByte(b, blk.wWords);
    PutByte(b, blk.wWordOffset);
    for (unsigned i = 0; i < 2 * blk.wWords; ++i) PutByte(b, i + 1);
  }
}

}  // namespace

Bytes SampleDataHeaders(std::string_view id, unsigned seed) {
  if (id == "ver ") {
    Bytes b;
    constexpr std::array<uint32_t, 3> k_rgVersions = {0x104, 0x103, 0x2000A};
    PutLE32(b, k_rgVersions[seed % k_rgVersions.size()]);
    return b;
  }
  if (id == "mcnm") return NamedData(k_rgMovieNames[seed % k_rgMovieNames.size()]);
  if (id == "qzcf") {
    Bytes b = NamedData("");
    PutBE16(b, 0);                         // not read
    PutBE16(b, seed % 2 ? 0x404 : 0x407);  // file version
    PutBE16(b, 0);                         // movie rectangle: top, left, bottom, right
    PutBE16(b, 0);
    PutBE16(b, seed % 3 ? 480 : 342);
    PutBE16(b, seed % 3 ? 640 : 512);
    PutBE16(b, 1);  // cast array: first and last entry
    PutBE16(b, 48 + 16 * (seed % 8));
    PutByte(b, 15 + 5 * (seed % 4));  // initial frame rate
    PutZeros(b, 11);
    PutBE16(b, seed % 2 ? 4 : 8);  // bit depth
    PutZeros(b, 2);
    return b;
  }
  if (id == "qzcr") {
    // Cast members of every kind, with empty slots (length 0) between them.
    constexpr std::array<unsigned, 9> k_rgTypes = {1, 1, 3, 4, 6, 0, 1, 2, 5};
    Bytes b = NamedData("Cast");
    const unsigned cRecords = 12 + seed % 20;
    for (unsigned i = 0; i < cRecords; ++i) {
      if ((i + seed) % 5 == 4) {
        PutByte(b, 0);
        continue;
      }
      const unsigned cbRest = 6 + (i * 7 + seed) % 24;
      PutByte(b, 1 + cbRest);
      PutByte(b, k_rgTypes[(i + seed) % k_rgTypes.size()]);
      for (unsigned j = 0; j < cbRest; ++j) PutByte(b, j);
    }
    return b;
  }
  if (id == "qzsc") {
    // A first frame that fills the channels and the palette, then frames that
    // move a sprite channel, with a palette change now and then.
    Bytes frames;
    PutFrame(frames, {{8, 0}, {8, 8}, {12, 8}});
    const unsigned cFrames = 5 + seed % 30;
    for (unsigned i = 1; i < cFrames; ++i) {
      if (i % 7 == 0)
        PutFrame(frames, {{1, 2}, {4, 6}, {3, 14}});
      else if (i % 3 == 0)
        PutFrame(frames, {});
      else
        PutFrame(frames, {{3, 16 + (i % 4) * 12}});
    }
    Bytes b = NamedData("Score");
    PutBE32(b, static_cast<uint32_t>(4 + frames.size()));
    b.insert(b.end(), frames.begin(), frames.end());
    return b;
  }
  if (id == "qztc") {
    const unsigned cFrames = 20 + (seed * 11) % 40;
    Bytes b = NamedData("");
    PutBE32(b, cFrames);
    PutZeros(b, 6);
    PutByte(b, 1);                                                          // active
    PutByte(b, cFrames % 2);                                                // filled
    for (unsigned i = 0; i < cFrames; ++i) PutBE16(b, i * (4 + seed % 3));  // ticks
    return b;
  }
  return {};
}

}  // namespace mb
