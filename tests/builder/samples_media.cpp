// Plausible chunk data for the font, label, sound, bitmap and text kinds.
#include "builder/builder.h"

namespace mb {

Bytes SampleDataMedia(std::string_view id, unsigned seed) {
  if (id == "dib ") {
    Bytes b = NamedData("Bitmap");
    PutLE32(b, 40);
    PutLE32(b, 64);   // width
    PutLE32(b, 48);   // height
    PutLE16(b, 1);
    PutLE16(b, 8);    // bits per pixel
    PutLE32(b, 0);    // not compressed
    PutLE32(b, 64 * 48);
    PutZeros(b, 16);
    PutZeros(b, 64 * 48);
    return b;
  }
  return {};
}

}  // namespace mb
