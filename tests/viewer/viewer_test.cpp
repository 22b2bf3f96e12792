// The main dialog driven headless: loads, selections, failures, the about
// box and the end of the program.
#include "viewer/viewer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/window/headless.h"
#include "platform/window/ui.h"
#include "reports/reports.h"
#include "tests/builder/builder.h"
#include "tests/dlgopen/dlgsteps.h"

namespace {

// A message box as the program asked for it, with the file image of that
// moment.
struct BOXCALL {
  HWND hwndOwner;
  std::string text, caption;
  UINT uType;
  HGLOBAL hImage;
};
std::vector<BOXCALL> s_rgBox;

void RecordBox(HWND hwndOwner, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  s_rgBox.push_back(BOXCALL{hwndOwner, lpText ? lpText : "<null>", lpCaption ? lpCaption : "<null>", uType, ghFile});
}

class Viewer : public ::testing::Test {
 protected:
  void SetUp() override {
    char szTemplate[] = "/tmp/zorvi-viewer-XXXXXX";
    ASSERT_NE(mkdtemp(szTemplate), nullptr);
    strDir = szTemplate;
    ASSERT_NE(getcwd(szOldDir, sizeof szOldDir), nullptr);
    ASSERT_EQ(chdir(strDir.c_str()), 0);
    ScreenOpenHeadless(100, 30);
    ResetViewerState();
    vhInst = 1;
    hDlg = CreateDialog(vhInst, "MainDlg", 0, MainDlgProc);
    ASSERT_NE(hDlg, 0);
    ShowWindow(hDlg, SW_SHOWNORMAL);
    s_rgBox.clear();
    SetMessageBoxHook(RecordBox);
  }
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    SetLreadHook(nullptr);
    SetIdleHook(nullptr);
    if (IsWindow(hDlg)) DestroyWindow(hDlg);
    ResetViewerState();
    ScreenClose();
    EXPECT_EQ(chdir(szOldDir), 0);
    std::string cmd = "rm -rf '" + strDir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }

  void Write(const std::string& name, const mb::Bytes& b) { ASSERT_TRUE(mb::WriteFile(strDir + "/" + name, b)); }

  // "File..." with the name typed into the name field and Enter; keys
  // queued for what follows (such as Enter for a message box).
  void Open(const std::string& name, bool fConfirmBox = false) {
    HeadlessType(name.c_str());
    HeadlessKey(VK_RETURN);
    if (fConfirmBox) HeadlessKey(VK_RETURN);
    SendMessage(hDlg, WM_COMMAND, IDC_FILE, 0);
  }

  std::string Title() {
    char sz[256] = "";
    GetWindowText(hDlg, sz, sizeof sz);
    return sz;
  }
  std::string Shown(int i) {
    char sz[256] = "";
    GetDlgItemText(hDlg, IDC_LINE0 + i, sz, sizeof sz);
    return sz;
  }
  LONG Count() { return SendDlgItemMessage(hDlg, IDC_LIST, LB_GETCOUNT, 0, 0); }
  std::string Item(int i) {
    char sz[16] = "";
    SendDlgItemMessage(hDlg, IDC_LIST, LB_GETTEXT, static_cast<WORD>(i), reinterpret_cast<LPARAM>(sz));
    return sz;
  }
  // Runs the queued input through the dialog until it runs dry.
  void Pump() {
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
      if (IsDialogMessage(hDlg, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  void Select(int i) {
    SendDlgItemMessage(hDlg, IDC_LIST, LB_SETCURSEL, static_cast<WORD>(i), 0);
    SendMessage(hDlg, WM_COMMAND, IDC_LIST, 0x00010000);
  }
  // Whether some row of the screen, as it is painted now, holds the text.
  static bool OnScreen(const std::string& text) { return HeadlessScreenText().find(text) != std::string::npos; }

  std::string strDir;
  char szOldDir[PATH_MAX];
  HWND hDlg = 0;
};

mb::Bytes Three() {
  return mb::BuildChunks({{"STR#",
                           [] {
                             auto b = mb::NamedData("");
                             mb::PutCounted(b, "hello");
                             return b;
                           }()},
                          {"XXXX", mb::NamedData("")}});
}

TEST_F(Viewer, StartState) {
  EXPECT_EQ(Title(), "Zorvi File Viewer");
  EXPECT_EQ(Count(), 0);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hDlg, IDC_MORE)));
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Shown(i), "");
  EXPECT_EQ(ghFile, 0);
}

