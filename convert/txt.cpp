// Text chunks as UTF-8 text: the characters of a styled text or of a
// string, stored in Mac Roman, converted by the C library's iconv, with the
// Macintosh line ends (carriage returns) as line feeds. The movie's name
// goes into the notes the same way.
#include <iconv.h>

#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "parts.h"

namespace convert {

namespace {

constexpr size_t CB_UTF8_MAX = 3;  // every Mac Roman character lies in the Basic Multilingual Plane

Conversion Txt(std::string text) {
  Conversion conv;
  conv.format = "txt";
  conv.ext = ".txt";
  conv.bytes.Append(std::vector<uint8_t>(text.begin(), text.end()));
  return conv;
}

// The text of cb bytes at chunk offset off as a text file, or raw with the reason.
Conversion TextAt(const ChunkView& chunk, uint64_t off, uint64_t cb, const char* pszWhat) {
  if (!chunk.Holds(off, cb)) return RawData(chunk, Say("%s of %" PRIu64 " bytes runs past the chunk's end", pszWhat, cb));
  std::string text, why;
  if (!MacRomanToUtf8(HpSpan(chunk.hp + static_cast<DWORD>(off), static_cast<DWORD>(cb)), &text, &why))
    return RawData(chunk, why);
  return Txt(std::move(text));
}

}  // namespace

bool MacRomanToUtf8(std::span<const uint8_t> text, std::string* pOut, std::string* pWhy, const char* charset) {
  const iconv_t cd = iconv_open("UTF-8", charset);
  if (cd == reinterpret_cast<iconv_t>(-1))
    return Fail(pWhy, Say("Mac Roman text cannot be converted: the C library's iconv has no \"%s\" (%s)", charset,
                          std::strerror(errno)));
  std::string out(CB_UTF8_MAX * text.size(), '\0');
  char* pchIn = reinterpret_cast<char*>(const_cast<uint8_t*>(text.data()));
  size_t cbIn = text.size();
  char* pchOut = out.data();
  size_t cbOut = out.size();
  while (cbIn > 0) {
    if (iconv(cd, &pchIn, &cbIn, &pchOut, &cbOut) != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG || cbOut < CB_UTF8_MAX) break;  // no room left: cannot happen at 3 bytes a character
    // A byte the table lacks stands as U+FFFD.
    std::memcpy(pchOut, "\xEF\xBF\xBD", CB_UTF8_MAX);
    pchOut += CB_UTF8_MAX;
    cbOut -= CB_UTF8_MAX;
    ++pchIn;
    --cbIn;
  }
  iconv_close(cd);
  out.resize(out.size() - cbOut);
  for (char& ch : out)
    if (ch == '\r') ch = '\n';
  *pOut = std::move(out);
  return true;
}

Conversion StyledTextToTxt(const ChunkView& chunk) {
  // After the chunk name: 4 bytes, the text's length, the format
  // information's length (both 32 bits, big-endian), then the text.
  const uint64_t off = chunk.NameEnd();
  if (!chunk.Holds(off, 12)) return RawData(chunk, "the chunk is too short for a styled text");
  Conversion conv = TextAt(chunk, off + 12, BE32(chunk, off + 4), "a text");
  if (conv.rawReason.empty()) conv.notes.emplace_back("formatInfoLength", std::to_string(BE32(chunk, off + 8)));
  return conv;
}

Conversion StringToTxt(const ChunkView& chunk) {
  // A length byte after the chunk name, then the characters.
  const uint64_t off = chunk.NameEnd();
  if (!chunk.Holds(off, 1)) return RawData(chunk, "the chunk is too short for a string");
  return TextAt(chunk, off + 1, HpByte(chunk.hp, static_cast<DWORD>(off)), "a string");
}

void NoteMovieName(const ChunkView& chunk, Conversion* pconv) {
  // The name is the chunk's name: a length byte at chunk offset 12, then the characters.
  const BYTE cch = HpByte(chunk.hp, 12);
  if (!chunk.Holds(12, 1 + uint64_t{cch})) {
    pconv->rawReason = "the movie's name runs past the chunk's end";
    return;
  }
  std::string name, why;
  if (!MacRomanToUtf8(HpSpan(chunk.hp + 13, cch), &name, &why)) {
    pconv->rawReason = why;
    return;
  }
  pconv->notes.emplace_back("movieName", std::move(name));
}

}  // namespace convert
