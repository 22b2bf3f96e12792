// The escapes of the pages: the five characters of markup as references,
// and every character that would not show as itself (C0 and C1 controls,
// NUL, DEL, the bidirectional embeddings, overrides, isolates and marks) as
// its code point in brackets, so that a hostile name reads as what it is.
#include "dump/extract/htmltext.h"

#include "platform/kernel/text.h"

namespace {

bool IsBidiControl(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void AppendVisibleName(std::string* ps, char32_t c) {
  static const char k_szHex[] = "0123456789ABCDEF";
  *ps += "[U+";
  for (int k = c > 0xFFFF ? 20 : 12; k >= 0; k -= 4) *ps += k_szHex[(c >> k) & 0xF];
  *ps += ']';
}

}  // namespace

void HtmlAppendCodePoints(std::string* ps, std::u32string_view s, bool fKeepLines) {
  for (const char32_t c : s) {
    switch (c) {
      case '&': *ps += "&amp;"; continue;
      case '<': *ps += "&lt;"; continue;
      case '>': *ps += "&gt;"; continue;
      case '"': *ps += "&quot;"; continue;
      case '\'': *ps += "&#39;"; continue;
      default: break;
    }
    if (fKeepLines && (c == '\n' || c == '\t')) {
      *ps += static_cast<char>(c);
    } else if (IsControlCodePoint(c) || IsBidiControl(c) || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      AppendVisibleName(ps, c);
    } else {
      AppendUtf8(*ps, c);
    }
  }
}

void HtmlAppendUtf8(std::string* ps, std::string_view utf8, bool fKeepLines) {
  HtmlAppendCodePoints(ps, DiskNameCodePoints(utf8), fKeepLines);
}

void HtmlAppendCp1252(std::string* ps, std::string_view bytes) {
  std::u32string s;
  s.reserve(bytes.size());
  for (const char ch : bytes) s += Cp1252CodePoint(static_cast<BYTE>(ch));
  HtmlAppendCodePoints(ps, s);
}

void HtmlAppendUrlSegment(std::string* ps, std::string_view bytes) {
  static const char k_szHex[] = "0123456789ABCDEF";
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
        b == '_' || b == '~') {
      *ps += ch;
    } else {
      *ps += '%';
      *ps += k_szHex[b >> 4];
      *ps += k_szHex[b & 0xF];
    }
  }
}
