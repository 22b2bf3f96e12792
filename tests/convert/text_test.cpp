// Styled text, strings and the movie's name from Mac Roman into UTF-8.
#include "convert/parts.h"
#include "tests/convert/convert_fixture.h"

namespace {

using NOTES = std::vector<std::pair<std::string, std::string>>;

// Builds the string from both iterators and not from a C string, so a 0 byte inside a text does
// not end it.
std::string Text(const convert::Conversion& c) {
  const cvt::Bytes b = c.bytes.Flatten();
  return std::string(b.begin(), b.end());
}

// A chunk name, then a string with its length in one byte, so s may have at most 255 characters.
// The name "Strings" ends at byte 12, where the count lies.
mb::Bytes String(std::string_view s) {
  mb::Bytes b = mb::NamedData("Strings");
  mb::PutCounted(b, s);
  return b;
}

TEST(Txt, MacRomanAsUtf8WithLineFeeds) {
  struct {
    const char* what;
    mb::Chunk chunk;
    std::string want;
    NOTES notes;
  } rgCases[] = {
      {"styled text",
       {"stxt", mb::StyledTextData("Menu", "Caf\x8E au lait\r\xD2Quoted\xD3 \xA5 and a bullet\rThe end")},
       "Caf\xC3\xA9 au lait\n\xE2\x80\x9CQuoted\xE2\x80\x9D \xE2\x80\xA2 and a bullet\nThe end",
       {{"formatInfoLength", "22"}}},
      {"empty styled text", {"stxt", mb::StyledTextData("", "")}, "", {{"formatInfoLength", "22"}}},
      {"line feeds stay, a 0 byte is kept",
       {"stxt", mb::StyledTextData("", std::string_view("a\nb\0c", 5))},
       std::string("a\nb\0c", 5),
       {{"formatInfoLength", "22"}}},
      {"a string", {"STR#", String("Press any key\xC9")}, "Press any key\xE2\x80\xA6", {}},
      {"an empty string", {"str ", String("")}, "", {}},
      {"a string of 255 characters",
       {"STR#", String(std::string(255, '\xA9'))},
       [] {
         std::string s;
         for (int i = 0; i < 255; ++i) s += "\xC2\xA9";
         return s;
       }(),
       {}},
  };
  // Carriage returns become line feeds and line feeds are left alone. The styled texts note the 22
  // bytes of format information that follow the text; strings have no such note. An empty text is
  // a valid, empty file and not a raw chunk.
  for (const auto& k : rgCases) {
    SCOPED_TRACE(k.what);
    const cvt::MOVIE m = cvt::Movie({k.chunk});
    const convert::Conversion c = m.Convert(1);
    EXPECT_EQ(c.format, "txt");
    EXPECT_EQ(c.ext, ".txt");
    EXPECT_EQ(c.rawReason, "");
    EXPECT_EQ(Text(c), k.want);
    EXPECT_EQ(c.notes, k.notes);
    cvt::ExpectBounded(m, 1, c);
  }
}

TEST(Txt, CharactersOfTheUpperHalf) {
  std::string all;
  // The counter is an int because a uint8_t could not pass 0xFF, and the loop would not end.
  for (int i = 0x80; i <= 0xFF; ++i) all += static_cast<char>(i);
  std::string out, why;
  ASSERT_TRUE(convert::MacRomanToUtf8({reinterpret_cast<const uint8_t*>(all.data()), all.size()}, &out, &why)) << why;
  // Each of the 128 is one character of two or three bytes.
  size_t cChars = 0;
  // Counts the bytes that start a character; UTF-8 continuation bytes have 10 as their top two
  // bits.
  for (unsigned char ch : out) cChars += (ch & 0xC0) != 0x80;
  EXPECT_EQ(cChars, 128u);
  EXPECT_LE(out.size(), 3 * all.size());
  EXPECT_EQ(out.substr(0, 2), "\xC3\x84");             // 0x80: A with diaeresis
  EXPECT_NE(out.find("\xC2\xA0"), std::string::npos);  // 0xCA: no-break space
  EXPECT_NE(out.find("\xC5\x93"), std::string::npos);  // 0xCF: oe
  EXPECT_EQ(out.substr(out.size() - 2), "\xCB\x87");   // 0xFF: caron
}

// Apple's table, byte by byte: alone, and in a text where they follow each
// other (0xC6 and 0xF0 are where glibc's table has U+0394 and U+E01E).
TEST(Txt, ApplesTable) {
  struct {
    uint8_t b;
    const char* utf8;
  } rgCases[] = {
      {0x80, "\xC3\x84"},     {0x8E, "\xC3\xA9"},     {0xA5, "\xE2\x80\xA2"}, {0xBD, "\xCE\xA9"},
      {0xC6, "\xE2\x88\x86"}, {0xC9, "\xE2\x80\xA6"}, {0xCA, "\xC2\xA0"},     {0xD2, "\xE2\x80\x9C"},
      {0xD3, "\xE2\x80\x9D"}, {0xDB, "\xE2\x82\xAC"}, {0xDE, "\xEF\xAC\x81"}, {0xF0, "\xEF\xA3\xBF"},
      {0xFF, "\xCB\x87"},
  };
  std::string in, want, out, why;
  for (const auto& k : rgCases) {
    SCOPED_TRACE(static_cast<int>(k.b));
    // The same out is passed in each round, so the call has to replace what it holds and not
    // append to it.
    ASSERT_TRUE(convert::MacRomanToUtf8({&k.b, 1}, &out, &why)) << why;
    EXPECT_EQ(out, k.utf8);
    in += static_cast<char>(k.b);
    in += "a\r";
    // The carriage return put after each character in the input comes out as a line feed.
    want += k.utf8 + std::string("a\n");
  }
  const cvt::MOVIE m = cvt::Movie({{"stxt", mb::StyledTextData("Table", in)}});
  EXPECT_EQ(Text(m.Convert(1)), want);
}

TEST(Txt, ConversionNotInstalled) {
  const uint8_t text[] = {'a', 0x8E};
  std::string out, why;
  // The last argument replaces the name of the source character set, which lets the test reach the
  // failure without changing the system's iconv.
  EXPECT_FALSE(convert::MacRomanToUtf8(text, &out, &why, "NO-SUCH-CHARSET"));
  EXPECT_NE(why.find("iconv has no \"NO-SUCH-CHARSET\""), std::string::npos) << why;
}

TEST(Txt, MovieNameIntoTheNotes) {
  const cvt::MOVIE m = cvt::Movie({{"mcnm", mb::NamedData("Caf\x8E Tour")}});
  const convert::Conversion c = m.Convert(1);
  EXPECT_EQ(c.format, "bin");
  EXPECT_EQ(c.rawReason, "");
  // The name is only copied into the notes; the chunk itself is handed on unchanged.
  EXPECT_EQ(c.bytes.Flatten(), m.Data(1));
  EXPECT_EQ(c.notes, (NOTES{{"movieName", "Caf\xC3\xA9 Tour"}}));
  // With --raw too.
  EXPECT_EQ(m.Convert(1, true).notes, (NOTES{{"movieName", "Caf\xC3\xA9 Tour"}}));

  // The size of 4 + 5 ends after the count and four of the nine characters. A cut name is not
  // noted in part: the notes stay empty and the reason tells why.
  const cvt::MOVIE cut = cvt::Movie({{"mcnm", mb::NamedData("Long Name"), "", -1, -1, 4 + 5}});
  const convert::Conversion c2 = cut.Convert(1);
  EXPECT_EQ(c2.notes, NOTES{});
  EXPECT_EQ(c2.rawReason, "the movie's name runs past the chunk's end");
  EXPECT_EQ(c2.bytes.Flatten(), cut.Data(1));
}

TEST(Txt, TextsThatComeOutRaw) {
  // After an empty chunk name, at byte 6, comes the styled text's header; its second big-endian
  // field, at 4, is the length of the text.
  const auto withLength = [](mb::Bytes b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[6 + 4 + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    return b;
  };
  const mb::Bytes text = mb::StyledTextData("", "Hello");
  mb::Bytes header = text;
  // One byte short of the 12-byte header.
  header.resize(6 + 11);
  struct {
    const char* what;
    mb::Chunk chunk;
    const char* reason;
  } rgCases[] = {
      {"a styled text longer than the chunk", {"stxt", withLength(text, 5 + 22 + 1)}, "a text of 28 bytes runs past"},
      {"a styled text of 4 GiB", {"stxt", withLength(text, 0xFFFFFFFF)}, "a text of 4294967295 bytes runs past"},
      {"a styled text of 65536 + 5 bytes", {"stxt", withLength(text, 0x10005)}, "a text of 65541 bytes runs past"},
      {"a styled text header cut short", {"stxt", header}, "too short for a styled text"},
      {"a styled text after a long name and nothing else",
       {"stxt", mb::NamedData(std::string(255, 'n'))},
       "too short for a styled text"},
      {"a string longer than the chunk",
       {"STR#", String("abc"), "", -1, -1, 12 + 1 + 2},
       "a string of 3 bytes runs past"},
      {"no string", {"STR#", mb::NamedData("Strings")}, "too short for a string"},
  };
  // "Hello" and its format information are 5 + 22 = 27 bytes, so 28 is the first length that runs
  // past. 0x10005 has 5, the true length, in its low 16 bits, and would pass if the length were
  // cut to a word. The string's chunk size of 12 + 1 + 2 leaves out the last of three characters.
  for (const auto& k : rgCases) {
    SCOPED_TRACE(k.what);
    cvt::ExpectRaw(cvt::Movie({k.chunk}), 1, k.reason);
  }
}

}  // namespace
