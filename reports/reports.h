// The seven report lines of a chunk, the dispatch on its identifier, and one
// report for each known kind of chunk.
#pragma once
#include <iterator>

#include "movie/ckids.h"
#include "movie/movie.h"
#include "platform/kernel/wsprintf.h"
#include "reports/fields.h"

constexpr int C_REPORT_LINES = 7;
constexpr int CB_REPORT_LINE = 128;  // 127 characters and the 0 byte
constexpr int16_t LINE_LAST = 6;     // reports write lines 1 to 6

// The report lines. Line 0 is written from the contents entry, lines 1 to 6
// by the reports. Each thread has its own, so that the batch reporter can
// report several files at once.
extern thread_local char szLine[C_REPORT_LINES][CB_REPORT_LINE];

// Writes a formatted line at the cursor and gives the cursor after it. A
// cursor past line 6 writes nothing: no report can write beyond its lines.
template <class... A>
int16_t WriteLine(int16_t line, const char* pszFormat, A... a) {
  if (line >= 1 && line <= LINE_LAST) wsprintf(szLine[line], pszFormat, a...);
  return static_cast<int16_t>(line + 1);
}

// Writes a formatted prefix into the line at the cursor without advancing it;
// gives the prefix's length (0 when the cursor is past line 6).
template <class... A>
int WritePrefix(int16_t line, const char* pszFormat, A... a) {
  if (line < 1 || line > LINE_LAST) return 0;
  return wsprintf(szLine[line], pszFormat, a...);
}

// Copies bytes from the file image until n have been copied or a 0 byte has
// been copied; gives pchDest. The source is read through the bounded image.
// A function, though named in capitals like a macro: the original program's name, kept on purpose.
char* LSTRNCPY(char* pchDest, HPBYTE hpSrc, WORD n);

// Puts a counted string into the line at the cursor from character p on
// (after a prefix of p characters, or 0), at most n characters and up to its
// first 0 byte, ends the text at p + n and gives the cursor after the line.
// A count that does not fit the line's 127 characters is cut to what fits.
int16_t WriteCounted(int16_t line, int p, HPBYTE hpSrc, DWORD n);
// The same, the whole string also being the text field pszField.
inline int16_t WriteCounted(int16_t line, int p, HPBYTE hpSrc, DWORD n, const char* pszField) {
  FieldText(pszField, hpSrc, n);
  return WriteCounted(line, p, hpSrc, n);
}

// The first byte after the chunk name (E); a chunk too short for its name
// is a finding.
inline HPBYTE AfterName(HPBYTE hpFile) {
  const DWORD dwE = ChunkNameEnd(hpFile);
  CheckInChunk(hpFile + 12, dwE - 12, "the chunk name");
  return hpFile + dwE;
}

// Reads the four big-endian 16-bit values of a Macintosh rectangle at hp,
// in their order: top, left, bottom, right.
inline void ReadRect(HPBYTE hp, int16_t rgRect[4]) {
  for (DWORD i = 0; i < 4; ++i) rgRect[i] = static_cast<int16_t>(HpWordBE(hp, 2 * i));
}

// The chunk offset at which a walk through the data of the chunk at hpFile
// ends: the chunk's end (8 + its size field, a 32-bit sum) or the image's
// end, whichever comes first.
DWORD ChunkWalkEnd(HPBYTE hpFile);

// The bytes of one pixel row of a bitmap, filled out to whole 32-bit words:
// ((width x bits + 31) div 32) x 4, in signed 32-bit arithmetic that wraps,
// the quotient truncated toward 0. With 1 bit, the row of the bitmap's mask.
inline DWORD DibRowSize(int32_t biWidth, WORD biBitCount) {
  const int32_t lBits = static_cast<int32_t>(static_cast<DWORD>(biWidth) * biBitCount + 31u);
  return static_cast<DWORD>(lBits / 32) * 4;
}

// The index of a normalised identifier in szRes, RTYPE_UNKNOWN when it is
// none of the known kinds (the terminator "xxxx" included).
int16_t ReportType(DWORD ckid);

// Runs the report of the chunk at hpFile (its header's first byte) for its
// normalised identifier ckid; gives the line cursor after it.
// Named unlike the other functions: the original program's name, kept on purpose.
int16_t chunkData(HPBYTE hpFile, DWORD ckid);

// Fills all seven report lines for contents entry ndx of the image at
// hpStart, as the main dialog shows them: empties them, writes line 0
// "id:len:pos=..." and runs chunkData. szckID (5 bytes) receives the
// normalised identifier. Gives chunkData's cursor.
int16_t ReportEntry(HPBYTE hpStart, DWORD ndx, char* szckID);
// The first half of ReportEntry: empties the seven lines and writes line 0;
// gives the normalised identifier. Lines 1 to 6 depend only on the chunk's
// position and that identifier.
DWORD ReportEntryLineZero(HPBYTE hpStart, DWORD ndx, char* szckID);
// The last step of ReportEntry, for a sink only: findings about contents
// entry ndx itself, such as a listed length that is not the chunk's own.
// Unlike the chunk's fields they depend on the entry, not only the chunk.
void EntryProblems(HPBYTE hpStart, DWORD ndx);

