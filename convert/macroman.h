// The one Mac Roman decoder: the converters' texts, and the Mac Roman
// readings of the reporter's text fields.
#pragma once
#include <iconv.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace convert {

// Mac Roman text into UTF-8 through the C library's iconv, carriage
// returns as line feeds. glibc's table differs from Apple's on two bytes,
// 0xC6 (U+2206 INCREMENT, not U+0394) and 0xF0 (the Apple logo U+F8FF, not
// U+E01E): those two get Apple's characters. One text at a time.
class MacRomanDecoder {
 public:
  MacRomanDecoder() = default;
  MacRomanDecoder(const MacRomanDecoder&) = delete;
  MacRomanDecoder& operator=(const MacRomanDecoder&) = delete;
  ~MacRomanDecoder();
  // Opens the conversion under the name charset; false, with *pWhy saying
  // so, when the C library does not have it.
  bool Open(std::string* pWhy, const char* charset = "MACINTOSH");
  // Appends the UTF-8 of text to *pOut, at most 3 bytes a byte.
  void Decode(std::span<const uint8_t> text, std::vector<uint8_t>* pOut);

 private:
  iconv_t m_cd = reinterpret_cast<iconv_t>(-1);
};

// A short Mac Roman text as UTF-8 in one string, as the decoder makes it.
bool MacRomanToUtf8(std::span<const uint8_t> text, std::string* pOut, std::string* pWhy,
                    const char* charset = "MACINTOSH");

}  // namespace convert