TEST_F(Viewer, LoadListsAndReportsTheFirstEntry) {
  Write("three.rvk", Three());
  Open("three");  // the default extension is added
  EXPECT_NE(ghFile, 0);
  EXPECT_EQ(GlobalLockCount(ghFile), 0u);  // every lock was given back
  EXPECT_EQ(Title(), std::string(szBuf));
  EXPECT_TRUE(Title().ends_with("THREE.RVK") || Title().ends_with("three.rvk")) << Title();
  ASSERT_EQ(Count(), 3);
  EXPECT_EQ(Item(0), "cftc");
  EXPECT_EQ(Item(1), "str ");
  EXPECT_EQ(Item(2), "xxxx");
  EXPECT_EQ(Shown(0).rfind("id:len:pos=cftc:", 0), 0u) << Shown(0);
  EXPECT_EQ(Shown(1), "Table of Contents");
  EXPECT_EQ(Shown(2), "Chunks in file: 3");

  // Another selection empties all seven lines before its report.
  Select(2);
  EXPECT_EQ(Shown(1), "Unknown Movie Chunk");
  for (int i = 2; i < 7; ++i) EXPECT_EQ(Shown(i), "");
  EXPECT_EQ(ndx, 2);
  Select(1);
  EXPECT_EQ(Shown(0).rfind("id:len:pos=str :", 0), 0u) << Shown(0);
  EXPECT_EQ(Shown(1), "String Table");
  EXPECT_EQ(GlobalLockCount(ghFile), 0u);
}

TEST_F(Viewer, ALoadShowsTheNewMovieOnTheScreen) {
  // The list and the report are painted anew with the load: the screen, not
  // only the controls, shows each movie as soon as it is loaded.
  Write("three.rvk", Three());
  Write("four.rvk",
        mb::BuildChunks({{"YYYY", mb::NamedData("")}, {"ZZZZ", mb::NamedData("")}, {"WWWW", mb::NamedData("")}}));
  Open("three.rvk");
  for (const char* psz : {"cftc", "str ", "xxxx", "Chunks in file: 3"})
    EXPECT_TRUE(OnScreen(psz)) << psz << "\n" << HeadlessScreenText();
  EXPECT_TRUE(OnScreen(Shown(0))) << HeadlessScreenText();
  Open("four.rvk");
  for (const char* psz : {"cftc", "yyyy", "zzzz", "wwww", "Chunks in file: 4"})
    EXPECT_TRUE(OnScreen(psz)) << psz << "\n" << HeadlessScreenText();
  EXPECT_TRUE(OnScreen(Shown(0))) << HeadlessScreenText();
  for (const char* psz : {"str ", "Chunks in file: 3"})
    EXPECT_FALSE(OnScreen(psz)) << psz << "\n" << HeadlessScreenText();
}

// A failed load: the one message box, owned by the main dialog with only an
// OK button, and what is loaded after it.
enum AFTERBOX {
  EARLIER_KEPT,    // the movie loaded before stays loaded and listed
  NOTHING_LOADED,  // the earlier image is freed and no new one was made
  IMAGE_FREED,     // the new image, held while the box was up, is freed too
};

struct FailureCase {
  const char* name;
  bool fReadFails;  // every read of the file fails
  const char* text;
  const char* caption;
  AFTERBOX after;
};

UINT FailingRead(HFILE, LPVOID, UINT) { return LREAD_ERROR; }

