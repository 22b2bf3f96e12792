// SHA-256 by nettle.
#include "hash.h"

#include <nettle/sha2.h>

#include <cstdint>

std::string Sha256Hex(const void* pv, size_t cb) {
  sha256_ctx ctx;
  sha256_init(&ctx);
  // nettle takes a size_t count; the image goes in whole.
  sha256_update(&ctx, cb, static_cast<const uint8_t*>(pv));
  uint8_t rgbDigest[SHA256_DIGEST_SIZE];
  sha256_digest(&ctx, sizeof rgbDigest, rgbDigest);
  static constexpr char k_rgHex[] = "0123456789abcdef";
  std::string str;
  str.reserve(2 * sizeof rgbDigest);
  for (uint8_t b : rgbDigest) {
    str += k_rgHex[b >> 4];
    str += k_rgHex[b & 15];
  }
  return str;
}
