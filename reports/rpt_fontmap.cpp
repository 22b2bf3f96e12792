// The font map (font numbers with their names) and the pixel pattern tiles
// (cast number and rectangle of each tile).
#include "reports/reports.h"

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
  HPBYTE hpEntry = AfterName(hpFile);
  const WORD wFontEntries = Field("font_count", HpWordBE(hpEntry));
  hpEntry += 2;
  CheckInChunk(hpEntry, CB_FONT_ENTRY * static_cast<uint64_t>(wFontEntries), "the font-number table");
  HPBYTE hpText = hpEntry + CB_FONT_ENTRY * wFontEntries;
  FieldArray("fonts");
  for (WORD k = 0; k < wFontEntries && line <= LINE_LAST; ++k) {
    FieldObject(nullptr);
    WritePrefix(line, "%4x:", Field("number", HpWordBE(hpEntry)));
    const WORD j = HpByte(hpText);
    line = WriteCounted(line, CCH_FONT_PREFIX, hpText + 1, j, "name");
    FieldEnd();
    hpText += j + 1u;
    hpEntry += CB_FONT_ENTRY;
  }
  FieldEnd();
  return line;
}

int16_t RptTiles(HPBYTE hpFile, int16_t line) {
  line = WriteLine(line, "Pixel Pattern Tile");
  // The bound is the chunk's first byte plus its size field, which stops 8
  // bytes short of the data's end: a partial record at the end is not shown.
  // It is kept as a distance from the first byte, so no wrap can move it.
  const DWORD dwEnd = HpDword(hpFile, 4);
  DWORD offRecord = AfterName(hpFile) - hpFile;
  FieldArray("tiles");
  for (WORD k = 0; k < C_TILES_SHOWN && offRecord < dwEnd; ++k) {
    const HPBYTE hpRecord = hpFile + offRecord;
    FieldObject(nullptr);
    CheckInChunk(hpRecord, CB_TILE, "the tile record");
    const int16_t wCast = Field("cast", static_cast<int16_t>(HpWordBE(hpRecord, 4)));
    int16_t rgRect[4];
    ReadRect(hpRecord + 6, rgRect);
    FieldRect("rect", rgRect);
    FieldEnd();
    line = WriteLine(line, "cast: %i, rect:%i,%i,%i,%i", wCast, rgRect[0], rgRect[1], rgRect[2], rgRect[3]);
    offRecord += CB_TILE;
  }
  FieldEnd();
  return line;
}
