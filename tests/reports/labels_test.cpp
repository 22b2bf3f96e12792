// The label list and the script channel commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/reports/media_report.h"

namespace {

using Lines = std::vector<std::string>;
struct ENTRY {
  unsigned wField;
  unsigned wOffset;
};

// The count, count + 1 entries (first field, text offset), then the text area.
mb::Bytes Table(const std::vector<ENTRY>& rgEntries, const std::string& text, int cCount = -1) {
  mb::Bytes b = mb::NamedData("t");
  mb::PutBE16(b, cCount >= 0 ? cCount : static_cast<unsigned>(rgEntries.size() - 1));
  for (const auto& e : rgEntries) {
    mb::PutBE16(b, e.wField);
    mb::PutBE16(b, e.wOffset);
  }
  mb::PutText(b, text);
  return b;
}

TEST(Labels, Lines) {
  const std::string t = "Label list";
  const std::string sLong(300, 'q');
  struct {
    const char* what;
    mb::Bytes data;
    Lines want;
  } rgCases[] = {
      {"no entries", Table({{0, 0}}, ""), {t}},
      {"prefix 7, text of 4", Table({{7, 0}, {0, 4}}, "Menus"), {t, "   7:Menu"}},
      {"same offsets: prefix only", Table({{1, 0}, {2, 0}, {0, 3}}, "abc"), {t, "   1:", "   2:abc"}},
      {"a 0 byte inside the text", Table({{1, 0}, {0, 5}}, std::string("ab\0cd", 5)), {t, "   1:ab"}},
      // Seven entries: entries 0 to 4, and entry 5's offset ends entry 4's text.
      {"seven entries show five",
       Table({{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 6}, {7, 7}, {0, 8}}, "abcdeefg"),
       {t, "   1:a", "   2:b", "   3:c", "   4:d", "   5:ee"}},
      {"signed prefix", Table({{0xFFFF, 0}, {0, 1}}, "x"), {t, "  -1:x"}},
      // A longer prefix keeps the text at character 5, over the colon.
      {"prefix of 10000", Table({{10000, 0}, {0, 2}}, "ab"), {t, "10000ab"}},
      {"prefix of -1000", Table({{static_cast<unsigned>(-1000) & 0xFFFF, 0}, {0, 2}}, "ab"), {t, "-1000ab"}},
      {"a long text is cut at the room", Table({{1, 0}, {0, 300}}, sLong), {t, "   1:" + std::string(122, 'q')}},
      // 10 then 5: the 16-bit length 65531 is cut at the room as well.
      {"decreasing offsets", Table({{1, 10}, {0, 5}}, sLong), {t, "   1:" + std::string(122, 'q')}},
      {"texts beyond the image read as empty",
       Table({{1, 0xFFF0}, {0, 0xFFFF}}, "", 0xFFFF),
       {t, "   1:", "   0:", "   0:", "   0:", "   0:"}},
  };
  for (auto& c : rgCases) {
    SCOPED_TRACE(c.what);
    rpt::ExpectLines(rpt::Run("qzlb", c.data), c.want);
  }
}

TEST(ScriptCommands, Lines) {
  const std::string t = "Script Channel Commands";
  const std::string sLong(300, 'c');
  struct {
    const char* what;
    mb::Bytes data;
    Lines want;
  } rgCases[] = {
      {"no entries", Table({{0, 0}}, ""), {t}},
      {"bytes 3 and 12", Table({{0x030C, 0}, {0, 5}}, "pause"), {t, " 3:12:pause"}},
      {"bytes are unsigned", Table({{0xFF00, 0}, {0, 1}}, "x"), {t, "255: 0x"}},
      // The text starts at character 6 however long the prefix is.
      {"a byte of 100 or more", Table({{0x640C, 0}, {0, 2}}, "go"), {t, "100:12go"}},
      {"seven entries show five",
       Table({{0x0101, 0}, {0x0102, 1}, {0x0103, 2}, {0x0104, 3}, {0x0105, 4}, {0x0106, 6}, {0x0107, 7}, {0, 8}},
             "abcdeefg"),
       {t, " 1: 1:a", " 1: 2:b", " 1: 3:c", " 1: 4:d", " 1: 5:ee"}},
      {"a long text is cut at the room", Table({{0x0101, 0}, {0, 300}}, sLong), {t, " 1: 1:" + std::string(121, 'c')}},
      {"decreasing offsets", Table({{0x0101, 3}, {0, 2}}, sLong), {t, " 1: 1:" + std::string(121, 'c')}},
  };
  for (auto& c : rgCases) {
    SCOPED_TRACE(c.what);
    rpt::ExpectLines(rpt::Run("qzac", c.data), c.want);
  }
}

}  // namespace
