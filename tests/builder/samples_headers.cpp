// Plausible chunk data for the movie header, cast, score and time-code kinds.
#include "builder/builder.h"

namespace mb {

Bytes SampleDataHeaders(std::string_view id, unsigned seed) {
  if (id == "ver ") {
    Bytes b;
    PutLE32(b, 0x104);
    return b;
  }
  return {};
}

}  // namespace mb
