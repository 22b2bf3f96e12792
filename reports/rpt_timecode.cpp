// The frame time codes: the frame count, the active and filled bytes, and the
// first time-code values, eight to a line.
#include "reports.h"

namespace {
constexpr DWORD CB_VALUE_LINE_STEP = 10;  // successive value lines overlap by three values
}  // namespace

int16_t RptTimeCodes(HPBYTE hpFile, int16_t line) {
  line = WriteLine(line, "TimeCode for Frames");
  HPBYTE hp = hpFile + ChunkNameEnd(hpFile);
  // Only the low 16 bits of the stored frame count are used.
  const WORD wFrames = static_cast<WORD>(HpDwordBE(hp));
  line = WriteLine(line, "Number of Frames: %i", wFrames);
  line = WriteLine(line, "active: %i  filled: %i", HpByte(hp, 10), HpByte(hp, 11));
  hp += 12;
  // One line per complete group of eight frames, as many as the report holds.
  for (WORD k = 0; k < wFrames / 8 && line <= LINE_LAST; ++k) {
    const HPBYTE hpValues = hp + CB_VALUE_LINE_STEP * k;
    line = WriteLine(line, "%i, %i, %i, %i, %i, %i, %i, %i", HpWordBE(hpValues, 0), HpWordBE(hpValues, 2),
                     HpWordBE(hpValues, 4), HpWordBE(hpValues, 6), HpWordBE(hpValues, 8), HpWordBE(hpValues, 10),
                     HpWordBE(hpValues, 12), HpWordBE(hpValues, 14));
  }
  return line;
}
