// A bitmap cast member as a BMP file: a 14-byte file header before the
// bitmap that the chunk holds after its name (information header, colour
// table, pixels; run-length pixels stay run-length). A bitmap of 8 bits or
// fewer whose chunk holds no colour table takes the colours of the movie's
// one palette.
#include <cinttypes>

#include "convert/bitmap.h"

namespace convert {

namespace {

constexpr uint32_t CB_FILE_HEADER = 14;

}  // namespace

bool ReadBitmapLayout(const ChunkView& c, DIBLAYOUT* pl, std::string* pWhy) {
  const uint64_t off = c.NameEnd();
  if (!c.Holds(off, CB_INFO_HEADER)) return Fail(pWhy, "the chunk is too short for a bitmap header");
  const HPBYTE hp = c.hp + static_cast<DWORD>(off);
  pl->fHeader = true;
  pl->cbHeader = HpDword(hp, 0);
  const int32_t lWidth = pl->lWidth = static_cast<int32_t>(HpDword(hp, 4));
  const int32_t lHeight = pl->lHeight = static_cast<int32_t>(HpDword(hp, 8));
  const WORD wPlanes = HpWord(hp, 12);
  pl->cBits = HpWord(hp, 14);
  const uint32_t dwCompression = pl->dwCompression = HpDword(hp, 16);
  const uint32_t cbSizeImage = HpDword(hp, 20);
  const uint32_t cClrUsed = HpDword(hp, 32);
  pl->cColours = cClrUsed != 0 ? cClrUsed : pl->cBits <= 8 ? (1u << pl->cBits) : 0;

  if (pl->cbHeader != CB_INFO_HEADER && pl->cbHeader != 108 && pl->cbHeader != 124)
    return Fail(pWhy, Say("a bitmap header of %u bytes", pl->cbHeader));
  if (!c.Holds(off, pl->cbHeader)) return Fail(pWhy, "the bitmap header runs past the chunk's end");
  if (lWidth <= 0 || lHeight == 0) return Fail(pWhy, Say("a bitmap of %d x %d pixels", lWidth, lHeight));
  if (wPlanes != 1) return Fail(pWhy, Say("a bitmap of %u planes", wPlanes));
  const uint32_t b = pl->cBits;
  if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32) return Fail(pWhy, Say("%u bits a pixel", b));
  const bool fRunLength = dwCompression == BI_RLE8 || dwCompression == BI_RLE4;
  const bool fFits = dwCompression == BI_RGB || (dwCompression == BI_RLE8 && b == 8) ||
                     (dwCompression == BI_RLE4 && b == 4) || (dwCompression == BI_BITFIELDS && (b == 16 || b == 32));
  if (!fFits) return Fail(pWhy, Say("compression %u with %u bits a pixel", dwCompression, b));
  if (fRunLength && lHeight < 0) return Fail(pWhy, "a run-length bitmap stored top-down");
  if (fRunLength && cbSizeImage == 0) return Fail(pWhy, "a run-length bitmap without its size");
  if (b <= 8 && cClrUsed > (1u << b)) return Fail(pWhy, Say("%u colours for %u bits a pixel", cClrUsed, b));

  pl->cbMasks = pl->cbHeader == CB_INFO_HEADER && dwCompression == BI_BITFIELDS ? 12 : 0;
  const uint64_t cbRow = (uint64_t{static_cast<uint32_t>(lWidth)} * b + 31) / 32 * 4;
  const uint64_t cRows = static_cast<uint64_t>(lHeight < 0 ? -int64_t{lHeight} : int64_t{lHeight});
  pl->cbPixels = fRunLength ? cbSizeImage : cbRow * cRows;

