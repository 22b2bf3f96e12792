// Windows-1252 text: code points, the visible form for terminals, names
// between the disk and the program, and upper-casing.
#include "platform/kernel/text.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace {
// 0x80 to 0x9F; 0 marks the five bytes the code page leaves undefined.
constexpr std::array<char16_t, 32> k_rgHigh = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                               0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

char32_t Cp1252CodePoint(BYTE b) {
  if (b >= 0x80 && b <= 0x9F) {
    const char16_t c = k_rgHigh[b - 0x80];
    return c ? c : b;
  }
  return b;
}

void AppendUtf8(std::string& s, char32_t c) {
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
}

namespace {
// A byte shown visibly, as \xNN.
void AppendHexByte(std::string& s, BYTE b) {
  static constexpr char k_rgHex[] = "0123456789abcdef";
  s += "\\x";
  s += k_rgHex[b >> 4];
  s += k_rgHex[b & 15];
}

// Whether one of the eight bytes of w is not plain: below 0x20, 0x7F or
// above, '"' or '\\'. Each test is exact as to whether some byte meets it.
constexpr bool HasOtherByte(uint64_t w) {
  constexpr uint64_t k_ONES = 0x0101010101010101u, k_HIGHS = 0x8080808080808080u;
  const auto hasZero = [](uint64_t v) { return (v - k_ONES) & ~v & k_HIGHS; };
  return ((w - 0x20 * k_ONES) & ~w & k_HIGHS) | (w & k_HIGHS) | hasZero(w ^ (0x7F * k_ONES)) |
         hasZero(w ^ ('"' * k_ONES)) | hasZero(w ^ ('\\' * k_ONES));
}

constexpr bool IsPlainByte(BYTE b) { return b >= 0x20 && b < 0x7F && b != '"' && b != '\\'; }
}  // namespace

size_t PlainAsciiRun(std::string_view sv) {
  // Eight bytes at a time while they are all plain, then byte by byte.
  size_t i = 0;
  for (uint64_t w; i + sizeof w <= sv.size(); i += sizeof w) {
    std::memcpy(&w, sv.data() + i, sizeof w);
    if (HasOtherByte(w)) break;
  }
  while (i < sv.size() && IsPlainByte(static_cast<BYTE>(sv[i]))) ++i;
  return i;
}

void AppendVisibleText(std::string& s, std::string_view cp1252) {
  for (;;) {
    const size_t cchRun = PlainAsciiRun(cp1252);
    s.append(cp1252.data(), cchRun);
    if (cchRun == cp1252.size()) return;
    const BYTE b = static_cast<BYTE>(cp1252[cchRun]);
    const char32_t c = Cp1252CodePoint(b);
    if (IsControlCodePoint(c)) {
      AppendHexByte(s, b);
    } else if (b == '\\') {
      s += "\\\\";
    } else {
      AppendUtf8(s, c);
    }
    cp1252.remove_prefix(cchRun + 1);
  }
}

std::string VisibleText(std::string_view cp1252) {
  std::string s;
  s.reserve(cp1252.size());
  AppendVisibleText(s, cp1252);
  return s;
}

namespace {
// The Windows-1252 byte for a code point, or -1.
int Cp1252ByteOf(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i)
    if (k_rgHigh[i] == c) return 0x80 + i;
  return -1;
}

// Decodes one UTF-8 sequence at s[i]; gives the code point and advances i,
// or gives -1 (and steps one byte) for a malformed sequence.
long DecodeUtf8(std::string_view s, size_t& i) {
  const BYTE b0 = static_cast<BYTE>(s[i]);
  int cb;
  char32_t c;
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  if ((b0 & 0xE0) == 0xC0) {
    cb = 2;
    c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    cb = 3;
    c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    cb = 4;
    c = b0 & 0x07;
  } else {
    ++i;
    return -1;
  }
  if (i + cb > s.size()) {
    ++i;
    return -1;
  }
  for (int k = 1; k < cb; ++k) {
    const BYTE b = static_cast<BYTE>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return -1;
    }
    c = (c << 6) | (b & 0x3F);
  }
  static constexpr char32_t k_rgMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < k_rgMin[cb] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return -1;
  }
  i += cb;
  return static_cast<long>(c);
}
}  // namespace

std::string VisibleDiskName(std::string_view bytes) {
  std::string s;
  s.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const size_t iStart = i;
    const long c = DecodeUtf8(bytes, i);
    if (c < 0 || IsControlCodePoint(static_cast<char32_t>(c))) {
      for (size_t k = iStart; k < i; ++k) AppendHexByte(s, static_cast<BYTE>(bytes[k]));
    } else if (c == '\\') {
      s += "\\\\";
    } else {
      s.append(bytes.substr(iStart, i - iStart));
    }
  }
  return s;
}

