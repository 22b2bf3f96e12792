// Converting one chunk of a movie into a file that other programs open: a
// sound into a WAV file, a bitmap into a BMP file, a picture into a PICT
// file, a colour lookup table into a GIMP palette, a text into UTF-8 text.
// Every other chunk, and every chunk that does not fit its target format,
// comes out as its data after the chunk header.
//
// Every read goes through the bounded file image, and no conversion gives
// more than the chunk's own bytes (those inside the image) plus what its
// format adds: a file header, a colour table from the movie's palette, or
// for text the longer UTF-8 forms of its characters.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "movie/movie.h"

namespace convert {

// The bytes of one output file, in order: pieces of its own (headers and
// other short parts), ranges of the file image, which are not copied and
// stay valid as long as the image does, and bytes made from ranges of the
// image (swapped samples, converted text, palette lines), which are made a
// part at a time as the file is written. So a file of any size is written
// with at most a piece of CB_PIECE bytes in memory besides the image. A move
// keeps every piece where it is; an Output cannot be copied.
class Output {
 public:
  static constexpr size_t CB_PIECE = 1024 * 1024;
  // Appends to *pOut the file's bytes made from in, a part of the range
  // that is a whole number of units and gives at most 4 bytes a byte.
  using Maker = std::function<void(std::span<const uint8_t> in, std::vector<uint8_t>* pOut)>;

  Output() = default;
  Output(Output&&) noexcept = default;
  Output& operator=(Output&&) noexcept = default;
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void Append(std::vector<uint8_t> bytes);
  // cb bytes of the image from hp on, fewer where the image ends first.
  void AppendImage(HPBYTE hp, DWORD cb);
  // What make gives for cb bytes of the image from hp on (fewer where the
  // image ends first), taken in parts of whole cbUnit bytes.
  void AppendMade(HPBYTE hp, DWORD cb, DWORD cbUnit, Maker make);

  // Hands the bytes in order to take, in pieces of at most CB_PIECE bytes
  // (bytes of its own or of the image as they stand, made bytes from a
  // buffer that the next piece reuses), until take gives false; false then. One thread at
  // a time: a maker may keep state of its own.
  bool Write(const std::function<bool(std::span<const uint8_t>)>& take) const;
  // The number of bytes, made bytes counted by making them (as Write does).
  uint64_t Size() const;
  // All the bytes in one block (for small files and tests).
  std::vector<uint8_t> Flatten() const;

 private:
  struct PIECE {
    std::vector<uint8_t> own;
    std::span<const uint8_t> image;  // when own is empty
    DWORD cbUnit = 0;                // with make: the unit of its parts
    Maker make;
  };
  std::vector<PIECE> m_pieces;
};

struct Conversion {
  std::string format;  // "wav", "bmp", "pict", "gpl", "txt" or "bin"
  std::string ext;     // the file name's extension: ".wav", ".bmp", ".pict", ".gpl", ".txt" or ".bin"
  Output bytes;
  // Why a chunk of a kind that has a conversion came out raw (or, for the
  // movie's name, gave no name); empty otherwise.
  std::string rawReason;
  // Facts for the manifest, in order: "loopStart", "loopEnd" (a sound's
  // loop, as stored: byte numbers in its samples), "loopFirstFrame",
  // "loopLastFrame" (the same loop in frames, as the WAV file's sampler
  // chunk has it, when the loop lies in the sound), "paletteEntry" (the contents entry whose colours a
  // bitmap took), "formatInfoLength" (a styled text's format information,
  // left out of the text), "movieName" (UTF-8).
  std::vector<std::pair<std::string, std::string>> notes;
};

// What converting one chunk needs to know of the rest of its movie.
struct MovieContext {
  DWORD cPalettes = 0;          // palette ("clut") chunks listed: 0, 1, or 2 for more than one
  DWORD ndxPalette = 0;         // with exactly one: its first contents entry
  DWORD dwPalettePosition = 0;  // and its position
};
// Walks the table of contents of the image at hpStart.
MovieContext ScanMovie(HPBYTE hpStart);

// Converts the chunk at dwPosition of the image at hpStart, whose
// normalised identifier (tolowerCKID) is ckid. With fRaw every chunk comes
// out as its data after the chunk header, as stored (the movie's name is
// still noted).
Conversion ConvertChunk(HPBYTE hpStart, DWORD dwPosition, DWORD ckid, const MovieContext& ctx, bool fRaw);
// The same for contents entry ndx: its position and normalised identifier.
Conversion ConvertEntry(HPBYTE hpStart, DWORD ndx, const MovieContext& ctx, bool fRaw);

}  // namespace convert
