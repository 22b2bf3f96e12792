// Picture previews: pixel maps of every depth and packing equal ImageMagick's
// drawing of the PICT file where the two conventions agree; bitmaps, 16-bit
// pixels and mask regions are drawn as their bits say; hostile records get
// no preview and a reason.
#include "tests/builder/pictures.h"
#include "tests/decode/decode_fixture.h"

namespace {

using mb::Bytes;
using PIXEL = std::function<uint32_t(int32_t, int32_t)>;

// Lays out a chunk as a name header followed by the raw picture record, and makes it the movie's
// sole entry, so every test below reads it back as entry 1.
cvt::MOVIE PictureMovie(const Bytes& record) {
  Bytes data = mb::NamedData("p");
  data.insert(data.end(), record.begin(), record.end());
  return cvt::Movie({{"pict", data}});
}

// The result points into the bytes at m.Start() and is no copy, so it is of use only as long as
// they are.
HPBYTE PictureChunk(const cvt::MOVIE& m) { return m.Start() + EntryPosition(EntryAt(m.Start(), 1)); }

class PictureDecodeTest : public dec::DecodeTest {};

TEST_F(PictureDecodeTest, PixelMapsAsImageMagickDrawsThePict) {
  for (const mb::PictureKind& k : mb::PictureKinds()) {
    const cvt::MOVIE m = PictureMovie(mb::PixelPictureRecord(k.w, k.h, k.p, k.pixel));
    const convert::Conversion conv = m.Convert(1);
    // Checked before any comparison, because ExpectSamePixels has ImageMagick read the converted
    // file, and that only means something if the converter produced a PICT.
    ASSERT_EQ(conv.format, "pict") << k.what;
    decode::PIXELS px;
    std::string why;
    ASSERT_TRUE(decode::DecodePicture(PictureChunk(m), &px, &why)) << k.what << ": " << why;
    ExpectSamePixels(k.what, conv, px);
  }
}

// The colour the preview gives each pixel, for the kinds ImageMagick draws
// otherwise: plain bitmaps (version 1 and 2), 16-bit pixels (5-bit
// components widened by copying their bits), R, G, B rows, rows not packed
// (which ImageMagick unpacks all the same), mask regions.
TEST_F(PictureDecodeTest, BitmapsSixteenBitsAndMasksAsTheirBits) {
  // Stripes three pixels wide that swap with each row: at y = 0, x = 0 to 2 give 0 and x = 3 to 5
  // give 1; at y = 1 it is the reverse.
  const PIXEL bit = [](int32_t x, int32_t y) { return static_cast<uint32_t>((x / 3 + y) % 2); };
  // Each component is a multiple of 8, so cutting it to 5 bits loses nothing. Red wraps to 0 again
  // at x = 32.
  const PIXEL rgb = [](int32_t x, int32_t y) {
    return static_cast<uint32_t>((x * 8 % 256) << 16 | (y * 24 % 256) << 8 | 0xF8);
  };
  const auto black = [&](int32_t x, int32_t y) { return bit(x, y) ? 0x000000u : 0xFFFFFFu; };
  const auto widened = [&](int32_t x, int32_t y) {
    uint32_t out = 0;
    for (int k = 16; k >= 0; k -= 8) {
      // Keeps the top 5 bits and refills the low 3 from the highest of them: 0xF8 becomes 31, then
      // 248 | 7 = 255, while 32 becomes 4, then 32 | 1 = 33.
      const uint32_t v = (rgb(x, y) >> k & 0xFF) >> 3;
      out |= ((v << 3) | (v >> 2)) << k;
    }
    return out;
  };
  const auto make = [](bool v1, unsigned opcode, bool pixmap, unsigned bits, unsigned packType) {
    mb::PixelPicture p;
    p.version1 = v1, p.opcode = opcode, p.pixmap = pixmap, p.bits = bits, p.packType = packType;
    // Set for every case, but the check below counts the mask only for odd opcodes. It lies
    // strictly inside the 41 x 8 picture, so there are pixels to test beyond each of its edges.
    p.maskTop = 2, p.maskLeft = 5, p.maskBottom = 6, p.maskRight = 30;
    return p;
  };
  const struct {
    const char* what;
    mb::PixelPicture p;
    PIXEL pixel;
    std::function<uint32_t(int32_t, int32_t)> want;
  } rgCases[] = {
      {"version 1 bitmap", make(true, 0x90, false, 1, 0), bit, black},
      {"version 1 packed bitmap", make(true, 0x98, false, 1, 0), bit, black},
      {"version 1 bitmap in a region", make(true, 0x91, false, 1, 0), bit, black},
      {"version 2 bitmap", make(false, 0x98, false, 1, 0), bit, black},
      {"16 bits, packed words", make(false, 0x9A, true, 16, 3), rgb, widened},
      {"16 bits, not packed", make(false, 0x9A, true, 16, 1), rgb, widened},
      {"32 bits, R, G, B", make(false, 0x9A, true, 32, 2), rgb, rgb},
      {"32 bits, not packed", make(false, 0x9A, true, 32, 1), rgb, rgb},
      {"32 bits in a region", make(false, 0x9B, true, 32, 4), rgb, rgb},
  };
  // 41 is no multiple of 8, so a 1-bit row ends in a byte of which just one pixel is used.
  constexpr int16_t W = 41, H = 8;
  for (const auto& c : rgCases) {
    const cvt::MOVIE m = PictureMovie(mb::PixelPictureRecord(W, H, c.p, c.pixel));
    decode::PIXELS px;
    std::string why;
    ASSERT_TRUE(decode::DecodePicture(PictureChunk(m), &px, &why)) << c.what << ": " << why;
    // The size must be right before the loops below, which call At for every position of W x H.
    ASSERT_EQ(px.cx, uint32_t{W});
    ASSERT_EQ(px.cy, uint32_t{H});
    // The region opcodes are the odd ones: 0x91 and 0x9B carry a mask, 0x90, 0x98 and 0x9A do not.
    const bool fMasked = c.p.opcode & 1;
    for (int32_t y = 0; y < H; ++y) {
      for (int32_t x = 0; x < W; ++x) {
        // Bottom and right are exclusive, so rows 2 to 5 and columns 5 to 29 are drawn and the
        // rest stays white.
        const bool fIn = !fMasked || (y >= c.p.maskTop && y < c.p.maskBottom && x >= c.p.maskLeft && x < c.p.maskRight);
        const uint8_t* p = px.At(x, y);
        const uint32_t got = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
        ASSERT_EQ(got, fIn ? c.want(x, y) : 0xFFFFFFu) << c.what << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(PictureDecodeTest, HostileRecordsAndUndrawnOpcodesGetNoPreview) {
  // Picked by position, so reordering PictureKinds() changes the record that the offsets below are
  // patched into.
  mb::PixelPicture p8 = mb::PictureKinds()[3].p;  // 8 bits, packed
  const PIXEL zero = [](int32_t, int32_t) { return 0u; };
  const Bytes good = mb::PixelPictureRecord(20, 4, p8, zero);
  // The record with the bytes from offset at replaced.
  const auto with = [&](size_t at, Bytes b) {
    // Overwrites in place and never grows the record, so at plus the size of b must stay within
    // it.
    Bytes r = good;
    std::copy(b.begin(), b.end(), r.begin() + at);
    return r;
  };
  // Comes to 56. The first 10 bytes are a 2-byte size and the 8-byte frame, which is why the frame
  // case patches offset 2; the last two terms are the comment's opcode and its kind.
  constexpr size_t OFF_COMMENT_LENGTH = 10 + 4 + 26 + 12 + 2 + 2;  // after the frame, version, header, clip, kind
  // Skips the length word, three bytes of comment and one padding byte to reach the pixel opcode
  // at 62. Two bytes on is the row size, whose high bit marks a pixel map: 0x8004 means rows of 4
  // bytes.
  constexpr size_t OFF_PIXELS = OFF_COMMENT_LENGTH + 2 + 3 + 1;
  // The packed-row case patches the last row's three bytes, just before the 2-byte end opcode: a
  // count of 2, then 0x81, which in PackBits repeats the next byte 257 - 129 = 128 times in a row
  // of 20.
  const struct {
    const char* what;
    Bytes record;
    const char* reason;
  } rgCases[] = {
      {"a rectangle painted", mb::PictureV1(16, 16), "opcode 0x0034, which the preview does not draw"},
      {"a comment longer than the record", with(OFF_COMMENT_LENGTH, {0xFF, 0xF0}), "runs past the record's end"},
      {"a frame of 32,767 x 32,767 pixels", with(2, {0x80, 0x00, 0x80, 0x00, 0x7F, 0xFF, 0x7F, 0xFF}), "megapixels"},
      {"a pixel map of 16 bits indexed", with(OFF_PIXELS + 2 + 2 + 8 + 18, {0x00, 0x10}), "indexed pixels of 16 bits"},
      {"rows too short for the bounds", with(OFF_PIXELS + 2, {0x80, 0x04}), "rows of 4 bytes for 20 pixels"},
      {"a colour table past the record", with(OFF_PIXELS + 2 + 2 + 8 + 36 + 6, {0xFF, 0xFF}), "colour table past"},
      {"a packed row longer than its row", with(good.size() - 2 - 3, {2, 0x81, 0}), "a packed row longer than its row"},
      {"no end opcode", Bytes(good.begin(), good.end() - 2), "without its end opcode"},
  };
  for (const auto& c : rgCases) {
    const cvt::MOVIE m = PictureMovie(c.record);
    decode::PIXELS px;
    std::string why;
    EXPECT_FALSE(decode::DecodePicture(PictureChunk(m), &px, &why)) << c.what;
    // Matching the reason keeps a case from passing because the record was refused for some other
    // defect.
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
  }
}

}  // namespace
