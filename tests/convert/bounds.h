// The most bytes a conversion may give for a chunk of cbData bytes of data
// (those inside the image): the data themselves and what its format adds.
// The tests and the fuzz target hold every conversion to it.
#pragma once
#include <cstdint>
#include <string_view>

namespace cvt {

inline uint64_t MaxOutputSize(std::string_view format, uint64_t cbData) {
  if (format == "wav") return 44 + 1 + 68 + cbData;   // header, pad byte, sampler chunk with one loop
  if (format == "bmp") return 14 + 4 * 256 + cbData;  // file header, a colour table from the palette
  if (format == "pict") return 512 + cbData;
  // The header lines with a name of 255 characters of up to 3 bytes each,
  // then at most 12 characters a 6-byte entry.
  if (format == "gpl") return 13 + 6 + 3 * 255 + 1 + 14 + 2 * cbData;
  if (format == "txt") return 3 * cbData;  // a Mac Roman character is at most 3 bytes of UTF-8
  return cbData;
}

}  // namespace cvt