// ---- the reports: each takes the chunk and the cursor (1) and gives the cursor ----
typedef int16_t (*REPORTPROC)(HPBYTE hpFile, int16_t line);
int16_t RptTableOfContents(HPBYTE hpFile, int16_t line);  // "cftc"
int16_t RptVersion(HPBYTE hpFile, int16_t line);          // "ver "
int16_t RptMacName(HPBYTE hpFile, int16_t line);          // "mcnm"
int16_t RptConfig(HPBYTE hpFile, int16_t line);           // "qzcf"
int16_t RptCastRecords(HPBYTE hpFile, int16_t line);      // "qzcr"
int16_t RptScore(HPBYTE hpFile, int16_t line);            // "qzsc"
int16_t RptTimeCodes(HPBYTE hpFile, int16_t line);        // "qztc"
int16_t RptFontMap(HPBYTE hpFile, int16_t line);          // "qzfm"
int16_t RptTiles(HPBYTE hpFile, int16_t line);            // "qztl"
int16_t RptLabels(HPBYTE hpFile, int16_t line);           // "qzlb"
int16_t RptScriptCommands(HPBYTE hpFile, int16_t line);   // "qzac"
int16_t RptSound(HPBYTE hpFile, int16_t line);            // "snd "
int16_t RptBitmap(HPBYTE hpFile, int16_t line);           // "dib "
int16_t RptColorTable(HPBYTE hpFile, int16_t line);       // "clut"
int16_t RptStyledText(HPBYTE hpFile, int16_t line);       // "stxt"
int16_t RptPicture(HPBYTE hpFile, int16_t line);          // "pict"
int16_t RptScoreCastMember(HPBYTE hpFile, int16_t line);  // "scqz"
int16_t RptStringTable(HPBYTE hpFile, int16_t line);      // "str "
int16_t RptUnknown(HPBYTE hpFile, int16_t line);          // anything else

// ---- the kinds of chunk ---------------------------------------------------------------------
// The identifier table that the dispatch walks: the known identifiers and the
// terminator "xxxx", four characters each, back to back.
inline constexpr char szRes[77] = "cftcver mcnmqzcfqzcrqzscqztcqzfmqztlqzlbqzacsnd dib clutstxtpictscqzstr xxxx";

// One row per kind of chunk, by rType, in the order of szRes: its
// identifier, its name as the fields and the outputs give it, and its
// report. The terminator's row is the report for unknown chunks.
struct CHUNKKIND {
  DWORD ckid;
  const char* pszKind;
  REPORTPROC pfnReport;
};
inline constexpr CHUNKKIND rgChunkKinds[] = {{CKID_TOC, "toc", RptTableOfContents},
                                             {CKID_VERSION, "version", RptVersion},
                                             {CKID_MAC_NAME, "mac_name", RptMacName},
                                             {CKID_CONFIG, "config", RptConfig},
                                             {CKID_CAST_RECORDS, "cast_records", RptCastRecords},
                                             {CKID_SCORE, "score", RptScore},
                                             {CKID_TIME_CODES, "time_codes", RptTimeCodes},
                                             {CKID_FONT_MAP, "font_map", RptFontMap},
                                             {CKID_TILES, "tiles", RptTiles},
                                             {CKID_LABELS, "labels", RptLabels},
                                             {CKID_SCRIPT_COMMANDS, "script_commands", RptScriptCommands},
                                             {CKID_SOUND, "sound", RptSound},
                                             {CKID_BITMAP, "bitmap", RptBitmap},
                                             {CKID_PALETTE, "palette", RptColorTable},
                                             {CKID_STYLED_TEXT, "styled_text", RptStyledText},
                                             {CKID_PICTURE, "picture", RptPicture},
                                             {CKID_SCORE_CAST_MEMBER, "score_cast_member", RptScoreCastMember},
                                             {CKID_STRING_TABLE, "string_table", RptStringTable},
                                             {CKID_TERMINATOR, "unknown", RptUnknown}};
// The number of rows, the terminator's included; its row is the last.
constexpr int16_t C_CHUNK_KINDS = static_cast<int16_t>(std::size(rgChunkKinds));
constexpr int16_t RTYPE_UNKNOWN = C_CHUNK_KINDS - 1;

// Entry rType of szRes as one 32-bit value.
constexpr DWORD ResEntry(int16_t rType) {
  return MAKECKID(szRes[4 * rType], szRes[4 * rType + 1], szRes[4 * rType + 2], szRes[4 * rType + 3]);
}
// The rows are the entries of szRes, one for one and in its order.
constexpr bool KindsAreTheIdentifierTable() {
  if (sizeof szRes != 4 * C_CHUNK_KINDS + 1) return false;
  for (int16_t rType = 0; rType < C_CHUNK_KINDS; ++rType)
    if (rgChunkKinds[rType].ckid != ResEntry(rType)) return false;
  return rgChunkKinds[RTYPE_UNKNOWN].ckid == CKID_TERMINATOR;
}
static_assert(KindsAreTheIdentifierTable(), "rgChunkKinds must list the entries of szRes in its order");

// The kind of report a normalised identifier gets, as "sound".
inline const char* ReportKind(DWORD ckid) { return rgChunkKinds[ReportType(ckid)].pszKind; }
