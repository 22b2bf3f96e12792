// Bitmap cast members into BMP files: what ImageMagick reads of them (size,
// depth, the colours of chosen pixels), the colours a bitmap without its
// own takes from the movie's palette, and the bitmaps that come out raw.
#include "tests/convert/convert_fixture.h"

namespace {

using cvt::Bytes;
using PIXEL = std::function<uint32_t(int32_t, int32_t)>;

using cvt::POINT;

// A colour table of n entries made by colour(i), 0xRRGGBB.
std::vector<uint32_t> Table(unsigned n, const std::function<uint32_t(unsigned)>& colour) {
  // Masking to 24 bits keeps the fourth byte of each entry zero, whatever colour(i) gives above
  // the blue, green and red.
  std::vector<uint32_t> rg;
  for (unsigned i = 0; i < n; ++i) rg.push_back(colour(i) & 0xFFFFFF);
  return rg;
}

// Compression and the count of colours used are both 0, and a count of 0 stands for a full table
// of 2^bits entries. An empty colours vector makes a bitmap with no table at all, which the
// palette tests rely on. A negative h stores the rows top-down.
mb::Bitmap Indexed(int32_t w, int32_t h, unsigned bits, std::vector<uint32_t> colours, const PIXEL& pixel) {
  return mb::Bitmap{w, h, bits, 0, std::move(colours), 0, mb::BitmapPixels(w, h, bits, pixel)};
}

// Joins the converter to ImageMagick: a test builds a movie and a function that says which colour
// each pixel should have, and ExpectBmp converts, writes the file into the fixture's folder and
// compares what identify prints.
class BmpTest : public cvt::ToolTest {
 protected:
  // Converts entry ndx, expects a BMP, and checks what identify reads:
  // width, height, depth and the colour of each point.
  void ExpectBmp(const cvt::MOVIE& m, DWORD ndx, int32_t w, int32_t h, unsigned depth, const std::vector<POINT>& points,
                 const std::function<uint32_t(POINT)>& wantColour) {
    const convert::Conversion c = m.Convert(ndx);
    // ASSERT leaves only this helper, so a table-driven caller goes on to its next case. The raw
    // reason is printed because it tells why no BMP came out.
    ASSERT_EQ(c.format, "bmp") << c.rawReason;
    EXPECT_EQ(c.ext, ".bmp");
    EXPECT_EQ(c.rawReason, "");
    cvt::ExpectBounded(m, ndx, c);
    // The counter gives each conversion its own file name, as one test may call this several
    // times.
    const std::string strPath = Write("bitmap" + std::to_string(m_cFiles++), c);
    EXPECT_EQ(Tool("identify -format '%m %w %h %z' " + strPath),
              "BMP3 " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(depth));
    // One query covers all the points, so the expected text is joined in the same order. RgbText
    // ends each triple with a space, as PixelQuery does, and the strings must match exactly.
    std::string want;
    for (const POINT& p : points) want += cvt::RgbText(wantColour(p));
    EXPECT_EQ(Tool("identify -format " + cvt::PixelQuery(points) + " " + strPath), want);
  }
  // Starts at 0 for each test, since GoogleTest makes a new fixture object for each; the folder is
  // new as well.
  int m_cFiles = 0;
};

// The pixel functions serve twice, once to build the stored pixels and once to predict the colour
// at a point, so a row flipped, shifted or badly padded shows up as a wrong colour.
TEST_F(BmpTest, ImageMagickReadsEachDepth) {
  const std::vector<uint32_t> two = {0x000000, 0xFFCC00};
  const std::vector<uint32_t> sixteen = Table(16, [](unsigned i) { return i * 0x111111u; });
  // Red, green and blue each depend on the index in a different way, so swapped components show:
  // entry 10 is 0x0AF505.
  const std::vector<uint32_t> many = Table(256, [](unsigned i) { return i << 16 | (255 - i) << 8 | i / 2; });
  const PIXEL checker = [](int32_t x, int32_t y) { return static_cast<uint32_t>((x + y) % 2); };
  const PIXEL slope16 = [](int32_t x, int32_t y) { return static_cast<uint32_t>((x + 2 * y) % 16); };
  const PIXEL slope256 = [](int32_t x, int32_t y) { return static_cast<uint32_t>((x * 5 + y) % 256); };
  // The factors keep each component inside its byte for a 20 x 7 picture: at most 19 * 12 = 228
  // for red and 6 * 25 = 150 for green.
  const PIXEL rgb = [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 12 << 16 | y * 25 << 8 | 100); };
  const PIXEL halves = [](int32_t x, int32_t y) { return static_cast<uint32_t>(x < 32 ? y : 255 - y); };
  // The points must lie inside the smallest picture below, 20 x 7; (19, 6) is its last pixel.
  const std::vector<POINT> corners = {{0, 0}, {1, 0}, {5, 3}, {0, 6}, {19, 6}};

