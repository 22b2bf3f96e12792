// Bitmap previews: for every depth and compression the BMP converter
// passes on, the decoded pixels equal ImageMagick's reading of the BMP
// file; hostile bitmaps get no preview and a reason.
#include "decode_fixture.h"

namespace {

using mb::Bytes;
using PIXEL = std::function<uint32_t(int32_t, int32_t)>;

std::vector<uint32_t> Table(unsigned n, const std::function<uint32_t(unsigned)>& colour) {
  std::vector<uint32_t> rg;
  for (unsigned i = 0; i < n; ++i) rg.push_back(colour(i) & 0xFFFFFF);
  return rg;
}

// Run-length rows, bottom-up: each row begins with literal pixels (RLE8:
// 5 of them; RLE4: 7), then runs; RLE4 runs alternate two pixels.
Bytes RunLength(int32_t w, int32_t h, bool f4, const PIXEL& pixel) {
  Bytes b;
  for (int32_t y = h - 1; y >= 0; --y) {
    const int32_t cLiteral = std::min(w, f4 ? 7 : 5);
    int32_t x = 0;
    if (cLiteral >= 3) {
      mb::PutByte(b, 0);
      mb::PutByte(b, static_cast<unsigned>(cLiteral));
      const size_t cbStart = b.size();
      for (int32_t i = 0; i < cLiteral; i += f4 ? 2 : 1)
        mb::PutByte(b, f4 ? pixel(i, y) << 4 | (i + 1 < cLiteral ? pixel(i + 1, y) : 0) : pixel(i, y));
      if ((b.size() - cbStart) % 2) mb::PutByte(b, 0);
      x = cLiteral;
    }
    while (x < w) {
      const int32_t n = std::min(w - x, f4 ? 2 : 1 + (x % 3));
      bool fSame = true;
      for (int32_t i = 1; i < n && !f4; ++i) fSame = fSame && pixel(x + i, y) == pixel(x, y);
      const int32_t cRun = fSame ? n : 1;
      mb::PutByte(b, static_cast<unsigned>(cRun));
      mb::PutByte(b, f4 ? pixel(x, y) << 4 | (cRun > 1 ? pixel(x + 1, y) : 0) : pixel(x, y));
      x += cRun;
    }
    mb::PutLE16(b, 0x0000);
  }
  mb::PutLE16(b, 0x0100);
  return b;
}

class BitmapDecodeTest : public dec::DecodeTest {
 protected:
  // Decodes and converts entry ndx; both must succeed and agree.
  void ExpectAgrees(const std::string& strWhat, const cvt::MOVIE& m, DWORD ndx) {
    const convert::MovieContext ctx = convert::ScanMovie(m.Start());
    const convert::Conversion conv = m.Convert(ndx);
    ASSERT_EQ(conv.format, "bmp") << strWhat << ": " << conv.rawReason;
    decode::PIXELS px;
    std::string why;
    ASSERT_TRUE(decode::DecodeBitmap(m.Start(), EntryPosition(EntryAt(m.Start(), ndx)), ctx, &px, &why))
        << strWhat << ": " << why;
    ExpectSamePixels(strWhat, conv, px);
  }
};

TEST_F(BitmapDecodeTest, EveryDepthAndCompressionAsImageMagickReadsTheBmp) {
  const std::vector<uint32_t> two = {0x102030, 0xFFCC00};
  const std::vector<uint32_t> sixteen = Table(16, [](unsigned i) { return i * 0x110F0Du; });
  const std::vector<uint32_t> many = Table(256, [](unsigned i) { return i << 16 | (255 - i) << 8 | i / 2; });
  const PIXEL checker = [](int32_t x, int32_t y) { return static_cast<uint32_t>((x + y) % 2); };
  const PIXEL slope16 = [](int32_t x, int32_t y) { return static_cast<uint32_t>((x + 2 * y) % 16); };
  const PIXEL slope256 = [](int32_t x, int32_t y) { return static_cast<uint32_t>((x * 5 + y) % 256); };
  const PIXEL rgb = [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 12 << 16 | y * 25 << 8 | 100); };
  const PIXEL x555 = [](int32_t x, int32_t y) { return static_cast<uint32_t>((x % 32) << 10 | (y % 32) << 5 | 17); };
  const PIXEL rgb565 = [](int32_t x, int32_t y) { return static_cast<uint32_t>((x % 32) << 11 | (y % 64) << 5 | 9); };
  const auto indexed = [](int32_t w, int32_t h, unsigned bits, std::vector<uint32_t> colours, const PIXEL& px) {
    return mb::Bitmap{w, h, bits, 0, std::move(colours), 0, mb::BitmapPixels(w, h, bits, px)};
  };
  const auto fields = [](int32_t w, int32_t h, unsigned bits, std::vector<uint32_t> masks, const PIXEL& px) {
    return mb::Bitmap{w, h, bits, 3, std::move(masks), 0, mb::BitmapPixels(w, h, bits, px)};
  };
  const auto rle = [](int32_t w, int32_t h, bool f4, std::vector<uint32_t> colours, const PIXEL& px) {
    return mb::Bitmap{w, h, f4 ? 4u : 8u, f4 ? 2u : 1u, std::move(colours), 0, RunLength(w, h, f4, px)};
  };
  const struct {
    const char* what;
    mb::Bitmap bm;
  } rgCases[] = {
      {"1 bit, 33 pixels a row", indexed(33, 7, 1, two, checker)},
      {"4 bits", indexed(33, 20, 4, sixteen, slope16)},
      {"8 bits", indexed(48, 32, 8, many, slope256)},
      {"8 bits, top-down", indexed(48, -32, 8, many, slope256)},
      {"16 bits, x555", indexed(21, 9, 16, {}, x555)},
      {"16 bits, bit fields 565", fields(21, 9, 16, {0xF800, 0x07E0, 0x001F}, rgb565)},
      {"24 bits", indexed(21, 9, 24, {}, rgb)},
      {"24 bits, top-down", indexed(21, -9, 24, {}, rgb)},
      {"32 bits", indexed(21, 9, 32, {}, rgb)},
      {"32 bits, bit fields", fields(21, 9, 32, {0xFF0000, 0x00FF00, 0x0000FF}, rgb)},
      {"RLE8", rle(37, 11, false, many, slope256)},
      {"RLE4", rle(37, 11, true, sixteen, slope16)},
  };
  for (const auto& c : rgCases) ExpectAgrees(c.what, cvt::Movie({{"dib ", mb::BitmapData("b", c.bm)}}), 1);

