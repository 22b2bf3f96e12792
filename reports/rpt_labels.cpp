// The label list and the script channel commands: a count, a table of one
// entry more than the count, and a text area whose texts run from one
// entry's text offset to the next one's.
#include "reports.h"

namespace {
constexpr DWORD CB_ENTRY_TEXT = 4;

// The entry table starts 2 bytes after the chunk name, the text area right
// after its count + 1 entries. Gives the table's start; *phpText the texts'.
HPBYTE EntryTable(HPBYTE hpFile, WORD* pwEntries, HPBYTE* phpText) {
  const HPBYTE hpCount = hpFile + ChunkNameEnd(hpFile);
  *pwEntries = HpWordBE(hpCount);
  const HPBYTE hpTable = hpCount + 2;
  *phpText = hpTable + CB_ENTRY_TEXT * (static_cast<DWORD>(*pwEntries) + 1);
  return hpTable;
}

// Copies the text of the entry at hpEntry after a prefix of cchPrefix
// characters. Its length is the next entry's offset minus its own, in 16 bits:
// a decreasing pair gives a huge length, which the line's room cuts.
int16_t WriteEntryText(int16_t line, int cchPrefix, HPBYTE hpEntry, HPBYTE hpText) {
  const WORD wStart = HpWordBE(hpEntry, 2);
  const WORD wEnd = HpWordBE(hpEntry, 2 + CB_ENTRY_TEXT);
  const WORD j = static_cast<WORD>(wEnd - wStart);
  return WriteCounted(line, cchPrefix, hpText + wStart, j);
}
}  // namespace

int16_t RptLabels(HPBYTE hpFile, int16_t line) {
  line = WriteLine(line, "Label list");
  WORD wLabelEntries;
  HPBYTE hpText;
  HPBYTE hpEntry = EntryTable(hpFile, &wLabelEntries, &hpText);
  for (WORD k = 0; k < wLabelEntries && line <= LINE_LAST; ++k) {
    WritePrefix(line, "%4i:", HpWordBE(hpEntry));
    line = WriteEntryText(line, 5, hpEntry, hpText);
    hpEntry += CB_ENTRY_TEXT;
  }
  return line;
}

int16_t RptScriptCommands(HPBYTE hpFile, int16_t line) {
  line = WriteLine(line, "Script Channel Commands");
  WORD wActionEntries;
  HPBYTE hpText;
  HPBYTE hpEntry = EntryTable(hpFile, &wActionEntries, &hpText);
  for (WORD k = 0; k < wActionEntries && line <= LINE_LAST; ++k) {
    WritePrefix(line, "%2i:%2i:", HpByte(hpEntry, 0), HpByte(hpEntry, 1));
    line = WriteEntryText(line, 6, hpEntry, hpText);
    hpEntry += CB_ENTRY_TEXT;
  }
  return line;
}
