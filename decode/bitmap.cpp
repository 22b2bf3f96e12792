// A bitmap cast member as pixels: the layout and the colour table that the
// BMP converter takes, then the rows, uncompressed (1 to 32 bits, bit
// fields), RLE8 or RLE4, bottom-up or top-down.
#include "convert/bitmap.h"

#include <bit>
#include <cinttypes>

#include "decode/decode.h"

namespace decode {

namespace {

using convert::ChunkView;
using convert::DIBLAYOUT;
using convert::Fail;
using convert::Say;

constexpr uint32_t OPAQUE_BLACK = 0x000000FF;

// A component mask's value widened to 8 bits by repeating its bits.
struct CHANNEL {
  // The mask, the position of its lowest set bit and its width up to the highest set bit; 0x03E0
  // gives a shift of 5 and 5 bits.
  uint32_t dwMask = 0;
  int cShift = 0;
  int cBits = 0;
  explicit CHANNEL(uint32_t m) : dwMask(m) {
    // A zero mask keeps a width of 0: countr_zero would give 32, and shifting a 32-bit value by
    // that is undefined.
    if (m == 0) return;
    cShift = std::countr_zero(m);
    cBits = std::bit_width(m >> cShift);
  }
  uint8_t Of(uint32_t dw) const {
    // Besides giving an absent component 0, this keeps the loop below from running for ever on a
    // step of 0.
    if (cBits == 0) return 0;
    const uint32_t v = (dw & dwMask) >> cShift;
    // Wider components keep their top 8 bits.
    if (cBits >= 8) return static_cast<uint8_t>(v >> (cBits - 8));
    uint32_t out = 0;
    // Whole copies are appended until there are at least 8 bits, then the surplus low bits are
    // dropped: the 5-bit value 22 becomes 22 << 5 | 22 = 726 in 10 bits, and 726 >> 2 = 181. A
    // full 31 gives 255.
    for (int cHave = 0; cHave < 8; cHave += cBits) out = (out << cBits) | v;
    const int cHave = (8 + cBits - 1) / cBits * cBits;
    return static_cast<uint8_t>(out >> (cHave - 8));
  }
};

// Holds references to the caller's chunk and layout, so both must outlive it. The colour table or
// masks and ppx must be set before rows are decoded.
struct DECODER {
  const ChunkView& c;
  const DIBLAYOUT& l;
  uint64_t offPixels;
  uint32_t rgTable[256] = {};  // 0xRRGGBBAA
  CHANNEL red{0}, green{0}, blue{0};
  PIXELS* ppx;

  // Widened before negating, since the lowest 32-bit height has no positive 32-bit counterpart.
  uint32_t Rows() const { return static_cast<uint32_t>(l.lHeight < 0 ? -int64_t{l.lHeight} : l.lHeight); }
  // The picture row of stored row r.
  uint32_t RowY(uint32_t r) const { return l.lHeight < 0 ? r : Rows() - 1 - r; }
  // Checks no bounds: callers keep x and y inside the picture.
  void Put(uint32_t x, uint32_t y, uint32_t rgba) {
    uint8_t* p = ppx->At(x, y);
    p[0] = uint8_t(rgba >> 24), p[1] = uint8_t(rgba >> 16), p[2] = uint8_t(rgba >> 8), p[3] = uint8_t(rgba);
  }
  uint32_t Index(uint32_t i) const { return i < 256 ? rgTable[i] : OPAQUE_BLACK; }

  bool Uncompressed(std::string* pWhy) {
    // Stored rows are padded to 4 bytes: 5 pixels of 4 bits are 20 bits, (20 + 31) / 32 * 4 = 4
    // bytes.
    const uint64_t cbRow = (uint64_t{ppx->cx} * l.cBits + 31) / 32 * 4;
    const uint32_t b = l.cBits;
    for (uint32_t r = 0; r < ppx->cy; ++r) {
      const std::span<const BYTE> row =
          HpSpan(c.hp + static_cast<DWORD>(offPixels + r * cbRow), static_cast<DWORD>(cbRow));
      if (row.size() < cbRow) return Fail(pWhy, "the pixels run past the image's end");
      const uint32_t y = RowY(r);
      for (uint32_t x = 0; x < ppx->cx; ++x) {
        if (b <= 8) {
          const uint64_t bit = uint64_t{x} * b;
          // The leftmost pixel sits in the highest bits. With 4 bits, pixel 3 starts at bit 12:
          // byte 1, shifted by 8 - 4 - 4 = 0, its low half.
          const uint32_t i = (row[bit / 8] >> (8 - b - bit % 8)) & ((1u << b) - 1);
          Put(x, y, Index(i));
        } else if (b == 24) {
          // Stored as blue, green, red.
          const BYTE* p = &row[3 * uint64_t{x}];
          Put(x, y, uint32_t{p[2]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[0]} << 8 | 0xFF);
        } else {
          const BYTE* p = &row[b / 8 * uint64_t{x}];
          const uint32_t dw = b == 16
                                  ? uint32_t{p[0]} | uint32_t{p[1]} << 8
                                  : uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
          Put(x, y, uint32_t{red.Of(dw)} << 24 | uint32_t{green.Of(dw)} << 16 | uint32_t{blue.Of(dw)} << 8 | 0xFF);
        }
      }
    }
    return true;
  }

