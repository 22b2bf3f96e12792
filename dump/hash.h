// The SHA-256 digest of a file's bytes, for zorvi-dump --hash.
#pragma once
#include <cstddef>
#include <string>

// The digest of the cb bytes at pv as 64 lower-case hexadecimal digits.
std::string Sha256Hex(const void* pv, size_t cb);
