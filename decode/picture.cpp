// A picture record drawn into pixels: the opcodes that carry pixels (bits,
// packed bits and direct bits, each with or without a mask region) are
// drawn onto the picture's frame; the clip region, the header, comments,
// colours, patterns and the reserved opcodes are skipped by their lengths.
// Any other opcode (lines, shapes, text) is not drawn, and the picture gets
// no preview. Every read is checked against the record's end, and every
// opcode moves the walk on, so it ends with the chunk.
#include <algorithm>
#include <cinttypes>

#include "convert/media.h"
#include "convert/parts.h"
#include "decode/decode.h"

namespace decode {

namespace {

using convert::ChunkView;
using convert::Fail;
using convert::Say;

constexpr uint32_t OPAQUE_WHITE = 0xFFFFFFFF;
// Pixels the opcodes of one picture may draw in all, counting overdraw.
constexpr uint64_t C_DRAWN_MAX = 4 * C_PIXELS_MAX;

struct RECT {
  int32_t top = 0, left = 0, bottom = 0, right = 0;
  int64_t Width() const { return int64_t{right} - left; }
  int64_t Height() const { return int64_t{bottom} - top; }
};

// A cursor over the record: reads past its end give 0 and mark it damaged.
struct CURSOR {
  const ChunkView& c;
  uint64_t off;
  uint64_t end;
  bool fPast = false;

  bool Take(uint64_t cb) {
    if (fPast || cb > end - off) {
      fPast = true;
      off = end;
      return false;
    }
    off += cb;
    return true;
  }
  uint32_t U8() { return Take(1) ? HpByte(c.hp, static_cast<DWORD>(off - 1)) : 0; }
  uint32_t U16() { return Take(2) ? convert::BE16(c, off - 2) : 0; }
  uint32_t U32() { return Take(4) ? convert::BE32(c, off - 4) : 0; }
  int32_t S16() { return static_cast<int16_t>(U16()); }
  RECT Rect() {
    RECT r;
    r.top = S16(), r.left = S16(), r.bottom = S16(), r.right = S16();
    return r;
  }
  // A region: its size (this word included), bounding box and the rest.
  RECT Region() {
    const uint32_t cb = U16();
    const RECT r = Rect();
    if (cb < 10) fPast = true;
    Take(cb < 10 ? 0 : cb - 10);
    return r;
  }
};

// A bitmap or pixel map as its pixel opcode or pattern describes it.
struct PIXMAP {
  bool fPixmap = false;  // a pixel map; else a bitmap, 1 black and 0 white
  bool fDirect = false;
  uint32_t cbRow = 0;
  RECT bounds;
  uint32_t wPackType = 0;
  uint32_t cBits = 1;
  uint32_t cComponents = 1;
  uint32_t rgTable[256] = {};  // 0xRRGGBBAA, for indexed pixel maps
};

struct PAINTER {
  const ChunkView& c;
  RECT frame;
  PIXELS* ppx;
  uint64_t cDrawn = 0;
  std::string* pWhy;

  bool ReadPixmap(CURSOR& k, bool fDirect, PIXMAP* pm) {
    if (fDirect) k.U32();  // baseAddr
    const uint32_t wRowBytes = k.U16();
    pm->fPixmap = (wRowBytes & 0x8000) != 0;
    pm->fDirect = fDirect;
    pm->cbRow = wRowBytes & 0x3FFF;
    pm->bounds = k.Rect();
    if (!pm->fPixmap) {
      if (fDirect) return Fail(pWhy, "direct bits without a pixel map");
      pm->rgTable[0] = OPAQUE_WHITE;
      pm->rgTable[1] = 0x000000FF;
      return !k.fPast || Fail(pWhy, "a bitmap past the record's end");
    }
    k.U16();  // pmVersion
    pm->wPackType = k.U16();
    k.Take(4 + 4 + 4);  // packSize, hRes, vRes
    const uint32_t wPixelType = k.U16();
    pm->cBits = k.U16();
    pm->cComponents = k.U16();
    k.Take(2 + 4 + 4 + 4);  // cmpSize, planeBytes, pmTable, pmReserved
    if (k.fPast) return Fail(pWhy, "a pixel map past the record's end");
    if (fDirect) {
      if (wPixelType != 16 || (pm->cBits != 16 && pm->cBits != 32) || (pm->cComponents != 3 && pm->cComponents != 4))
        return Fail(pWhy,
                    Say("direct pixels of type %u, %u bits, %u components", wPixelType, pm->cBits, pm->cComponents));
      return true;
    }
    if (pm->cBits != 1 && pm->cBits != 2 && pm->cBits != 4 && pm->cBits != 8)
      return Fail(pWhy, Say("indexed pixels of %u bits", pm->cBits));
    k.U32();  // ctSeed
    const uint32_t wFlags = k.U16();
    const uint32_t cEntries = k.U16() + 1;
    for (uint32_t i = 0; i < cEntries && !k.fPast; ++i) {
      const uint32_t wValue = k.U16();
      const uint32_t r = k.U16() >> 8, g = k.U16() >> 8, b = k.U16() >> 8;
      const uint32_t ndx = (wFlags & 0x8000) ? i : wValue;
      if (ndx < 256) pm->rgTable[ndx] = r << 24 | g << 16 | b << 8 | 0xFF;
    }
    return !k.fPast || Fail(pWhy, "a colour table past the record's end");
  }

