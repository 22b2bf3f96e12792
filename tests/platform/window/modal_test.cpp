// Modal dialogs and their loops, message boxes, the system menu, the quit
// message, escaping of control characters, and the small services.
#include <cstring>

#include "platform/kernel/text.h"
#include "tests/platform/window/ui_fixture.h"

namespace uitest {
namespace {

using Modal = UiTest;

// Ends with IDOK or IDCANCEL; reports the owner's state while it runs.
HWND s_hwndOwner;
// Written by EndingProc at WM_INITDIALOG, when the owner must already be disabled. It is shared by
// the tests of this file, so a test that reads it sets it first.
bool s_fOwnerEnabledInside;
// The results 42 and 7 differ from the values of IDOK and IDCANCEL, so a test can tell that
// DialogBox hands back EndDialog's argument and not the button's id.
BOOL EndingProc(HWND hDlg, UINT msg, WORD wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    s_fOwnerEnabledInside = IsWindowEnabled(s_hwndOwner);
    return TRUE;
  }
  if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
    EndDialog(hDlg, wParam == IDOK ? 42 : 7);
    return TRUE;
  }
  return RecordingProc(hDlg, msg, wParam, lParam);
}

TEST_F(Modal, DialogBoxDisablesItsOwnerAndGivesEndDialogsResult) {
  s_hwndOwner = CreateDialog(1, "MainDlg", 0, RecordingProc);
  ShowWindow(s_hwndOwner, SW_SHOWNORMAL);
  const HWND hwndFocusBefore = GetFocus();
  // Starts out true, so a false afterwards can only have been written while the dialog ran.
  s_fOwnerEnabledInside = true;
  // The key has to be queued before DialogBox, which does not return until the dialog has ended;
  // the dialog's own loop then takes it.
  HeadlessKey(VK_RETURN);
  EXPECT_EQ(DialogBox(1, "AboutDlg", s_hwndOwner, EndingProc), 42);
  EXPECT_FALSE(s_fOwnerEnabledInside);
  EXPECT_TRUE(IsWindowEnabled(s_hwndOwner));
  EXPECT_EQ(GetFocus(), hwndFocusBefore);  // the owner has its focus back
  EXPECT_EQ(Screen().find("About the Sample"), std::string::npos);

  HeadlessKey(VK_ESCAPE);
  EXPECT_EQ(DialogBox(1, "AboutDlg", s_hwndOwner, EndingProc), 7);
  // No key is queued here: a template that cannot be found gives -1 without a loop, unlike the 0
  // of a dialog whose loop ran dry.
  EXPECT_EQ(DialogBox(1, "NoSuchDlg", s_hwndOwner, EndingProc), -1);
}

TEST_F(Modal, WmCloseOfAModalDialogIsItsCancel) {
  // EndingProc asks about this window in every dialog it serves, so the handle left by an earlier
  // test is cleared.
  s_hwndOwner = 0;
  HeadlessKey(VK_F4, KM_ALT);
  EXPECT_EQ(DialogBox(1, "DlgOpenBox", 0, EndingProc), 7);
}

TEST_F(Modal, DestroyWindowSendsWmDestroy) {
  const HWND hDlg = CreateDialog(1, "AboutDlg", 0, RecordingProc);
  // Fetched while the dialog still lives, to show below that its controls are destroyed with it.
  const HWND hwndOk = GetDlgItem(hDlg, IDOK);
  EXPECT_TRUE(DestroyWindow(hDlg));
  EXPECT_EQ(Log(), (std::vector<EVENT>{{WM_DESTROY, 0, 0}}));
  EXPECT_FALSE(IsWindow(hDlg));
  EXPECT_FALSE(IsWindow(hwndOk));
  EXPECT_FALSE(DestroyWindow(hDlg));
}

