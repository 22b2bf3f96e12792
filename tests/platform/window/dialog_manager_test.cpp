// The dialog manager's keyboard and mouse rules, focus, and the templates.
#include <cstring>

#include "tests/platform/window/ui_fixture.h"

namespace uitest {
namespace {

// ---- templates ------------------------------------------------------------------------
struct TEMPLATECASE {
  const char* szName;
  DWORD style;
  int16_t x, y, cx, cy;
  // Null where the template must have no caption pointer at all, which is checked apart from the
  // text.
  const char* szCaption;
  int cItems;
};

TEST(Templates, HaveTheirNumbers) {
  const TEMPLATECASE rg[] = {
      {"MainDlg", 0x80CA0040, 7, 28, 207, 113, "Zorvi File Viewer", 12},
      {"AboutDlg", 0x80C800C0, 22, 17, 144, 70, "About the Sample", 4},
      {"DlgOpenBox", 0x90400000, 25, 14, 183, 118, nullptr, 8},
  };
  for (const auto& c : rg) {
    SCOPED_TRACE(c.szName);
    const DLGTEMPLATE* t = FindDialogTemplate(1, c.szName);
    // An ASSERT, not an EXPECT, because the lines below read through the pointer. The trace names
    // the template that was not found.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->style, c.style);
    EXPECT_EQ(t->x, c.x);
    EXPECT_EQ(t->y, c.y);
    EXPECT_EQ(t->cx, c.cx);
    EXPECT_EQ(t->cy, c.cy);
    if (c.szCaption == nullptr)
      EXPECT_EQ(t->szCaption, nullptr);
    else
      EXPECT_STREQ(t->szCaption, c.szCaption);
    EXPECT_EQ(t->cItems, c.cItems);
  }
  // Equal pointers show that the lookup ignores case and gives the same template object, not a
  // copy. An unknown name and a null name both give null.
  EXPECT_EQ(FindDialogTemplate(1, "maindlg"), FindDialogTemplate(1, "MAINDLG"));
  EXPECT_EQ(FindDialogTemplate(1, "NoSuchDlg"), nullptr);
  EXPECT_EQ(FindDialogTemplate(1, nullptr), nullptr);
}

// The expected values of one control, found by its place in the template and not by its id, since
// statics may share the id -1.
struct ITEMCASE {
  const char* szDlg;
  int index;
  int16_t id;
  DLGCLASS cls;
  DWORD style;
  int16_t x, y, cx, cy;
  const char* szText;
};

// The index is part of what is checked, because the order of the items is the order in which Tab
// and the arrows go through them. Reordering a template therefore fails here even when each
// control keeps its numbers.
TEST(Templates, ControlsHaveTheirNumbers) {
  const ITEMCASE rg[] = {
      {"MainDlg", 0, 101, DLGC_LISTBOX, 0x50A00001, 7, 10, 73, 97, ""},
      {"MainDlg", 1, 102, DLGC_BUTTON, 0x50010000, 84, 93, 35, 14, "File..."},
      {"MainDlg", 2, 103, DLGC_BUTTON, 0x50010000, 126, 93, 33, 14, "More..."},
      {"MainDlg", 3, 1, DLGC_BUTTON, 0x50010000, 165, 93, 34, 14, "Close"},
      {"MainDlg", 4, 110, DLGC_STATIC, 0x50000000, 88, 7, 113, 9, ""},
      {"MainDlg", 10, 116, DLGC_STATIC, 0x50000000, 88, 73, 113, 9, ""},
      {"MainDlg", 11, 117, DLGC_STATIC, 0x50000000, 7, 1, 73, 8, "Table Of Contents"},
      {"AboutDlg", 0, -1, DLGC_STATIC, 0x50020001, 0, 5, 143, 8, "Terminal on Linux"},
      {"AboutDlg", 1, -1, DLGC_STATIC, 0x50020001, 0, 14, 144, 8, "Zorvi File Viewer"},
      {"AboutDlg", 2, -1, DLGC_STATIC, 0x50020001, 0, 34, 144, 8, "Version 0.01"},
      {"AboutDlg", 3, 1, DLGC_BUTTON, 0x50030001, 55, 50, 32, 14, "OK"},
      // The name field carries a tab stop beyond the original's style.
      {"DlgOpenBox", 0, 101, DLGC_EDIT, 0x50810080, 45, 15, 130, 12, ""},
      {"DlgOpenBox", 1, 104, DLGC_STATIC, 0x50000000, 70, 34, 110, 9, "Path"},
      {"DlgOpenBox", 2, 102, DLGC_LISTBOX, 0x50B30003, 5, 34, 60, 74, ""},
      {"DlgOpenBox", 3, 103, DLGC_LISTBOX, 0x50A10003, 70, 50, 60, 58, ""},
      {"DlgOpenBox", 4, 1, DLGC_BUTTON, 0x50010001, 136, 61, 39, 14, "Ok"},
      {"DlgOpenBox", 5, 2, DLGC_BUTTON, 0x50010000, 136, 83, 40, 14, "Cancel"},
      {"DlgOpenBox", 6, -1, DLGC_STATIC, 0x50000000, 5, 15, 40, 12, "Filename:"},
      {"DlgOpenBox", 7, 105, DLGC_STATIC, 0x50000001, 0, 2, 182, 10, "Open File"},
  };
  for (const auto& c : rg) {
    SCOPED_TRACE(std::string(c.szDlg) + " item " + std::to_string(c.index));
    const DLGTEMPLATE* t = FindDialogTemplate(1, c.szDlg);
    ASSERT_NE(t, nullptr);
    // Must come before the subscript below: an index at or past cItems would read beyond the
    // template's items.
    ASSERT_LT(c.index, t->cItems);
    const DLGITEMTEMPLATE& it = t->rgItems[c.index];
    EXPECT_EQ(it.id, c.id);
    EXPECT_EQ(it.cls, c.cls);
    EXPECT_EQ(it.style, c.style);
    EXPECT_EQ(it.x, c.x);
    EXPECT_EQ(it.y, c.y);
    EXPECT_EQ(it.cx, c.cx);
    EXPECT_EQ(it.cy, c.cy);
    EXPECT_STREQ(it.szText, c.szText);
  }
}

// ---- creation and first focus -------------------------------------------------------------
using DialogManager = UiTest;

TEST_F(DialogManager, FirstFocusIsTheFirstEnabledTabStop) {
  const HWND hMain = CreateDialog(1, "MainDlg", 0, RecordingProc);
  ASSERT_NE(hMain, 0);
  ShowWindow(hMain, SW_SHOWNORMAL);
  EXPECT_EQ(GetFocus(), GetDlgItem(hMain, 102));  // the list has no tab stop
  EXPECT_EQ(GetWindowWord(hMain, GWW_HINSTANCE), 1);
  DestroyWindow(hMain);

  // A disabled first tab stop is passed over.
  DLGITEMTEMPLATE rg[std::size(rgTestItems)];
  // The shared items are copied so that disabling one does not reach the other tests. The copied
  // template is pointed at this array, and both are locals that last to the end of the test,
  // longer than the creation needs them.
  std::memcpy(rg, rgTestItems, sizeof rg);
  rg[1].style |= WS_DISABLED;
  DLGTEMPLATE t = kTestDlg;
  t.rgItems = rg;
  const HWND hDlg = CreateDialogIndirect(1, &t, 0, RecordingProc);
  EXPECT_EQ(GetFocus(), GetDlgItem(hDlg, ID_LIST));
}

TEST_F(DialogManager, HiddenUntilShown) {
  const HWND hMain = CreateDialog(1, "MainDlg", 0, RecordingProc);
  EXPECT_EQ(Screen().find("Zorvi File Viewer"), std::string::npos);
  ShowWindow(hMain, SW_SHOWNORMAL);
  EXPECT_NE(Screen().find("Zorvi File Viewer"), std::string::npos);
  EXPECT_NE(Screen().find("Table Of Contents"), std::string::npos);
}

TEST_F(DialogManager, EditFocusedByTheManagerHasItsTextSelected) {
  static HWND s_hwndEdit;
  // The lambda captures nothing, so that it converts to a plain dialog procedure; the handle
  // therefore goes out through a static. Giving TRUE for WM_INITDIALOG leaves the first focus to
  // the manager, which sets it after the text is in place, so the selection covers the five
  // characters of "*.rvk".
  auto proc = [](HWND hDlg, UINT msg, WORD, LPARAM) -> BOOL {
    if (msg != WM_INITDIALOG) return FALSE;
    SetDlgItemText(hDlg, 101, "*.rvk");
    s_hwndEdit = GetDlgItem(hDlg, 101);
    return TRUE;
  };
  const HWND hDlg = CreateDialog(1, "DlgOpenBox", 0, proc);
  ASSERT_NE(hDlg, 0);
  EXPECT_EQ(GetFocus(), s_hwndEdit);
  EXPECT_EQ(SendMessage(s_hwndEdit, EM_GETSEL, 0, 0), static_cast<LONG>(MAKELONG(0, 5)));
  // Typing replaces the selected text.
  HeadlessType("x");
  // The typed character takes effect in Pump, so the text is read only after it.
  Pump(hDlg);
  char sz[16];
  GetDlgItemText(hDlg, 101, sz, sizeof sz);
  EXPECT_STREQ(sz, "x");
}

// ---- keyboard ---------------------------------------------------------------------------------
struct KEYCASE {
  const char* szWhat;
  int16_t idFrom;  // the focus before the key
  // Decides how the key is sent: any value but 0 goes through HeadlessKey and ch is ignored, while
  // 0 sends ch through HeadlessChar. The mods go along either way.
  WORD vk;         // a key, or 0 for ch
  char ch;
  UINT mods;
  int16_t idFocus;             // the focus after it
  std::vector<WORD> commands;  // the commands it gave
};

// Focus and commands are judged apart. Enter in the edit gives IDOK though the focus stays in the
// edit, while Alt+N moves the focus from the list to the edit and gives no command. In the last
// row the command is no button press: the typed letter changes the text, and the edit's EN_CHANGE
// arrives as a WM_COMMAND with ID_EDIT.
TEST_F(DialogManager, KeyboardRules) {
  const KEYCASE rg[] = {
      {"Tab to the next tab stop", ID_EDIT, VK_TAB, 0, 0, ID_LIST, {}},
      {"Tab skips a disabled button", ID_APPLY, VK_TAB, 0, 0, IDOK, {}},
      {"Tab wraps around", IDCANCEL, VK_TAB, 0, 0, ID_EDIT, {}},
      {"Shift+Tab goes back", ID_EDIT, VK_TAB, 0, KM_SHIFT, IDCANCEL, {}},
      {"an arrow moves through the group", ID_APPLY, VK_DOWN, 0, 0, IDOK, {}},
      {"an arrow wraps inside the group", ID_APPLY, VK_UP, 0, 0, IDCANCEL, {}},
      {"a list keeps its arrows", ID_LIST, VK_DOWN, 0, 0, ID_LIST, {}},
      {"an edit keeps its arrows", ID_EDIT, VK_LEFT, 0, 0, ID_EDIT, {}},
      {"Enter presses the focused button", ID_APPLY, VK_RETURN, 0, 0, ID_APPLY, {ID_APPLY}},
      {"Enter elsewhere presses the default button", ID_EDIT, VK_RETURN, 0, 0, ID_EDIT, {IDOK}},
      {"Enter on Cancel presses Cancel", IDCANCEL, VK_RETURN, 0, 0, IDCANCEL, {IDCANCEL}},
      {"Esc is the cancel command", ID_LIST, VK_ESCAPE, 0, 0, ID_LIST, {IDCANCEL}},
      {"Space presses the focused button", ID_APPLY, VK_SPACE, 0, 0, ID_APPLY, {ID_APPLY}},
      {"Alt+letter presses its button", ID_EDIT, 0, 'a', KM_ALT, ID_APPLY, {ID_APPLY}},
      {"Alt+letter of a label focuses what follows", ID_LIST, 0, 'N', KM_ALT, ID_EDIT, {}},
      {"a disabled button's mnemonic does nothing", ID_EDIT, 0, 's', KM_ALT, ID_EDIT, {}},
      {"over a button a plain letter is a mnemonic", IDOK, 0, 'a', 0, ID_APPLY, {ID_APPLY}},
      {"in an edit a letter is typed", ID_EDIT, 0, 'a', 0, ID_EDIT, {ID_EDIT}},
  };
  for (const auto& c : rg) {
    SCOPED_TRACE(c.szWhat);
    ScreenOpenHeadless(80, 24);
    Log().clear();
    const HWND hDlg = CreateDialogIndirect(1, &kTestDlg, 0, RecordingProc);
    ASSERT_NE(hDlg, 0);
    // Puts the focus at the case's start through the manager itself. The assertion after it keeps
    // a failed start from being taken for a wrong key rule, and the log is then emptied so that
    // only the key's own commands count.
    SendMessage(hDlg, WM_NEXTDLGCTL, GetDlgItem(hDlg, c.idFrom), TRUE);
    ASSERT_EQ(GetFocus(), GetDlgItem(hDlg, c.idFrom));
    Log().clear();
    if (c.vk != 0)
      HeadlessKey(c.vk, c.mods);
    else
      HeadlessChar(c.ch, c.mods);
    Pump(hDlg);
    EXPECT_EQ(GetFocus(), GetDlgItem(hDlg, c.idFocus));
    std::vector<WORD> commands = Commands();
    EXPECT_EQ(commands, c.commands);
  }
}

// Tries both ways in: SetFocus straight on the label, and a run of Tabs, which wraps around past
// the label's place in the template.
TEST_F(DialogManager, StaticsNeverTakeTheFocus) {
  const HWND hDlg = CreateDialogIndirect(1, &kTestDlg, 0, RecordingProc);
  const HWND hwndLabel = GetDlgItem(hDlg, -1);
  SetFocus(hwndLabel);
  EXPECT_NE(GetFocus(), hwndLabel);
  for (int i = 0; i < 8; ++i) HeadlessKey(VK_TAB);
  Pump(hDlg);
  EXPECT_NE(GetFocus(), hwndLabel);
}

TEST_F(DialogManager, MnemonicIsUnderlined) {
  const HWND hDlg = CreateDialogIndirect(1, &kTestDlg, 0, RecordingProc);
  ASSERT_NE(hDlg, 0);
  int col, row;
  ASSERT_TRUE(Find("Apply", &col, &row));
  // Find gives the column of 'A', the letter after the '&' in the button's text. That cell alone
  // of the two checked is underlined, and the '&' itself takes no cell.
  EXPECT_TRUE(HeadlessCellInfo(col, row).fUnderline);
  EXPECT_FALSE(HeadlessCellInfo(col + 1, row).fUnderline);
  EXPECT_EQ(Screen().find("&Apply"), std::string::npos);
}

TEST_F(DialogManager, DisabledControlsAreDimmed) {
  const HWND hDlg = CreateDialogIndirect(1, &kTestDlg, 0, RecordingProc);
  int col, row;
  ASSERT_TRUE(Find("Skip", &col, &row));
  EXPECT_EQ(HeadlessCellInfo(col, row).look, LOOK_DISABLED);
  // The same cell is read three times, as the label does not move. The new looks must show right
  // after EnableWindow and after the focus change, with no Pump between.
  EnableWindow(GetDlgItem(hDlg, ID_SKIP), TRUE);
  EXPECT_EQ(HeadlessCellInfo(col, row).look, LOOK_BUTTON);
  SendMessage(hDlg, WM_NEXTDLGCTL, GetDlgItem(hDlg, ID_SKIP), TRUE);
  EXPECT_EQ(HeadlessCellInfo(col, row).look, LOOK_BUTTON_FOCUS);
}

TEST_F(DialogManager, AltF4ClosesThroughTheCancelCommand) {
  const HWND hDlg = CreateDialogIndirect(1, &kTestDlg, 0, RecordingProc);
  HeadlessKey(VK_F4, KM_ALT);
  Pump(hDlg);
  // The log is compared whole, so the order counts as well: the system command leads to WM_CLOSE,
  // and that to the cancel command. RecordingProc sees each of the three, and a second IDCANCEL
  // would fail the test.
  const std::vector<EVENT> want = {{WM_SYSCOMMAND, SC_CLOSE, 0}, {WM_CLOSE, 0, 0}, {WM_COMMAND, IDCANCEL, BN_CLICKED}};
  EXPECT_EQ(Log(), want);
}

// ---- mouse -----------------------------------------------------------------------------------
TEST_F(DialogManager, ClickPressesAButtonButNotADisabledOne) {
  const HWND hDlg = CreateDialogIndirect(1, &kTestDlg, 0, RecordingProc);
  int col, row;
  ASSERT_TRUE(Find("Apply", &col, &row));
  HeadlessClick(col, row);
  ASSERT_TRUE(Find("Skip", &col, &row));
  HeadlessClick(col, row);
  Pump(hDlg);
  // The click on Skip comes last, so the focus still being on Apply shows that a disabled button
  // neither gives a command nor takes the focus.
  EXPECT_EQ(Commands(), std::vector<WORD>{ID_APPLY});
  EXPECT_EQ(GetFocus(), GetDlgItem(hDlg, ID_APPLY));
}

TEST_F(DialogManager, ClickInAnEditPlacesTheCaret) {
  const HWND hDlg = CreateDialogIndirect(1, &kTestDlg, 0, RecordingProc);
  SetDlgItemText(hDlg, ID_EDIT, "abcdef");
  // Moves the focus to the list first, so that the click has to bring it back. Focus given by the
  // manager selects the whole text; the click must instead leave an empty selection at 3, between
  // 'c' and 'd'.
  SendMessage(hDlg, WM_NEXTDLGCTL, GetDlgItem(hDlg, ID_LIST), TRUE);
  int col, row;
  ASSERT_TRUE(Find("abcdef", &col, &row));
  HeadlessClick(col + 3, row);
  Pump(hDlg);
  EXPECT_EQ(GetFocus(), GetDlgItem(hDlg, ID_EDIT));
  EXPECT_EQ(SendDlgItemMessage(hDlg, ID_EDIT, EM_GETSEL, 0, 0), static_cast<LONG>(MAKELONG(3, 3)));
  int xCursor, yCursor;
  HeadlessCursor(&xCursor, &yCursor);
  EXPECT_EQ(xCursor, col + 3);
  EXPECT_EQ(yCursor, row);
}

// While DialogBox runs, the main dialog is its disabled owner. A click that got through would put
// the focus on the list, so finding it on control 102 afterwards, with IDOK as the sole command,
// shows that the click was dropped.
TEST_F(DialogManager, ClicksOnADisabledOwnerDoNothing) {
  const HWND hMain = CreateDialog(1, "MainDlg", 0, RecordingProc);
  ShowWindow(hMain, SW_SHOWNORMAL);
  static int s_col, s_row;
  ASSERT_TRUE(Find("Table Of Contents", &s_col, &s_row));
  s_row += 3;  // inside the list, left of where the about box shows
  static int s_step;
  s_step = 0;
  // DialogBox does not return until it is done, so the input has to come from the idle hook, one
  // step a call: first the click, then Enter, each answered with TRUE. FALSE says that there is no
  // more, after which DialogBox gives 0. The step counter is static and is set to 0 before each
  // run.
  SetIdleHook([]() -> BOOL {
    switch (s_step++) {
      case 0: HeadlessClick(s_col, s_row); return TRUE;  // outside the about box, on the main dialog
      case 1: HeadlessKey(VK_RETURN); return TRUE;
      default: return FALSE;
    }
  });
  const int n = DialogBox(1, "AboutDlg", hMain, RecordingProc);
  EXPECT_EQ(n, 0);  // the about box's OK reached the recording procedure, which ended nothing
  std::vector<WORD> want = {IDOK};
  EXPECT_EQ(Commands(), want);
  EXPECT_EQ(GetFocus(), GetDlgItem(hMain, 102));  // the click did not reach the list
}

}  // namespace
}  // namespace uitest
