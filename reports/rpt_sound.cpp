// The sound resource: a Macintosh 'snd ' resource after the chunk name, in
// its format-1 layout or, for every other format value, the second layout
// with a sampled-sound header after the sound commands.
#include "reports/reports.h"

namespace {
// 65536 x 1011.566...: the 16.16 rate in units of about a thousand samples
// per second, so 22254.545 shows as 22.
constexpr DWORD DW_RATE_DIVISOR = 66294000;
constexpr double D_FIXED_ONE = 65536.0;     // 1.0 as a 16.16 number
constexpr DWORD CB_SOUND_HEADER_READ = 16;  // from the sample count to the loop end
constexpr DWORD CB_STANDARD_HEADER = 22;    // with the encoding and base frequency bytes
constexpr BYTE B_STANDARD_ENCODING = 0;     // one byte per sample follows the header

// Findings about the sampled-sound header at hpHeader: its place, and loop
// points and samples that do not fit.
void CheckSampledSound(HPBYTE hpHeader, int32_t cSamples, int32_t lLoopStart, int32_t lLoopEnd) {
  CheckInChunk(hpHeader + 4, CB_SOUND_HEADER_READ, "the sampled-sound header");
  if (lLoopStart > lLoopEnd) Problem("the sampling loop starts at %d, after its end at %d", lLoopStart, lLoopEnd);
  if (cSamples >= 0 && lLoopEnd > cSamples)
    Problem("the sampling loop ends at %d, past the %d samples", lLoopEnd, cSamples);
  if (cSamples > 0 && HpByte(hpHeader, 20) == B_STANDARD_ENCODING)
    CheckInChunk(hpHeader + CB_STANDARD_HEADER, static_cast<uint64_t>(cSamples), "the samples of the sample count");
}
}  // namespace

int16_t RptSound(HPBYTE hpFile, int16_t line) {
  const HPBYTE hpRes = AfterName(hpFile);
  const int16_t wFormat = Field("format", static_cast<int16_t>(HpWordBE(hpRes)));
  line = WriteLine(line, "Format %i Sound Resource", wFormat);
  if (wFormat == 1) {
    // The counts are signed; the offsets they give are 32-bit and wrap.
    const int16_t k = Field("modifier_count", static_cast<int16_t>(HpWordBE(hpRes, 2)));
    line = WriteLine(line, "# of modifiers/synths: %i", k);
    const HPBYTE hpCommands = hpRes + (4 + 6 * static_cast<DWORD>(k));
    const int16_t cCommands = Field("command_count", static_cast<int16_t>(HpWordBE(hpCommands)));
    line = WriteLine(line, "# of sound commands: %i", cCommands);
    if (FieldsWanted()) {
      if (k < 0) Problem("the count of modifiers/synths, %d, is negative", k);
      CheckInChunk(hpCommands, 2, "the count of sound commands");
    }
    return line;
  }
  const int16_t c = Field("command_count", static_cast<int16_t>(HpWordBE(hpRes, 4)));
  line = WriteLine(line, "# of sound commands: %i", c);
  // The sampled-sound lines are written for every header, however many
  // samples it counts.
  const HPBYTE hpHeader = hpRes + (6 + 8 * static_cast<DWORD>(c));
  const int32_t cSamples = Field("sample_count", static_cast<int32_t>(HpDwordBE(hpHeader, 4)));
  line = WriteLine(line, "# of samples: %li", cSamples);
  const DWORD dwRate = Field("sample_rate", HpDwordBE(hpHeader, 8));
  Field("sample_rate_hz", dwRate / D_FIXED_ONE);
  line = WriteLine(line, "sampling rate: %likHz", dwRate / DW_RATE_DIVISOR);
  const int32_t lLoopStart = Field("loop_start", static_cast<int32_t>(HpDwordBE(hpHeader, 12)));
  line = WriteLine(line, "start of sampling loop: %li", lLoopStart);
  const int32_t lLoopEnd = Field("loop_end", static_cast<int32_t>(HpDwordBE(hpHeader, 16)));
  line = WriteLine(line, "end of sampling loop: %li", lLoopEnd);
  if (FieldsWanted()) {
    if (c < 0) Problem("the count of sound commands, %d, is negative", c);
    CheckSampledSound(hpHeader, cSamples, lLoopStart, lLoopEnd);
  }
  return line;
}
