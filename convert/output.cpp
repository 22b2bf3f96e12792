// The bytes of an output file, and the fields its headers are made of.
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "convert/parts.h"

namespace convert {

namespace {
// The part of a made range taken at a time: at most 4 bytes made a byte,
// so its bytes fit one piece.
constexpr size_t CB_MADE_PART = Output::CB_PIECE / 4;
}  // namespace

void Output::Append(std::vector<uint8_t> bytes) {
  // An empty piece is never stored: Write takes an empty own to mean that the bytes are in image.
  if (bytes.empty()) return;
  m_pieces.push_back(PIECE{std::move(bytes), {}, 0, {}});
}

void Output::AppendImage(HPBYTE hp, DWORD cb) {
  const std::span<const BYTE> in = HpSpan(hp, cb);
  if (in.empty()) return;
  m_pieces.push_back(PIECE{{}, in, 0, {}});
}

void Output::AppendMade(HPBYTE hp, DWORD cb, DWORD cbUnit, Maker make) {
  const std::span<const BYTE> in = HpSpan(hp, cb);
  if (in.empty()) return;
  // make must not be empty, or Write would hand out the range unconverted.
  m_pieces.push_back(PIECE{{}, in, cbUnit, std::move(make)});
}

bool Output::Write(const std::function<bool(std::span<const uint8_t>)>& take) const {
  std::vector<uint8_t> made;
  for (const PIECE& p : m_pieces) {
    const std::span<const uint8_t> range = p.own.empty() ? p.image : std::span<const uint8_t>(p.own);
    // Rounded down to whole units, so that no unit is split between two calls of make: for 6-byte
    // units 262144 / 6 * 6 = 262140. cbUnit must lie between 1 and CB_MADE_PART; a larger one
    // would give a step of 0 and a loop without end.
    const size_t cbPart = p.make ? CB_MADE_PART / p.cbUnit * p.cbUnit : CB_PIECE;
    for (size_t i = 0; i < range.size(); i += cbPart) {
      // The last part may end inside a unit when the range is not a whole number of them.
      const std::span<const uint8_t> part = range.subspan(i, std::min(cbPart, range.size() - i));
      if (!p.make) {
        if (!take(part)) return false;
        continue;
      }
      made.clear();
      p.make(part, &made);
      if (!made.empty() && !take(made)) return false;
    }
  }
  return true;
}

uint64_t Output::Size() const {
  uint64_t cb = 0;
  // The callback always gives true, so Write runs to the end and its result needs no check.
  Write([&](std::span<const uint8_t> s) {
    cb += s.size();
    return true;
  });
  return cb;
}

std::vector<uint8_t> Output::Flatten() const {
  std::vector<uint8_t> all;
  Write([&](std::span<const uint8_t> s) {
    all.insert(all.end(), s.begin(), s.end());
    return true;
  });
  return all;
}

void PutLE16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

void PutLE32(std::vector<uint8_t>& b, uint32_t v) {
  // The low half goes first: 0x12345678 is stored as 78 56 34 12.
  PutLE16(b, v & 0xFFFF);
  PutLE16(b, v >> 16);
}

void PutTag(std::vector<uint8_t>& b, std::string_view tag4) { b.insert(b.end(), tag4.begin(), tag4.end()); }

std::string Say(const char* pszFormat, ...) {
  // 200 characters and the terminating zero; vsnprintf cuts what is longer.
  char sz[201];
  va_list va;
  va_start(va, pszFormat);
  std::vsnprintf(sz, sizeof sz, pszFormat, va);
  va_end(va);
  return sz;
}

}  // namespace convert
