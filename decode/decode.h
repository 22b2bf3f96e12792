// The decoders of chunk contents into pixels, for the pages of a movie: a
// bitmap ("dib ") with the colours the BMP converter gives it, a picture
// record ("pict") for the opcodes that carry pixels, a sound's waveform; and
// the PNG files they are shown as. Every read goes through the bounded file
// image; no picture needs more than C_PIXELS_MAX pixels, and every walk ends
// with the chunk.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "convert/media.h"
#include "movie/ckids.h"

namespace decode {

// The kinds of chunk the decoders take, by normalised identifier (movie/ckids.h).
using ::CKID_BITMAP;
using ::CKID_PICTURE;
using ::CKID_SCORE;
using ::CKID_SOUND;

// The most pixels of one decoded picture: 64 megapixels, 256 MiB of RGBA.
constexpr uint64_t C_PIXELS_MAX = uint64_t{64} << 20;

// A picture, row after row from the top, 4 bytes a pixel: red, green,
// blue, alpha.
struct PIXELS {
  uint32_t cx = 0;
  uint32_t cy = 0;
  std::vector<uint8_t> rgba;
  uint8_t* At(uint32_t x, uint32_t y) { return rgba.data() + 4 * (uint64_t{y} * cx + x); }
};
// Makes a picture of cx x cy pixels, each rgba (0xRRGGBBAA); false, with
// *pWhy, when it is empty or larger than C_PIXELS_MAX.
bool NewPixels(int64_t cx, int64_t cy, uint32_t rgba, PIXELS* ppx, std::string* pWhy);

// Decodes the bitmap chunk at dwPosition of the image at hpStart; false,
// with *pWhy, when it has no preview.
bool DecodeBitmap(HPBYTE hpStart, DWORD dwPosition, const convert::MovieContext& ctx, PIXELS* ppx, std::string* pWhy);
// Draws the picture chunk at hpChunk; false, with *pWhy (naming the first
// opcode it does not draw, or the damage), when it has no preview.
bool DecodePicture(HPBYTE hpChunk, PIXELS* ppx, std::string* pWhy);

// Reads the sound chunk at hpChunk, giving in *psound the WAV converter's
// facts of it (those of the media member of --json, its loop in frames as
// the WAV file's sampler chunk has it), and draws its waveform, cx x cy pixels
// (fewer columns for fewer frames): per column the lowest and highest
// sample of every channel, the loop marked. False, with *pWhy, when the
// chunk holds no sound the WAV converter converts.
bool DecodeSound(HPBYTE hpChunk, uint32_t cx, uint32_t cy, convert::SOUNDMEDIA* psound, PIXELS* ppx, std::string* pWhy);

// What the page tells of a score beside its picture.
struct SCOREFACTS {
  uint32_t cFrames = 0;
  uint32_t cBlocks = 0;  // update blocks, over all frames
  uint32_t cbTape = 0;   // the tape bytes the blocks reach
  uint32_t cbShown = 0;  // of them drawn (at least 32, at most 1,024)
};
// Walks the score chunk at hpChunk and draws it: a row per frame, a column
// per tape byte, each byte a frame's block changed dark, written unchanged
// grey, the tape's channel bytes (0 to 15) and palette bytes (16 to 31)
// tinted. False, with *pWhy, when its sizes do not add up.
bool DecodeScore(HPBYTE hpChunk, SCOREFACTS* pfacts, PIXELS* ppx, std::string* pWhy);

// The picture as a PNG file, written by libpng at its fast setting; empty
// when libpng fails.
std::vector<uint8_t> EncodePng(const PIXELS& px);

}  // namespace decode
