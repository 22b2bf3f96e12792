// The bytes of an output file, and the fields its headers are made of.
#include <cstdarg>
#include <cstdio>

#include "parts.h"

namespace convert {

void Output::Append(std::vector<uint8_t> bytes) {
  if (bytes.empty()) return;
  m_cb += bytes.size();
  m_owned.push_back(std::move(bytes));
  m_spans.emplace_back(m_owned.back());
}

void Output::AppendImage(HPBYTE hp, DWORD cb) {
  const std::span<const BYTE> in = HpSpan(hp, cb);
  if (in.empty()) return;
  m_cb += in.size();
  m_spans.push_back(in);
}

std::vector<uint8_t> Output::Flatten() const {
  std::vector<uint8_t> all;
  all.reserve(m_cb);
  for (const std::span<const uint8_t> s : m_spans) all.insert(all.end(), s.begin(), s.end());
  return all;
}

void PutLE16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

void PutLE32(std::vector<uint8_t>& b, uint32_t v) {
  PutLE16(b, v & 0xFFFF);
  PutLE16(b, v >> 16);
}

void PutTag(std::vector<uint8_t>& b, std::string_view tag4) { b.insert(b.end(), tag4.begin(), tag4.end()); }

std::string Say(const char* pszFormat, ...) {
  char sz[201];
  va_list va;
  va_start(va, pszFormat);
  std::vsnprintf(sz, sizeof sz, pszFormat, va);
  va_end(va);
  return sz;
}

}  // namespace convert
