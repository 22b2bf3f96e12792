// Text as cells: each Windows-1252 character as the code point it shows,
// control characters made visible as VisibleText shows them, and the
// mnemonic marks of control texts.
#include "platform/kernel/text.h"
#include "platform/window/ui.h"

namespace ui {

namespace {

// Appends the code points of UTF-8 text.
void AppendCodePoints(std::vector<TEXTCELL>& rg, const std::string& utf8, bool fUnderline, int iByte) {
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    char32_t c;
    int cb;
    if (b < 0x80) {
      c = b, cb = 1;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F, cb = 2;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F, cb = 3;
    } else {
      c = b & 0x07, cb = 4;
    }
    for (int k = 1; k < cb && i + k < utf8.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += static_cast<size_t>(cb);
    rg.push_back(TEXTCELL{c, fUnderline, iByte});
  }
}

// A character as the platform shows it; a control character the way
// VisibleText shows it (\xNN), so that it can never act on the terminal.
// A backslash stays itself on the screen, where paths are full of them.
void AppendByte(std::vector<TEXTCELL>& rg, BYTE b, bool fUnderline, int iByte) {
  const char32_t c = Cp1252CodePoint(b);
  if (!IsControlCodePoint(c)) {
    rg.push_back(TEXTCELL{c, fUnderline, iByte});
    return;
  }
  const char ch = static_cast<char>(b);
  AppendCodePoints(rg, VisibleText(std::string_view(&ch, 1)), fUnderline, iByte);
}

}  // namespace

std::vector<TEXTCELL> TextCells(std::string_view s, bool fPrefix) {
  std::vector<TEXTCELL> rg;
  rg.reserve(s.size());
  bool fUnderlineNext = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const BYTE b = static_cast<BYTE>(s[i]);
    if (fPrefix && b == '&') {
      if (i + 1 < s.size() && s[i + 1] == '&') {
        AppendByte(rg, '&', false, static_cast<int>(i + 1));
        ++i;
      } else {
        fUnderlineNext = true;
      }
      continue;
    }
    AppendByte(rg, b, fUnderlineNext, static_cast<int>(i));
    fUnderlineNext = false;
  }
  return rg;
}

BYTE Mnemonic(std::string_view s) {
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] != '&') continue;
    if (s[i + 1] == '&') {
      ++i;
      continue;
    }
    return Cp1252Upper(static_cast<BYTE>(s[i + 1]));
  }
  return 0;
}

}  // namespace ui