  // A bitmap without a colour table takes the movie's one palette, as the
  // BMP converter gives it.
  std::vector<mb::RGB16> palette;
  for (unsigned i = 0; i < 16; ++i) palette.push_back({i * 0x1100u, 0xFFFFu - i * 0x1000u, 0x8000u});
  const mb::Bitmap noTable = indexed(19, 5, 4, {}, slope16);
  ExpectAgrees("4 bits, the palette's colours",
               cvt::Movie({{"clut", mb::PaletteData("p", palette)}, {"dib ", mb::BitmapData("b", noTable)}}), 2);
}

TEST_F(BitmapDecodeTest, HostileBitmapsGetNoPreview) {
  const auto rle8 = [](int32_t w, int32_t h, Bytes pixels) {
    return mb::BitmapData("", mb::Bitmap{w, h, 8, 1, Table(256, [](unsigned i) { return i; }), 0, std::move(pixels)});
  };
  const struct {
    const char* what;
    Bytes data;
    const char* reason;
  } rgCases[] = {
      {"2^31 - 1 square, four bytes of runs", rle8(0x7FFFFFFF, 0x7FFFFFFF, {0, 0, 0, 1}), "megapixels"},
      {"65,536 x 65,536", rle8(65536, 65536, {0, 0, 0, 1}), "megapixels"},
      {"a run past the row", rle8(4, 2, {5, 1, 0, 1}), "a run past the end of row 0"},
      {"runs past the last row", rle8(4, 1, {0, 0, 4, 1, 0, 1}), "a run past the end of row 1"},
      {"a delta past the bitmap", rle8(4, 2, {0, 2, 9, 0, 0, 1}), "a delta past the bitmap"},
      {"literals past the pixels", rle8(8, 2, {0, 6, 1, 2}), "literal pixels past the pixels' end"},
      {"literals past the row", rle8(4, 2, {0, 6, 1, 2, 3, 4, 5, 6}), "literal pixels past the end of row 0"},
      {"pixels past the chunk", mb::BitmapData("", mb::Bitmap{4000, 4000, 24, 0, {}, 0, Bytes(12, 0)}),
       "bytes of pixels run past the chunk's end"},
  };
  for (const auto& c : rgCases) {
    const cvt::MOVIE m = cvt::Movie({{"dib ", c.data}});
    decode::PIXELS px;
    std::string why;
    EXPECT_FALSE(decode::DecodeBitmap(m.Start(), EntryPosition(EntryAt(m.Start(), 1)), convert::ScanMovie(m.Start()),
                                      &px, &why))
        << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    EXPECT_LE(px.rgba.size(), 4 * decode::C_PIXELS_MAX) << c.what;
  }
}

}  // namespace
