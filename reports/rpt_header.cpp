// The movie header chunks: the converter's version, the movie's name on the
// Macintosh, and the movie configuration.
#include "reports/reports.h"

namespace {
constexpr DWORD CB_CONFIG_READ = 30;  // from the first unread word to the bit depth
}  // namespace

int16_t RptVersion(HPBYTE hpFile, int16_t line) {
  line = WriteLine(line, "Convertor Version");
  // The one value follows the chunk header directly, stored little-endian.
  CheckInChunk(hpFile + 8, 4, "the version number");
  const DWORD dwVersion = Field("version", HpDword(hpFile, 8));
  line = WriteLine(line, "Version Number: %lX", dwVersion);
  return line;
}

int16_t RptMacName(HPBYTE hpFile, int16_t line) {
  line = WriteLine(line, "Macintosh Movie Name");
  // The chunk name is the movie's name; a name longer than the line's 127
  // characters is cut there.
  CheckInChunk(hpFile + 12, 1, "the name's length byte");
  line = WriteCounted(line, 0, hpFile + 13, HpByte(hpFile, 12), "name");
  return line;
}

int16_t RptConfig(HPBYTE hpFile, int16_t line) {
  const HPBYTE hpConfig = AfterName(hpFile);
  CheckInChunk(hpConfig, CB_CONFIG_READ, "the movie configuration");
  line = WriteLine(line, "Movie Configuration");
  line = WriteLine(line, "File Version: %x", Field("file_version", HpWordBE(hpConfig, 2)));
  int16_t rgRect[4];
  ReadRect(hpConfig + 4, rgRect);
  FieldRect("movie_rect", rgRect);
  line = WriteLine(line, "Movie Rect: %i, %i, %i, %i", rgRect[0], rgRect[1], rgRect[2], rgRect[3]);
  const int16_t wFirst = static_cast<int16_t>(HpWordBE(hpConfig, 12));
  const int16_t wLast = static_cast<int16_t>(HpWordBE(hpConfig, 14));
  FieldRange("cast_range", wFirst, wLast);
  line = WriteLine(line, "Cast Array : %i to %i", wFirst, wLast);
  line = WriteLine(line, "Initial Frame Rate: %i", Field("initial_frame_rate", HpByte(hpConfig, 16)));
  line = WriteLine(line, "Bit Depth: %i", Field("bit_depth", static_cast<int16_t>(HpWordBE(hpConfig, 28))));
  return line;
}