  // The depth is what identify reports, which is bits per component for the direct-colour cases:
  // 24 and 32 bits a pixel both give 8. The colour lambdas hold references to the locals above, so
  // the table must not outlive this test.
  struct {
    const char* what;
    mb::Bitmap bm;
    unsigned depth;
    std::function<uint32_t(POINT)> colour;
  } rgCases[] = {
      {"1 bit, 33 pixels a row", Indexed(33, 7, 1, two, checker), 1, [&](POINT p) { return two[checker(p.x, p.y)]; }},
      {"4 bits", Indexed(33, 20, 4, sixteen, slope16), 4, [&](POINT p) { return sixteen[slope16(p.x, p.y)]; }},
      {"8 bits", Indexed(48, 32, 8, many, slope256), 8, [&](POINT p) { return many[slope256(p.x, p.y)]; }},
      {"8 bits, top-down", Indexed(48, -32, 8, many, slope256), 8, [&](POINT p) { return many[slope256(p.x, p.y)]; }},
      {"8 bits, 16 colours used",
       [&] {
         // The table has 16 entries instead of the 256 that 8 bits imply, so the pixels start 64
         // bytes after the information header and not 1024.
         mb::Bitmap bm = Indexed(20, 7, 8, sixteen, slope16);
         bm.clrUsed = 16;
         return bm;
       }(),
       8, [&](POINT p) { return sixteen[slope16(p.x, p.y)]; }},
      {"24 bits", mb::Bitmap{20, 7, 24, 0, {}, 0, mb::BitmapPixels(20, 7, 24, rgb)}, 8,
       [&](POINT p) { return rgb(p.x, p.y); }},
      {"32 bits", mb::Bitmap{20, 7, 32, 0, {}, 0, mb::BitmapPixels(20, 7, 32, rgb)}, 8,
       [&](POINT p) { return rgb(p.x, p.y); }},
      {"24 bits with a colour table of 2", mb::Bitmap{20, 7, 24, 0, two, 2, mb::BitmapPixels(20, 7, 24, rgb)}, 8,
       [&](POINT p) { return rgb(p.x, p.y); }},
      {"8-bit run lengths", mb::Bitmap{64, 48, 8, 1, many, 0, mb::RunLength8(64, 48, halves)}, 8,
       [&](POINT p) { return many[halves(p.x, p.y)]; }},
  };
  for (const auto& k : rgCases) {
    SCOPED_TRACE(k.what);
    const cvt::MOVIE m = cvt::Movie({{"dib ", mb::BitmapData("Bitmap", k.bm)}});
    // A top-down bitmap has a negative height in its header, but identify reports the plain number
    // of rows: -32 is expected as 32.
    ExpectBmp(m, 1, k.bm.width, k.bm.height < 0 ? -k.bm.height : k.bm.height, k.depth, corners, k.colour);
  }
}

