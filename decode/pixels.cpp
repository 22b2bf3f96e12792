// Pictures of a bounded size, and their PNG files.
#include <png.h>
#include <setjmp.h>

#include <cinttypes>

#include "convert/parts.h"
#include "decode/decode.h"

namespace decode {

bool NewPixels(int64_t cx, int64_t cy, uint32_t rgba, PIXELS* ppx, std::string* pWhy) {
  if (cx <= 0 || cy <= 0)
    return convert::Fail(pWhy, convert::Say("a picture of %" PRId64 " x %" PRId64 " pixels", cx, cy));
  // Both sides are below 2^32, so the product does not wrap.
  if (cx > 0xFFFFFFFF || cy > 0xFFFFFFFF || uint64_t(cx) * uint64_t(cy) > C_PIXELS_MAX)
    return convert::Fail(
        pWhy, convert::Say("%" PRId64 " x %" PRId64 " pixels, more than the %" PRIu64 " megapixels a preview may have",
                           cx, cy, C_PIXELS_MAX >> 20));
  ppx->cx = static_cast<uint32_t>(cx);
  ppx->cy = static_cast<uint32_t>(cy);
  const uint8_t rgb[4] = {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)};
  ppx->rgba.resize(4 * uint64_t(cx) * uint64_t(cy));
  for (size_t i = 0; i < ppx->rgba.size(); i += 4) std::memcpy(&ppx->rgba[i], rgb, 4);
  return true;
}

namespace {

// libpng's errors end the write through the jump buffer that setjmp set.
void PngError(png_structp png, png_const_charp) { longjmp(png_jmpbuf(png), 1); }
void PngWarning(png_structp, png_const_charp) {}
void PngWrite(png_structp png, png_bytep pb, png_size_t cb) {
  auto* pout = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  pout->insert(pout->end(), pb, pb + cb);
}
void PngFlush(png_structp) {}

}  // namespace

std::vector<uint8_t> EncodePng(const PIXELS& px) {
  std::vector<uint8_t> out;
  out.reserve(px.rgba.size() / 4 + 1024);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (png == nullptr) return {};
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  // Every preview is opaque: red, green and blue are written, the alpha
  // byte dropped; fast compression without row filters.
  png_set_IHDR(png, info, px.cx, px.cy, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (uint32_t y = 0; y < px.cy; ++y) png_write_row(png, px.rgba.data() + 4 * uint64_t{y} * px.cx);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace decode
