// The table-of-contents summary: chunks, bitmaps, and the file size against
// the estimated memory size of the movie.
#include "reports.h"

int16_t RptTableOfContents(HPBYTE hpFile, int16_t line) {
  line = WriteLine(line, "Table of Contents");
  const HPBYTE hpStart = hpFile - CB_RIFF_HEADER;
  WORD iCk = 0;
  WORD iDib = 0;
  DWORD dwmemSize = 0;
  // The walk ends at the end marker; beyond the image every byte reads 0.
  for (HPBYTE hpEntry = hpFile + CB_RIFF_HEADER; !IsEndMarker(hpEntry); hpEntry += CB_ENTRY) {
    ++iCk;
    if (tolowerCKID(EntryCkid(hpEntry)) == MAKECKID('d', 'i', 'b', ' ')) {
      ++iDib;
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
  line = WriteLine(line, "Chunks in file: %i", iCk);
  line = WriteLine(line, "  Dibs in file: %i", iDib);
  line = WriteLine(line, "File Size >> Estimated Mem Size");
  line = WriteLine(line, "  %ikb >> %ikb", HpDword(hpStart, 4) / 1024, dwmemSize / 1024);
  return line;
}
