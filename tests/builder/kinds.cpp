// One bitmap of every depth and compression, one picture of every kind of
// pixel opcode: the cases of the preview tests and of the movies the page
// tests open.
#include "tests/builder/pictures.h"

namespace mb {

namespace {

using PIXEL = std::function<uint32_t(int32_t, int32_t)>;

// Calls colour for each index from 0 to n - 1. The mask keeps the top byte of an entry 0, the byte
// BitmapData writes last of the four.
std::vector<uint32_t> Table(unsigned n, const std::function<uint32_t(unsigned)>& colour) {
  std::vector<uint32_t> rg;
  for (unsigned i = 0; i < n; ++i) rg.push_back(colour(i) & 0xFFFFFF);
  return rg;
}

// For coordinates from 0 up this stays within 0 to 15, a valid 4-bit index, and neighbours in a
// row differ: x = 15 and 16 of row 0 give 15 and 0.
const PIXEL k_slope16 = [](int32_t x, int32_t y) { return static_cast<uint32_t>((x + 2 * y) % 16); };

Bitmap Indexed(int32_t w, int32_t h, unsigned bits, std::vector<uint32_t> colours, const PIXEL& px) {
  return Bitmap{w, h, bits, 0, std::move(colours), 0, BitmapPixels(w, h, bits, px)};
}

// Table components whose two bytes are equal, where ImageMagick and the
// preview agree.
std::vector<RGB16> PictureColours(unsigned n) {
  std::vector<RGB16> rg;
  for (unsigned i = 0; i < n; ++i) {
    // The multipliers are odd, so no component repeats a value within 256 entries. The unsigned
    // subtraction may wrap below 0, and the mask still gives a byte: i = 24 makes 255 - 264, which
    // becomes 247.
    const unsigned v = (i * 37) & 0xFF, u = (255 - i * 11) & 0xFF, w = (i * 101) & 0xFF;
    rg.push_back({v * 0x101u, u * 0x101u, w * 0x101u});
  }
  return rg;
}

}  // namespace

std::vector<BitmapKind> BitmapKinds() {
  const std::vector<uint32_t> two = {0x102030, 0xFFCC00};
  const std::vector<uint32_t> sixteen = Table(16, [](unsigned i) { return i * 0x110F0Du; });
  const std::vector<uint32_t> many = Table(256, [](unsigned i) { return i << 16 | (255 - i) << 8 | i / 2; });
  const PIXEL checker = [](int32_t x, int32_t y) { return static_cast<uint32_t>((x + y) % 2); };
  const PIXEL slope256 = [](int32_t x, int32_t y) { return static_cast<uint32_t>((x * 5 + y) % 256); };
  // Nothing masks the components here, so the bitmap must stay small: at 21 x 9 the largest are 20
  // * 12 = 240 and 8 * 25 = 200, while x = 22 would give 264 and spill out of the red byte.
  const PIXEL rgb = [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 12 << 16 | y * 25 << 8 | 100); };
  const PIXEL x555 = [](int32_t x, int32_t y) { return static_cast<uint32_t>((x % 32) << 10 | (y % 32) << 5 | 17); };
  const PIXEL rgb565 = [](int32_t x, int32_t y) { return static_cast<uint32_t>((x % 32) << 11 | (y % 64) << 5 | 9); };
  // Compression 3 means bit fields. The three masks travel in the colours member because
  // BitmapData writes that straight after the 40-byte header, where a reader of such a bitmap
  // looks for them.
  const auto fields = [](int32_t w, int32_t h, unsigned bits, std::vector<uint32_t> masks, const PIXEL& px) {
    return Bitmap{w, h, bits, 3, std::move(masks), 0, BitmapPixels(w, h, bits, px)};
  };
  const auto rle = [](int32_t w, int32_t h, bool f4, std::vector<uint32_t> colours, const PIXEL& px) {
    return Bitmap{w, h, f4 ? 4u : 8u, f4 ? 2u : 1u, std::move(colours), 0, RunLengthBitmap(w, h, f4, px)};
  };
  return {
      {"1 bit, 33 pixels a row", Indexed(33, 7, 1, two, checker)},
      {"4 bits", Indexed(33, 20, 4, sixteen, k_slope16)},
      {"8 bits", Indexed(48, 32, 8, many, slope256)},
      {"8 bits, top-down", Indexed(48, -32, 8, many, slope256)},
      {"16 bits, x555", Indexed(21, 9, 16, {}, x555)},
      {"16 bits, bit fields 565", fields(21, 9, 16, {0xF800, 0x07E0, 0x001F}, rgb565)},
      {"24 bits", Indexed(21, 9, 24, {}, rgb)},
      {"24 bits, top-down", Indexed(21, -9, 24, {}, rgb)},
      {"32 bits", Indexed(21, 9, 32, {}, rgb)},
      {"32 bits, bit fields", fields(21, 9, 32, {0xFF0000, 0x00FF00, 0x0000FF}, rgb)},
      {"RLE8", rle(37, 11, false, many, slope256)},
      {"RLE4", rle(37, 11, true, sixteen, k_slope16)},
  };
}

std::vector<RGB16> SixteenColours() {
  std::vector<RGB16> palette;
  for (unsigned i = 0; i < 16; ++i) palette.push_back({i * 0x1100u, 0xFFFFu - i * 0x1000u, 0x8000u});
  return palette;
}

Bitmap WithoutTable() { return Indexed(19, 5, 4, {}, k_slope16); }

std::vector<PictureKind> PictureKinds() {
  const PIXEL index = [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 3 + y); };
  const PIXEL rgb = [](int32_t x, int32_t y) {
    return static_cast<uint32_t>((x * 9 % 256) << 16 | (y * 17 % 256) << 8 | 77);
  };
  const auto indexed = [](unsigned opcode, unsigned bits) {
    PixelPicture p;
    // The table gets 2^bits entries, so the modulo given beside it in the list below must be the
    // same power of two for each index to have a colour.
    p.opcode = opcode, p.bits = bits, p.colours = PictureColours(1u << bits);
    return p;
  };
  const auto direct = [](unsigned packType, unsigned components) {
    PixelPicture p;
    p.opcode = 0x9A, p.bits = 32, p.packType = packType, p.components = components;
    return p;
  };
  // The inner lambda must copy index and n, since the returned kinds outlive this function's
  // locals.
  const auto modulo = [&](uint32_t n) { return [=](int32_t x, int32_t y) { return index(x, y) % n; }; };
  // The widths choose the row form: at 8 bits, 300 pixels make 300-byte rows whose packed size
  // takes two bytes, and 5 pixels make 6-byte rows, which are stored unpacked.
  return {
      {"1 bit, packed", indexed(0x98, 1), 70, 9, modulo(2)},
      {"2 bits, packed", indexed(0x98, 2), 45, 9, modulo(4)},
      {"4 bits, packed", indexed(0x98, 4), 45, 9, modulo(16)},
      {"8 bits, packed", indexed(0x98, 8), 45, 9, modulo(256)},
      {"8 bits, a row of more than 250 bytes", indexed(0x98, 8), 300, 3, modulo(256)},
      {"8 bits, rows of fewer than 8 bytes", indexed(0x98, 8), 5, 4, modulo(256)},
      {"32 bits, planes", direct(4, 3), 40, 9, rgb},
      {"32 bits, planes with alpha", direct(4, 4), 40, 9, rgb},
      {"32 bits, by the size", direct(0, 3), 40, 9, rgb},
  };
}

}  // namespace mb
