// List boxes, edits and statics, through the platform calls and the screen.
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "tests/platform/window/ui_fixture.h"

namespace uitest {
namespace {

using ListBox = UiTest;

// Reads the list back through messages alone, LB_GETCOUNT for the length and LB_GETTEXT for one
// index after another. The index is cast to WORD, so the helper suits lists of at most 65536
// items, and an item with its terminator must fit the 256 byte buffer.
std::vector<std::string> Items(HWND hwnd) {
  std::vector<std::string> rg;
  const LONG n = SendMessage(hwnd, LB_GETCOUNT, 0, 0);
  for (LONG i = 0; i < n; ++i) {
    char sz[256];
    SendMessage(hwnd, LB_GETTEXT, static_cast<WORD>(i), reinterpret_cast<LPARAM>(sz));
    rg.emplace_back(sz);
  }
  return rg;
}

// Carries a pointer in the integer message parameter, in both directions: LB_ADDSTRING reads the
// string behind it, while LB_GETTEXT writes there, so for the latter the argument must be a
// writable array with room for the item and its terminator.
LPARAM Text(const char* psz) { return reinterpret_cast<LPARAM>(psz); }

// Builds a dialog with a single list and RecordingProc as its procedure, so that notifications
// land in Log(). The two templates are static and outlive the call, but each call rewrites them,
// so they describe the latest list alone.
HWND OpenList(DWORD styleExtra, HWND* phDlg = nullptr) {
  static DLGITEMTEMPLATE s_rg[1];
  s_rg[0] = DLGITEMTEMPLATE{
      ID_LIST, DLGC_LISTBOX, kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | styleExtra, 4, 4, 80, 60, ""};
  static DLGTEMPLATE s_t;
  s_t = DLGTEMPLATE{"List", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 100, 80, "List", nullptr, 0, s_rg, 1};
  const HWND hDlg = CreateDialogIndirect(1, &s_t, 0, RecordingProc);
  if (phDlg != nullptr) *phDlg = hDlg;
  return GetDlgItem(hDlg, ID_LIST);
}

// In the second row "ALPHA" equals "Alpha" and goes in behind it, as it was added later. In the
// third, '[' (0x5B) lies between the upper and lower case letters of ASCII, so comparing
// upper-cased bytes alone would put "file" first; the expected order has the bracketed names in
// front.
TEST_F(ListBox, SortedListsIgnoreCase) {
  struct CASE {
    std::vector<const char*> in;
    std::vector<std::string> want;
  };
  const CASE rg[] = {
      {{"b", "A", "c"}, {"A", "b", "c"}},
      {{"beta", "Alpha", "alpha2", "ALPHA"}, {"Alpha", "ALPHA", "alpha2", "beta"}},  // equal items keep their order
      {{"[..]", "file", "[dir]", "[-c-]"}, {"[-c-]", "[..]", "[dir]", "file"}},
      {{"\xe9t\xe9", "\xc9T\xc9", "zebra"},
       {"zebra", "\xe9t\xe9", "\xc9T\xc9"}},  // é sorts after z, by its upper case É
  };
  for (const auto& c : rg) {
    ScreenOpenHeadless(80, 24);
    const HWND hwnd = OpenList(LBS_SORT);
    for (const char* psz : c.in) SendMessage(hwnd, LB_ADDSTRING, 0, Text(psz));
    EXPECT_EQ(Items(hwnd), c.want);
  }
}

// The list runs m; a m; a m z; m z; z. The selection follows its item, not its index: it goes from
// 0 to 1 when "a" comes in front, back to 0 when "a" is deleted, and is lost when "m" itself goes.
// LB_ADDSTRING gives the new index, LB_DELETESTRING the number of items left.
TEST_F(ListBox, AddGivesTheIndexAndKeepsTheSelection) {
  const HWND hwnd = OpenList(LBS_SORT);
  EXPECT_EQ(SendMessage(hwnd, LB_ADDSTRING, 0, Text("m")), 0);
  EXPECT_EQ(SendMessage(hwnd, LB_SETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendMessage(hwnd, LB_ADDSTRING, 0, Text("a")), 0);
  EXPECT_EQ(SendMessage(hwnd, LB_GETCURSEL, 0, 0), 1);  // still "m"
  EXPECT_EQ(SendMessage(hwnd, LB_ADDSTRING, 0, Text("z")), 2);
  EXPECT_EQ(SendMessage(hwnd, LB_DELETESTRING, 0, 0), 2);
  EXPECT_EQ(SendMessage(hwnd, LB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendMessage(hwnd, LB_DELETESTRING, 0, 0), 1);
  EXPECT_EQ(SendMessage(hwnd, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessage(hwnd, LB_GETTEXTLEN, 0, 0), 1);
  EXPECT_EQ(SendMessage(hwnd, LB_GETTEXTLEN, 5, 0), LB_ERR);
  EXPECT_EQ(SendMessage(hwnd, LB_INSERTSTRING, 0xFFFF, Text("a")), 1);  // unsorted insert at the end
  // Two items are left here, so index 9 lies past the end, and the insert fails instead of being
  // moved to the end.
  EXPECT_EQ(SendMessage(hwnd, LB_INSERTSTRING, 9, Text("x")), LB_ERR);
  SendMessage(hwnd, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(hwnd, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessage(hwnd, LB_GETCURSEL, 0, 0), LB_ERR);
}

TEST_F(ListBox, UnsortedListsKeepTheOrderOfAdding) {
  const HWND hwnd = OpenList(0);
  for (const char* psz : {"riff", "cftc", "ver ", "RIFF"}) SendMessage(hwnd, LB_ADDSTRING, 0, Text(psz));
  EXPECT_EQ(Items(hwnd), (std::vector<std::string>{"riff", "cftc", "ver ", "RIFF"}));
}

// The search begins at the item after iStart and wraps: from 2, "foo" passes zap and bar.rvk and
// finds FOO.RVK at 1. 0xFFFF begins at item 0, and so does 40, which is past the end. The text
// sought must be a prefix of the item, so "zapper" does not find "zap", while an empty text
// matches the first item.
TEST_F(ListBox, SelectStringMatchesAPrefixFromAfterTheStart) {
  const HWND hwnd = OpenList(LBS_SORT);
  for (const char* psz : {"FOO.RVK", "bar.rvk", "foo2.rvk", "zap"}) SendMessage(hwnd, LB_ADDSTRING, 0, Text(psz));
  // bar.rvk, FOO.RVK, foo2.rvk, zap
  struct CASE {
    WORD iStart;
    const char* psz;
    LONG want;
  };
  const CASE rg[] = {
      {0xFFFF, "foo", 1},         {1, "foo", 2},   {2, "foo", 1},
      {0xFFFF, "FOO2.RVK", 2},    {0xFFFF, "", 0}, {0xFFFF, "q", LB_ERR},
      {0xFFFF, "zapper", LB_ERR}, {40, "zap", 3},
  };
  for (const auto& c : rg) {
    SCOPED_TRACE(c.psz);
    EXPECT_EQ(SendMessage(hwnd, LB_FINDSTRING, c.iStart, Text(c.psz)), c.want);
    // Clearing the selection first makes LB_GETCURSEL give LB_ERR after a search that fails, so
    // one expected value serves the find, the select and the selection.
    SendMessage(hwnd, LB_SETCURSEL, 0xFFFF, 0);
    EXPECT_EQ(SendMessage(hwnd, LB_SELECTSTRING, c.iStart, Text(c.psz)), c.want);
    EXPECT_EQ(SendMessage(hwnd, LB_GETCURSEL, 0, 0), c.want);
  }
  EXPECT_TRUE(Log().empty());  // selecting by the program notifies nothing
}

// From "alpha" the down arrow goes to "beta" and 'd' passes "gamma" to reach "delta", the last
// item. Both End keys then find the selection already there, so four inputs give two
// notifications.
TEST_F(ListBox, UserSelectionNotifies) {
  HWND hDlg;
  const HWND hwnd = OpenList(0, &hDlg);
  for (const char* psz : {"alpha", "beta", "gamma", "delta"}) SendMessage(hwnd, LB_ADDSTRING, 0, Text(psz));
  SendMessage(hwnd, LB_SETCURSEL, 0, 0);
  EXPECT_TRUE(Log().empty());
  HeadlessKey(VK_DOWN);
  HeadlessChar('d');  // the first letter selects the next item starting with it
  HeadlessKey(VK_END);
  HeadlessKey(VK_END);  // no change, no notification
  Pump(hDlg);
  const std::vector<EVENT> want = {{WM_COMMAND, ID_LIST, LBN_SELCHANGE}, {WM_COMMAND, ID_LIST, LBN_SELCHANGE}};
  EXPECT_EQ(Log(), want);
  EXPECT_EQ(SendMessage(hwnd, LB_GETCURSEL, 0, 0), 3);
}

// The third argument of HeadlessClick asks for a double click. Its first press already moves the
// selection, so LBN_SELCHANGE must come ahead of LBN_DBLCLK, and once only.
TEST_F(ListBox, ClickSelectsAndDoubleClickNotifies) {
  HWND hDlg;
  const HWND hwnd = OpenList(0, &hDlg);
  for (const char* psz : {"alpha", "beta", "gamma"}) SendMessage(hwnd, LB_ADDSTRING, 0, Text(psz));
  int col, row;
  ASSERT_TRUE(Find("beta", &col, &row));
  HeadlessClick(col, row, true);
  Pump(hDlg);
  const std::vector<EVENT> want = {{WM_COMMAND, ID_LIST, LBN_SELCHANGE}, {WM_COMMAND, ID_LIST, LBN_DBLCLK}};
  EXPECT_EQ(Log(), want);
  EXPECT_EQ(SendMessage(hwnd, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(HeadlessCellInfo(col, row).look, LOOK_LIST_SELECTED);
}

// The template is spelled out here because OpenList puts LBS_NOTIFY into each list it makes. The
// procedure still records, so an empty log means that nothing was sent, while the selection moves
// as usual.
TEST_F(ListBox, WithoutNotifyNothingIsSent) {
  static DLGITEMTEMPLATE s_rg[1] = {{ID_LIST, DLGC_LISTBOX, kChild | WS_BORDER | WS_TABSTOP, 4, 4, 80, 60, ""}};
  static DLGTEMPLATE s_t = {"List", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, nullptr, nullptr, 0, s_rg, 1};
  const HWND hDlg = CreateDialogIndirect(1, &s_t, 0, RecordingProc);
  const HWND hwnd = GetDlgItem(hDlg, ID_LIST);
  for (const char* psz : {"alpha", "beta"}) SendMessage(hwnd, LB_ADDSTRING, 0, Text(psz));
  int col, row;
  ASSERT_TRUE(Find("beta", &col, &row));
  HeadlessClick(col, row, true);
  Pump(hDlg);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(SendMessage(hwnd, LB_GETCURSEL, 0, 0), 1);
}

TEST_F(ListBox, ScrollBarShowsOnlyWhenItemsOutgrowTheBox) {
  const HWND hwnd = OpenList(0);
  SendMessage(hwnd, LB_ADDSTRING, 0, Text("one"));
  EXPECT_EQ(Screen().find("▼"), std::string::npos);
  for (int i = 0; i < 30; ++i) SendMessage(hwnd, LB_ADDSTRING, 0, Text("more"));
  EXPECT_NE(Screen().find("▼"), std::string::npos);
}

// The top index goes 0, 3 by the wheel, 4 by one click on the arrow, then back to 0, since a wheel
// turn of -100 stops at the first item. The position found for "item000" is a screen cell, so it
// stays good for the wheel after that item has scrolled away.
TEST_F(ListBox, WheelAndScrollBarScroll) {
  HWND hDlg;
  const HWND hwnd = OpenList(0, &hDlg);
  for (int i = 0; i < 100; ++i) {
    char sz[16];
    std::snprintf(sz, sizeof sz, "item%03d", i);
    SendMessage(hwnd, LB_ADDSTRING, 0, Text(sz));
  }
  int col, row;
  ASSERT_TRUE(Find("item000", &col, &row));
  HeadlessWheel(col, row, 3);
  Pump(hDlg);
  EXPECT_EQ(SendMessage(hwnd, LB_GETTOPINDEX, 0, 0), 3);
  int colDown, rowDown;
  ASSERT_TRUE(Find("▼", &colDown, &rowDown));
  HeadlessClick(colDown, rowDown);
  Pump(hDlg);
  EXPECT_EQ(SendMessage(hwnd, LB_GETTOPINDEX, 0, 0), 4);
  HeadlessWheel(col, row, -100);
  Pump(hDlg);
  EXPECT_EQ(SendMessage(hwnd, LB_GETTOPINDEX, 0, 0), 0);
  EXPECT_EQ(SendMessage(hwnd, LB_GETCURSEL, 0, 0), LB_ERR);  // scrolling selects nothing
}

// With redraw off the list's contents change but its cells do not. The text is therefore checked
// on the screen at each stage, and not through LB_GETTEXT, which would not show the difference.
TEST_F(ListBox, RedrawOffKeepsWhatShowedUntilTurnedOn) {
  const HWND hwnd = OpenList(0);
  SendMessage(hwnd, LB_ADDSTRING, 0, Text("old"));
  ASSERT_NE(Screen().find("old"), std::string::npos);
  SendMessage(hwnd, WM_SETREDRAW, FALSE, 0);
  SendMessage(hwnd, LB_RESETCONTENT, 0, 0);
  SendMessage(hwnd, LB_ADDSTRING, 0, Text("new"));
  EXPECT_NE(Screen().find("old"), std::string::npos);
  EXPECT_EQ(Screen().find("new"), std::string::npos);
  SendMessage(hwnd, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(hwnd, nullptr, TRUE);
  EXPECT_EQ(Screen().find("old"), std::string::npos);
  EXPECT_NE(Screen().find("new"), std::string::npos);
}

// Adding gives its index as a LONG, which counts past 65535, but LB_GETTEXT takes its index in a
// WORD. The text of far items is therefore checked on the screen, and the messages read back low
// indices only.
TEST_F(ListBox, AMillionItemsFillAndScroll) {
  HWND hDlg;
  const HWND hwnd = OpenList(0, &hDlg);
  constexpr int kCount = 1000000;
  for (int i = 0; i < kCount; ++i) {
    char sz[16];
    std::snprintf(sz, sizeof sz, "n%07d", i);
    ASSERT_EQ(SendMessage(hwnd, LB_ADDSTRING, 0, Text(sz)), i);
  }
  EXPECT_EQ(SendMessage(hwnd, LB_GETCOUNT, 0, 0), kCount);
  SendMessage(hwnd, LB_SETCURSEL, 0, 0);
  HeadlessKey(VK_END);
  Pump(hDlg);
  EXPECT_EQ(SendMessage(hwnd, LB_GETCURSEL, 0, 0), kCount - 1);
  EXPECT_NE(Screen().find("n0999999"), std::string::npos);
  HeadlessKey(VK_PRIOR);
  HeadlessKey(VK_UP);
  Pump(hDlg);
  const LONG iSel = SendMessage(hwnd, LB_GETCURSEL, 0, 0);
  // End left the selection at kCount - 1. The up arrow alone would bring it to kCount - 2, so a
  // smaller index proves that Page Up moved it as well, without fixing the height of a page.
  EXPECT_LT(iSel, kCount - 2);
  char sz[16];
  SendMessage(hwnd, LB_GETTEXT, 0, Text(sz));
  EXPECT_STREQ(sz, "n0000000");
  SendMessage(hwnd, LB_DELETESTRING, 5, 0);
  EXPECT_EQ(SendMessage(hwnd, LB_GETCOUNT, 0, 0), kCount - 1);
  SendMessage(hwnd, LB_GETTEXT, 5, Text(sz));
  EXPECT_STREQ(sz, "n0000006");
}

// The seed is fixed, so each run adds the same sequence. Eight lower case hex digits of fixed
// width sort alike by byte and without regard to case, which lets std::string comparison stand in
// for the list's own order.
TEST_F(ListBox, ManySortedItemsInRandomOrderStaySorted) {
  const HWND hwnd = OpenList(LBS_SORT);
  std::mt19937 rng(7);
  constexpr int kCount = 200000;
  for (int i = 0; i < kCount; ++i) {
    char sz[16];
    std::snprintf(sz, sizeof sz, "%08x", static_cast<unsigned>(rng()));
    const LONG at = SendMessage(hwnd, LB_ADDSTRING, 0, Text(sz));
    char szAt[16];
    SendMessage(hwnd, LB_GETTEXT, static_cast<WORD>(at & 0xFFFF), Text(szAt));
    // The index sent was cut to 16 bits. At 0xFFFF and above szAt may hold another item or none,
    // so the text is compared only below that.
    if (at < 0xFFFF) {
      ASSERT_STREQ(szAt, sz);
    }
  }
  const LONG n = SendMessage(hwnd, LB_GETCOUNT, 0, 0);
  ASSERT_EQ(n, kCount);
  std::string prev;
  // Walks the part of the list that the loop's WORD index covers, items 0 to 65534 of the 200000.
  // The empty starting string is not greater than the first item, and ASSERT_LE lets equal numbers
  // stand side by side.
  for (LONG i = 0; i < 65535 && i < n; ++i) {
    char sz[16];
    SendMessage(hwnd, LB_GETTEXT, static_cast<WORD>(i), Text(sz));
    ASSERT_LE(prev, std::string(sz));
    prev = sz;
  }
}

TEST_F(ListBox, DirListsTheDirectoryThroughTheFileServices) {
  char szTemplate[] = "/tmp/zorvi_ui_dir_XXXXXX";
  ASSERT_NE(mkdtemp(szTemplate), nullptr);
  const std::filesystem::path dir = szTemplate;
  std::ofstream(dir / "b.rvk") << "x";
  std::ofstream(dir / "A.RVK") << "x";
  std::ofstream(dir / "c.txt") << "x";
  const auto cwd = std::filesystem::current_path();
  // The pattern "*.rvk" has no directory part, so the process itself must stand in the temporary
  // one while LB_DIR runs. The old directory comes back before the assertions, since a failed
  // ASSERT leaves the function and would strand later tests in a removed directory.
  std::filesystem::current_path(dir);
  const HWND hwnd = OpenList(LBS_SORT);
  SendMessage(hwnd, LB_DIR, 0, Text("*.rvk"));
  std::filesystem::current_path(cwd);
  std::filesystem::remove_all(dir);
  const auto items = Items(hwnd);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(strcasecmp(items[0].c_str(), "a.rvk"), 0);
  EXPECT_EQ(strcasecmp(items[1].c_str(), "b.rvk"), 0);
}

// ---- edits ---------------------------------------------------------------------------------------
using Edit = UiTest;

// One editing run: the text at the start, the keys, and what must be left. A key is coded in one
// WORD, whose low byte is the key or character; bit 0x100 marks a character and bit 0x200 a key
// pressed with Shift, as in VK_LEFT + 0x200.
struct EDITCASE {
  const char* szWhat;
  const char* szStart;
  std::vector<WORD> keys;  // VK_* keys, or characters typed (>= 0x100 marks a character)
  WORD cchLimit;           // 0: no EM_LIMITTEXT
  const char* szWant;
  int cChanges;  // EN_CHANGE notifications
};

// The cast to unsigned char keeps a character above 0x7F from being sign-extended into the flag
// bits: byte 0xE9 gives 0x1E9, not 0xFFE9.
constexpr WORD Ch(char c) { return static_cast<WORD>(0x100 | static_cast<unsigned char>(c)); }

// EN_CHANGE comes once for each key that alters the text. With a limit of 3, typing 1234 gives
// three, as the refused '4' changes nothing. In the replacement case End and Shift+Left select the
// "3" of "123", and 'x' takes its place: the length stays 3, so the limit lets it through with one
// change.
TEST_F(Edit, EditingKeys) {
  const EDITCASE rg[] = {
      {"typing replaces the selected text", "old", {Ch('n'), Ch('e'), Ch('w')}, 0, "new", 3},
      {"Home and typing inserts in front", "bc", {VK_HOME, Ch('a')}, 0, "abc", 1},
      {"backspace removes before the caret", "abc", {VK_END, VK_BACK}, 0, "ab", 1},
      {"delete removes after the caret", "abc", {VK_HOME, VK_DELETE}, 0, "bc", 1},
      {"a left arrow ends the selection at its start", "abc", {VK_LEFT, Ch('x')}, 0, "xabc", 1},
      {"caret moves change nothing", "abc", {VK_HOME, VK_RIGHT, VK_END, VK_LEFT}, 0, "abc", 0},
      {"backspace at the start does nothing", "abc", {VK_HOME, VK_BACK}, 0, "abc", 0},
      {"the limit refuses more characters", "", {Ch('1'), Ch('2'), Ch('3'), Ch('4')}, 3, "123", 3},
      {"a selection may be replaced at the limit", "123", {VK_END, VK_LEFT + 0x200, Ch('x')}, 3, "12x", 1},
      {"control characters are not typed", "", {Ch('\x01'), Ch('a')}, 0, "a", 1},
  };
  for (const auto& c : rg) {
    SCOPED_TRACE(c.szWhat);
    ScreenOpenHeadless(80, 24);
    const HWND hDlg = CreateDialogIndirect(1, &kTestDlg, 0, RecordingProc);
    const HWND hwndEdit = GetDlgItem(hDlg, ID_EDIT);
    SetWindowText(hwndEdit, c.szStart);
    if (c.cchLimit != 0) SendMessage(hwndEdit, EM_LIMITTEXT, c.cchLimit, 0);
    SendMessage(hDlg, WM_NEXTDLGCTL, hwndEdit, TRUE);  // selects the whole text
    // SetWindowText gives an EN_CHANGE of its own, so the log is emptied after the setup and
    // before the first key; otherwise the counts would be too high.
    Log().clear();
    for (WORD k : c.keys) {
      if (k & 0x100)
        HeadlessChar(static_cast<char>(k & 0xFF));
      else if (k & 0x200)
        HeadlessKey(k & 0xFF, KM_SHIFT);
      else
        HeadlessKey(k);
    }
    Pump(hDlg);
    char sz[64];
    EXPECT_EQ(GetWindowText(hwndEdit, sz, sizeof sz), static_cast<int>(std::strlen(c.szWant)));
    EXPECT_STREQ(sz, c.szWant);
    EXPECT_EQ(SendMessage(hwndEdit, WM_GETTEXTLENGTH, 0, 0), static_cast<LONG>(std::strlen(c.szWant)));
    const auto changes = std::count(Log().begin(), Log().end(), EVENT{WM_COMMAND, ID_EDIT, EN_CHANGE});
    EXPECT_EQ(changes, c.cChanges);
  }
}

// The limit of 2 binds typing, not text set by the program: had "longer" been cut to it, the read
// would give 2. The 4 byte buffer takes three characters and the terminator, hence "lon" and 3.
TEST_F(Edit, SetTextNotifiesAndIsNotLimited) {
  const HWND hDlg = CreateDialogIndirect(1, &kTestDlg, 0, RecordingProc);
  const HWND hwndEdit = GetDlgItem(hDlg, ID_EDIT);
  SendMessage(hwndEdit, EM_LIMITTEXT, 2, 0);
  SetDlgItemText(hDlg, ID_EDIT, "longer");
  char sz[4];
  EXPECT_EQ(GetDlgItemText(hDlg, ID_EDIT, sz, sizeof sz), 3);  // cut to the buffer
  EXPECT_STREQ(sz, "lon");
  EXPECT_EQ(Log(), (std::vector<EVENT>{{WM_COMMAND, ID_EDIT, EN_CHANGE}}));
}

// MAKELONG(1, 3) holds the start in the low word and the end, which is not part of the selection,
// in the high word. So "bc" is selected, the cell of 'd' looks plain again, and the caret stands
// at the end, on col + 3. An end of 0xFFFF is brought down to the text length, 6.
TEST_F(Edit, SetSelSelectsAndCaretShows) {
  const HWND hDlg = CreateDialogIndirect(1, &kTestDlg, 0, RecordingProc);
  const HWND hwndEdit = GetDlgItem(hDlg, ID_EDIT);
  SetWindowText(hwndEdit, "abcdef");
  SendMessage(hDlg, WM_NEXTDLGCTL, hwndEdit, TRUE);
  SendMessage(hwndEdit, EM_SETSEL, 0, static_cast<LPARAM>(MAKELONG(1, 3)));
  EXPECT_EQ(SendMessage(hwndEdit, EM_GETSEL, 0, 0), static_cast<LONG>(MAKELONG(1, 3)));
  int col, row;
  ASSERT_TRUE(Find("abcdef", &col, &row));
  EXPECT_EQ(HeadlessCellInfo(col, row).look, LOOK_EDIT);
  EXPECT_EQ(HeadlessCellInfo(col + 1, row).look, LOOK_EDIT_SELECTED);
  EXPECT_EQ(HeadlessCellInfo(col + 3, row).look, LOOK_EDIT);
  int x, y;
  HeadlessCursor(&x, &y);
  EXPECT_EQ(x, col + 3);
  SendMessage(hwndEdit, EM_SETSEL, 0, static_cast<LPARAM>(MAKELONG(0, 0xFFFF)));  // to the end
  EXPECT_EQ(SendMessage(hwndEdit, EM_GETSEL, 0, 0), static_cast<LONG>(MAKELONG(0, 6)));
}

// The 36 characters are more than the field shows, so one end must be out of sight: the start
// while the caret is behind 'z', the end once Home has brought it back.
TEST_F(Edit, ScrollsToKeepTheCaretInSight) {
  const HWND hDlg = CreateDialogIndirect(1, &kTestDlg, 0, RecordingProc);
  const HWND hwndEdit = GetDlgItem(hDlg, ID_EDIT);
  SendMessage(hDlg, WM_NEXTDLGCTL, hwndEdit, TRUE);
  HeadlessType("0123456789abcdefghijklmnopqrstuvwxyz");
  Pump(hDlg);
  EXPECT_NE(Screen().find("wxyz"), std::string::npos);
  EXPECT_EQ(Screen().find("0123"), std::string::npos);
  HeadlessKey(VK_HOME);
  Pump(hDlg);
  EXPECT_NE(Screen().find("0123"), std::string::npos);
  EXPECT_EQ(Screen().find("wxyz"), std::string::npos);
}

// ---- statics ---------------------------------------------------------------------------------------
using Static = UiTest;

TEST_F(Static, LongTextIsClippedAndAWiderScreenShowsMore) {
  const HWND hMain = CreateDialog(1, "MainDlg", 0, RecordingProc);
  ShowWindow(hMain, SW_SHOWNORMAL);
  const std::string line = "Name: 0123456789012345678901234567890123456789END";
  SetDlgItemText(hMain, 111, line.c_str());
  const std::string screen = Screen();
  EXPECT_NE(screen.find("Name: 01234567890123456789"), std::string::npos);
  EXPECT_EQ(screen.find("END"), std::string::npos);
  // Nothing of the line spills past the dialog's frame.
  int col, row;
  ASSERT_TRUE(Find("Name:", &col, &row));
  // Find gives a screen column, but a row is a UTF-8 string in which a frame character takes three
  // bytes. The text is therefore sought again to get a byte offset, from which the frame is looked
  // for.
  EXPECT_EQ(HeadlessRows()[row].find("│", HeadlessRows()[row].find("Name:")) != std::string::npos, true);
  HeadlessResize(160, 40);
  HeadlessKey(VK_TAB);
  Pump(hMain);
  EXPECT_NE(Screen().find("END"), std::string::npos);
}

TEST_F(Static, CentredTextIsCentred) {
  const HWND hMain = CreateDialog(1, "MainDlg", 0, RecordingProc);
  ShowWindow(hMain, SW_SHOWNORMAL);
  // The hook is a lambda without captures, so it can reach these only as statics. They are set to
  // -1 on entry because statics keep their values between runs, and a hook that never found the
  // text is then caught by the ASSERT_GE below.
  static int s_colVersion, s_colFrame;
  s_colVersion = s_colFrame = -1;
  SetIdleHook([]() -> BOOL {
    int row;
    if (!Find("Version 0.01", &s_colVersion, &row)) return FALSE;
    // The about box's left frame is the last one before the text.
    const std::string r = HeadlessRows()[row];
    int col = 0;
    // Turns byte positions into columns by counting each character at its first byte and skipping
    // the UTF-8 continuation bytes (10xxxxxx). Later frames overwrite earlier ones, so the main
    // dialog's frame on the same row gives way to the one nearest the text.
    for (size_t i = 0; i < r.size() && col < s_colVersion; ++i) {
      if ((static_cast<unsigned char>(r[i]) & 0xC0) == 0x80) continue;
      if (r.compare(i, 3, "│") == 0) s_colFrame = col;
      ++col;
    }
    return FALSE;
  });
  DialogBox(1, "AboutDlg", hMain, RecordingProc);
  // 144 dialog units make 36 columns; the 12 characters start 12 in.
  ASSERT_GE(s_colFrame, 0);
  // The + 1 steps off the frame onto the first column inside: a frame in column 10 and text in
  // column 23 would give 23 - 11 = 12.
  EXPECT_EQ(s_colVersion - (s_colFrame + 1), 12);
}

}  // namespace
}  // namespace uitest
