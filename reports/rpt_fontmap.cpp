// The font map (font numbers with their names) and the pixel pattern tiles
// (cast number and rectangle of each tile).
#include "reports.h"

namespace {
// A font-number table entry is 4 bytes: the font number, then 2 bytes this
// report does not read, like the entries of the label and command tables.
// The names follow the whole table.
constexpr DWORD CB_FONT_ENTRY = 4;
constexpr DWORD CB_TILE = 14;
constexpr WORD C_TILES_SHOWN = 5;
constexpr int CCH_FONT_PREFIX = 5;  // "%4x:"
}  // namespace

int16_t RptFontMap(HPBYTE hpFile, int16_t line) {
  line = WriteLine(line, "Font Numbers for Font Mapping");
  HPBYTE hpEntry = hpFile + ChunkNameEnd(hpFile);
  const WORD wFontEntries = HpWordBE(hpEntry);
  hpEntry += 2;
  HPBYTE hpText = hpEntry + CB_FONT_ENTRY * wFontEntries;
  for (WORD k = 0; k < wFontEntries && line <= LINE_LAST; ++k) {
    WritePrefix(line, "%4x:", HpWordBE(hpEntry));
    const WORD j = HpByte(hpText);
    line = WriteCounted(line, CCH_FONT_PREFIX, hpText + 1, j);
    hpText += j + 1u;
    hpEntry += CB_FONT_ENTRY;
  }
  return line;
}

int16_t RptTiles(HPBYTE hpFile, int16_t line) {
  line = WriteLine(line, "Pixel Pattern Tile");
  // The bound is the chunk's first byte plus its size field, which stops 8
  // bytes short of the data's end: a partial record at the end is not shown.
  // It is kept as a distance from the first byte, so no wrap can move it.
  const DWORD dwEnd = HpDword(hpFile, 4);
  DWORD offRecord = ChunkNameEnd(hpFile);
  for (WORD k = 0; k < C_TILES_SHOWN && offRecord < dwEnd; ++k) {
    const HPBYTE hpRecord = hpFile + offRecord;
    line = WriteLine(line, "cast: %i, rect:%i,%i,%i,%i", HpWordBE(hpRecord, 4), HpWordBE(hpRecord, 6),
                     HpWordBE(hpRecord, 8), HpWordBE(hpRecord, 10), HpWordBE(hpRecord, 12));
    offRecord += CB_TILE;
  }
  return line;
}
