// The bitmap cast member (its BITMAPINFOHEADER after the chunk name, stored
// little-endian as on the PC) and the colour lookup table.
#include "reports/reports.h"

namespace {
constexpr DWORD CB_PALETTE_ENTRY = 6;
constexpr DWORD CB_BITMAPINFOHEADER = 40;
constexpr DWORD BI_RLE4 = 2;  // the last compression that is run-length encoding

uint64_t Magnitude(int32_t l) { return l < 0 ? 0 - static_cast<uint64_t>(l) : static_cast<uint64_t>(l); }

bool IsBitCount(WORD biBitCount) {
  for (WORD w : {1, 4, 8, 16, 24, 32})
    if (biBitCount == w) return true;
  return false;
}

// Findings about a bitmap header whose sizes no bitmap can have.
void CheckBitmapHeader(HPBYTE lpbi, int32_t biWidth, int32_t biHeight, WORD biBitCount, DWORD biCompression,
                       DWORD biSizeImage) {
  // A compressed bitmap stores biSizeImage bytes of pixels after the header
  // (and its colours, not counted here).
  if (biCompression == 0)
    CheckInChunk(lpbi, CB_BITMAPINFOHEADER, "the bitmap header");
  else
    CheckInChunk(lpbi, CB_BITMAPINFOHEADER + uint64_t{biSizeImage}, "the bitmap header and its stored size");
  const DWORD biSize = HpDword(lpbi, 0);
  if (biSize != CB_BITMAPINFOHEADER) Problem("the bitmap header gives its own size as %u, not 40", biSize);
  if (biWidth <= 0) Problem("the bitmap is %d pixels wide", biWidth);
  if (biHeight == 0) Problem("the bitmap is 0 pixels high");
  if (!IsBitCount(biBitCount)) Problem("%u bits per pixel is no bitmap's depth", biBitCount);
  if (biCompression > BI_RLE4) Problem("compression %u is no run-length encoding, though shown as RLE", biCompression);
  const uint64_t cbRows = (Magnitude(biWidth) * biBitCount + 31) / 32 * 4 * Magnitude(biHeight);
  if (cbRows > 0xFFFFFFFFu)
    Problem("the uncompressed size, %llu bytes, does not fit 32 bits", static_cast<unsigned long long>(cbRows));
}
}  // namespace

int16_t RptBitmap(HPBYTE hpFile, int16_t line) {
  const HPBYTE lpbi = AfterName(hpFile);
  const int32_t biWidth = Field("width", static_cast<int32_t>(HpDword(lpbi, 4)));
  const int32_t biHeight = Field("height", static_cast<int32_t>(HpDword(lpbi, 8)));
  const WORD biBitCount = Field("bit_count", HpWord(lpbi, 14));
  const DWORD biCompression = Field("compression", HpDword(lpbi, 16));
  const bool fCompressed = Field("compressed", biCompression != 0);
  const DWORD biSizeImage = Field("image_size", HpDword(lpbi, 20));
  if (FieldsWanted()) CheckBitmapHeader(lpbi, biWidth, biHeight, biBitCount, biCompression, biSizeImage);
  line = WriteLine(line, "Bitmap cast member");
  line = WriteLine(line, "DIB dimensions: %lix%lix%i", biWidth, biHeight, biBitCount);
  line = WriteLine(line, "Compression: %s", fCompressed ? "RLE" : "None");
  if (!fCompressed) return line;

  const DWORD dwSize = Field("uncompressed_size", DibRowSize(biWidth, biBitCount) * static_cast<DWORD>(biHeight));
  if (dwSize == 0) {
    // An empty bitmap, or one whose size wraps to 0, has no ratio.
    return WriteLine(line, " %li >> %li = n/a", dwSize, biSizeImage);
  }
  const WORD wPercent = Field("ratio_percent", static_cast<WORD>(biSizeImage * 100u / dwSize));
  return WriteLine(line, " %li >> %li = %i%%", dwSize, biSizeImage, wPercent);
}

int16_t RptColorTable(HPBYTE hpFile, int16_t line) {
  // The entries fill the chunk from E to its end at chunk offset 8 + size.
  // A size that ends the chunk before E holds no entry rather than a
  // wrapped-around count.
  const DWORD dwChunkSize = Field("chunk_size", HpDword(hpFile, 4));
  const DWORD cbName = AfterName(hpFile) - hpFile - 8;
  const DWORD dwPalSize = dwChunkSize >= cbName ? (dwChunkSize - cbName) / CB_PALETTE_ENTRY : 0;
  if (FieldsWanted() && dwChunkSize >= cbName && (dwChunkSize - cbName) % CB_PALETTE_ENTRY)
    Problem("%u bytes follow the last whole palette entry", (dwChunkSize - cbName) % CB_PALETTE_ENTRY);
  line = WriteLine(line, "Color Lookup Table");
  line = WriteLine(line, "Palette Entries: %li", Field("palette_entries", dwPalSize));
  return line;
}
