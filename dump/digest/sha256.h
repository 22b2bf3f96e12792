// SHA-256 through nettle, as lower-case hexadecimal: of the files an
// extraction writes, and of the movie files with --hash.
#pragma once
#include <nettle/sha2.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class Sha256 {
 public:
  Sha256();
  void Update(std::span<const uint8_t> bytes);
  // The digest of everything given so far, as 64 hexadecimal digits.
  std::string HexDigest();

 private:
  sha256_ctx m_ctx;
};

// The digest of the pieces, one after the other.
std::string Sha256Hex(const std::vector<std::span<const uint8_t>>& rgSpans);
