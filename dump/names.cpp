// File names of extracted chunks.
#include "names.h"

#include <algorithm>
#include <array>

namespace {
// Chunk name and identifier parts are cut to these lengths, which keeps a
// whole name far below the 255 bytes file systems allow.
constexpr size_t CCH_CHUNK_NAME_MAX = 96;
constexpr size_t CCH_ID_MAX = 4;

// The kinds whose data begin with the 4 unread bytes and a chunk name.
constexpr std::array<DWORD, 14> k_rgNamedKinds = {
    MAKECKID('q', 'z', 'c', 'f'), MAKECKID('q', 'z', 'c', 'r'), MAKECKID('q', 'z', 's', 'c'),
    MAKECKID('q', 'z', 't', 'c'), MAKECKID('q', 'z', 'f', 'm'), MAKECKID('q', 'z', 't', 'l'),
    MAKECKID('q', 'z', 'l', 'b'), MAKECKID('q', 'z', 'a', 'c'), MAKECKID('s', 'n', 'd', ' '),
    MAKECKID('d', 'i', 'b', ' '), MAKECKID('c', 'l', 'u', 't'), MAKECKID('s', 't', 'x', 't'),
    MAKECKID('s', 't', 'r', ' '), MAKECKID('m', 'c', 'n', 'm')};

bool IsKept(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ' || ch == '.' ||
         ch == '-' || ch == '_';
}

// The chunk name's bytes that lie inside the chunk by its size field.
std::string ChunkName(HPBYTE hpChunk) {
  const DWORD cbSize = HpDword(hpChunk, 4);
  const DWORD cbInChunk = cbSize > 5 ? cbSize - 5 : 0;  // the name's characters start at chunk offset 13
  const std::span<const BYTE> name = HpSpan(hpChunk + 13, std::min<DWORD>(HpByte(hpChunk, 12), cbInChunk));
  return std::string(name.begin(), name.end());
}
}  // namespace

std::string SafeNamePart(std::string_view bytes, size_t cchMax) {
  std::string s(bytes.substr(0, cchMax));
  for (char& ch : s)
    if (!IsKept(ch)) ch = '_';
  while (!s.empty() && (s.back() == ' ' || s.back() == '.')) s.pop_back();
  return s;
}

int IndexDigits(size_t cChunks) {
  int c = 4;
  for (size_t n = 10000; n < cChunks && c < 20; n *= 10) ++c;
  return c;
}

std::string ChunkFileName(size_t ndx, int cDigits, DWORD ckid, HPBYTE hpChunk, std::string_view ext) {
  std::string s = std::to_string(ndx);
  if (s.size() < static_cast<size_t>(cDigits)) s.insert(0, static_cast<size_t>(cDigits) - s.size(), '0');
  char szId[5];
  CkidToText(ckid, szId);
  const std::string strId = SafeNamePart(std::string_view(szId, 4), CCH_ID_MAX);
  if (!strId.empty()) s += "-" + strId;
  if (std::find(k_rgNamedKinds.begin(), k_rgNamedKinds.end(), ckid) != k_rgNamedKinds.end()) {
    const std::string strName = SafeNamePart(ChunkName(hpChunk), CCH_CHUNK_NAME_MAX);
    if (!strName.empty()) s += "-" + strName;
  }
  s += SafeNamePart(ext, 8);
  return s;
}

bool IsFolderName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}
