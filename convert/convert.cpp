// Which conversion a chunk gets, by its identifier; the raw data of every
// other chunk; and the look at the movie's table of contents that a bitmap
// without colours needs.
#include "convert/kinds.h"
#include "convert/parts.h"

namespace convert {

ChunkView ViewChunk(HPBYTE hpChunk) {
  // A chunk whose header does not lie whole in the image has no data.
  if (HpAvail(hpChunk) < 8) return ChunkView{hpChunk, 0};
  const DWORD cbSize = HpDword(hpChunk, 4);
  const DWORD cbAvail = HpAvail(hpChunk, 8);
  return ChunkView{hpChunk, cbSize < cbAvail ? cbSize : cbAvail};
}

Conversion RawData(const ChunkView& chunk, std::string reason) {
  Conversion conv;
  conv.format = "bin";
  conv.ext = ".bin";
  conv.bytes.AppendImage(chunk.hp + 8, chunk.cbData);
  conv.rawReason = std::move(reason);
  return conv;
}

MovieContext ScanMovie(HPBYTE hpStart) {
  MovieContext ctx;
  // The walk ends at the end marker; past the image every byte reads 0.
  for (DWORD ndx = 0; !IsEndMarker(EntryAt(hpStart, ndx)) && ctx.cPalettes < 2; ++ndx) {
    const HPBYTE hpEntry = EntryAt(hpStart, ndx);
    if (tolowerCKID(EntryCkid(hpEntry)) != CKID_PALETTE) continue;
    // A second entry for the same chunk is the same palette.
    if (ctx.cPalettes == 1 && EntryPosition(hpEntry) == ctx.dwPalettePosition) continue;
    if (ctx.cPalettes == 0) {
      ctx.ndxPalette = ndx;
      ctx.dwPalettePosition = EntryPosition(hpEntry);
    }
    ++ctx.cPalettes;
  }
  return ctx;
}

Conversion ConvertChunk(HPBYTE hpStart, DWORD dwPosition, DWORD ckid, const MovieContext& ctx, bool fRaw) {
  const ChunkView chunk = ViewChunk(hpStart + dwPosition);
  for (const CONVERTKIND& kind : RG_CONVERT_KINDS)
    if (kind.ckid == ckid && (kind.fAlsoRaw || !fRaw)) return kind.pfnConvert(chunk, hpStart, ctx);
  return RawData(chunk);
}

Conversion ConvertEntry(HPBYTE hpStart, DWORD ndx, const MovieContext& ctx, bool fRaw) {
  const HPBYTE hpEntry = EntryAt(hpStart, ndx);
  return ConvertChunk(hpStart, EntryPosition(hpEntry), tolowerCKID(EntryCkid(hpEntry)), ctx, fRaw);
}

}  // namespace convert
