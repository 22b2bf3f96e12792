// The bitmap cast member (its BITMAPINFOHEADER after the chunk name, stored
// little-endian as on the PC) and the colour lookup table.
#include "reports.h"

namespace {
constexpr DWORD CB_PALETTE_ENTRY = 6;
}  // namespace

int16_t RptBitmap(HPBYTE hpFile, int16_t line) {
  const HPBYTE lpbi = hpFile + ChunkNameEnd(hpFile);
  const int32_t biWidth = static_cast<int32_t>(HpDword(lpbi, 4));
  const int32_t biHeight = static_cast<int32_t>(HpDword(lpbi, 8));
  const WORD biBitCount = HpWord(lpbi, 14);
  const DWORD biCompression = HpDword(lpbi, 16);
  const DWORD biSizeImage = HpDword(lpbi, 20);
  line = WriteLine(line, "Bitmap cast member");
  line = WriteLine(line, "DIB dimensions: %lix%lix%i", biWidth, biHeight, biBitCount);
  line = WriteLine(line, "Compression: %s", biCompression == 0 ? "None" : "RLE");
  if (biCompression == 0) return line;

  const DWORD dwSize = DibRowSize(biWidth, biBitCount) * static_cast<DWORD>(biHeight);
  if (dwSize == 0) {
    // An empty bitmap, or one whose size wraps to 0, has no ratio.
    return WriteLine(line, " %li >> %li = n/a", dwSize, biSizeImage);
  }
  const WORD wPercent = static_cast<WORD>(biSizeImage * 100u / dwSize);
  return WriteLine(line, " %li >> %li = %i%%", dwSize, biSizeImage, wPercent);
}

int16_t RptColorTable(HPBYTE hpFile, int16_t line) {
  // The entries fill the chunk from E to its end at chunk offset 8 + size.
  // A size that ends the chunk before E holds no entry rather than a
  // wrapped-around count.
  const DWORD dwChunkSize = HpDword(hpFile, 4);
  const DWORD cbName = ChunkNameEnd(hpFile) - 8;
  const DWORD dwPalSize = dwChunkSize >= cbName ? (dwChunkSize - cbName) / CB_PALETTE_ENTRY : 0;
  line = WriteLine(line, "Color Lookup Table");
  line = WriteLine(line, "Palette Entries: %li", dwPalSize);
  return line;
}
