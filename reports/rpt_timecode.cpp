// The frame time codes: the frame count, the active and filled bytes, and the
// first time-code values, eight to a line.
#include "reports/reports.h"

namespace {
constexpr WORD C_VALUES_PER_LINE = 8;
constexpr WORD C_VALUE_LINE_STEP = 5;  // successive value lines overlap by three values
constexpr WORD C_VALUES_MAX = C_VALUE_LINE_STEP * (LINE_LAST - 1) + C_VALUES_PER_LINE;
}  // namespace

int16_t RptTimeCodes(HPBYTE hpFile, int16_t line) {
  line = WriteLine(line, "TimeCode for Frames");
  HPBYTE hp = AfterName(hpFile);
  // Only the low 16 bits of the stored frame count are used.
  const DWORD dwFrames = Field("frame_count", HpDwordBE(hp));
  const WORD wFrames = static_cast<WORD>(dwFrames);
  line = WriteLine(line, "Number of Frames: %i", wFrames);
  const BYTE bActive = Field("active", HpByte(hp, 10));
  const BYTE bFilled = Field("filled", HpByte(hp, 11));
  line = WriteLine(line, "active: %i  filled: %i", bActive, bFilled);
  hp += 12;
  if (FieldsWanted()) {
    if (dwFrames > 0xFFFF) Problem("the frame count %u is used by its low 16 bits, %u", dwFrames, wFrames);
    CheckInChunk(hp - 12, 12, "the frame count, active and filled bytes");
    CheckInChunk(hp, 2 * static_cast<uint64_t>(wFrames), "the time codes of the frame count");
  }
  // One line per complete group of eight frames, as many as the report
  // holds; each line starts five values after the one before. The values
  // are read once, for the lines and the fields.
  const int cRoom = line >= 1 && line <= LINE_LAST ? LINE_LAST + 1 - line : 0;
  const int cValueLines = wFrames / C_VALUES_PER_LINE < cRoom ? wFrames / C_VALUES_PER_LINE : cRoom;
  const WORD cValues = cValueLines ? static_cast<WORD>(C_VALUE_LINE_STEP * (cValueLines - 1) + C_VALUES_PER_LINE) : 0;
  int16_t rgValues[C_VALUES_MAX];
  FieldArray("time_codes");
  for (WORD i = 0; i < cValues; ++i) rgValues[i] = Field(nullptr, static_cast<int16_t>(HpWordBE(hp, 2u * i)));
  FieldEnd();
  for (int k = 0; k < cValueLines; ++k) {
    const int16_t* pw = &rgValues[C_VALUE_LINE_STEP * k];
    line = WriteLine(line, "%i, %i, %i, %i, %i, %i, %i, %i", pw[0], pw[1], pw[2], pw[3], pw[4], pw[5], pw[6], pw[7]);
  }
  return line;
}
