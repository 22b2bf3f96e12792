// What the converters read of a sound, a bitmap and a picture before they
// convert it: the one parse each converter makes, given to the reporter too,
// so that a report of a chunk says what its file will be. A chunk that its
// converter refuses has the facts read up to the refusal and its reason.
#pragma once
#include <cstdint>
#include <string>

#include "movie/image.h"

namespace convert {

// A sampled sound ("snd "), as the WAV converter reads it.
struct SOUNDMEDIA {
  bool fHeader = false;  // a sampled-sound header was found; the rest is read from it
  uint8_t bEncode = 0;   // 0x00 standard, 0xFF extended, 0xFE compressed, or another
  uint32_t dwRate = 0;   // whole samples per second, the 16.16 rate rounded (the WAV file's)
  bool fCounts = false;  // channels and frames were read (1 channel in the standard form)
  uint32_t cChannels = 0;
  uint32_t cFrames = 0;
  bool fSampleSize = false;  // the sample size was read (8 bits in the standard form)
  uint32_t cBits = 0;
  uint32_t dwLoopStart = 0;  // the loop as stored: byte numbers in the samples
  uint32_t dwLoopEnd = 0;
  bool fLoop = false;  // a loop the WAV file carries, frames [first, last]
  uint32_t dwLoopFirstFrame = 0;
  uint32_t dwLoopLastFrame = 0;
  std::string strRefused;  // why the converter writes the chunk raw; empty when it converts it
};
SOUNDMEDIA ReadSoundMedia(HPBYTE hpChunk);

// A bitmap ("dib "), as the BMP converter reads its header.
struct BITMAPMEDIA {
  bool fHeader = false;  // the 40 bytes of an information header lie in the chunk
  uint32_t cbHeader = 0;
  int32_t lWidth = 0;
  int32_t lHeight = 0;  // negative: stored top-down
  uint32_t cBits = 0;
  uint32_t dwCompression = 0;
  uint64_t cColours = 0;      // entries of its colour table (by biClrUsed, or 2^bits for 8 bits or fewer)
  bool fColourTable = false;  // the chunk holds them; otherwise the movie's one palette gives them
  std::string strRefused;     // why the chunk itself cannot be a BMP file; empty when it fits
};
BITMAPMEDIA ReadBitmapMedia(HPBYTE hpChunk);

// A picture ("pict"), as the PICT converter finds its record.
struct PICTUREMEDIA {
  bool fRecord = false;     // a record was found; the rest is read from it
  uint32_t offRecord = 0;   // its chunk offset: 8, or just past the chunk name
  int16_t rgFrame[4] = {};  // top, left, bottom, right
  int iVersion = 0;         // 1 or 2
  std::string strRefused;
};
PICTUREMEDIA ReadPictureMedia(HPBYTE hpChunk);

}  // namespace convert
