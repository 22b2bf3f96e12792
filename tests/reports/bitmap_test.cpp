// The bitmap cast member and the colour lookup table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/reports/media_report.h"

namespace {

using Lines = std::vector<std::string>;

// The defaults describe the 50% case: a row of 100 pixels at 8 bits is 100 bytes, 100 rows make
// 10000, and 5000 stored x 100 / 10000 = 50. Each case names just the fields it changes, so a
// changed default shifts the expected ratio of many cases.
struct DIB {
  int32_t biWidth = 100, biHeight = 100;
  unsigned biBitCount = 8;
  uint32_t biCompression = 1, biSizeImage = 5000;
  int n = 0;  // length of the chunk name
};

// Lays out a 40-byte bitmap header behind the chunk name: 24 bytes of fields, then 16 zeros. The
// name length n moves the header's start, so lengths 0, 1, 4 and 5 must all give the same report
// lines.
mb::Bytes Dib(const DIB& d) {
  mb::Bytes b = mb::NamedData(std::string(d.n, 'd'));
  mb::PutLE32(b, 40);
  mb::PutLE32(b, static_cast<uint32_t>(d.biWidth));
  mb::PutLE32(b, static_cast<uint32_t>(d.biHeight));
  mb::PutLE16(b, 1);
  mb::PutLE16(b, d.biBitCount);
  mb::PutLE32(b, d.biCompression);
  mb::PutLE32(b, d.biSizeImage);
  mb::PutZeros(b, 16);
  return b;
}

// Rows are rounded up to 4 bytes. The ratio is the stored size x 100, kept to 32 bits, divided by
// the uncompressed size as an unsigned number: for -10000 the divisor is 4294957296 and the result
// 0. The quotient then shows as a signed 16-bit figure: 1000000 / 4 = 250000, low 16 bits 53392,
// shown as -12144.
TEST(Bitmap, Lines) {
  const std::string t = "Bitmap cast member";
  const Lines rle100 = {t, "DIB dimensions: 100x100x8", "Compression: RLE", " 10000 >> 5000 = 50%"};
  struct {
    const char* what;
    mb::Bytes data;
    Lines want;
  } rgCases[] = {
      {"100 x 100 x 8, 5000 stored", Dib({}), rle100},
      {"name of length 1", Dib({.n = 1}), rle100},
      {"name of length 4", Dib({.n = 4}), rle100},
      {"name of length 5", Dib({.n = 5}), rle100},
      {"not compressed: three lines", Dib({.biCompression = 0}), {t, "DIB dimensions: 100x100x8", "Compression: None"}},
      {"compression 2", Dib({.biCompression = 2}), rle100},
      {"compression 3", Dib({.biCompression = 3}), rle100},
      {"compression 0x80000000", Dib({.biCompression = 0x80000000}), rle100},
      {"ratio truncated",
       Dib({.biSizeImage = 3333}),
       {t, "DIB dimensions: 100x100x8", "Compression: RLE", " 10000 >> 3333 = 33%"}},
      {"ratio above 100",
       Dib({.biSizeImage = 12000}),
       {t, "DIB dimensions: 100x100x8", "Compression: RLE", " 10000 >> 12000 = 120%"}},
      // 42949673 x 100 wraps to 4.
      {"stored size times 100 wraps",
       Dib({.biSizeImage = 42949673}),
       {t, "DIB dimensions: 100x100x8", "Compression: RLE", " 10000 >> 42949673 = 0%"}},
      // 10000 x 100 / 1: the quotient's low 16 bits, shown signed.
      {"ratio cut to 16 bits",
       Dib({.biWidth = 4, .biHeight = 1, .biBitCount = 1, .biSizeImage = 10000}),
       {t, "DIB dimensions: 4x1x1", "Compression: RLE", " 4 >> 10000 = -12144%"}},
      {"negative height",
       Dib({.biHeight = -100}),
       {t, "DIB dimensions: 100x-100x8", "Compression: RLE", " -10000 >> 5000 = 0%"}},
      {"negative width",
       Dib({.biWidth = -100, .biHeight = 1}),
       {t, "DIB dimensions: -100x1x8", "Compression: RLE", " -96 >> 5000 = 0%"}},
      {"width 0 has no ratio",
       Dib({.biWidth = 0}),
       {t, "DIB dimensions: 0x100x8", "Compression: RLE", " 0 >> 5000 = n/a"}},
      {"height 0 has no ratio",
       Dib({.biHeight = 0}),
       {t, "DIB dimensions: 100x0x8", "Compression: RLE", " 0 >> 5000 = n/a"}},
      // 65536 x 65536 bytes wraps to 0.
      {"a size that wraps to 0 has no ratio",
       Dib({.biWidth = 65536, .biHeight = 65536}),
       {t, "DIB dimensions: 65536x65536x8", "Compression: RLE", " 0 >> 5000 = n/a"}},
      {"a header cut by the end of the image", mb::NamedData(""), {t, "DIB dimensions: 0x0x0", "Compression: None"}},
  };
  for (auto& c : rgCases) {
    SCOPED_TRACE(c.what);
    rpt::ExpectLines(rpt::Run("dib ", c.data), c.want);
  }
}

// A row takes (width x bits + 31) / 32 whole 32-bit units of 4 bytes. For 33 pixels at 4 bits, 132
// + 31 = 163, 163 / 32 = 5, so 20 bytes.
TEST(Bitmap, RowSize) {
  struct {
    int32_t biWidth;
    unsigned biBitCount;
    int32_t dwRow;
  } rgCases[] = {
      {33, 4, 20}, {1, 1, 4}, {33, 1, 8}, {640, 8, 640}, {3, 24, 12}, {1, 32, 4},
  };
  for (auto& c : rgCases) {
    // With a height of 1 the uncompressed size equals one row, and the default compression of 1
    // makes the ratio line appear at all.
    const rpt::REPORT r = rpt::Run("DIB ", Dib({.biWidth = c.biWidth, .biHeight = 1, .biBitCount = c.biBitCount}));
    // Compares only the start of the ratio line, as the percentage differs with each row size.
    EXPECT_TRUE(r.lines[4].starts_with(" " + std::to_string(c.dwRow) + " >> ")) << r.lines[4];
  }
}

TEST(ColorTable, WholeEntries) {
  struct {
    const char* what;
    int n;
    // Goes into the chunk header in place of the real data size. The data holds nothing but the
    // name, so the count must come from this size: (1542 - 6) / 6 = 256, where the empty name
    // takes 6 bytes.
    int64_t size;
    const char* pszShown;
  } rgCases[] = {
      {"256 entries", 0, 1542, "256"},
      {"a remainder is ignored", 0, 1545, "256"},
      {"name of length 5", 5, 106, "16"},
      {"no entries", 1, 6, "0"},
      {"five bytes", 2, 13, "0"},
      // A size that ends before the name's end holds no entry, not a wrapped count.
      {"size smaller than the name", 4, 9, "0"},
      {"size 0", 0, 0, "0"},
      {"largest size", 0, 0xFFFFFFFF, "715827881"},
  };
  for (auto& c : rgCases) {
    SCOPED_TRACE(c.what);
    rpt::ExpectLines(rpt::Run("clut", mb::NamedData(std::string(c.n, 'p')), c.size),
                     {"Color Lookup Table", std::string("Palette Entries: ") + c.pszShown});
  }
}

}  // namespace