// The BMP file header: its size, and the pixels' offset after the
// information header and the colour table.
TEST(Bmp, FileHeader) {
  // A row of 33 pixels at 4 bits takes 132 bits, or 17 bytes, and is filled out to 20. With 20
  // rows that is 400 bytes of pixels, and the whole file is 14 + 40 + 64 + 400 = 518 bytes.
  const mb::Bitmap bm =
      Indexed(33, 20, 4, Table(16, [](unsigned i) { return i; }), [](int32_t, int32_t) { return 0u; });
  const cvt::MOVIE m = cvt::Movie({{"dib ", mb::BitmapData("odd", bm)}});
  const Bytes out = m.Convert(1).bytes.Flatten();
  // The bytes are promoted to int, so the result is signed; the expected size is cast to int to
  // match.
  const auto le32 = [&](size_t at) { return out[at] | out[at + 1] << 8 | out[at + 2] << 16 | out[at + 3] << 24; };
  // An assertion and not an expectation, because the lines below index into the output.
  ASSERT_EQ(out.size(), 14u + 40 + 64 + 20 * 20);
  EXPECT_EQ(out[0], 'B');
  EXPECT_EQ(out[1], 'M');
  EXPECT_EQ(le32(2), static_cast<int>(out.size()));
  // The two reserved 16-bit fields, read as one.
  EXPECT_EQ(le32(6), 0);
  EXPECT_EQ(le32(10), 14 + 40 + 64);
  const Bytes data = m.Data(1);
  // Past the new 14-byte header the file is the chunk's own bytes unchanged. The chunk's name
  // comes before the bitmap header and moves it: 8 bytes precede it here, 6 when the name is
  // empty.
  EXPECT_EQ(Bytes(out.begin() + 14, out.end()), Bytes(data.begin() + 8, data.end()));  // after "odd"
}

// A 16-bit bit-field bitmap (5-6-5) with each header size: its three masks
// follow a 40-byte header and lie inside a 108- or 124-byte one, so the
// pixels stand 12 bytes further on only after the 40-byte header.
TEST_F(BmpTest, PixelOffsetOfBitFields) {
  // Each component all off or all on, which every scaling takes to 0 or 255.
  const PIXEL rgb565 = [](int32_t x, int32_t y) { return (x % 2 ? 0xF800u : 0u) | (y % 2 ? 0x07E0u : 0u) | 0x001Fu; };
  const std::vector<POINT> points = {{0, 0}, {3, 1}, {6, 4}, {1, 2}};
  for (const uint32_t cbHeader : {40u, 108u, 124u}) {
    SCOPED_TRACE(cbHeader);
    const int32_t w = 7, h = 5;
    Bytes b = mb::NamedData("Fields");
    Bytes pixels;
    // The height is positive, so the bottom row is stored first.
    for (int32_t y = h - 1; y >= 0; --y) {
      for (int32_t x = 0; x < w; ++x) mb::PutLE16(pixels, rgb565(x, y));
      // Seven pixels of 2 bytes make 14, and rows are multiples of 4 bytes, so 2 more bring the
      // row to 16.
      mb::PutLE16(pixels, 0);  // the row filled out to 32 bits
    }
    // Compression 3 is the bit-field kind, which takes its component masks from the file.
    mb::PutBitmapInfoHeader(b, w, h, 16, 3, static_cast<uint32_t>(pixels.size()), cbHeader, 0);
    // The masks go at offset 40 from the header's start in each case; only the header size decides
    // whether they count as part of the header.
    for (const uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu}) mb::PutLE32(b, mask);
    // Fills the longer headers with zeros up to their stated size: 108 - 40 - 12 = 56 bytes and
    // 124 - 40 - 12 = 72. For 40 the sum is 0 and nothing is added.
    b.resize(b.size() + (cbHeader - 40 - 12 * (cbHeader != 40)), 0);
    b.insert(b.end(), pixels.begin(), pixels.end());
    const cvt::MOVIE m = cvt::Movie({{"dib ", b}});
    const Bytes out = m.Convert(1).bytes.Flatten();
    ASSERT_GE(out.size(), 14u);
    // Gives 66, 122 and 138 for the three header sizes.
    const uint32_t offWant = 14 + cbHeader + (cbHeader == 40 ? 12 : 0);
    EXPECT_EQ(out[10] | out[11] << 8 | out[12] << 16 | out[13] << 24, static_cast<int>(offWant));
    EXPECT_EQ(out.size(), offWant + pixels.size());
    // ImageMagick finds the pixels there.
    const std::string strPath = Write("fields" + std::to_string(cbHeader), m.Convert(1));
    std::string want;
    // Follows rgb565 at full scale: (3, 1) is white, (1, 2) is magenta, and the two points with
    // even x and y are blue.
    for (const POINT& p : points) want += cvt::RgbText((p.x % 2 ? 0xFF0000u : 0u) | (p.y % 2 ? 0x00FF00u : 0u) | 0xFFu);
    EXPECT_EQ(Tool("identify -format " + cvt::PixelQuery(points) + " " + strPath), want);
  }
}

