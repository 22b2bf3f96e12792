// The report lines, the dispatch on a chunk's identifier, and the report of
// one contents entry as the main dialog shows it.
#include <array>

#include "reports/reports.h"

thread_local char szLine[C_REPORT_LINES][CB_REPORT_LINE];

// Writes no 0 byte of its own when n bytes pass without one; the caller must end the text.
char* LSTRNCPY(char* pchDest, HPBYTE hpSrc, WORD n) {
  for (DWORD i = 0; i < n; ++i) {
    pchDest[i] = static_cast<char>(HpByte(hpSrc, i));
    if (pchDest[i] == 0) break;
  }
  return pchDest;
}

int16_t WriteCounted(int16_t line, int p, HPBYTE hpSrc, DWORD n) {
  if (line >= 1 && line <= LINE_LAST && p >= 0 && p < CB_REPORT_LINE) {
    // One byte is kept for the ending 0. With p = 10 the room is 117, so a count of 200 is cut to
    // 117 and the 0 lands at index 127. The room is at most 127, so the WORD cast loses nothing.
    const DWORD cchRoom = static_cast<DWORD>(CB_REPORT_LINE - 1 - p);
    const WORD cch = static_cast<WORD>(n < cchRoom ? n : cchRoom);
    LSTRNCPY(&szLine[line][p], hpSrc, cch);
    szLine[line][p + cch] = 0;
  }
  // The cursor advances even when nothing was written, as in WriteLine.
  return static_cast<int16_t>(line + 1);
}

int16_t RptUnknown(HPBYTE, int16_t line) { return WriteLine(line, "Unknown Movie Chunk"); }

namespace {
// The entries of szRes, each taken as one 32-bit value, made once.
constexpr std::array<DWORD, C_CHUNK_KINDS> k_rgckidRes = [] {
  std::array<DWORD, C_CHUNK_KINDS> rg{};
  for (int16_t rType = 0; rType < C_CHUNK_KINDS; ++rType) rg[rType] = ResEntry(rType);
  return rg;
}();
}  // namespace

// A linear search without a bounds test: the terminator is the last entry, which the static_assert
// on the table ensures, so the loop stops there at the latest. "snd " gives 11, an unknown
// identifier 18.
int16_t ReportType(DWORD ckid) {
  int16_t rType = 0;
  // The terminator test comes first, so an identifier "xxxx" is unknown.
  while (k_rgckidRes[rType] != CKID_TERMINATOR && k_rgckidRes[rType] != ckid) ++rType;
  return rType;
}

int16_t chunkData(HPBYTE hpFile, DWORD ckid) {
  int16_t line = 1;
  const int16_t rType = ReportType(ckid);
  // Must come before the report, since it sets the chunk bounds that the text and span checks
  // measure against and closes objects left open by an earlier report.
  FieldsChunk(hpFile);
  line = rgChunkKinds[rType].pfnReport(hpFile, line);
  return line;
}

DWORD ReportEntryLineZero(HPBYTE hpStart, DWORD ndx, char* szckID) {
  // Emptying every line first keeps text of the previous entry out of lines this report does not
  // reach.
  for (auto& sz : szLine) sz[0] = 0;
  const HPBYTE hpEntry = EntryAt(hpStart, ndx);
  const DWORD ckid = tolowerCKID(EntryCkid(hpEntry));
  CkidToText(ckid, szckID);
  wsprintf(szLine[0], "id:len:pos=%s:%li:%li", szckID, EntryLength(hpEntry), EntryPosition(hpEntry));
  return ckid;
}

void EntryProblems(HPBYTE hpStart, DWORD ndx) {
  if (!FieldsWanted()) return;
  const HPBYTE hpEntry = EntryAt(hpStart, ndx);
  const DWORD dwLength = EntryLength(hpEntry);
  // Summed in 64 bits: a size field of 0xFFFFFFFF gives 4294967303, where a 32-bit sum would wrap
  // to 7 and could match a listed length of 7.
  const uint64_t cbChunk = 8 + static_cast<uint64_t>(HpDword(hpStart + EntryPosition(hpEntry), 4));
  if (dwLength != cbChunk)
    Problem("the contents entry lists a length of %u, the chunk's header 8 + %u bytes", dwLength,
            static_cast<DWORD>(cbChunk - 8));
}

int16_t ReportEntry(HPBYTE hpStart, DWORD ndx, char* szckID) {
  const DWORD ckid = ReportEntryLineZero(hpStart, ndx, szckID);
  const int16_t line = chunkData(hpStart + EntryPosition(EntryAt(hpStart, ndx)), ckid);
  if (FieldsWanted()) EntryProblems(hpStart, ndx);
  return line;
}