  // The colour of pixel x of an unpacked row.
  static uint32_t Pixel(const PIXMAP& pm, const std::vector<uint8_t>& row, uint32_t x, uint32_t cx) {
    if (!pm.fDirect) {
      const uint64_t bit = uint64_t{x} * pm.cBits;
      const uint32_t i = (row[bit / 8] >> (8 - pm.cBits - bit % 8)) & ((1u << pm.cBits) - 1);
      return pm.rgTable[i];
    }
    if (pm.cBits == 16) {
      const uint32_t w = uint32_t{row[2 * x]} << 8 | row[2 * x + 1];
      const auto widen = [](uint32_t v) { return (v << 3) | (v >> 2); };
      return widen((w >> 10) & 31) << 24 | widen((w >> 5) & 31) << 16 | widen(w & 31) << 8 | 0xFF;
    }
    uint32_t r, g, b;
    if (pm.cbRow < 8 || pm.wPackType == 1) {  // x, R, G, B
      r = row[4 * x + 1], g = row[4 * x + 2], b = row[4 * x + 3];
    } else if (pm.wPackType == 2) {
      r = row[3 * x], g = row[3 * x + 1], b = row[3 * x + 2];
    } else {  // planes, alpha first when there are four
      const uint32_t off = pm.cComponents == 4 ? cx : 0;
      r = row[off + x], g = row[off + cx + x], b = row[off + 2 * cx + x];
    }
    return r << 24 | g << 16 | b << 8 | 0xFF;
  }

  // Draws the source row sy (unpacked in row) into dst, clipped.
  bool DrawRow(const PIXMAP& pm, const std::vector<uint8_t>& row, int64_t sy, const RECT& src, const RECT& dst,
               const RECT& clip) {
    if (sy < src.top || sy >= src.bottom) return true;
    const int64_t sw = src.Width(), sh = src.Height(), dw = dst.Width(), dh = dst.Height();
    const int64_t dy0 = std::max<int64_t>(dst.top + (sy - src.top) * dh / sh, clip.top);
    const int64_t dy1 = std::min<int64_t>(dst.top + (sy - src.top + 1) * dh / sh, clip.bottom);
    const int64_t dx0 = std::max<int64_t>(dst.left, clip.left), dx1 = std::min<int64_t>(dst.right, clip.right);
    if (dy0 >= dy1 || dx0 >= dx1) return true;
    cDrawn += uint64_t(dy1 - dy0) * uint64_t(dx1 - dx0);
    if (cDrawn > C_DRAWN_MAX) return Fail(pWhy, Say("the opcodes draw more than %" PRIu64 " pixels", C_DRAWN_MAX));
    const uint32_t cx = static_cast<uint32_t>(pm.bounds.Width());
    for (int64_t dx = dx0; dx < dx1; ++dx) {
      const int64_t sx = src.left + (dx - dst.left) * sw / dw - pm.bounds.left;
      if (sx < 0 || sx >= cx) continue;
      const uint32_t rgba = Pixel(pm, row, static_cast<uint32_t>(sx), cx);
      for (int64_t dy = dy0; dy < dy1; ++dy) {
        uint8_t* p = ppx->At(static_cast<uint32_t>(dx - frame.left), static_cast<uint32_t>(dy - frame.top));
        p[0] = uint8_t(rgba >> 24), p[1] = uint8_t(rgba >> 16), p[2] = uint8_t(rgba >> 8), p[3] = 0xFF;
      }
    }
    return true;
  }

