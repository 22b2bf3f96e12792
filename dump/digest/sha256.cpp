// SHA-256 through nettle.
#include "dump/digest/sha256.h"

Sha256::Sha256() { sha256_init(&m_ctx); }

void Sha256::Update(std::span<const uint8_t> bytes) { sha256_update(&m_ctx, bytes.size(), bytes.data()); }

std::string Sha256::HexDigest() {
  uint8_t rgb[SHA256_DIGEST_SIZE];
  // nettle also resets the context here, so a second call without an Update gives the digest of no
  // bytes.
  sha256_digest(&m_ctx, sizeof rgb, rgb);
  static constexpr char k_rgHex[] = "0123456789abcdef";
  std::string s;
  for (const uint8_t b : rgb) {
    // High half first: 0x0A gives "0a", its leading zero kept.
    s += k_rgHex[b >> 4];
    s += k_rgHex[b & 15];
  }
  return s;
}

std::string Sha256Hex(const std::vector<std::span<const uint8_t>>& rgSpans) {
  Sha256 sha;
  // Where the pieces divide does not change the digest.
  for (const std::span<const uint8_t> s : rgSpans) sha.Update(s);
  return sha.HexDigest();
}