// A bitmap of 8 bits or fewer without a colour table takes the colours of
// the movie's one palette, by the high byte of each 16-bit component.
TEST_F(BmpTest, ColoursFromTheMoviesPalette) {
  std::vector<mb::RGB16> palette;
  // The low byte of blue is 0xFF so that taking the high byte differs from rounding: entry 2 has
  // 0x0EFF, which must give 0x0E, while scaling to the nearest would give 0x0F.
  for (unsigned i = 0; i < 256; ++i) palette.push_back({i * 0x101u, (255 - i) * 0x101u, (i * 7 % 256) << 8 | 0xFF});
  const auto want = [&](uint32_t i) { return palette[i].r >> 8 << 16 | palette[i].g >> 8 << 8 | palette[i].b >> 8; };
  const PIXEL slope16 = [](int32_t x, int32_t y) { return static_cast<uint32_t>((x + 2 * y) % 16); };
  const std::vector<POINT> points = {{0, 0}, {3, 1}, {32, 19}, {7, 10}};

  // The 4-bit bitmap needs only 16 of the palette's 256 entries. The note names the palette by its
  // entry number, which is 1 because it is listed first.
  const cvt::MOVIE m = cvt::Movie({{"clut", mb::PaletteData("Colours", palette)},
                                   {"dib ", mb::BitmapData("Stripes", Indexed(33, 20, 4, {}, slope16))}});
  ExpectBmp(m, 2, 33, 20, 4, points, [&](POINT p) { return want(slope16(p.x, p.y)); });
  EXPECT_EQ(m.Convert(2).notes, (std::vector<std::pair<std::string, std::string>>{{"paletteEntry", "1"}}));

  // The palette after the bitmap, listed twice: still one palette, its first entry named.
  mb::Bytes image = mb::BuildChunks({{"dib ", mb::BitmapData("Ramp", Indexed(48, 32, 8, {}, slope16))},
                                     {"clut", mb::PaletteData("Colours", palette)},
                                     {"clut", mb::PaletteData("Other", {{0, 0, 0}})}});
  // Entry 3's position field is overwritten with entry 2's position, so both entries point at the
  // same chunk. The entry records start at offset 24, take 16 bytes each and hold the position at
  // offset 12. This must precede the copy into the MOVIE below, which is const.
  const HPBYTE hp = HpImage(image.data(), static_cast<DWORD>(image.size()));
  mb::PokeLE32(image, 24 + 16 * 3 + 12, EntryPosition(EntryAt(hp, 2)));
  const cvt::MOVIE twice{std::make_shared<const Bytes>(image)};
  ExpectBmp(twice, 1, 48, 32, 8, points, [&](POINT p) { return want(slope16(p.x, p.y)); });
  EXPECT_EQ(twice.Convert(1).notes, (std::vector<std::pair<std::string, std::string>>{{"paletteEntry", "2"}}));
}