  // PackBits of bytes or, for wUnit 2, of 16-bit words, into row.
  bool Unpack(CURSOR& k, uint64_t cb, uint32_t wUnit, std::vector<uint8_t>& row) {
    const uint64_t end = k.off + cb;
    if (cb > k.end - k.off) return Fail(pWhy, "a packed row past the record's end");
    size_t at = 0;
    while (k.off < end) {
      const int n = static_cast<int8_t>(k.U8());
      if (n == -128) continue;
      const size_t cUnits = n >= 0 ? size_t(n) + 1 : size_t(1 - n);
      if (at + cUnits * wUnit > row.size()) return Fail(pWhy, "a packed row longer than its row");
      if (n >= 0) {
        if (cUnits * wUnit > end - k.off) return Fail(pWhy, "a packed row past its count");
        for (size_t i = 0; i < cUnits * wUnit; ++i) row[at++] = static_cast<uint8_t>(k.U8());
      } else {
        if (wUnit > end - k.off) return Fail(pWhy, "a packed row past its count");
        uint8_t rgb[2];
        for (uint32_t u = 0; u < wUnit; ++u) rgb[u] = static_cast<uint8_t>(k.U8());
        for (size_t i = 0; i < cUnits; ++i)
          for (uint32_t u = 0; u < wUnit; ++u) row[at++] = rgb[u];
      }
    }
    return true;
  }

  // The rows of a pixel map; drawn when pdst is given (a pattern's are not).
  bool Rows(CURSOR& k, const PIXMAP& pm, bool fMayPack, const RECT* psrc, const RECT* pdst, const RECT& clip) {
    const int64_t cx = pm.bounds.Width(), cRows = pm.bounds.Height();
    if (cx <= 0 || cRows <= 0) return Fail(pWhy, "pixels of an empty bounds rectangle");
    const uint64_t cbNeed = pm.fDirect && pm.cBits == 32 && pm.cbRow >= 8 && pm.wPackType != 1
                                ? uint64_t(cx) * (pm.wPackType == 2 ? 3 : pm.cComponents)
                                : (uint64_t(cx) * pm.cBits + 7) / 8;
    if (cbNeed > pm.cbRow && !(pm.fDirect && pm.wPackType == 2))
      return Fail(pWhy, Say("rows of %u bytes for %" PRId64 " pixels of %u bits", pm.cbRow, cx, pm.cBits));
    if (pdst && (psrc->Width() <= 0 || psrc->Height() <= 0 || pdst->Width() <= 0 || pdst->Height() <= 0))
      return Fail(pWhy, "an empty source or destination rectangle");
    const bool fPacked =
        pm.fDirect ? pm.cbRow >= 8 && pm.wPackType != 1 && pm.wPackType != 2 : fMayPack && pm.cbRow >= 8;
    const uint32_t wUnit = pm.fDirect && pm.cBits == 16 ? 2 : 1;
    std::vector<uint8_t> row(std::max<uint64_t>(pm.cbRow, cbNeed));
    for (int64_t r = 0; r < cRows; ++r) {
      if (fPacked) {
        const uint64_t cb = pm.cbRow > 250 ? k.U16() : k.U8();
        std::fill(row.begin(), row.end(), 0);
        if (k.fPast || !Unpack(k, cb, wUnit, row))
          return Fail(pWhy, Say("row %" PRId64 " of the pixels: %s", r, pWhy->c_str()));
      } else {
        const uint64_t cb = pm.fDirect && pm.wPackType == 2 ? cbNeed : pm.cbRow;
        if (cb > k.end - k.off) return Fail(pWhy, "rows past the record's end");
        HpRead(row.data(), k.c.hp + static_cast<DWORD>(k.off), static_cast<DWORD>(cb));
        k.Take(cb);
      }
      if (pdst && !DrawRow(pm, row, pm.bounds.top + r, *psrc, *pdst, clip)) return false;
    }
    return true;
  }

  // A pixel opcode: its pixel map, rectangles, mode, mask region and rows.
  bool PixelOpcode(CURSOR& k, uint32_t op) {
    PIXMAP pm;
    if (!ReadPixmap(k, op >= 0x9A, &pm)) return false;
    const RECT src = k.Rect(), dst = k.Rect();
    k.U16();  // mode
    RECT clip = frame;
    if (op & 1) {
      const RECT mask = k.Region();
      clip.top = std::max(clip.top, mask.top), clip.left = std::max(clip.left, mask.left);
      clip.bottom = std::min(clip.bottom, mask.bottom), clip.right = std::min(clip.right, mask.right);
    }
    if (k.fPast) return Fail(pWhy, Say("opcode 0x%04X runs past the record's end", op));
    return Rows(k, pm, op >= 0x98, &src, &dst, clip);
  }

