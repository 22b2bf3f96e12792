// A sound resource's sampled sound as the WAV converter reads it: the one
// parse that the WAV file and the page's sound facts and waveform share.
#pragma once
#include <cstdint>
#include <string>

#include "parts.h"

namespace convert {

// The sampled sound as the WAV file needs it; offsets are chunk offsets.
struct SAMPLED {
  uint64_t offSamples = 0;
  uint32_t cChannels = 1;
  uint32_t cFrames = 0;
  uint32_t cBits = 8;
  uint32_t dwRate = 0;     // whole samples per second
  uint32_t dwLoopStart = 0;
  uint32_t dwLoopEnd = 0;
  uint8_t bBaseNote = 60;
  uint32_t cbSamples = 0;  // frames x channels x bytes a sample, inside the chunk
};
// Finds and reads the sampled sound of a "snd " chunk; false, with *pWhy,
// when it has none that a WAV file holds.
bool ReadSampledSound(const ChunkView& c, SAMPLED* ps, std::string* pWhy);

}  // namespace convert
