// A sound resource's sampled sound as the WAV converter reads it: the one
// parse that the WAV file, the reporter's media facts and the page's sound
// facts and waveform share.
#pragma once
#include <cstdint>
#include <string>

#include "convert/media.h"
#include "convert/parts.h"

namespace convert {

// The sampled sound as the WAV file needs it: what the reporter is told
// (the loop in frames among it), and where the samples lie (chunk offsets).
struct SAMPLED : SOUNDMEDIA {
  uint64_t offSamples = 0;
  uint8_t bBaseNote = 60;
  uint32_t cbSamples = 0;  // frames x channels x bytes a sample, inside the chunk
};
// Finds and reads the sampled sound of a "snd " chunk; false, with *pWhy,
// when it has none that a WAV file holds (*ps then has what was read).
bool ReadSampledSound(const ChunkView& c, SAMPLED* ps, std::string* pWhy);

}  // namespace convert
