// Text chunks as UTF-8 text: the characters of a styled text or of a
// string, stored in Mac Roman, converted by the C library's iconv (with
// Apple's characters for the two bytes where glibc's table differs), with
// the Macintosh line ends (carriage returns) as line feeds, a part at a
// time as the file is written. The movie's name goes into the notes the
// same way.
#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <memory>

#include "convert/parts.h"

namespace convert {

namespace {

constexpr size_t CB_UTF8_MAX = 3;                  // every Mac Roman character lies in the Basic Multilingual Plane
constexpr char SZ_REPLACEMENT[] = "\xEF\xBF\xBD";  // U+FFFD, for a byte the table lacks

// Apple's character in UTF-8 for a byte where glibc's table has another, or null.
const char* AppleOnly(uint8_t b) {
  if (b == 0xC6) return "\xE2\x88\x86";  // U+2206 INCREMENT
  if (b == 0xF0) return "\xEF\xA3\xBF";  // U+F8FF, the Apple logo
  return nullptr;
}

// The text of cb bytes at chunk offset off as a text file, made a part at a
// time as it is written; or raw with the reason.
Conversion TextAt(const ChunkView& chunk, uint64_t off, uint64_t cb, const char* pszWhat) {
  if (!chunk.Holds(off, cb))
    return RawData(chunk, Say("%s of %" PRIu64 " bytes runs past the chunk's end", pszWhat, cb));
  auto pdecoder = std::make_shared<MacRomanDecoder>();
  std::string why;
  if (!pdecoder->Open(&why)) return RawData(chunk, why);
  Conversion conv;
  conv.format = "txt";
  conv.ext = ".txt";
  conv.bytes.AppendMade(
      chunk.hp + static_cast<DWORD>(off), static_cast<DWORD>(cb), 1,
      [pdecoder](std::span<const uint8_t> in, std::vector<uint8_t>* pOut) { pdecoder->Decode(in, pOut); });
  return conv;
}

}  // namespace

MacRomanDecoder::~MacRomanDecoder() {
  if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
}

bool MacRomanDecoder::Open(std::string* pWhy, const char* charset) {
  m_cd = iconv_open("UTF-8", charset);
  if (m_cd != reinterpret_cast<iconv_t>(-1)) return true;
  return Fail(pWhy, Say("Mac Roman text cannot be converted: the C library's iconv has no \"%s\" (%s)", charset,
                        std::strerror(errno)));
}

void MacRomanDecoder::Decode(std::span<const uint8_t> text, std::vector<uint8_t>* pOut) {
  const size_t cbStart = pOut->size();
  pOut->resize(cbStart + CB_UTF8_MAX * text.size());
  char* pchOut = reinterpret_cast<char*>(pOut->data() + cbStart);
  size_t cbOut = CB_UTF8_MAX * text.size();
  const auto put = [&](const char* psz) {
    std::memcpy(pchOut, psz, CB_UTF8_MAX);
    pchOut += CB_UTF8_MAX;
    cbOut -= CB_UTF8_MAX;
  };
  for (size_t i = 0; i < text.size();) {
    // iconv takes the run up to the next byte that Apple's table gives otherwise.
    size_t j = i;
    while (j < text.size() && AppleOnly(text[j]) == nullptr) ++j;
    char* pchIn = reinterpret_cast<char*>(const_cast<uint8_t*>(text.data() + i));
    size_t cbIn = j - i;
    while (cbIn > 0) {
      if (iconv(m_cd, &pchIn, &cbIn, &pchOut, &cbOut) != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG || cbOut < CB_UTF8_MAX) break;  // no room left: cannot happen at 3 bytes a character
      put(SZ_REPLACEMENT);
      ++pchIn;
      --cbIn;
    }
    if (j < text.size() && cbOut >= CB_UTF8_MAX) put(AppleOnly(text[j++]));
    i = j;
  }
  pOut->resize(pOut->size() - cbOut);
  for (size_t i = cbStart; i < pOut->size(); ++i)
    if ((*pOut)[i] == '\r') (*pOut)[i] = '\n';
}

bool MacRomanToUtf8(std::span<const uint8_t> text, std::string* pOut, std::string* pWhy, const char* charset) {
  MacRomanDecoder decoder;
  if (!decoder.Open(pWhy, charset)) return false;
  std::vector<uint8_t> out;
  decoder.Decode(text, &out);
  pOut->assign(out.begin(), out.end());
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
