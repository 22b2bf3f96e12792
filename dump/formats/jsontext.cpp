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
  size_t iRun = 0;
  for (size_t i = 0; i < cp1252.size(); ++i) {
    const BYTE b = static_cast<BYTE>(cp1252[i]);
    if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') continue;
    ps->append(cp1252.substr(iRun, i - iRun));
    JsonAppendCodePoint(ps, Cp1252CodePoint(b));
    iRun = i + 1;
  }
  ps->append(cp1252.substr(iRun));
}

void JsonAppendDiskName(std::string* ps, std::string_view bytes) {
  for (char32_t c : DiskNameCodePoints(bytes)) JsonAppendCodePoint(ps, c);
}

void JsonAppendHex(std::string* ps, std::string_view bytes) {
  for (char ch : bytes) {
    const BYTE b = static_cast<BYTE>(ch);
    *ps += k_rgHex[b >> 4];
    *ps += k_rgHex[b & 15];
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