  pl->offTable = uint64_t{c.NameEnd()} + pl->cbHeader + pl->cbMasks;
  pl->cbAfter = c.End() > pl->offTable ? c.End() - pl->offTable : 0;
  // The pixels and the colours are held to the chunk's bytes before any sum
  // of them is made, so that none can wrap.
  if (pl->cbPixels > pl->cbAfter)
    return Fail(pWhy, Say("%" PRIu64 " bytes of pixels run past the chunk's end", pl->cbPixels));
  if (b > 8 && pl->cColours > (pl->cbAfter - pl->cbPixels) / 4)
    return Fail(pWhy, Say("%" PRIu64 " colours for %u bits a pixel, more than the chunk holds", pl->cColours, b));
  if (CB_FILE_HEADER + pl->cbHeader + pl->cbMasks + 4 * pl->cColours + pl->cbPixels > 0xFFFFFFFFu)
    return Fail(pWhy, "a bitmap larger than a BMP file holds");
  pl->fColourTable = pl->cbAfter >= 4 * pl->cColours + pl->cbPixels;
  // The pixels alone follow the header when there is no room for even one
  // colour more (a bitmap of more than 8 bits has its colours by now).
  if (!pl->fColourTable && pl->cbAfter >= pl->cbPixels + 4)
    return Fail(pWhy,
                Say("the %" PRIu64 " bytes after the bitmap header hold neither its colour table and pixels (%" PRIu64
                    ") nor its pixels alone (%" PRIu64 ")",
                    pl->cbAfter, 4 * pl->cColours + pl->cbPixels, pl->cbPixels));
  return true;
}

bool CheckBitmapPalette(const DIBLAYOUT& l, const ChunkView* pPalette, const MovieContext& ctx, std::string* pWhy) {
  if (pPalette == nullptr)
    return Fail(pWhy, Say("the %u-bit bitmap has no colour table, and the movie has %s", l.cBits,
                          ctx.cPalettes == 0 ? "no palette" : "more than one palette"));
  const DWORD cEntries = PaletteEntryCount(*pPalette);
  if (cEntries < l.cColours)
    return Fail(
        pWhy, Say("the %u-bit bitmap has no colour table, and the movie's palette holds %u of its %" PRIu64 " colours",
                  l.cBits, cEntries, l.cColours));
  return true;
}

namespace {

std::vector<uint8_t> FileHeader(uint64_t cbFile, uint64_t offPixels) {
  std::vector<uint8_t> b;
  PutTag(b, "BM");
  PutLE32(b, static_cast<uint32_t>(cbFile));
  PutLE32(b, 0);
  PutLE32(b, static_cast<uint32_t>(offPixels));
  return b;
}

Conversion Bmp(std::vector<uint8_t> header) {
  Conversion conv;
  conv.format = "bmp";
  conv.ext = ".bmp";
  conv.bytes.Append(std::move(header));
  return conv;
}

}  // namespace

BITMAPMEDIA ReadBitmapMedia(HPBYTE hpChunk) {
  DIBLAYOUT l;
  ReadBitmapLayout(ViewChunk(hpChunk), &l, &l.strRefused);
  return l;
}

Conversion BitmapToBmp(const ChunkView& chunk, const ChunkView* pPalette, const MovieContext& ctx) {
  DIBLAYOUT l;
  std::string why;
  if (!ReadBitmapLayout(chunk, &l, &why)) return RawData(chunk, why);
  const HPBYTE hpHeader = chunk.hp + chunk.NameEnd();
  const uint64_t cbTable = 4 * l.cColours;
  const uint64_t cbBitmap = l.cbHeader + l.cbMasks + cbTable + l.cbPixels;
  const uint64_t offPixels = CB_FILE_HEADER + cbBitmap - l.cbPixels;

  if (l.fColourTable) {
    Conversion conv = Bmp(FileHeader(CB_FILE_HEADER + cbBitmap, offPixels));
    conv.bytes.AppendImage(hpHeader, static_cast<DWORD>(cbBitmap));
    return conv;
  }
  // No colour table in the chunk: the movie's palette gives it.
  if (!CheckBitmapPalette(l, pPalette, ctx, &why)) return RawData(chunk, why);
  std::vector<uint8_t> table;
  for (DWORD i = 0; i < l.cColours; ++i) {
    uint8_t rgb[3];
    PaletteColour(*pPalette, i, rgb);
    table.insert(table.end(), {rgb[2], rgb[1], rgb[0], 0});  // blue, green, red, reserved
  }
  Conversion conv = Bmp(FileHeader(CB_FILE_HEADER + cbBitmap, offPixels));
  conv.bytes.AppendImage(hpHeader, l.cbHeader);
  conv.bytes.Append(std::move(table));
  conv.bytes.AppendImage(chunk.hp + static_cast<DWORD>(l.OffPixels()), static_cast<DWORD>(l.cbPixels));
  conv.notes.emplace_back("paletteEntry", std::to_string(ctx.ndxPalette));
  return conv;
}

}  // namespace convert
