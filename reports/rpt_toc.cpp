// The table-of-contents summary: chunks, bitmaps, and the file size against
// the estimated memory size of the movie.
#include "reports/reports.h"

namespace {
constexpr DWORD CB_KB = 1024;
constexpr DWORD DW_COUNT_MAX = 0xFFFF;  // the counters are 16 bits
constexpr DWORD DW_SHOWN_MAX = 0x7FFF;  // the figures are shown as signed 16-bit numbers
}  // namespace

int16_t RptTableOfContents(HPBYTE hpFile, int16_t line) {
  line = WriteLine(line, "Table of Contents");
  const HPBYTE hpStart = hpFile - CB_RIFF_HEADER;
  DWORD cDib = 0;
  DWORD dwmemSize = 0;
  // The walk ends at the end marker; beyond the image every byte reads 0.
  const HPBYTE hpFirst = hpFile + CB_RIFF_HEADER;
  HPBYTE hpEntry = hpFirst;
  for (; !IsEndMarker(hpEntry); hpEntry += CB_ENTRY) {
    if (tolowerCKID(EntryCkid(hpEntry)) == CKID_BITMAP) {
      ++cDib;
      const HPBYTE hpDib = hpStart + EntryPosition(hpEntry);
      const HPBYTE lpbi = hpDib + ChunkNameEnd(hpDib);
      const int32_t biWidth = static_cast<int32_t>(HpDword(lpbi, 4));
      const int32_t biHeight = static_cast<int32_t>(HpDword(lpbi, 8));
      const WORD biBitCount = HpWord(lpbi, 14);
      // The pixel rows, then the rows of a one-bit mask of the same size.
      const DWORD dwSize = DibRowSize(biWidth, biBitCount);
      dwmemSize += dwSize * static_cast<DWORD>(biHeight);
      dwmemSize += DibRowSize(biWidth, 1) * static_cast<DWORD>(biHeight);
    } else {
      dwmemSize += EntryLength(hpEntry);
    }
  }
  // The counters are 16 bits: the entries walked, and the bitmaps among
  // them, by their low 16 bits.
  const DWORD cCk = (hpEntry - hpFirst) / CB_ENTRY;
  const WORD iCk = Field("chunk_count", static_cast<WORD>(cCk));
  const WORD iDib = Field("dib_count", static_cast<WORD>(cDib));
  const DWORD dwRiffSize = Field("riff_size", HpDword(hpStart, 4));
  Field("estimated_memory_size", dwmemSize);
  if (FieldsWanted()) {
    if (cCk > DW_COUNT_MAX) Problem("the table lists %u entries; the 16-bit count shows %u", cCk, iCk);
    if (cDib > DW_COUNT_MAX) Problem("the table lists %u bitmaps; the 16-bit count shows %u", cDib, iDib);
    if (dwRiffSize / CB_KB > DW_SHOWN_MAX)
      Problem("the RIFF size, %u KB, is shown as a signed 16-bit figure", dwRiffSize / CB_KB);
    if (dwmemSize / CB_KB > DW_SHOWN_MAX)
      Problem("the estimated memory size, %u KB, is shown as a signed 16-bit figure", dwmemSize / CB_KB);
    CheckInChunk(hpFirst, (hpEntry - hpFirst) + 1, "the contents entries up to the end marker");
  }
  line = WriteLine(line, "Chunks in file: %i", iCk);
  line = WriteLine(line, "  Dibs in file: %i", iDib);
  line = WriteLine(line, "File Size >> Estimated Mem Size");
  line = WriteLine(line, "  %ikb >> %ikb", dwRiffSize / CB_KB, dwmemSize / CB_KB);
  return line;
}
