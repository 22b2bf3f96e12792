// Bitmap previews: for every depth and compression the BMP converter
// passes on, the decoded pixels equal ImageMagick's reading of the BMP
// file; hostile bitmaps get no preview and a reason.
#include "tests/builder/pictures.h"
#include "tests/decode/decode_fixture.h"

namespace {

using mb::Bytes;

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
  for (const mb::BitmapKind& k : mb::BitmapKinds())
    ExpectAgrees(k.what, cvt::Movie({{"dib ", mb::BitmapData("b", k.bm)}}), 1);

  // A bitmap without a colour table takes the movie's one palette, as the
  // BMP converter gives it.
  ExpectAgrees("4 bits, the palette's colours",
               cvt::Movie({{"clut", mb::PaletteData("p", mb::SixteenColours())},
                           {"dib ", mb::BitmapData("b", mb::WithoutTable())}}),
               2);
}

TEST_F(BitmapDecodeTest, HostileBitmapsGetNoPreview) {
  const auto rle8 = [](int32_t w, int32_t h, Bytes pixels) {
    return mb::BitmapData("", mb::Bitmap{w, h, 8, 1, std::vector<uint32_t>(256, 0x808080), 0, std::move(pixels)});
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
    EXPECT_FALSE(
        decode::DecodeBitmap(m.Start(), EntryPosition(EntryAt(m.Start(), 1)), convert::ScanMovie(m.Start()), &px, &why))
        << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    EXPECT_LE(px.rgba.size(), 4 * decode::C_PIXELS_MAX) << c.what;
  }
}

}  // namespace