  // A pixel pattern: its type, 8 bytes of pattern, and a pixel map or a colour.
  bool PixelPattern(CURSOR& k) {
    const uint32_t wType = k.U16();
    k.Take(8);
    if (wType == 2) return k.Take(6) || Fail(pWhy, "a pattern past the record's end");
    if (wType != 1) return !k.fPast || Fail(pWhy, "a pattern past the record's end");
    PIXMAP pm;
    return ReadPixmap(k, false, &pm) && Rows(k, pm, true, nullptr, nullptr, frame);
  }
};

// The bytes of data of opcode op that the walk skips, read from the record
// where they say their length; -1 for an opcode the walk does not skip.
int64_t SkippedLength(CURSOR& k, uint32_t op, bool fVersion1) {
  const auto counted = [&](uint64_t cbBefore, uint32_t cbCount) {
    k.Take(cbBefore);
    return int64_t(cbCount == 1 ? k.U8() : cbCount == 2 ? k.U16() : k.U32());
  };
  switch (op) {
    case 0x0000:
    case 0x001C:
    case 0x001E: return 0;
    case 0x0002:
    case 0x0009:
    case 0x000A:
    case 0x0010: return 8;
    case 0x0003:
    case 0x0005:
    case 0x0008:
    case 0x000D:
    case 0x0015:
    case 0x0016:
    case 0x00A0: return 2;
    case 0x0004: return 1;
    case 0x0006:
    case 0x0007:
    case 0x000B:
    case 0x000C:
    case 0x000E:
    case 0x000F: return 4;
    case 0x0011: return fVersion1 ? 1 : 2;
    case 0x001A:
    case 0x001B:
    case 0x001D:
    case 0x001F: return 6;
    case 0x00A1: return counted(2, 2);
    default: break;
  }
  if ((op >= 0x24 && op <= 0x27) || (op >= 0x2C && op <= 0x2F) || (op >= 0x92 && op <= 0x97) ||
      (op >= 0x9C && op <= 0x9F) || (op >= 0xA2 && op <= 0xAF))
    return counted(0, 2);
  if (op >= 0xB0 && op <= 0xCF) return 0;
  if (op >= 0xD0 && op <= 0xFE) return counted(0, 4);
  if (op >= 0x0100 && op <= 0x7FFF) return 2 * (op >> 8);
  if (op >= 0x8000 && op <= 0x80FF) return 0;
  if (op >= 0x8100) return counted(0, 4);
  return -1;
}

}  // namespace

bool DecodePicture(HPBYTE hpChunk, PIXELS* ppx, std::string* pWhy) {
  const ChunkView chunk = convert::ViewChunk(hpChunk);
  const convert::PICTUREMEDIA m = convert::ReadPictureMedia(hpChunk);
  if (!m.fRecord) return Fail(pWhy, m.strRefused);
  const uint64_t offRecord = m.offRecord;
  const bool fVersion1 = m.iVersion == 1;
  // A version 1 record's size is its own; a version 2 record runs to the chunk's end.
  const uint64_t end = fVersion1 ? std::min(chunk.End(), offRecord + convert::BE16(chunk, offRecord)) : chunk.End();
  CURSOR k{chunk, offRecord + 2, end};
  PAINTER painter{chunk, k.Rect(), ppx, 0, pWhy};
  if (!NewPixels(painter.frame.Width(), painter.frame.Height(), OPAQUE_WHITE, ppx, pWhy)) return false;
  for (;;) {
    if (!fVersion1 && (k.off - offRecord) % 2) k.Take(1);
    if (k.off >= k.end) return Fail(pWhy, "the record ends without its end opcode");
    const uint32_t op = fVersion1 ? k.U8() : k.U16();
    if (op == 0x00FF) return true;
    if (op == 0x0001) {
      k.Region();
    } else if (op >= 0x0012 && op <= 0x0014) {
      if (!painter.PixelPattern(k)) return false;
    } else if (op == 0x90 || op == 0x91 || op == 0x98 || op == 0x99 || (!fVersion1 && (op == 0x9A || op == 0x9B))) {
      if (!painter.PixelOpcode(k, op)) return false;
    } else if (const int64_t cb = SkippedLength(k, op, fVersion1); cb >= 0) {
      k.Take(static_cast<uint64_t>(cb));
    } else {
      return Fail(pWhy, Say("opcode 0x%04X, which the preview does not draw", op));
    }
    if (k.fPast) return Fail(pWhy, Say("opcode 0x%04X runs past the record's end", op));
  }
}

}  // namespace decode
