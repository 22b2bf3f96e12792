// Styled text, the picture record, the score cast member and the string
// table.
#include "reports.h"

int16_t RptStyledText(HPBYTE hpFile, int16_t line) {
  line = WriteLine(line, "Styled Text");
  const HPBYTE hpText = hpFile + ChunkNameEnd(hpFile);
  // Only the low 16 bits of the two big-endian lengths count.
  const WORD wScrapLen = static_cast<WORD>(HpDwordBE(hpText, 8));
  const WORD wTextLen = static_cast<WORD>(HpDwordBE(hpText, 4));
  line = WriteLine(line, "Text Format Info Len: %i", wScrapLen);
  line = WriteLine(line, "Text Length: %i", wTextLen);
  // The length is taken unsigned, so one that shows negative still shows the
  // text's first characters; the line's room cuts it to 127.
  return WriteCounted(line, 0, hpText + 12, wTextLen);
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
  const HPBYTE hpString = hpFile + ChunkNameEnd(hpFile);
  // A string of more than 127 characters is cut to the line's room.
  return WriteCounted(line, 0, hpString + 1, HpByte(hpString));
}