TEST_F(Modal, RunningDryEndsEveryLoop) {
  // A static can be used in a lambda that captures nothing. It is set to 0 separately because an
  // initializer would run only once, even if the test is repeated in one process.
  static int s_cIdle;
  s_cIdle = 0;
  // FALSE from the idle hook means that no more input will come, and the waiting loop must end. A
  // hook that has queued new input returns TRUE instead.
  SetIdleHook([]() -> BOOL {
    ++s_cIdle;
    return FALSE;
  });
  // The nested loops end; nothing hangs.
  auto nested = [](HWND hDlg, UINT msg, WORD, LPARAM) -> BOOL {
    if (msg == WM_INITDIALOG) {
      // The box opens during WM_INITDIALOG, so its loop runs dry inside the dialog's start and the
      // dialog's own loop runs dry after it. That is why the hook must be called at least twice.
      MessageBox(hDlg, "inner", "Box", MB_OK);
      return TRUE;
    }
    return FALSE;
  };
  EXPECT_EQ(DialogBox(1, "AboutDlg", 0, nested), 0);
  EXPECT_GE(s_cIdle, 2);
  // A later dialog still runs its loop: running dry left no quit behind.
  HeadlessKey(VK_RETURN);
  EXPECT_EQ(DialogBox(1, "AboutDlg", 0, EndingProc), 42);
}

TEST_F(Modal, QuitInsideAModalLoopReachesTheOuterLoop) {
  const HWND hMain = CreateDialog(1, "MainDlg", 0, RecordingProc);
  ShowWindow(hMain, SW_SHOWNORMAL);
  auto quitting = [](HWND hDlg, UINT msg, WORD wParam, LPARAM) -> BOOL {
    if (msg == WM_COMMAND && wParam == IDOK) {
      // EndDialog is not called: the quit alone must end the modal loop, with the result 0, and
      // stay pending for the outer GetMessage.
      PostQuitMessage(5);
      return TRUE;
    }
    return msg == WM_INITDIALOG;
  };
  HeadlessKey(VK_RETURN);
  HeadlessKey(VK_TAB);  // must not be reached: the quit comes first
  EXPECT_EQ(DialogBox(1, "AboutDlg", hMain, quitting), 0);
  MSG msg;
  // GetMessage returns FALSE just for WM_QUIT, and wParam carries the exit code given to
  // PostQuitMessage.
  EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 5);
}

TEST_F(Modal, PostedMessagesComeInOrderAndSendIsSynchronous) {
  static std::vector<UINT> s_seen;
  s_seen.clear();
  auto proc = [](HWND, UINT msg, WORD, LPARAM) -> BOOL {
    // Only the test's own messages are kept, so those the system sends to the dialog cannot
    // disturb the expected order.
    if (msg >= WM_USER) s_seen.push_back(msg);
    return msg == WM_INITDIALOG;
  };
  const HWND hDlg = CreateDialog(1, "AboutDlg", 0, proc);
  PostMessage(hDlg, WM_USER + 1, 0, 0);
  PostMessage(hDlg, WM_USER + 2, 0, 0);
  SendMessage(hDlg, WM_USER + 3, 0, 0);
  // The third call is seen first: SendMessage runs the procedure before it returns, while the two
  // posted messages wait for Pump.
  EXPECT_EQ(s_seen, (std::vector<UINT>{WM_USER + 3}));
  Pump(hDlg);
  EXPECT_EQ(s_seen, (std::vector<UINT>{WM_USER + 3, WM_USER + 1, WM_USER + 2}));
  EXPECT_FALSE(PostMessage(0x7777, WM_USER, 0, 0));
}

