// Pictures of a bounded size, and their PNG files.
#include <png.h>

#include <cinttypes>

#include "../convert/parts.h"
#include "decode.h"

namespace decode {

bool NewPixels(int64_t cx, int64_t cy, uint32_t rgba, PIXELS* ppx, std::string* pWhy) {
  if (cx <= 0 || cy <= 0) return convert::Fail(pWhy, convert::Say("a picture of %" PRId64 " x %" PRId64 " pixels", cx, cy));
  // Both sides are below 2^32, so the product does not wrap.
  if (cx > 0xFFFFFFFF || cy > 0xFFFFFFFF || uint64_t(cx) * uint64_t(cy) > C_PIXELS_MAX)
    return convert::Fail(pWhy, convert::Say("%" PRId64 " x %" PRId64 " pixels, more than the %" PRIu64
                                            " megapixels a preview may have",
                                            cx, cy, C_PIXELS_MAX >> 20));
  ppx->cx = static_cast<uint32_t>(cx);
  ppx->cy = static_cast<uint32_t>(cy);
  const uint8_t rgb[4] = {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)};
  ppx->rgba.resize(4 * uint64_t(cx) * uint64_t(cy));
  for (size_t i = 0; i < ppx->rgba.size(); i += 4) std::memcpy(&ppx->rgba[i], rgb, 4);
  return true;
}

std::vector<uint8_t> EncodePng(const PIXELS& px) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = px.cx;
  image.height = px.cy;
  image.format = PNG_FORMAT_RGBA;
  image.flags = PNG_IMAGE_FLAG_FAST;
  // Room for the file at its largest, so that it is compressed once.
  png_alloc_size_t cb = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::vector<uint8_t> out(cb);
  if (!png_image_write_to_memory(&image, out.data(), &cb, 0, px.rgba.data(), 0, nullptr)) return {};
  out.resize(cb);
  return out;
}

}  // namespace decode
