// The sound resource: a Macintosh 'snd ' resource after the chunk name, in
// its format-1 layout or, for every other format value, the second layout
// with a sampled-sound header after the sound commands.
#include "reports.h"

namespace {
// 65536 x 1011.566...: the 16.16 rate in units of about a thousand samples
// per second, so 22254.545 shows as 22.
constexpr DWORD DW_RATE_DIVISOR = 66294000;
}  // namespace

int16_t RptSound(HPBYTE hpFile, int16_t line) {
  const HPBYTE hpRes = hpFile + ChunkNameEnd(hpFile);
  const int16_t wFormat = static_cast<int16_t>(HpWordBE(hpRes));
  line = WriteLine(line, "Format %i Sound Resource", wFormat);
  if (wFormat == 1) {
    // The counts are signed; the offsets they give are 32-bit and wrap.
    const int16_t k = static_cast<int16_t>(HpWordBE(hpRes, 2));
    line = WriteLine(line, "# of modifiers/synths: %i", k);
    line = WriteLine(line, "# of sound commands: %i", HpWordBE(hpRes, 4 + 6 * static_cast<DWORD>(k)));
    return line;
  }
  const int16_t c = static_cast<int16_t>(HpWordBE(hpRes, 4));
  line = WriteLine(line, "# of sound commands: %i", c);
  // The sampled-sound lines are written for every header, however many
  // samples it counts.
  const HPBYTE hpHeader = hpRes + (6 + 8 * static_cast<DWORD>(c));
  line = WriteLine(line, "# of samples: %li", HpDwordBE(hpHeader, 4));
  line = WriteLine(line, "sampling rate: %likHz", HpDwordBE(hpHeader, 8) / DW_RATE_DIVISOR);
  line = WriteLine(line, "start of sampling loop: %li", HpDwordBE(hpHeader, 12));
  line = WriteLine(line, "end of sampling loop: %li", HpDwordBE(hpHeader, 16));
  return line;
}
