// One row per kind of chunk that has a conversion of its own: its
// identifier and its converter. ConvertChunk walks the rows; every other
// kind comes out as its data.
#pragma once
#include "convert/parts.h"
#include "movie/ckids.h"

namespace convert {

struct CONVERTKIND {
  DWORD ckid;
  // Converts the chunk of this kind; hpStart and ctx are the movie's.
  Conversion (*pfnConvert)(const ChunkView& chunk, HPBYTE hpStart, const MovieContext& ctx);
  // The movie's name is noted also with --raw, where every other chunk is data.
  bool fAlsoRaw;
};

inline constexpr CONVERTKIND RG_CONVERT_KINDS[] = {
    {CKID_MAC_NAME,
     [](const ChunkView& chunk, HPBYTE, const MovieContext&) {
       Conversion conv = RawData(chunk);
       NoteMovieName(chunk, &conv);
       return conv;
     },
     true},
    {CKID_SOUND, [](const ChunkView& chunk, HPBYTE, const MovieContext&) { return SoundToWav(chunk); }, false},
    {CKID_BITMAP,
     [](const ChunkView& chunk, HPBYTE hpStart, const MovieContext& ctx) {
       const ChunkView palette = ViewChunk(hpStart + ctx.dwPalettePosition);
       return BitmapToBmp(chunk, ctx.cPalettes == 1 ? &palette : nullptr, ctx);
     },
     false},
    {CKID_PALETTE, [](const ChunkView& chunk, HPBYTE, const MovieContext&) { return PaletteToGpl(chunk); }, false},
    {CKID_PICTURE, [](const ChunkView& chunk, HPBYTE, const MovieContext&) { return PictureToPict(chunk); }, false},
    {CKID_STYLED_TEXT, [](const ChunkView& chunk, HPBYTE, const MovieContext&) { return StyledTextToTxt(chunk); },
     false},
    {CKID_STRING_TABLE, [](const ChunkView& chunk, HPBYTE, const MovieContext&) { return StringToTxt(chunk); }, false},
};

}  // namespace convert