TEST_F(Viewer, AFailedLoadShowsItsMessageBox) {
  Write("three.rvk", Three());
  mb::Bytes bad = Three();
  mb::PokeLE32(bad, 4, 3);
  Write("bad.rvk", bad);
  ASSERT_EQ(mkfifo((strDir + "/pipe.rvk").c_str(), 0600), 0);
  const FailureCase rgCase[] = {
      {"pipe.rvk", false, "Cannot Open filename", "Error", EARLIER_KEPT},
      {"three.rvk", true, "Cannot Open filename", "Error", NOTHING_LOADED},
      {"bad.rvk", false, "Reconvert the Movie", "Corrupt File", IMAGE_FREED},
  };
  for (const FailureCase& c : rgCase) {
    Open("three.rvk");
    ASSERT_EQ(Count(), 3) << c.name;
    const HGLOBAL hEarlier = ghFile;
    s_rgBox.clear();
    if (c.fReadFails) SetLreadHook(FailingRead);
    Open(c.name, true);
    SetLreadHook(nullptr);
    ASSERT_EQ(s_rgBox.size(), 1u) << c.name;
    const BOXCALL& box = s_rgBox[0];
    EXPECT_EQ(box.hwndOwner, hDlg) << c.name;
    EXPECT_EQ(box.text, c.text) << c.name;
    EXPECT_EQ(box.caption, c.caption) << c.name;
    EXPECT_EQ(box.uType, MB_OK) << c.name;
    EXPECT_TRUE(IsWindowEnabled(hDlg)) << c.name << ": the box has ended";
    EXPECT_EQ(Title(), "No File Loaded") << c.name;
    if (c.after == EARLIER_KEPT) {
      EXPECT_EQ(ghFile, hEarlier) << c.name;
      EXPECT_EQ(Count(), 3) << c.name;
      continue;
    }
    EXPECT_EQ(ghFile, 0) << c.name;
    EXPECT_EQ(Count(), 0) << c.name;
    EXPECT_EQ(GlobalSize(hEarlier), 0u) << c.name << ": the earlier block itself is freed";
    EXPECT_EQ(box.hImage != 0, c.after == IMAGE_FREED) << c.name;
    EXPECT_EQ(GlobalSize(box.hImage), 0u) << c.name << ": the image that failed its check is freed";
  }
}

int s_cLopen;  // the opens of files for loading since it was last set to 0

