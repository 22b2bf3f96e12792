// What the converters share: the chunk as they see it, the raw fallback,
// and one converter per target format (each in its own source).
#pragma once
#include <string>
#include <string_view>

#include "convert/convert.h"
#include "convert/macroman.h"

namespace convert {

// A chunk as the converters see it: its first byte (the header) and the
// bytes of data after the header that lie inside both the chunk, by its
// size field, and the image (none when the header itself does not).
struct ChunkView {
  HPBYTE hp;
  DWORD cbData;

  // The chunk offset just past its data.
  uint64_t End() const { return 8 + uint64_t{cbData}; }
  // True when cb bytes from chunk offset off lie inside the chunk's data
  // (for any off and cb: no sum that can wrap).
  bool Holds(uint64_t off, uint64_t cb) const { return off >= 8 && off <= End() && cb <= End() - off; }
  // E, the chunk offset just past the chunk name.
  DWORD NameEnd() const { return ChunkNameEnd(hp); }
};
ChunkView ViewChunk(HPBYTE hpChunk);

// The chunk's data after its header, as stored; with a reason, the fallback
// of a chunk that does not fit its format.
Conversion RawData(const ChunkView& chunk, std::string reason = {});

// Big-endian fields read at a chunk offset.
inline WORD BE16(const ChunkView& c, uint64_t off) { return HpWordBE(c.hp, static_cast<DWORD>(off)); }
inline DWORD BE32(const ChunkView& c, uint64_t off) { return HpDwordBE(c.hp, static_cast<DWORD>(off)); }

// Little-endian fields appended to a byte vector.
void PutLE16(std::vector<uint8_t>& b, uint32_t v);
void PutLE32(std::vector<uint8_t>& b, uint32_t v);
void PutTag(std::vector<uint8_t>& b, std::string_view tag4);

// Sets *pWhy and gives false: the end of a check that failed.
inline bool Fail(std::string* pWhy, std::string why) {
  *pWhy = std::move(why);
  return false;
}
// A formatted reason or note, cut to 200 characters.
std::string Say(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));

// The converters, one per target format.
Conversion SoundToWav(const ChunkView& chunk);  // "snd "
// pPalette: the movie's one palette chunk, or null; the context says why not.
Conversion BitmapToBmp(const ChunkView& chunk, const ChunkView* pPalette, const MovieContext& ctx);  // "dib "
Conversion PictureToPict(const ChunkView& chunk);                                                    // "pict"
Conversion PaletteToGpl(const ChunkView& chunk);                                                     // "clut"
Conversion StyledTextToTxt(const ChunkView& chunk);                                                  // "stxt"
Conversion StringToTxt(const ChunkView& chunk);                                                      // "str "
// The movie's name into the notes of the raw conversion of a "mcnm" chunk.
void NoteMovieName(const ChunkView& chunk, Conversion* pconv);

// The colours of a palette chunk: whole 6-byte entries from E to the end of
// its data, each red, green and blue as 16 bits, big-endian.
DWORD PaletteEntryCount(const ChunkView& chunk);
// The 8-bit red, green and blue of entry i (the high byte of each component).
void PaletteColour(const ChunkView& chunk, DWORD i, uint8_t rgb[3]);

}  // namespace convert