// ---- message boxes --------------------------------------------------------------------------------
TEST_F(Modal, MessageBoxShowsCaptionAndTextOverItsDisabledOwner) {
  s_hwndOwner = CreateDialog(1, "MainDlg", 0, RecordingProc);
  ShowWindow(s_hwndOwner, SW_SHOWNORMAL);
  static std::string s_screen;
  static bool s_fOwnerEnabled;
  // MessageBox blocks, so the hook is the place to look at the screen while the box is up. An
  // empty s_screen marks the first call, which takes the picture and queues the Return that closes
  // the box; a further call returns FALSE, so a box that ignores the key cannot hang the test.
  SetIdleHook([]() -> BOOL {
    if (!s_screen.empty()) return FALSE;
    s_screen = HeadlessScreenText();
    s_fOwnerEnabled = IsWindowEnabled(s_hwndOwner);
    HeadlessKey(VK_RETURN);
    return TRUE;
  });
  // Text left from an earlier run would make the hook return FALSE at once, and no picture would
  // be taken.
  s_screen.clear();
  EXPECT_EQ(MessageBox(s_hwndOwner, "Reconvert the Movie", "Corrupt File", MB_OK), IDOK);
  EXPECT_NE(s_screen.find("Reconvert the Movie"), std::string::npos);
  EXPECT_NE(s_screen.find("Corrupt File"), std::string::npos);
  EXPECT_NE(s_screen.find("OK"), std::string::npos);
  EXPECT_FALSE(s_fOwnerEnabled);
  EXPECT_TRUE(IsWindowEnabled(s_hwndOwner));
  EXPECT_EQ(Screen().find("Reconvert"), std::string::npos);
  // Esc closes it too; so does a click on OK.
  HeadlessKey(VK_ESCAPE);
  // Esc gives IDOK as well, since a box with MB_OK has no other button to report.
  EXPECT_EQ(MessageBox(s_hwndOwner, "x", "y", MB_OK), IDOK);
  // A long text wraps inside the screen.
  SetIdleHook([]() -> BOOL {
    s_screen = HeadlessScreenText();
    return FALSE;
  });
  // The capital N occurs neither in "Cannot Open" nor in the caption, so a count of exactly 150
  // shows that wrapping lost no character of the run.
  const std::string strLong = "Cannot Open " + std::string(150, 'N');
  MessageBox(s_hwndOwner, strLong.c_str(), "Error", MB_OK);
  size_t cN = 0;
  for (char c : s_screen) cN += c == 'N';
  EXPECT_EQ(cN, 150u);
}

// ---- the system menu ---------------------------------------------------------------------------------
TEST_F(Modal, SystemMenuOpensWithAltSpaceAndSendsTheChosenItem) {
  const HWND hMain = CreateDialog(1, "MainDlg", 0, RecordingProc);
  ShowWindow(hMain, SW_SHOWNORMAL);
  const HMENU hMenu = GetSystemMenu(hMain, FALSE);
  ASSERT_NE(hMenu, 0);
  EXPECT_TRUE(AppendMenu(hMenu, MF_STRING, 256, "About..."));
  static std::string s_menu;
  s_menu.clear();
  // The first call comes with the menu open and Close selected; one Down moves to the added item
  // and Return chooses it. The second call finds s_menu filled and ends the loop.
  SetIdleHook([]() -> BOOL {
    if (!s_menu.empty()) return FALSE;
    s_menu = HeadlessScreenText();
    HeadlessKey(VK_DOWN);
    HeadlessKey(VK_RETURN);
    return TRUE;
  });
  HeadlessKey(VK_SPACE, KM_ALT);
  Pump(hMain);
  EXPECT_NE(s_menu.find("Close"), std::string::npos);
  EXPECT_NE(s_menu.find("Alt+F4"), std::string::npos);
  EXPECT_NE(s_menu.find("About..."), std::string::npos);
  EXPECT_EQ(Log(), (std::vector<EVENT>{{WM_SYSCOMMAND, 256, 0}}));
  EXPECT_EQ(Screen().find("About..."), std::string::npos);  // closed again
}

struct MENUCASE {
  const char* szWhat;
  std::vector<WORD> keys;  // after the menu opened
  // The whole log in order, so a message too many fails the case as well as a missing one.
  std::vector<EVENT> want;
};