std::u32string DiskNameCodePoints(std::string_view bytes) {
  std::u32string s;
  s.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const long c = DecodeUtf8(bytes, i);
    s += c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
  }
  return s;
}

bool IsUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();)
    if (DecodeUtf8(bytes, i) < 0) return false;
  return true;
}

bool DiskToProgramName(std::string_view utf8, std::string* pOut) {
  std::string s;
  bool fOk = true;
  for (size_t i = 0; i < utf8.size();) {
    const long c = DecodeUtf8(utf8, i);
    const int b = c < 0 ? -1 : Cp1252ByteOf(static_cast<char32_t>(c));
    // The five undefined bytes are no characters of the code page: a name
    // holding U+0081 on disk is not one the program can name.
    if (b < 0 || (b >= 0x80 && b <= 0x9F && Cp1252CodePoint(static_cast<BYTE>(b)) == static_cast<char32_t>(b)) ||
        b == 0) {
      fOk = false;
      s += '?';
    } else {
      s += static_cast<char>(b);
    }
  }
  if (pOut) *pOut = std::move(s);
  return fOk;
}

std::string EscapedDiskName(std::string_view utf8, std::string_view svReserved) {
  std::string s;
  s.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const size_t iStart = i;
    const long c = DecodeUtf8(utf8, i);
    const int b = c < 0 || IsControlCodePoint(static_cast<char32_t>(c)) ? -1 : Cp1252ByteOf(static_cast<char32_t>(c));
    if (b == '\\') {
      s += "\\\\";
    } else if (b < 0 || (b < 0x80 && svReserved.find(static_cast<char>(b)) != std::string_view::npos)) {
      for (size_t k = iStart; k < i; ++k) AppendHexByte(s, static_cast<BYTE>(utf8[k]));
    } else {
      s += static_cast<char>(b);
    }
  }
  return s;
}

namespace {
// The byte that the two hex digits at s[i] write, or -1.
int HexByteAt(std::string_view s, size_t i) {
  if (i + 2 > s.size()) return -1;
  unsigned n = 0;
  const auto [p, ec] = std::from_chars(s.data() + i, s.data() + i + 2, n, 16);
  return ec == std::errc() && p == s.data() + i + 2 ? static_cast<int>(n) : -1;
}

// The length of the escape that starts at s[i]: 4 for "\x" and two hex
// digits, 2 for "\\", 0 where none starts.
size_t NameEscapeLength(std::string_view s, size_t i) {
  if (i + 1 >= s.size() || s[i] != '\\') return 0;
  if (s[i + 1] == '\\') return 2;
  // No name holds the byte 0, which would end the name early on its way to
  // the system.
  return s[i + 1] == 'x' && HexByteAt(s, i + 2) > 0 ? 4 : 0;
}
}  // namespace

size_t NextPathSeparator(std::string_view s, size_t i) {
  while (i < s.size()) {
    const size_t cchEscape = NameEscapeLength(s, i);
    if (cchEscape > 0)
      i += cchEscape;
    else if (s[i] == '/' || s[i] == '\\')
      return i;
    else
      ++i;
  }
  return s.size();
}

size_t LastPathSeparator(std::string_view s) {
  size_t iLast = std::string_view::npos;
  for (size_t i = NextPathSeparator(s, 0); i < s.size(); i = NextPathSeparator(s, i + 1)) iLast = i;
  return iLast;
}

std::string ProgramToDiskName(std::string_view cp1252) {
  std::string s;
  s.reserve(cp1252.size());
  for (size_t i = 0; i < cp1252.size();) {
    const size_t cchEscape = NameEscapeLength(cp1252, i);
    if (cchEscape == 4)
      s += static_cast<char>(HexByteAt(cp1252, i + 2));
    else if (cchEscape == 2)
      s += '\\';
    else
      AppendUtf8(s, Cp1252CodePoint(static_cast<BYTE>(cp1252[i])));
    i += cchEscape > 0 ? cchEscape : 1;
  }
  return s;
}

BYTE Cp1252Upper(BYTE b) {
  if (b >= 'a' && b <= 'z') return static_cast<BYTE>(b - 0x20);
  if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<BYTE>(b - 0x20);
  switch (b) {
    case 0x9A: return 0x8A;  // s caron
    case 0x9C: return 0x8C;  // oe
    case 0x9E: return 0x8E;  // z caron
    case 0xFF: return 0x9F;  // y diaeresis
    default: return b;
  }
}
