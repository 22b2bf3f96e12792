// Texts as the content of JSON strings: bytes of the file decoded as
// Windows-1252, paths decoded as UTF-8, every control character escaped.
#include "dump/formats/jsontext.h"

#include "platform/kernel/text.h"

namespace {

constexpr char k_rgHex[] = "0123456789abcdef";

// Code points as a string's content, with '"' and '\' escaped and every
// control character (C0, DEL, C1) as \u00XX.
void JsonAppendCodePoint(std::string* ps, char32_t c) {
  if (c == '"') {
    *ps += "\\\"";
  } else if (c == '\\') {
    *ps += "\\\\";
  } else if (IsControlCodePoint(c)) {
    *ps += "\\u00";
    *ps += k_rgHex[(c >> 4) & 15];
    *ps += k_rgHex[c & 15];
  } else {
    AppendUtf8(*ps, c);
  }
}

}  // namespace

void JsonAppendCp1252(std::string* ps, std::string_view cp1252) {
  // Runs of printable ASCII, most of every report line, go in at once.
  for (;;) {
    const size_t cchRun = PlainAsciiRun(cp1252);
    ps->append(cp1252.data(), cchRun);
    if (cchRun == cp1252.size()) return;
    JsonAppendCodePoint(ps, Cp1252CodePoint(static_cast<BYTE>(cp1252[cchRun])));
    cp1252.remove_prefix(cchRun + 1);
  }
}

void JsonAppendDiskName(std::string* ps, std::string_view bytes) {
  // A run of ASCII is its own UTF-8, one byte a code point, so the decoding
  // begins where it ends; most names and Mac texts are all of one.
  const size_t cchRun = PlainAsciiRun(bytes);
  ps->append(bytes.data(), cchRun);
  if (cchRun == bytes.size()) return;
  for (char32_t c : DiskNameCodePoints(bytes.substr(cchRun))) JsonAppendCodePoint(ps, c);
}

void JsonAppendHex(std::string* ps, std::string_view bytes) {
  // In pieces through a buffer: most are four bytes of an identifier.
  char rgch[64];
  while (!bytes.empty()) {
    const size_t cb = bytes.size() < sizeof rgch / 2 ? bytes.size() : sizeof rgch / 2;
    for (size_t i = 0; i < cb; ++i) {
      const BYTE b = static_cast<BYTE>(bytes[i]);
      rgch[2 * i] = k_rgHex[b >> 4];
      rgch[2 * i + 1] = k_rgHex[b & 15];
    }
    ps->append(rgch, 2 * cb);
    bytes.remove_prefix(cb);
  }
}

void JsonAppendBase64(std::string* ps, std::string_view bytes) {
  static constexpr char k_rgDigit[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t cb = bytes.size() - i < 3 ? bytes.size() - i : 3;
    DWORD dw = 0;
    for (size_t k = 0; k < 3; ++k) dw = (dw << 8) | (k < cb ? static_cast<BYTE>(bytes[i + k]) : 0);
    for (size_t k = 0; k < 4; ++k) *ps += k <= cb ? k_rgDigit[(dw >> (18 - 6 * k)) & 63] : '=';
  }
}
