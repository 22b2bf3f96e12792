// Run-length bitmap pixels, and picture records with one pixel opcode, in
// version 1 or 2.
#include "tests/builder/pictures.h"

#include <algorithm>
#include <cstring>

namespace mb {

// Run-length rows, bottom-up: each row begins with literal pixels (RLE8:
// 5 of them; RLE4: 7), then runs; RLE4 runs alternate two pixels.
Bytes RunLengthBitmap(int32_t w, int32_t h, bool f4, const std::function<uint32_t(int32_t, int32_t)>& pixel) {
  Bytes b;
  for (int32_t y = h - 1; y >= 0; --y) {
    const int32_t cLiteral = std::min(w, f4 ? 7 : 5);
    int32_t x = 0;
    // After a 0 byte, the values 0, 1 and 2 are codes for end of line, end of bitmap and a move,
    // so a literal stretch needs at least 3 pixels. Narrower rows consist of runs alone.
    if (cLiteral >= 3) {
      PutByte(b, 0);
      PutByte(b, static_cast<unsigned>(cLiteral));
      const size_t cbStart = b.size();
      for (int32_t i = 0; i < cLiteral; i += f4 ? 2 : 1)
        PutByte(b, f4 ? pixel(i, y) << 4 | (i + 1 < cLiteral ? pixel(i + 1, y) : 0) : pixel(i, y));
      if ((b.size() - cbStart) % 2) PutByte(b, 0);
      x = cLiteral;
    }
    while (x < w) {
      // RLE8 tries lengths of 1 to 3 depending on x and falls back to a single pixel when the
      // pixels differ. RLE4 takes a pair, as its byte holds two pixels, except for a last odd one.
      const int32_t n = std::min(w - x, f4 ? 2 : 1 + (x % 3));
      bool fSame = true;
      for (int32_t i = 1; i < n && !f4; ++i) fSame = fSame && pixel(x + i, y) == pixel(x, y);
      const int32_t cRun = fSame ? n : 1;
      PutByte(b, static_cast<unsigned>(cRun));
      PutByte(b, f4 ? pixel(x, y) << 4 | (cRun > 1 ? pixel(x + 1, y) : 0) : pixel(x, y));
      x += cRun;
    }
    PutLE16(b, 0x0000);
  }
  PutLE16(b, 0x0100);
  return b;
}

// With single-byte units, 1 2 3 3 3 becomes 01 01 02 FE 03: a literal stretch of two, then a run
// of three. Counts are in units, not bytes, and both kinds stop at 128. Bytes past the last whole
// unit are dropped.
Bytes PackBits(const Bytes& row, unsigned cbUnit) {
  Bytes out;
  const size_t cUnits = row.size() / cbUnit;
  const auto same = [&](size_t i, size_t j) { return std::memcmp(&row[i * cbUnit], &row[j * cbUnit], cbUnit) == 0; };
  for (size_t i = 0; i < cUnits;) {
    size_t n = 1;
    while (i + n < cUnits && n < 128 && same(i, i + n)) ++n;
    if (n >= 2) {  // a run: 1 - n, then the unit
      PutByte(out, static_cast<unsigned>(257 - n) & 0xFF);
      out.insert(out.end(), row.begin() + i * cbUnit, row.begin() + (i + 1) * cbUnit);
      i += n;
      continue;
    }
    size_t m = 1;  // literal units up to the next run
    while (i + m < cUnits && m < 128 && !(i + m + 1 < cUnits && same(i + m, i + m + 1))) ++m;
    PutByte(out, static_cast<unsigned>(m - 1));
    out.insert(out.end(), row.begin() + i * cbUnit, row.begin() + (i + m) * cbUnit);
    i += m;
  }
  return out;
}

namespace {

struct Writer {
  Bytes b;
  bool v1;
  void Op(unsigned op) {
    if (v1) return PutByte(b, op);
    // Version 2 opcodes are two bytes wide and start at an even offset from the start of the
    // record, so odd-length data before one, such as the 3-byte comment, gets a fill byte here.
    if (b.size() % 2) PutByte(b, 0);
    PutBE16(b, op);
  }
  void Rect(int top, int left, int bottom, int right) {
    for (int v : {top, left, bottom, right}) PutBE16(b, static_cast<unsigned>(v) & 0xFFFF);
  }
};

// One unpacked row of pixels as stored.
Bytes Row(int16_t width, int32_t y, const PixelPicture& p, unsigned cbRow,
          const std::function<uint32_t(int32_t, int32_t)>& pixel) {
  Bytes row(cbRow, 0);
  const bool direct = p.opcode >= 0x9A;
  for (int32_t x = 0; x < width; ++x) {
    const uint32_t v = pixel(x, y);
    const unsigned r = v >> 16 & 0xFF, g = v >> 8 & 0xFF, bl = v & 0xFF;
    if (!direct) {
      const unsigned bits = p.pixmap ? p.bits : 1;
      const size_t bit = size_t(x) * bits;
      // Pixels fill each byte from the high bit down: with 2 bits, x = 5 starts at bit 10 and
      // lands in byte 1, shifted left by 4. The OR relies on the row starting out as zeros.
      row[bit / 8] = static_cast<uint8_t>(row[bit / 8] | (v & ((1u << bits) - 1)) << (8 - bits - bit % 8));
    } else if (p.bits == 16) {
      const unsigned w = (r >> 3) << 10 | (g >> 3) << 5 | bl >> 3;
      row[2 * x] = static_cast<uint8_t>(w >> 8), row[2 * x + 1] = static_cast<uint8_t>(w);
    } else if (p.packType == 1 || cbRow < 8) {
      row[4 * x] = 0xFF, row[4 * x + 1] = uint8_t(r), row[4 * x + 2] = uint8_t(g), row[4 * x + 3] = uint8_t(bl);
    } else if (p.packType == 2) {
      row[3 * x] = uint8_t(r), row[3 * x + 1] = uint8_t(g), row[3 * x + 2] = uint8_t(bl);
    } else {
      // One plane per component, width bytes each: at width 40 with alpha, red starts at 40, green
      // at 80 and blue at 120; without alpha they start at 0, 40 and 80.
      const size_t off = p.components == 4 ? width : 0;
      if (p.components == 4) row[x] = 0xFF;
      row[off + x] = uint8_t(r), row[off + width + x] = uint8_t(g), row[off + 2 * width + x] = uint8_t(bl);
    }
  }
  return row;
}

}  // namespace

Bytes PixelPictureRecord(int16_t width, int16_t height, const PixelPicture& p,
                         const std::function<uint32_t(int32_t, int32_t)>& pixel) {
  Writer w{{}, p.version1};
  PutBE16(w.b, 0);  // the size, filled in below
  w.Rect(0, 0, height, width);
  if (p.version1) {
    PutBE16(w.b, 0x1101);
  } else {
    PutBE32(w.b, 0x001102FF);
    PutBE16(w.b, 0x0C00);  // the header: version -1, a fixed-point bounds rectangle
    PutBE32(w.b, 0xFFFFFFFF);
    for (int v : {0, 0, int(width), int(height)}) PutBE32(w.b, uint32_t(v) << 16);
    PutBE32(w.b, 0);
  }
  w.Op(0x0001);  // the clip region: the frame
  PutBE16(w.b, 10);
  w.Rect(0, 0, height, width);
  w.Op(0x00A1);  // a long comment of 3 bytes
  PutBE16(w.b, 100);
  PutBE16(w.b, 3);
  PutText(w.b, "abc");

  const bool direct = p.opcode >= 0x9A;
  const unsigned bits = direct ? p.bits : p.pixmap ? p.bits : 1;
  // Rounds the row up to whole 16-bit words: 45 pixels of 4 bits are 180 bits, so 195 / 16 = 12
  // words, or 24 bytes.
  unsigned cbRow = (unsigned(width) * bits + 15) / 16 * 2;
  if (direct && p.bits == 32 && p.packType == 2) cbRow = 4 * unsigned(width);
  w.Op(p.opcode);
  if (direct) PutBE32(w.b, 0x000000FF);
  PutBE16(w.b, (p.pixmap ? 0x8000 : 0) | cbRow);
  w.Rect(0, 0, height, width);
  if (p.pixmap) {
    PutBE16(w.b, 0);
    PutBE16(w.b, direct ? p.packType : 0);
    PutBE32(w.b, 0);
    PutBE32(w.b, 0x00480000);
    PutBE32(w.b, 0x00480000);
    PutBE16(w.b, direct ? 16 : 0);
    PutBE16(w.b, bits);
    PutBE16(w.b, direct ? (p.bits == 32 ? p.components : 3) : 1);
    PutBE16(w.b, direct ? (p.bits == 32 ? 8 : 5) : bits);
    PutZeros(w.b, 12);
    if (!direct) {
      PutBE32(w.b, 0);
      PutBE16(w.b, 0);
      // The count is stored less one, so an indexed pixel map needs at least one colour.
      PutBE16(w.b, static_cast<unsigned>(p.colours.size() - 1));
      for (size_t i = 0; i < p.colours.size(); ++i) {
        PutBE16(w.b, static_cast<unsigned>(i));
        PutBE16(w.b, p.colours[i].r), PutBE16(w.b, p.colours[i].g), PutBE16(w.b, p.colours[i].b);
      }
    }
  }
  w.Rect(0, 0, height, width);  // source and destination: the whole frame
  w.Rect(0, 0, height, width);
  PutBE16(w.b, 0);  // copy mode
  // Odd opcodes carry a mask region, 10 bytes for its size and rectangle.
  if (p.opcode & 1) {
    PutBE16(w.b, 10);
    w.Rect(p.maskTop, p.maskLeft, p.maskBottom, p.maskRight);
  }
  const bool packed = direct ? cbRow >= 8 && p.packType != 1 && p.packType != 2 : p.opcode >= 0x98 && cbRow >= 8;
  for (int32_t y = 0; y < height; ++y) {
    Bytes row = Row(width, y, p, cbRow, pixel);
    if (direct && p.bits == 32 && p.packType == 2) row.resize(3 * size_t(width));
    if (packed) {
      const Bytes data = PackBits(row, direct && p.bits == 16 ? 2 : 1);
      // The unpacked row size, not the packed one, decides whether the count takes one byte or
      // two.
      if (cbRow > 250)
        PutBE16(w.b, static_cast<unsigned>(data.size()));
      else
        PutByte(w.b, static_cast<unsigned>(data.size()));
      w.b.insert(w.b.end(), data.begin(), data.end());
    } else {
      w.b.insert(w.b.end(), row.begin(), row.end());
    }
  }
  w.Op(p.version1 ? 0xFF : 0x00FF);
  // Only the low 16 bits of the size are kept, so 70000 bytes would be recorded as 4464. This
  // comes last because the length is final only after the end opcode.
  w.b[0] = static_cast<uint8_t>(w.b.size() >> 8), w.b[1] = static_cast<uint8_t>(w.b.size());
  return w.b;
}

}  // namespace mb
