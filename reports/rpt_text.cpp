// Styled text, the picture record, the score cast member and the string
// table.
#include "reports/reports.h"

namespace {
constexpr DWORD CB_STXT_HEADER = 12;  // an unread field and the two lengths
}  // namespace

int16_t RptStyledText(HPBYTE hpFile, int16_t line) {
  line = WriteLine(line, "Styled Text");
  const HPBYTE hpText = AfterName(hpFile);
  // Only the low 16 bits of the two big-endian lengths count.
  const DWORD dwScrapLen = Field("format_info_length", HpDwordBE(hpText, 8));
  const DWORD dwTextLen = Field("text_length", HpDwordBE(hpText, 4));
  const WORD wScrapLen = static_cast<WORD>(dwScrapLen);
  const WORD wTextLen = static_cast<WORD>(dwTextLen);
  if (FieldsWanted()) {
    CheckInChunk(hpText, CB_STXT_HEADER, "the text's header");
    if (dwTextLen > 0xFFFF) Problem("the text length %u is used by its low 16 bits, %u", dwTextLen, wTextLen);
    if (dwScrapLen > 0xFFFF) Problem("the format info length %u is used by its low 16 bits, %u", dwScrapLen, wScrapLen);
    CheckInChunk(hpText + CB_STXT_HEADER + wTextLen, wScrapLen, "the format info after the text");
  }
  line = WriteLine(line, "Text Format Info Len: %i", wScrapLen);
  line = WriteLine(line, "Text Length: %i", wTextLen);
  // The length is taken unsigned, so one that shows negative still shows the
  // text's first characters; the line's room cuts it to 127.
  return WriteCounted(line, 0, hpText + CB_STXT_HEADER, wTextLen, "text");
}

int16_t RptPicture(HPBYTE, int16_t line) {
  line = WriteLine(line, "Mac Pict Record");
  return WriteLine(line, "Unsupported in PC Player");
}

int16_t RptScoreCastMember(HPBYTE, int16_t line) {
  line = WriteLine(line, "Staxel Score Cast Member");
  return WriteLine(line, "Used only in authoring");
}

int16_t RptStringTable(HPBYTE hpFile, int16_t line) {
  line = WriteLine(line, "String Table");
  line = WriteLine(line, "(Not used in PC Player)");
  const HPBYTE hpString = AfterName(hpFile);
  CheckInChunk(hpString, 1, "the string's length byte");
  // A string of more than 127 characters is cut to the line's room.
  return WriteCounted(line, 0, hpString + 1, HpByte(hpString), "string");
}
