// Styled text, the picture record, the score cast member and the string table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/reports/media_report.h"

namespace {

using Lines = std::vector<std::string>;

// The styled text: an unread field, the text length, the format info
// length, then the characters.
mb::Bytes Stxt(uint32_t dwTextLen, uint32_t dwScrapLen, const std::string& text, int n = 0) {
  mb::Bytes b = mb::NamedData(std::string(n, 'x'));
  mb::PutBE32(b, 0xABABABAB);
  // The two lengths are stored as given and not checked against text, so a case can promise more
  // or fewer characters than follow.
  mb::PutBE32(b, dwTextLen);
  mb::PutBE32(b, dwScrapLen);
  mb::PutText(b, text);
  return b;
}

// An empty text still takes its line, so its want list ends in an empty string and the cursor must
// be 5, not 4.
TEST(StyledText, Lines) {
  const std::string t = "Styled Text";
  const std::string s300(300, 'T');
  const std::string s127(127, 'T');
  // Both lengths show as signed 16-bit values: 70000 - 65536 = 4464 and 40000 - 65536 = -25536.
  // Where 50 characters are promised and 3 stored, the zeros read after them end the shown text at
  // abc.
  struct {
    const char* what;
    mb::Bytes data;
    Lines want;
  } rgCases[] = {
      {"empty text", Stxt(0, 22, "ignored"), {t, "Text Format Info Len: 22", "Text Length: 0", ""}},
      {"short text", Stxt(5, 0, "Hello world"), {t, "Text Format Info Len: 0", "Text Length: 5", "Hello"}},
      {"127 characters", Stxt(127, 0, s300), {t, "Text Format Info Len: 0", "Text Length: 127", s127}},
      {"128 characters show 127", Stxt(128, 0, s300), {t, "Text Format Info Len: 0", "Text Length: 128", s127}},
      {"300 characters show 127", Stxt(300, 0, s300), {t, "Text Format Info Len: 0", "Text Length: 300", s127}},
      {"only the low 16 bits of the length",
       Stxt(65536 + 20, 0, s300),
       {t, "Text Format Info Len: 0", "Text Length: 20", std::string(20, 'T')}},
      {"format info length 70000", Stxt(3, 70000, "abc"), {t, "Text Format Info Len: 4464", "Text Length: 3", "abc"}},
      {"a 0 byte in the text",
       Stxt(6, 0, std::string("ab\0cde", 6)),
       {t, "Text Format Info Len: 0", "Text Length: 6", "ab"}},
      {"name of length 3", Stxt(4, 9, "text", 3), {t, "Text Format Info Len: 9", "Text Length: 4", "text"}},
      // A length that shows negative still shows the first 127 characters.
      {"length from 32768 on", Stxt(40000, 0, s300), {t, "Text Format Info Len: 0", "Text Length: -25536", s127}},
      {"text beyond the image", Stxt(50, 0, "abc"), {t, "Text Format Info Len: 0", "Text Length: 50", "abc"}},
      {"nothing after the name", mb::NamedData(""), {t, "Text Format Info Len: 0", "Text Length: 0", ""}},
  };
  for (auto& c : rgCases) {
    SCOPED_TRACE(c.what);
    rpt::ExpectLines(rpt::Run("stxt", c.data), c.want);
  }
}

TEST(FixedReports, PictureAndScoreCastMember) {
  // No data at all and 40 bytes of 0xFF must give the same lines, which holds only while neither
  // report depends on the chunk's contents.
  for (const mb::Bytes& data : {mb::Bytes{}, mb::Bytes(40, 0xFF)}) {
    rpt::ExpectLines(rpt::Run("pict", data), {"Mac Pict Record", "Unsupported in PC Player"});
    rpt::ExpectLines(rpt::Run("SCQZ", data), {"Staxel Score Cast Member", "Used only in authoring"});
  }
}

mb::Bytes Str(const std::string& s, int n = 0) {
  mb::Bytes b = mb::NamedData(std::string(n, 'n'));
  // The length takes a single byte, so s may hold at most 255 characters. It counts 0 bytes as
  // well: the string with one inside stores 5, though only ab is shown.
  mb::PutByte(b, static_cast<unsigned>(s.size()));
  mb::PutText(b, s);
  return b;
}

TEST(StringTable, Lines) {
  const std::string t = "String Table", u = "(Not used in PC Player)";
  const std::string s255(255, 'S');
  // An empty string keeps its line here too, so the cursor must be 4. The string with a 0 byte is
  // built with an explicit length, since the literal alone would stop at ab.
  struct {
    const char* what;
    mb::Bytes data;
    Lines want;
  } rgCases[] = {
      {"empty string", Str(""), {t, u, ""}},
      {"ten characters", Str("0123456789", 2), {t, u, "0123456789"}},
      {"a 0 byte in the string", Str(std::string("ab\0cd", 5)), {t, u, "ab"}},
      // 255 characters do not fit: the line's 127 are shown.
      {"a long string is cut", Str(s255, 1), {t, u, std::string(127, 'S')}},
  };
  for (auto& c : rgCases) {
    SCOPED_TRACE(c.what);
    rpt::ExpectLines(rpt::Run("STR#", c.data), c.want);
  }
}

}  // namespace