// Bitmaps that a BMP reader would not take as they stand, or whose fields
// do not fit the chunk, come out as the chunk's data with the reason.
TEST(Bmp, BitmapsThatComeOutRaw) {
  // The base for most cases: 256 colours take 1024 bytes and 16 x 4 pixels take 64, so 1088 bytes
  // follow the 40-byte header. Each case spoils one thing, so that its reason can come from that
  // alone.
  const mb::Bitmap plain =
      Indexed(16, 4, 8, Table(256, [](unsigned i) { return i; }), [](int32_t, int32_t) { return 1u; });
  // The chunk data of plain with one header field changed (offsets from the header).
  const auto with32 = [&](size_t at, uint32_t v) {
    Bytes b = mb::BitmapData("", plain);
    mb::PokeLE32(b, 6 + at, v);
    return b;
  };
  const auto with16 = [&](size_t at, unsigned v) {
    Bytes b = mb::BitmapData("", plain);
    b[6 + at] = static_cast<uint8_t>(v);
    b[6 + at + 1] = static_cast<uint8_t>(v >> 8);
    return b;
  };
  mb::Bitmap noTable = plain;
  noTable.colours.clear();
  mb::Bitmap rle =
      mb::Bitmap{16, 4, 8, 1, plain.colours, 0, mb::RunLength8(16, 4, [](int32_t, int32_t) { return 1u; })};
  mb::Bitmap rleTopDown = rle;
  rleTopDown.height = -4;
  Bytes shortPixels = mb::BitmapData("", plain);
  shortPixels.pop_back();
  Bytes header = mb::BitmapData("", plain);
  // One byte less than the smallest header accepted, 40 bytes.
  header.resize(6 + 39);
  const std::vector<mb::RGB16> sixteen(16, mb::RGB16{0x1000, 0x2000, 0x3000});

  // The large sizes catch arithmetic that is too narrow. A row of 0x7FFFFFFF pixels fills out to
  // 2^31 bytes, and four rows make 2^33, which is 0 in 32 bits and would seem to fit. In the
  // 64-bit case the pixels take 2^64 - 2^33 bytes and the colours 2^33 + 40. The case one colour
  // short holds 8 + 24 = 32 bytes, where 3 colours and the pixels need 36.
  struct {
    const char* what;
    std::vector<mb::Chunk> chunks;
    const char* reason;
  } rgCases[] = {
      {"a header of 12 bytes", {{"dib ", with32(0, 12)}}, "a bitmap header of 12 bytes"},
      {"a header past the chunk", {{"dib ", header}}, "too short for a bitmap header"},
      {"a header of 124 bytes past the chunk",
       {{"dib ",
         [&] {
           Bytes b = header;
           // 100 bytes are enough for the basic 40-byte header but not for the 124 that its size
           // field claims, so the check on the claimed size is the one reached.
           b.resize(6 + 100);
           mb::PokeLE32(b, 6, 124);
           return b;
         }()}},
       "header runs past the chunk's end"},
      {"no width", {{"dib ", with32(4, 0)}}, "a bitmap of 0 x 4 pixels"},
      {"a negative width", {{"dib ", with32(4, 0xFFFFFFFF)}}, "a bitmap of -1 x 4 pixels"},
      {"no height", {{"dib ", with32(8, 0)}}, "a bitmap of 16 x 0 pixels"},
      {"two planes", {{"dib ", with16(12, 2)}}, "2 planes"},
      {"3 bits a pixel", {{"dib ", with16(14, 3)}}, "3 bits a pixel"},
      {"8-bit run lengths of 4 bits",
       {{"dib ",
         [&] {
           Bytes b = mb::BitmapData("", rle);
           b[6 + 14] = 4;
           return b;
         }()}},
       "compression 1 with 4 bits"},
      {"4-bit run lengths with 8 bits", {{"dib ", with32(16, 2)}}, "compression 2 with 8 bits"},
      {"JPEG compression", {{"dib ", with32(16, 4)}}, "compression 4 with 8 bits"},
      {"run lengths without their size",
       {{"dib ",
         [&] {
           Bytes b = mb::BitmapData("", rle);
           // Run-length data have no length that follows from width and height, so the size field
           // cannot be left at 0 as it can for plain pixels.
           mb::PokeLE32(b, 6 + 20, 0);
           return b;
         }()}},
       "without its size"},
      {"run lengths stored top-down", {{"dib ", mb::BitmapData("", rleTopDown)}}, "run-length bitmap stored top-down"},
      {"run lengths longer than the chunk",
       {{"dib ",
         [&] {
           Bytes b = mb::BitmapData("", rle);
           mb::PokeLE32(b, 6 + 20, 0xFFFFFFF0);
           return b;
         }()}},
       "4294967280 bytes of pixels run past"},
      {"300 colours for 8 bits", {{"dib ", with32(32, 300)}}, "300 colours for 8 bits"},
      {"a pixel short",
       {{"dib ", shortPixels}},
       "the 1087 bytes after the bitmap header hold neither its colour table and pixels (1088) nor its pixels alone "
       "(64)"},
      {"a colour table and no pixels",
       {{"dib ",
         [&] {
           Bytes b = mb::BitmapData("", plain);
           // Leaves the 1024 bytes of the table, which match neither 1088 nor 64.
           b.resize(b.size() - 64);
           return b;
         }()}},
       "neither"},
      {"a row of 2^31 pixels", {{"dib ", with32(4, 0x7FFFFFFF)}}, "pixels run past"},
      {"2^31 rows top-down", {{"dib ", with32(8, 0x80000000)}}, "pixels run past"},
      // 4 x colours + pixels wrap to 40 in 64 bits.
      {"sizes that wrap in 64 bits",
       {{"dib ", mb::BitmapData("", mb::Bitmap{0x7FFFFFFF, INT32_MIN, 32, 0, {}, 0x8000000A, Bytes(64, 0x55)})}},
       "18446744065119617024 bytes of pixels run past"},
      {"more colours than the chunk holds",
       {{"dib ", mb::BitmapData("", mb::Bitmap{4, 2, 32, 0, {}, 0x8000000A, Bytes(32, 0x55)})}},
       "2147483658 colours for 32 bits a pixel, more than the chunk holds"},
      {"one colour more than the chunk holds",
       {{"dib ", mb::BitmapData("", mb::Bitmap{4, 2, 24, 0, {0, 0}, 3, Bytes(24, 0x55)})}},
       "3 colours for 24 bits a pixel, more than the chunk holds"},
      {"no colour table and no palette",
       {{"dib ", mb::BitmapData("", noTable)}},
       "the 8-bit bitmap has no colour table, and the movie has no palette"},
      {"no colour table and two palettes",
       {{"clut", mb::PaletteData("a", sixteen)},
        {"dib ", mb::BitmapData("", noTable)},
        {"clut", mb::PaletteData("b", sixteen)}},
       "and the movie has more than one palette"},
      {"no colour table and a palette too small",
       {{"dib ", mb::BitmapData("", noTable)}, {"clut", mb::PaletteData("a", sixteen)}},
       "the movie's palette holds 16 of its 256 colours"},
      {"no colour table and a palette past the image",
       {{"dib ", mb::BitmapData("", noTable)}, {"clut", mb::PaletteData("a", sixteen), "", -1, 0xFFFFFF00}},
       "the movie's palette holds 0 of its 256 colours"},
  };
  for (const auto& k : rgCases) {
    SCOPED_TRACE(k.what);
    const cvt::MOVIE m = cvt::Movie(k.chunks);
    // The bitmap is entry 1 except in the case that lists a palette before it, where it is entry
    // 2.
    const DWORD ndx = k.chunks[0].id == "dib " ? 1 : 2;
    // The reason need only contain the given text, so a case may quote just the part that tells it
    // from the others.
    cvt::ExpectRaw(m, ndx, k.reason);
  }
}

}  // namespace
