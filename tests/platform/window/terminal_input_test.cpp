// What a terminal sends, read as keys, characters and mouse reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/termkeys.h"

namespace {

using ui::INPUT;

// The defaults let a case name just the leading fields; the order of the fields therefore matters
// to every braced list below.
struct WANT {
  INPUT::KIND kind;
  WORD vk = 0;
  BYTE ch = 0;
  UINT mods = 0;
  int col = 0, row = 0, nLines = 0;
};

// Takes the bytes by value because the parser removes what it has read from the front of the
// string, and the loop goes on with the rest.
std::vector<WANT> ParseAll(std::string bytes) {
  std::vector<WANT> rg;
  INPUT in;
  while (true) {
    ui::PARSERESULT r = ui::ParseTerminalInput(bytes, &in, false);
    // The second try, with true, says that nothing more will come. This settles input that could
    // still grow: a lone escape becomes VK_ESCAPE, and an unfinished sequence gives no input,
    // which ends the loop.
    if (r == ui::PR_INCOMPLETE) r = ui::ParseTerminalInput(bytes, &in, true);
    if (r != ui::PR_INPUT) break;
    rg.push_back(WANT{in.kind, in.vk, in.ch, in.mods, in.col, in.row, in.nLines});
  }
  return rg;
}

// Compares all fields, so those that a kind does not use must be zero in the parser's result too.
bool Same(const WANT& a, const WANT& b) {
  return a.kind == b.kind && a.vk == b.vk && a.ch == b.ch && a.mods == b.mods && a.col == b.col && a.row == b.row &&
         a.nLines == b.nLines;
}

TEST(TerminalInput, SequencesBecomeKeysAndClicks) {
  struct CASE {
    const char* szWhat;
    std::string bytes;
    std::vector<WANT> want;
  };
  // Mouse positions arrive counted from 1 and are expected from 0: "10;5" becomes column 9, row 4.
  // The old report adds 32 to each value, so 0x2A is 42 - 32 = 10, again column 9; its button byte
  // is ' ' for a press and '#' for a release. Wheel code 65 gives 3 lines and 64 gives -3. The
  // modifier number is 1 plus a bit for each key: 2 is Shift, 3 is Alt and 5 is Ctrl.
  const CASE rg[] = {
      {"plain characters", "a1", {{INPUT::CHAR, 0, 'a'}, {INPUT::CHAR, 0, '1'}}},
      {"UTF-8 as Windows-1252", "\xc3\xa9\xe2\x82\xac", {{INPUT::CHAR, 0, 0xE9}, {INPUT::CHAR, 0, 0x80}}},
      {"a character Windows-1252 lacks gives nothing", "\xe2\x86\x92x", {{INPUT::CHAR, 0, 'x'}}},
      {"control keys",
       "\r\t\x7f\x01",
       {{INPUT::KEY, VK_RETURN}, {INPUT::KEY, VK_TAB}, {INPUT::KEY, VK_BACK}, {INPUT::KEY, 'A', 0, KM_CTRL}}},
      {"a lone escape", "\x1b", {{INPUT::KEY, VK_ESCAPE}}},
      {"arrows both ways",
       "\x1b[A\x1bOB\x1b[C\x1b[D",
       {{INPUT::KEY, VK_UP}, {INPUT::KEY, VK_DOWN}, {INPUT::KEY, VK_RIGHT}, {INPUT::KEY, VK_LEFT}}},
      {"home, end, pages, delete",
       "\x1b[H\x1b[4~\x1b[5~\x1b[6~\x1b[3~\x1b[1~",
       {{INPUT::KEY, VK_HOME},
        {INPUT::KEY, VK_END},
        {INPUT::KEY, VK_PRIOR},
        {INPUT::KEY, VK_NEXT},
        {INPUT::KEY, VK_DELETE},
        {INPUT::KEY, VK_HOME}}},
      {"modifiers", "\x1b[1;2C\x1b[1;5D", {{INPUT::KEY, VK_RIGHT, 0, KM_SHIFT}, {INPUT::KEY, VK_LEFT, 0, KM_CTRL}}},
      {"Shift+Tab", "\x1b[Z", {{INPUT::KEY, VK_TAB, 0, KM_SHIFT}}},
      {"Alt+F4 in its forms",
       "\x1b[1;3S\x1b\x1bOS\x1b[14;3~",
       {{INPUT::KEY, VK_F4, 0, KM_ALT}, {INPUT::KEY, VK_F4, 0, KM_ALT}, {INPUT::KEY, VK_F4, 0, KM_ALT}}},
      {"Alt and a character", "\x1b \x1bo", {{INPUT::CHAR, 0, ' ', KM_ALT}, {INPUT::CHAR, 0, 'o', KM_ALT}}},
      {"SGR mouse press, release and wheel",
       "\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<65;3;4M\x1b[<64;3;4M",
       {{INPUT::CLICK, 0, 0, 0, 9, 4},
        {INPUT::RELEASE, 0, 0, 0, 9, 4},
        {INPUT::WHEEL, 0, 0, 0, 2, 3, 3},
        {INPUT::WHEEL, 0, 0, 0, 2, 3, -3}}},
      {"SGR mouse on a wide terminal", "\x1b[<0;300;2M", {{INPUT::CLICK, 0, 0, 0, 299, 1}}},
      {"the right button and motion are ignored", "\x1b[<2;1;1M\x1b[<32;1;1Mx", {{INPUT::CHAR, 0, 'x'}}},
      {"the old mouse report",
       "\x1b[M \x2a\x25\x1b[M#\x2a\x25",
       {{INPUT::CLICK, 0, 0, 0, 9, 4}, {INPUT::RELEASE, 0, 0, 0, 9, 4}}},
      {"unknown sequences are skipped", "\x1b[99~\x1b[2~z", {{INPUT::CHAR, 0, 'z'}}},
      {"an unfinished sequence is dropped", "\x1b[1;", {}},
      {"a broken sequence does not swallow what follows", "\x1b[1\x01", {{INPUT::KEY, 'A', 0, KM_CTRL}}},
  };
  for (const auto& c : rg) {
    SCOPED_TRACE(c.szWhat);
    const auto got = ParseAll(c.bytes);
    // Must stop the test on a mismatch, since the loop below indexes both lists with the same i.
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_TRUE(Same(got[i], c.want[i]))
          << "input " << i << " kind " << got[i].kind << " vk " << got[i].vk << " ch " << int(got[i].ch) << " mods "
          << got[i].mods << " at " << got[i].col << "," << got[i].row;
  }
}

TEST(TerminalInput, WaitsForTheRestOfASequence) {
  std::string bytes = "\x1b[";
  INPUT in;
  // An incomplete result has to leave the bytes in the string, because the test only appends the
  // rest and parses again.
  EXPECT_EQ(ui::ParseTerminalInput(bytes, &in, false), ui::PR_INCOMPLETE);
  bytes += "<0;1;1";
  EXPECT_EQ(ui::ParseTerminalInput(bytes, &in, false), ui::PR_INCOMPLETE);
  bytes += "M";
  EXPECT_EQ(ui::ParseTerminalInput(bytes, &in, false), ui::PR_INPUT);
  EXPECT_EQ(in.kind, INPUT::CLICK);
  // The finished sequence is removed whole, including the part that had been waiting.
  EXPECT_TRUE(bytes.empty());
  // A UTF-8 character can be split as well: 0xC3 announces one more byte, and with 0xA9 it makes
  // U+00E9, which is 0xE9 in Windows-1252.
  bytes = "\xc3";
  EXPECT_EQ(ui::ParseTerminalInput(bytes, &in, false), ui::PR_INCOMPLETE);
  bytes += "\xa9";
  EXPECT_EQ(ui::ParseTerminalInput(bytes, &in, false), ui::PR_INPUT);
  EXPECT_EQ(in.ch, 0xE9);
}

}  // namespace
