// The bitmap previews against ImageMagick, for bench/html.sh:
//   zorvi-bench-png make PATH [COUNT]   a movie of COUNT bitmaps (240): 640 x 480 and 320 x 240, of 4, 8
//                                       (plain and RLE8), 16, 24 and 32 bits, each with its colours
//   zorvi-bench-png png FOLDER MOVIE    decodes every bitmap of the movie and writes its PNG into FOLDER
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "decode/decode.h"
#include "tests/builder/pictures.h"

namespace {

// Parity of i picks the size and i / 2 % 6 the kind, so each kind comes in both sizes and the
// pattern repeats every 12 bitmaps: i = 5 is 320 x 240 of kind 2, run-length. Nothing is random,
// so equal counts describe the same pictures.
int Make(const char* pszPath, unsigned cBitmaps) {
  std::vector<mb::Chunk> chunks;
  std::vector<uint32_t> colours;
  // One channel rises while another falls: i = 1 gives 0x01FE07.
  for (uint32_t i = 0; i < 256; ++i) colours.push_back(i << 16 | (255 - i) << 8 | (i * 7 & 0xFF));
  for (unsigned i = 0; i < cBitmaps; ++i) {
    const int32_t w = i % 2 ? 320 : 640, h = i % 2 ? 240 : 480;
    const unsigned kind = i / 2 % 6;
    // Smooth gradients with some noise, as scanned and drawn art has.
    const auto pixel = [&](int32_t x, int32_t y) {
      // The unsigned products may wrap; the shift keeps the top three bits, a noise of 0 to 7.
      const uint32_t n = (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) >> 29;
      // The mask keeps v in a byte when noise carries it past 255: x = 639 of 640 gives 254, and
      // with noise 7 wraps to 5.
      const uint32_t v = (uint32_t(x) * 255 / uint32_t(w) + n) & 0xFF, u = (uint32_t(y) * 255 / uint32_t(h)) & 0xFF;
      // Each value must fit its depth: 0 to 15 for 4 bits, a byte for 8, five bits a channel for
      // 16, eight a channel above.
      return kind == 0   ? v >> 4
             : kind <= 2 ? (v + u) / 2
             : kind == 3 ? (v >> 3) << 10 | (u >> 3) << 5 | 7
                         : v << 16 | u << 8 | (v ^ u);
    };
    mb::Bitmap bm;
    if (kind == 2) {
      bm = mb::Bitmap{w, h, 8, 1, colours, 0, mb::RunLengthBitmap(w, h, false, pixel)};
    } else {
      const unsigned bits = kind == 0 ? 4 : kind == 1 ? 8 : kind == 3 ? 16 : kind == 4 ? 24 : 32;
      // Only indexed kinds carry colours, cut to what their depth can address: the first 16 for 4
      // bits.
      bm = mb::Bitmap{
          w,
          h,
          bits,
          0,
          bits <= 8 ? std::vector<uint32_t>(colours.begin(), colours.begin() + (1 << bits)) : std::vector<uint32_t>{},
          0,
          mb::BitmapPixels(w, h, bits, pixel)};
    }
    chunks.push_back({"dib ", mb::BitmapData("b" + std::to_string(i), bm)});
  }
  const mb::Bytes movie = mb::BuildChunks(chunks);
  if (!mb::WriteFile(pszPath, movie)) return 1;
  std::printf("%s: %u bitmaps, %zu bytes\n", pszPath, cBitmaps, movie.size());
  return 0;
}

int Png(const std::string& strFolder, const char* pszMovie) {
  // Opened at its end, so that tellg gives the size to allocate before the seek back.
  std::ifstream f(pszMovie, std::ios::binary | std::ios::ate);
  std::vector<uint8_t> image(static_cast<size_t>(f.tellg()));
  f.seekg(0).read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(image.size()));
  const HPBYTE hp = HpImage(image.data(), static_cast<DWORD>(image.size()));
  // Scanned once, since a bitmap without its own colours needs the movie's palette.
  const convert::MovieContext ctx = convert::ScanMovie(hp);
  unsigned cWritten = 0;
  for (DWORD ndx = 0; !IsEndMarker(EntryAt(hp, ndx)); ++ndx) {
    if (tolowerCKID(EntryCkid(EntryAt(hp, ndx))) != decode::CKID_BITMAP) continue;
    decode::PIXELS px;
    std::string why;
    // A bitmap that cannot be decoded is passed over and not counted.
    if (!decode::DecodeBitmap(hp, EntryPosition(EntryAt(hp, ndx)), ctx, &px, &why)) continue;
    const std::vector<uint8_t> png = decode::EncodePng(px);
    // Named by entry index, so numbers skip the entries of other kinds.
    std::ofstream(strFolder + "/" + std::to_string(ndx) + ".png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    ++cWritten;
  }
  std::printf("%u previews\n", cWritten);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "make") == 0)
    return Make(argv[2], argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 240);
  if (argc == 4 && std::strcmp(argv[1], "png") == 0) return Png(argv[2], argv[3]);
  std::fprintf(stderr, "usage: zorvi-bench-png make PATH [COUNT] | png FOLDER MOVIE\n");
  return 2;
}
