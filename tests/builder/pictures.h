// Run-length bitmap pixels, and picture records with one pixel opcode over
// the whole frame, of every kind the preview draws: bitmaps (version 1 or 2), indexed pixel maps of
// 1 to 8 bits, direct pixels of 16 and 32 bits in each packing, with or
// without a mask region.
#pragma once
#include "tests/builder/builder.h"

namespace mb {

struct PixelPicture {
  bool version1 = false;
  unsigned opcode = 0x98;      // 0x90, 0x91, 0x98, 0x99 (indexed or bitmap), 0x9A, 0x9B (direct)
  bool pixmap = true;          // false: a bitmap, one bit a pixel, 1 black
  unsigned bits = 8;           // 1, 2, 4, 8 indexed; 16 or 32 direct
  unsigned packType = 0;       // direct: 0 (by the size), 1 none, 2 R, G, B bytes, 3 words, 4 planes
  unsigned components = 3;     // direct 32 bits: 3, or 4 with alpha
  std::vector<RGB16> colours;  // an indexed pixel map's table
  int16_t maskTop = 0, maskLeft = 0, maskBottom = 0, maskRight = 0;  // 0x91, 0x99, 0x9B
};
// The record (no chunk name) of width x height pixels, pixel(x, y) an index
// or 0xRRGGBB (16 bits keep each component's top 5 bits); a clip region and
// a long comment of odd length before the pixels, skipped by a reader.
Bytes PixelPictureRecord(int16_t width, int16_t height, const PixelPicture& p,
                         const std::function<uint32_t(int32_t, int32_t)>& pixel);
// Bitmap pixels of width x height as RLE8 or, with f4, RLE4 (a bitmap's
// pixels, rows bottom-up): each row begins with literal pixels, then runs.
Bytes RunLengthBitmap(int32_t w, int32_t h, bool f4, const std::function<uint32_t(int32_t, int32_t)>& pixel);
// PackBits of units of cbUnit bytes (1 or 2).
Bytes PackBits(const Bytes& row, unsigned cbUnit);

// A bitmap of every depth and compression the BMP converter passes on,
// each with its own colour table where it has one.
struct BitmapKind {
  const char* what;
  Bitmap bm;
};
std::vector<BitmapKind> BitmapKinds();
// A 4-bit bitmap without a colour table, and a palette for it.
Bitmap WithoutTable();
std::vector<RGB16> SixteenColours();

// A picture of every kind of pixel map that ImageMagick draws as the
// preview does (kinds.cpp).
struct PictureKind {
  const char* what;
  PixelPicture p;
  int16_t w, h;
  std::function<uint32_t(int32_t, int32_t)> pixel;
};
std::vector<PictureKind> PictureKinds();

}  // namespace mb
