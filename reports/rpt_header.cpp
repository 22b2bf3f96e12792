// The movie header chunks: the converter's version, the movie's name on the
// Macintosh, and the movie configuration.
#include "reports.h"

int16_t RptVersion(HPBYTE hpFile, int16_t line) {
  line = WriteLine(line, "Convertor Version");
  // The one value follows the chunk header directly, stored little-endian.
  line = WriteLine(line, "Version Number: %lX", HpDword(hpFile, 8));
  return line;
}

int16_t RptMacName(HPBYTE hpFile, int16_t line) {
  line = WriteLine(line, "Macintosh Movie Name");
  // The chunk name is the movie's name; a name longer than the line's 127
  // characters is cut there.
  line = WriteCounted(line, 0, hpFile + 13, HpByte(hpFile, 12));
  return line;
}

int16_t RptConfig(HPBYTE hpFile, int16_t line) {
  const HPBYTE hpConfig = hpFile + ChunkNameEnd(hpFile);
  line = WriteLine(line, "Movie Configuration");
  line = WriteLine(line, "File Version: %x", HpWordBE(hpConfig, 2));
  line = WriteLine(line, "Movie Rect: %i, %i, %i, %i", HpWordBE(hpConfig, 4), HpWordBE(hpConfig, 6),
                   HpWordBE(hpConfig, 8), HpWordBE(hpConfig, 10));
  line = WriteLine(line, "Cast Array : %i to %i", HpWordBE(hpConfig, 12), HpWordBE(hpConfig, 14));
  line = WriteLine(line, "Initial Frame Rate: %i", HpByte(hpConfig, 16));
  line = WriteLine(line, "Bit Depth: %i", HpWordBE(hpConfig, 28));
  return line;
}