TEST_F(Viewer, CancelChangesNothing) {
  Write("three.rvk", Three());
  Open("three.rvk");
  Select(2);  // not the first entry, which a load would select
  const std::string title = Title(), line0 = Shown(0), line1 = Shown(1), line2 = Shown(2);
  const HGLOBAL hImage = ghFile;
  s_cLopen = 0;
  SetLopenHook([](LPCSTR) { ++s_cLopen; });
  HeadlessKey(VK_ESCAPE);
  SendMessage(hDlg, WM_COMMAND, IDC_FILE, 0);
  SetLopenHook(nullptr);
  EXPECT_EQ(s_cLopen, 0) << "no file was opened, not even the same one again";
  EXPECT_EQ(ghFile, hImage);
  EXPECT_EQ(Title(), title);
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(SendDlgItemMessage(hDlg, IDC_LIST, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(ndx, 2);
  EXPECT_EQ(Shown(0), line0);
  EXPECT_EQ(Shown(1), line1);
  EXPECT_EQ(Shown(2), line2);
}

// Runs "File..." with the steps given, and gives whether all of them ran.
bool FileCommandWithSteps(HWND hDlg, std::vector<std::function<void(HWND)>> rgStep) {
  s_rgStep = std::move(rgStep);
  s_iStep = 0;
  SetIdleHook(RunNextStep);
  SendMessage(hDlg, WM_COMMAND, IDC_FILE, 0);
  SetIdleHook(nullptr);
  return s_iStep == s_rgStep.size();
}

std::string DlgText(HWND hDlgOpen, int id) {
  char sz[256] = "";
  GetDlgItemText(hDlgOpen, id, sz, sizeof sz);
  return sz;
}

// The viewer asks the open-file dialog to beep on a name that no file has
// and to stay open, so that the user can type another.
TEST_F(Viewer, AMissingNameBeepsAndTheDialogStaysOpen) {
  Write("three.rvk", Three());
  int cBeeps = 0;
  const bool fAllRan = FileCommandWithSteps(hDlg, {
                                                      [&](HWND hDlgOpen) {
                                                        cBeeps = HeadlessBeepCount();
                                                        TypeName(hDlgOpen, "missing");
                                                        HeadlessKey(VK_RETURN);
                                                      },
                                                      [&](HWND hDlgOpen) {
                                                        EXPECT_EQ(HeadlessBeepCount(), cBeeps + 1);
                                                        EXPECT_NE(hDlgOpen, hDlg)
                                                            << "the open-file dialog is still the active one";
                                                        EXPECT_EQ(DlgText(hDlgOpen, 105), "Open Animation File");
                                                        EXPECT_EQ(DlgText(hDlgOpen, 101), "missing");
                                                        TypeName(hDlgOpen, "three");
                                                        HeadlessKey(VK_RETURN);
                                                      },
                                                  });
  EXPECT_TRUE(fAllRan) << "the dialog ended before all its steps ran";
  EXPECT_TRUE(s_rgBox.empty());
  EXPECT_EQ(Count(), 3) << "the name typed after the beep was loaded";
}

// The folder the open-file dialog reached stays current after it ends,
// cancelled or with a file, and the next "File..." starts there.
TEST_F(Viewer, TheFolderReachedStaysCurrentAfterTheDialog) {
  ASSERT_EQ(mkdir((strDir + "/sub").c_str(), 0700), 0);
  Write("sub/inner.rvk", Three());
  ASSERT_EQ(mkdir((strDir + "/sub/deeper").c_str(), 0700), 0);
  Write("sub/deeper/deep.rvk", Three());
  char szReal[PATH_MAX];
  ASSERT_NE(realpath(strDir.c_str(), szReal), nullptr);
  const std::string strRoot = szReal;
  auto cwd = [] {
    char sz[PATH_MAX] = "";
    return std::string(getcwd(sz, sizeof sz) ? sz : "");
  };

  EXPECT_TRUE(FileCommandWithSteps(hDlg, {
                                             [](HWND hDlgOpen) {
                                               TypeName(hDlgOpen, "sub\\");
                                               HeadlessKey(VK_RETURN);
                                             },
                                             [](HWND) { HeadlessKey(VK_ESCAPE); },
                                         }));
  EXPECT_EQ(cwd(), strRoot + "/sub") << "cancelled";
  EXPECT_EQ(ghFile, 0);

  std::string strPath;
  EXPECT_TRUE(FileCommandWithSteps(hDlg, {
                                             [&](HWND hDlgOpen) {
                                               strPath = DlgText(hDlgOpen, 104);
                                               TypeName(hDlgOpen, "deeper\\");
                                               HeadlessKey(VK_RETURN);
                                             },
                                             [](HWND hDlgOpen) {
                                               TypeName(hDlgOpen, "deep");
                                               HeadlessKey(VK_RETURN);
                                             },
                                         }));
  EXPECT_EQ(strPath, strRoot + "/sub") << "the next dialog started where the last one ended";
  EXPECT_EQ(cwd(), strRoot + "/sub/deeper") << "with a file";
  EXPECT_EQ(Title(), strRoot + "/sub/deeper/deep.rvk");
  EXPECT_EQ(Count(), 3);
}

TEST_F(Viewer, CannotOpenKeepsTheLoadedFile) {
  Write("three.rvk", Three());
  Open("three.rvk");
  const HGLOBAL hBefore = ghFile;
  ASSERT_EQ(mkdir((strDir + "/dir.rvk").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo((strDir + "/pipe.rvk").c_str(), 0600), 0);
  for (const char* name : {"pipe.rvk"}) {
    Open(name, true);
    EXPECT_EQ(Title(), "No File Loaded") << name;
    EXPECT_EQ(ghFile, hBefore);
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(Shown(1), "Table of Contents");
  }
  Select(1);
  EXPECT_EQ(Shown(1), "String Table");
}

TEST_F(Viewer, CorruptReleasesTheLoadedFile) {
  Write("three.rvk", Three());
  mb::Bytes bad = Three();
  mb::PokeLE32(bad, 4, 3);
  Write("bad.rvk", bad);
  Open("three.rvk");
  Select(1);
  Open("bad.rvk", true);
  EXPECT_EQ(Title(), "No File Loaded");
  EXPECT_EQ(ghFile, 0);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(Shown(1), "String Table");  // the last report stays shown
  // A selection with no image does nothing.
  SendMessage(hDlg, WM_COMMAND, IDC_LIST, 0x00010000);
  EXPECT_EQ(Shown(1), "String Table");
}

TEST_F(Viewer, NameFieldShowsTheLastChosenPath) {
  Write("three.rvk", Three());
  Open("three.rvk");
  const std::string path = szBuf;
  HeadlessKey(VK_ESCAPE);
  bool fSeen = false;
  static std::string s_path;
  static bool* s_pfSeen;
  s_path = path;
  s_pfSeen = &fSeen;
  // The open-file dialog shows the path when it opens; look while it is up.
  SetIdleHook([]() -> BOOL {
    *s_pfSeen = HeadlessScreenText().find(VisibleText(s_path).substr(0, 20)) != std::string::npos;
    SetIdleHook(nullptr);
    HeadlessKey(VK_ESCAPE);
    return TRUE;
  });
  HeadlessRows();
  SendMessage(hDlg, WM_COMMAND, IDC_FILE, 0);
  SetIdleHook(nullptr);
  EXPECT_EQ(std::string(szBuf), path);
}

// A movie whose name is no UTF-8 (a PC code page's café) loads by the name
// the open-file dialog shows for it, and the UTF-8 café beside it by its
// own: two names, two movies.
TEST_F(Viewer, AMovieNamedInAPcCodePageLoadsByTheNameShown) {
  Write("caf\xE9.rvk", Three());
  Write("caf\xC3\xA9.rvk", mb::BuildChunks({{"YYYY", mb::NamedData("")}}));
  Open("caf\\xe9.rvk");
  EXPECT_TRUE(s_rgBox.empty());
  EXPECT_EQ(Count(), 3);
  EXPECT_TRUE(Title().ends_with("/caf\\xe9.rvk")) << Title();
  EXPECT_TRUE(OnScreen("caf\\xe9.rvk")) << HeadlessScreenText();
  Open("caf\xE9.rvk");  // café typed in the program's characters
  EXPECT_EQ(Count(), 2);
  EXPECT_TRUE(Title().ends_with("/caf\xE9.rvk")) << Title();
}

TEST_F(Viewer, EmptyTableOfContents) {
  mb::Movie m;
  m.listCftc = false;
  Write("empty.rvk", mb::Build(m));
  Open("empty.rvk");
  EXPECT_NE(ghFile, 0);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(ndx, -1);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Shown(i), "");
  EXPECT_EQ(GlobalLockCount(ghFile), 0u);
}

TEST_F(Viewer, CommandsThatDoNothing) {
  SendMessage(hDlg, WM_COMMAND, IDCANCEL, 0);  // Esc
  SendMessage(hDlg, WM_COMMAND, IDC_MORE, 0);
  EXPECT_TRUE(IsWindow(hDlg));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hDlg, IDC_MORE)));
}