TEST_F(Modal, SystemMenuKeys) {
  // Close shows the full chain: WM_SYSCOMMAND leads to WM_CLOSE, and that to WM_COMMAND with
  // IDCANCEL. In the last case the selection starts on Close, the first item, so Up wraps to
  // "About..." and gives 256.
  const MENUCASE rg[] = {
      {"Esc closes it", {VK_ESCAPE}, {}},
      {"Enter on Close closes the dialog through WM_CLOSE",
       {VK_RETURN},
       {{WM_SYSCOMMAND, SC_CLOSE, 0}, {WM_CLOSE, 0, 0}, {WM_COMMAND, IDCANCEL, 0}}},
      {"an item's first letter chooses it", {'A'}, {{WM_SYSCOMMAND, 256, 0}}},
      {"up wraps to the last item", {VK_UP, VK_RETURN}, {{WM_SYSCOMMAND, 256, 0}}},
  };
  for (const auto& c : rg) {
    SCOPED_TRACE(c.szWhat);
    // The fixture is set up once for the test, not for each case, so every case opens a new screen
    // and empties the log itself.
    ScreenOpenHeadless(80, 24);
    Log().clear();
    const HWND hMain = CreateDialog(1, "MainDlg", 0, RecordingProc);
    ShowWindow(hMain, SW_SHOWNORMAL);
    AppendMenu(GetSystemMenu(hMain, FALSE), MF_STRING, 256, "About...");
    HeadlessKey(VK_SPACE, KM_ALT);
    for (WORD k : c.keys) HeadlessKey(k);
    Pump(hMain);
    EXPECT_EQ(Log(), c.want);
  }
}

TEST_F(Modal, SystemMenuOpensWithAClickOnItsBox) {
  const HWND hMain = CreateDialog(1, "MainDlg", 0, RecordingProc);
  ShowWindow(hMain, SW_SHOWNORMAL);
  AppendMenu(GetSystemMenu(hMain, FALSE), MF_STRING, 256, "About...");
  int col, row;
  ASSERT_TRUE(Find("[-]", &col, &row));
  static int s_step;
  s_step = 0;
  // The menu's position is known only once it is open, so the first call looks for the item and
  // clicks it. If the item is not found, no click follows and the log comparison fails.
  SetIdleHook([]() -> BOOL {
    if (s_step++ > 0) return FALSE;
    int c, r;
    if (Find("About...", &c, &r)) HeadlessClick(c, r);
    return TRUE;
  });
  // Find gives the column of the '[', so one more column hits the '-' in the middle of the box.
  HeadlessClick(col + 1, row);
  Pump(hMain);
  EXPECT_EQ(Log(), (std::vector<EVENT>{{WM_SYSCOMMAND, 256, 0}}));
}

TEST_F(Modal, NoSystemMenuWithoutTheStyle) {
  const HWND hDlg = CreateDialog(1, "DlgOpenBox", 0, RecordingProc);
  EXPECT_EQ(GetSystemMenu(hDlg, FALSE), 0);
  // A window handle without a system menu must not be accepted as a menu handle either.
  EXPECT_FALSE(AppendMenu(static_cast<HMENU>(hDlg), MF_STRING, 256, "About..."));
  HeadlessKey(VK_SPACE, KM_ALT);
  Pump(hDlg);
  EXPECT_TRUE(Log().empty());
}