  // RLE8 and RLE4: each code takes at least two of the cbPixels bytes, so
  // the walk ends with them.
  bool RunLength(std::string* pWhy) {
    const bool f4 = l.dwCompression == convert::BI_RLE4;
    const uint64_t cb = l.cbPixels;
    const auto at = [&](uint64_t off) { return HpByte(c.hp, static_cast<DWORD>(offPixels + off)); };
    const uint32_t cx = ppx->cx, cRows = ppx->cy;
    uint64_t x = 0, r = 0;
    // Draws from the current x without moving it; the caller advances x afterwards. In RLE4 even
    // pixels take the high half of v and odd ones the low half, so a run of 3 with 0x12 draws 1,
    // 2, 1.
    const auto put = [&](uint64_t k, BYTE v) {  // pixel k of a run or literal
      const uint32_t i = f4 ? (k % 2 == 0 ? v >> 4 : v & 0x0F) : v;
      Put(static_cast<uint32_t>(x + k), RowY(static_cast<uint32_t>(r)), Index(i));
    };
    for (uint64_t p = 0; p + 1 < cb;) {
      const BYTE n = at(p), v = at(p + 1);
      p += 2;
      if (n > 0) {
        // Checked before drawing, because Put would write outside the picture. Row r may already
        // equal cRows after a line end, which fails only if more pixels follow.
        if (r >= cRows || x + n > cx) return Fail(pWhy, Say("a run past the end of row %" PRIu64, r));
        for (uint64_t k = 0; k < n; ++k) put(k, v);
        x += n;
      } else if (v == 0) {
        x = 0, ++r;
      } else if (v == 1) {
        return true;
      } else if (v == 2) {
        if (p + 2 > cb) return Fail(pWhy, "a delta past the pixels' end");
        x += at(p), r += at(p + 1);
        p += 2;
        // Landing exactly on the right edge or just below the last row is allowed, as nothing is
        // drawn there yet.
        if (x > cx || r > cRows) return Fail(pWhy, "a delta past the bitmap");
      } else {
        const uint64_t cbLiteral = f4 ? (uint64_t{v} + 1) / 2 : v;
        if (p + cbLiteral > cb) return Fail(pWhy, "literal pixels past the pixels' end");
        if (r >= cRows || x + v > cx) return Fail(pWhy, Say("literal pixels past the end of row %" PRIu64, r));
        for (uint64_t k = 0; k < v; ++k) put(k, at(p + (f4 ? k / 2 : k)));
        x += v;
        // Literals are padded to an even length: 5 RLE4 pixels take 3 bytes and p moves by 4.
        p += (cbLiteral + 1) / 2 * 2;
      }
    }
    // Data that stops without the end code (0, 1) is accepted; the remaining pixels keep their
    // fill.
    return true;
  }
};

}  // namespace

bool DecodeBitmap(HPBYTE hpStart, DWORD dwPosition, const convert::MovieContext& ctx, PIXELS* ppx, std::string* pWhy) {
  const ChunkView chunk = convert::ViewChunk(hpStart + dwPosition);
  const ChunkView palette = convert::ViewChunk(hpStart + ctx.dwPalettePosition);
  DIBLAYOUT l;
  if (!convert::ReadBitmapLayout(chunk, &l, pWhy)) return false;
  const bool fPalette = !l.fColourTable;
  // The movie's palette is offered only when there is exactly one; otherwise the check gets null.
  if (fPalette && !convert::CheckBitmapPalette(l, ctx.cPalettes == 1 ? &palette : nullptr, ctx, pWhy)) return false;
  const int64_t cRows = l.lHeight < 0 ? -int64_t{l.lHeight} : l.lHeight;
  if (!NewPixels(l.lWidth, cRows, OPAQUE_BLACK, ppx, pWhy)) return false;

  DECODER d{chunk, l, l.OffPixels()};
  d.ppx = ppx;
  for (uint64_t i = 0; i < l.cColours && i < 256; ++i) {
    uint8_t rgb[3];
    if (fPalette) {
      convert::PaletteColour(palette, static_cast<DWORD>(i), rgb);
    } else {
      // Table entries are 4 bytes: blue, green, red and one unused.
      const HPBYTE hp = chunk.hp + static_cast<DWORD>(l.offTable + 4 * i);
      rgb[0] = HpByte(hp, 2), rgb[1] = HpByte(hp, 1), rgb[2] = HpByte(hp, 0);
    }
    d.rgTable[i] = uint32_t{rgb[0]} << 24 | uint32_t{rgb[1]} << 16 | uint32_t{rgb[2]} << 8 | 0xFF;
  }
  if (l.dwCompression == convert::BI_BITFIELDS) {
    // The three masks directly follow the info header, in the order red, green, blue.
    const HPBYTE hpMasks = chunk.hp + (chunk.NameEnd() + convert::CB_INFO_HEADER);
    d.red = CHANNEL(HpDword(hpMasks, 0)), d.green = CHANNEL(HpDword(hpMasks, 4)), d.blue = CHANNEL(HpDword(hpMasks, 8));
  } else if (l.cBits == 16) {
    // Without masks of their own, 16-bit pixels are read as 5 bits each of red, green and blue,
    // the top bit ignored.
    d.red = CHANNEL(0x7C00), d.green = CHANNEL(0x03E0), d.blue = CHANNEL(0x001F);
  } else {
    d.red = CHANNEL(0xFF0000), d.green = CHANNEL(0xFF00), d.blue = CHANNEL(0xFF);
  }
  if (l.dwCompression == convert::BI_RLE8 || l.dwCompression == convert::BI_RLE4) {
    // Deltas, early line ends and an early end code leave gaps, which show colour 0; this needs
    // the table filled first.
    for (uint32_t y = 0; y < ppx->cy; ++y)
      for (uint32_t x = 0; x < ppx->cx; ++x) d.Put(x, y, d.Index(0));  // pixels no code sets
    return d.RunLength(pWhy);
  }
  return d.Uncompressed(pWhy);
}

}  // namespace decode
