// Picture records into PICT files: what ImageMagick reads of them, where
// the record is found, and the chunks that hold none.
#include "tests/convert/convert_fixture.h"

namespace {

using cvt::Bytes;

const std::vector<mb::RGB16> k_rgFour = {{0xFFFF, 0, 0}, {0, 0xFFFF, 0}, {0, 0, 0xFFFF}, {0, 0, 0}};
// Gives the index into k_rgFour for squares of 10 by 10 pixels, so the result must stay below 4:
// (25, 5) gives 2 + 0 = 2, blue, and (39, 29) gives 3 + 2 = 5, which wraps to 1, green.
uint32_t Squares(int32_t x, int32_t y) { return static_cast<uint32_t>((x / 10 + y / 10) % 4); }

// Puts a chunk name before the record, so the converter has to step over the name to find the
// picture.
Bytes Named(std::string_view name, const Bytes& record) {
  Bytes b = mb::NamedData(name);
  b.insert(b.end(), record.begin(), record.end());
  return b;
}

class PictTest : public cvt::ToolTest {};

TEST_F(PictTest, ImageMagickReadsThePicture) {
  // The wide points hit colours 0, 1, 2 and 1. A picture 6 pixels wide has a single column of
  // squares, so the narrow points change colour by y alone: 0, 1 and 2.
  const std::vector<cvt::POINT> wide = {{0, 0}, {10, 0}, {25, 5}, {39, 29}}, narrow = {{0, 0}, {5, 10}, {3, 29}};
  const std::vector<cvt::POINT> none;
  struct {
    const char* what;
    Bytes data;
    int w, h;
    const std::vector<cvt::POINT>& points;
  } rgCases[] = {
      {"version 1 after the chunk header", mb::PictureV1(32, 24), 32, 24, none},
      {"version 2 after the chunk header", mb::PictureV2(40, 30, k_rgFour, Squares), 40, 30, wide},
      {"version 2 after a chunk name", Named("Squares", mb::PictureV2(40, 30, k_rgFour, Squares)), 40, 30, wide},
      {"version 2 with short rows, not packed", Named("", mb::PictureV2(6, 30, k_rgFour, Squares)), 6, 30, narrow},
      {"version 1 after an odd chunk name", Named("abc", mb::PictureV1(17, 9)), 17, 9, none},
  };
  int i = 0;
  for (const auto& k : rgCases) {
    SCOPED_TRACE(k.what);
    const cvt::MOVIE m = cvt::Movie({{"pict", k.data}});
    const convert::Conversion c = m.Convert(1);
    ASSERT_EQ(c.format, "pict") << c.rawReason;
    EXPECT_EQ(c.ext, ".pict");
    EXPECT_EQ(c.rawReason, "");
    cvt::ExpectBounded(m, 1, c);
    const Bytes out = c.bytes.Flatten();
    ASSERT_GE(out.size(), 512u);
    // A PICT file starts with a 512-byte header that the record in the chunk does not have; the
    // converter puts zeros there.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 512), Bytes(512, 0));
    const std::string strPath = Write("picture" + std::to_string(i++), c);
    EXPECT_EQ(Tool("identify -format '%m %w %h' " + strPath),
              "PICT " + std::to_string(k.w) + " " + std::to_string(k.h));
    // The version 1 pictures are checked for type and size only.
    if (k.points.empty()) continue;
    std::string want;
    for (const cvt::POINT& p : k.points) {
      const mb::RGB16& rgb = k_rgFour[Squares(p.x, p.y)];
      // Packs the high bytes as 0xRRGGBB; the shifts bind tighter than the ors, so red 0xFFFF
      // becomes 0xFF0000.
      want += cvt::RgbText(rgb.r >> 8 << 16 | rgb.g >> 8 << 8 | rgb.b >> 8);
    }
    EXPECT_EQ(Tool("identify -format " + cvt::PixelQuery(k.points) + " " + strPath), want);
  }
}

TEST(Pict, ChunksWithoutAPictureRecord) {
  // Works on its own copy and overwrites in place, so the length stays and one field at a time is
  // spoilt. In a record the size is at 0, the frame's top at 2 and its bottom at 6, and the
  // version opcode at 10.
  const auto with = [](Bytes b, size_t at, std::initializer_list<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<ptrdiff_t>(at));
    return b;
  };
  const Bytes v1 = mb::PictureV1(32, 32);
  const Bytes v2 = mb::PictureV2(40, 30, k_rgFour, Squares);
  Bytes v2Cut = v2;
  // Leaves one byte of the two-byte header opcode at offset 14.
  v2Cut.resize(15);
  struct {
    const char* what;
    Bytes data;
  } rgCases[] = {
      {"nothing", {}},
      {"a frame without its version opcode", Bytes(v1.begin(), v1.begin() + 10)},
      {"an empty frame", with(v1, 6, {0, 0})},
      {"a frame upside down", with(v1, 2, {0, 40})},
      {"a version 1 record longer than the chunk", with(v1, 0, {0, 23})},
      {"a version 1 record of 12 bytes", with(v1, 0, {0, 12})},
      {"version 2 without its header opcode", with(v2, 14, {0x0C, 0x01})},
      {"version 2 cut in its header opcode", v2Cut},
      {"another version", with(v1, 10, {0x11, 0x03})},
      {"a record after a chunk name of the wrong length", with(Named("ab", v1), 4, {6})},
  };
  // Upside down means top 40 over bottom 32. In the last row byte 4 is the count of the chunk name
  // "ab"; with 6 there, the record is looked for in the wrong place.
  for (const auto& k : rgCases) {
    SCOPED_TRACE(k.what);
    cvt::ExpectRaw(cvt::Movie({{"pict", k.data}}), 1, "no picture record after the chunk header or the chunk name");
  }
}

}  // namespace
