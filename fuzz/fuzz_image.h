// What the fuzz targets of the converters and the decoders share: the input
// as a movie image, copied at its exact size so that the sanitizer sees any
// read past it, and the first entries of its table, each of which costs up
// to its chunk's size, so a table that lists the image's end many times is
// cut short: the first entries are enough.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "convert/convert.h"

struct FUZZIMAGE {
  static constexpr DWORD C_ENTRIES_MAX = 64;
  std::vector<uint8_t> image;
  HPBYTE hpStart;
  convert::MovieContext ctx;
  DWORD cEntries;  // at most C_ENTRIES_MAX

  FUZZIMAGE(const uint8_t* pb, size_t cb)
      : image(pb, pb + cb),
        hpStart(HpImage(image.data(), static_cast<DWORD>(cb))),
        ctx(convert::ScanMovie(hpStart)),
        cEntries(std::min(CountEntries(hpStart), C_ENTRIES_MAX)) {}
};