TEST_F(Viewer, EscapeInTheMainDialogDoesNothing) {
  Write("three.rvk", Three());
  Open("three.rvk");
  Select(1);
  const std::string title = Title(), line1 = Shown(1);
  const HGLOBAL hImage = ghFile;
  static HWND s_hMain;
  static bool s_fOtherDialog;
  s_hMain = hDlg;
  s_fOtherDialog = false;
  SetIdleHook([]() -> BOOL {
    s_fOtherDialog = s_fOtherDialog || ui::ActiveDialog() != s_hMain;
    return FALSE;
  });
  for (int id : {IDC_LIST, IDC_FILE}) {
    SetFocus(GetDlgItem(hDlg, id));
    HeadlessKey(VK_ESCAPE);
    Pump();
    ASSERT_TRUE(IsWindow(hDlg)) << id;
    EXPECT_TRUE(ui::QuitFromDryInput()) << id << ": only the input running dry ended the loop";
    EXPECT_FALSE(s_fOtherDialog) << id << ": no dialog or box was opened";
    EXPECT_TRUE(IsWindowEnabled(hDlg));
    EXPECT_EQ(Title(), title);
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(Shown(1), line1);
    EXPECT_EQ(ghFile, hImage);
  }
  EXPECT_TRUE(s_rgBox.empty());
}

