// A sound's facts and waveform, from the WAV converter's parse of its
// sampled sound: per column of the picture the lowest and highest sample
// of its frames, of every channel, drawn about the middle line; the loop's
// frames on a band of their own colour.
#include "convert/sound.h"

#include <algorithm>

#include "decode/decode.h"

namespace decode {

namespace {
constexpr uint32_t BACKGROUND = 0xF4F4F4FF;
constexpr uint32_t LOOP_BACKGROUND = 0xFFE8B0FF;
constexpr uint32_t WAVE = 0x1F5FA8FF;
constexpr uint32_t MIDDLE = 0xB0B0B0FF;

void Put(PIXELS* ppx, uint32_t x, uint32_t y, uint32_t rgba) {
  uint8_t* p = ppx->At(x, y);
  p[0] = uint8_t(rgba >> 24), p[1] = uint8_t(rgba >> 16), p[2] = uint8_t(rgba >> 8), p[3] = uint8_t(rgba);
}
}  // namespace

bool DecodeSound(HPBYTE hpChunk, uint32_t cx, uint32_t cy, convert::SOUNDMEDIA* pf, PIXELS* ppx, std::string* pWhy) {
  const convert::ChunkView chunk = convert::ViewChunk(hpChunk);
  convert::SAMPLED s;
  if (!convert::ReadSampledSound(chunk, &s, pWhy)) return false;
  *pf = s;  // the facts of the WAV file, its loop in frames as its sampler chunk has it
  const uint64_t cbFrame = uint64_t{s.cChannels} * (s.cBits / 8);
  const uint32_t cColumns = std::max<uint32_t>(1, std::min(cx, s.cFrames));
  if (!NewPixels(cColumns, cy, BACKGROUND, ppx, pWhy)) return false;
  const std::span<const BYTE> samples = HpSpan(chunk.hp + static_cast<DWORD>(s.offSamples), s.cbSamples);
  const uint64_t cFrames = samples.size() / cbFrame;
  for (uint32_t x = 0; x < cColumns; ++x) {
    const uint64_t f0 = cFrames * x / cColumns, f1 = std::max(f0 + 1, cFrames * (x + 1) / cColumns);
    if (s.fLoop && f1 > s.dwLoopFirstFrame && f0 <= s.dwLoopLastFrame)
      for (uint32_t y = 0; y < cy; ++y) Put(ppx, x, y, LOOP_BACKGROUND);
    Put(ppx, x, cy / 2, MIDDLE);
    int lo = 32767, hi = -32768;
    for (uint64_t i = f0 * s.cChannels; i < f1 * s.cChannels && i * (s.cBits / 8) < samples.size(); ++i) {
      const int v =
          s.cBits == 8 ? (int{samples[i]} - 128) * 256 : static_cast<int16_t>(samples[2 * i] << 8 | samples[2 * i + 1]);
      lo = std::min(lo, v), hi = std::max(hi, v);
    }
    if (lo > hi) continue;
    // Sample value v at row (32767 - v) * (cy - 1) / 65535: the highest at the top.
    const auto row = [&](int v) { return static_cast<uint32_t>((int64_t{32767} - v) * (cy - 1) / 65535); };
    for (uint32_t y = row(hi); y <= row(lo); ++y) Put(ppx, x, y, WAVE);
  }
  return true;
}

}  // namespace decode