// ---- what reaches the screen ------------------------------------------------------------------------
TEST_F(Modal, ControlCharactersAreShownEscaped) {
  const HWND hMain = CreateDialog(1, "MainDlg", 0, RecordingProc);
  ShowWindow(hMain, SW_SHOWNORMAL);
  // Sent raw, these strings would act on the terminal: set its title, clear the screen or move the
  // cursor.
  SetWindowText(hMain, "t\x1b]0;owned\x07");
  SetDlgItemText(hMain, 110, "a\x1b[2Jb\x9b");
  // Windows-1252 assigns no character to the first five bytes, and 0x7F is DEL, so all six must
  // appear as escapes.
  SetDlgItemText(hMain, 111, "\x81\x8d\x8f\x90\x9d\x7f");
  SendDlgItemMessage(hMain, 101, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x\x1b[1;1H\x9d"));
  const std::string screen = Screen();
  EXPECT_NE(screen.find("t\\x1b]0;owned\\x07"), std::string::npos) << screen;
  EXPECT_NE(screen.find("a\\x1b[2Jb\xe2\x80\xba"),
            std::string::npos);  // 0x9B is a printable quote mark in Windows-1252
  EXPECT_NE(screen.find("\\x81\\x8d\\x8f\\x90\\x9d\\x7f"), std::string::npos);
  EXPECT_NE(screen.find("x\\x1b[1;1H\\x9d"), std::string::npos);
  for (const std::string& row : HeadlessRows()) {
    for (size_t i = 0; i < row.size(); ++i) {
      // Where char is signed, a UTF-8 byte such as 0xC2 would be negative and fail the comparison
      // with 0x20.
      const unsigned char b = static_cast<unsigned char>(row[i]);
      ASSERT_GE(b, 0x20) << "a C0 control reached the screen";
      ASSERT_NE(b, 0x7F);
      // UTF-8 of U+0080..U+009F is C2 80..C2 9F.
      if (b == 0xC2 && i + 1 < row.size()) {
        ASSERT_GT(static_cast<unsigned char>(row[i + 1]), 0x9F) << "a C1 control reached the screen";
      }
    }
  }
}

TEST_F(Modal, WindowsOneTwoFiveTwoTextShowsAsItself) {
  const HWND hMain = CreateDialog(1, "MainDlg", 0, RecordingProc);
  ShowWindow(hMain, SW_SHOWNORMAL);
  // 0xE9 and 0x80 become é and €, and the backslash of the path stays single although escapes
  // begin with one.
  SetDlgItemText(hMain, 110, "caf\xe9 \x80 C:\\DIR");
  EXPECT_NE(Screen().find("café € C:\\DIR"), std::string::npos);
}

// ---- small services ----------------------------------------------------------------------------
TEST_F(Modal, BeepsAreCounted) {
  const int n = HeadlessBeepCount();
  MessageBeep(0);
  MessageBeep(0);
  EXPECT_EQ(HeadlessBeepCount(), n + 2);
  ScreenOpenHeadless(80, 24);
  EXPECT_EQ(HeadlessBeepCount(), 0);
}

TEST(Services, AnsiUpperUsesWindows1252) {
  char sz[] = "caf\xe9 \xff\x9a abc1";
  EXPECT_EQ(AnsiUpper(sz), sz);
  // The distance between the cases varies: 0xE9 becomes 0xC9, but 0xFF becomes 0x9F and 0x9A
  // becomes 0x8A, so subtracting 0x20 would not do.
  EXPECT_STREQ(sz, "CAF\xc9 \x9f\x8a ABC1");
  EXPECT_EQ(AnsiUpper(nullptr), nullptr);
}

TEST(Services, ProcInstancesAreCounted) {
  const int n = ProcInstanceCount();
  const FARPROC p = MakeProcInstance(RecordingProc, 1);
  // The procedure comes back unchanged; only the count shows that an instance was made and must be
  // freed.
  EXPECT_EQ(p, RecordingProc);
  EXPECT_EQ(ProcInstanceCount(), n + 1);
  FreeProcInstance(p);
  EXPECT_EQ(ProcInstanceCount(), n);
}

TEST_F(Modal, TextServicesOfControls) {
  const HWND hMain = CreateDialog(1, "MainDlg", 0, RecordingProc);
  SetDlgItemText(hMain, 111, "line");
  char sz[8];
  EXPECT_EQ(GetDlgItemText(hMain, 111, sz, sizeof sz), 4);
  EXPECT_STREQ(sz, "line");
  EXPECT_EQ(GetDlgItemText(hMain, 999, sz, sizeof sz), 0);
  EXPECT_EQ(GetDlgCtrlID(GetDlgItem(hMain, 111)), 111);
  EXPECT_EQ(GetDlgItem(hMain, 999), 0);
  SetWindowText(hMain, "No File Loaded");
  // The buffer holds 8 bytes, so 7 of the 14 characters fit before the terminating zero, and the
  // result counts what was copied.
  EXPECT_EQ(GetWindowText(hMain, sz, sizeof sz), 7);
  EXPECT_STREQ(sz, "No File");
  EXPECT_FALSE(EnableWindow(GetDlgItem(hMain, 103), FALSE));  // it was enabled
  EXPECT_TRUE(EnableWindow(GetDlgItem(hMain, 103), FALSE));   // now it was disabled
}

}  // namespace
}  // namespace uitest