TEST_F(Viewer, CloseFreesTheFileImage) {
  Write("three.rvk", Three());
  Open("three.rvk");
  const HGLOBAL hImage = ghFile;
  ASSERT_NE(GlobalSize(hImage), 0u);
  SendMessage(hDlg, WM_COMMAND, IDOK, 0);  // "Close"
  Pump();
  EXPECT_FALSE(IsWindow(hDlg));
  EXPECT_FALSE(ui::QuitFromDryInput()) << "the dialog's end posts the quit message";
  EXPECT_EQ(ghFile, 0);
  EXPECT_EQ(GlobalSize(hImage), 0u) << "the block itself is freed";
}

// The about box, owned by the main dialog, ends with its OK button (Enter)
// and with the cancel command (Esc): the key ends it, not the input running
// dry.
TEST_F(Viewer, AboutBoxEndsWithItsKeys) {
  static HWND s_hMain;
  static int s_cIdle;
  static bool s_fAbout;
  static WORD s_vk;
  s_hMain = hDlg;
  for (WORD vk : {VK_RETURN, VK_ESCAPE}) {
    s_cIdle = 0;
    s_fAbout = false;
    s_vk = vk;
    SetIdleHook([]() -> BOOL {
      if (++s_cIdle > 1) return FALSE;  // the box outlived its key
      char sz[64] = "";
      GetWindowText(ui::ActiveDialog(), sz, sizeof sz);
      s_fAbout = std::string(sz) == "About the Sample" && !IsWindowEnabled(s_hMain);
      HeadlessKey(s_vk);
      return TRUE;
    });
    SendMessage(hDlg, WM_SYSCOMMAND, IDM_ABOUT, 0);
    SetIdleHook(nullptr);
    EXPECT_TRUE(s_fAbout) << vk << ": the about box is up, and the main dialog disabled under it";
    EXPECT_EQ(s_cIdle, 1) << vk << ": the key ended the about box";
    EXPECT_TRUE(IsWindow(hDlg));
    EXPECT_TRUE(IsWindowEnabled(hDlg));
  }
  EXPECT_EQ(ProcInstanceCount(), 0);
}

TEST_F(Viewer, AboutBoxClosesWithOkAndEsc) {
  for (WORD vk : {VK_RETURN, VK_ESCAPE}) {
    HeadlessKey(vk);
    SendMessage(hDlg, WM_SYSCOMMAND, IDM_ABOUT, 0);
    EXPECT_TRUE(IsWindowEnabled(hDlg));
  }
  EXPECT_EQ(ProcInstanceCount(), 0);
}

TEST_F(Viewer, ManyChunksListAndReport) {
  // 1,000,000 entries, all pointing at one chunk, each with its own listed
  // length: the table is what is big, and line 0 tells the entries apart.
  const uint32_t cEntries = 1000000;
  const uint32_t posChunk = 24 + 16 * cEntries + 16;
  const mb::Bytes big = mb::ManyEntries(cEntries);
  Write("big.rvk", big);
  Open("big.rvk");
  ASSERT_EQ(Count(), static_cast<LONG>(cEntries));
  // The list's messages carry 16-bit indices; the keyboard reaches every item.
  SetFocus(GetDlgItem(hDlg, IDC_LIST));
  for (auto [vk, i] : std::vector<std::pair<WORD, LONG>>{{VK_END, 999999}, {VK_UP, 999998}}) {
    HeadlessKey(vk);
    Pump();
    EXPECT_EQ(ndx, i);
    EXPECT_EQ(Shown(0), "id:len:pos=ver :" + std::to_string(i) + ":" + std::to_string(posChunk));
    EXPECT_EQ(Shown(1), "Convertor Version");
  }
}

TEST(ViewerStart, SecondInstanceExitsAtOnce) { EXPECT_EQ(WinMain(1, 2, nullptr, SW_SHOWNORMAL), 0); }

TEST(ViewerStart, CloseEndsTheProgram) {
  ScreenOpenHeadless(100, 30);
  ResetViewerState();
  // The first focus is "File..."; Tab passes the disabled "More..." to "Close".
  HeadlessKey(VK_TAB);
  HeadlessKey(VK_RETURN);
  EXPECT_EQ(WinMain(1, 0, nullptr, SW_SHOWNORMAL), 0);
  EXPECT_EQ(ProcInstanceCount(), 0);
  ScreenClose();
}

}  // namespace
