// The label list and the script channel commands: a count, a table of one
// entry more than the count, and a text area whose texts run from one
// entry's text offset to the next one's.
#include "reports/reports.h"

namespace {
constexpr DWORD CB_ENTRY_TEXT = 4;

// The entry table starts 2 bytes after the chunk name, the text area right
// after its count + 1 entries. Gives the table's start; *phpText the texts'.
// The count is the field pszCount.
HPBYTE EntryTable(HPBYTE hpFile, const char* pszCount, WORD* pwEntries, HPBYTE* phpText) {
  const HPBYTE hpCount = AfterName(hpFile);
  *pwEntries = Field(pszCount, HpWordBE(hpCount));
  const HPBYTE hpTable = hpCount + 2;
  const DWORD cbTable = CB_ENTRY_TEXT * (static_cast<DWORD>(*pwEntries) + 1);
  CheckInChunk(hpTable, cbTable, "the entry table of the count + 1 entries");
  *phpText = hpTable + cbTable;
  return hpTable;
}

// Copies the text of the entry at hpEntry after a prefix of cchPrefix
// characters. Its length is the next entry's offset minus its own, in 16 bits:
// a decreasing pair gives a huge length, which the line's room cuts.
int16_t WriteEntryText(int16_t line, int cchPrefix, HPBYTE hpEntry, HPBYTE hpText) {
  const WORD wStart = Field("text_start", HpWordBE(hpEntry, 2));
  const WORD wEnd = Field("text_end", HpWordBE(hpEntry, 2 + CB_ENTRY_TEXT));
  const WORD j = static_cast<WORD>(wEnd - wStart);
  if (wEnd < wStart && FieldsWanted()) Problem("the text ends at offset %u, before it starts at %u", wEnd, wStart);
  return WriteCounted(line, cchPrefix, hpText + wStart, j, "text");
}
}  // namespace

int16_t RptLabels(HPBYTE hpFile, int16_t line) {
  line = WriteLine(line, "Label list");
  WORD wLabelEntries;
  HPBYTE hpText;
  HPBYTE hpEntry = EntryTable(hpFile, "label_count", &wLabelEntries, &hpText);
  FieldArray("labels");
  for (WORD k = 0; k < wLabelEntries && line <= LINE_LAST; ++k) {
    FieldObject(nullptr);
    WritePrefix(line, "%4i:", Field("number", static_cast<int16_t>(HpWordBE(hpEntry))));
    line = WriteEntryText(line, 5, hpEntry, hpText);
    FieldEnd();
    hpEntry += CB_ENTRY_TEXT;
  }
  FieldEnd();
  return line;
}

int16_t RptScriptCommands(HPBYTE hpFile, int16_t line) {
  line = WriteLine(line, "Script Channel Commands");
  WORD wActionEntries;
  HPBYTE hpText;
  HPBYTE hpEntry = EntryTable(hpFile, "command_count", &wActionEntries, &hpText);
  FieldArray("commands");
  for (WORD k = 0; k < wActionEntries && line <= LINE_LAST; ++k) {
    FieldObject(nullptr);
    const BYTE bFirst = Field("first_byte", HpByte(hpEntry, 0));
    WritePrefix(line, "%2i:%2i:", bFirst, Field("second_byte", HpByte(hpEntry, 1)));
    line = WriteEntryText(line, 6, hpEntry, hpText);
    FieldEnd();
    hpEntry += CB_ENTRY_TEXT;
  }
  FieldEnd();
  return line;
}
