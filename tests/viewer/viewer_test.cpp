// The main dialog driven headless: loads, selections, failures, the about
// box and the end of the program.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "builder/builder.h"
#include "platform/headless.h"
#include "platform/text.h"
#include "reports/reports.h"
#include "viewer/viewer.h"

namespace {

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
  }
  void TearDown() override {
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

  std::string strDir;
  char szOldDir[PATH_MAX];
  HWND hDlg = 0;
};

mb::Bytes Three() {
  return mb::BuildChunks({{"STR#", [] { auto b = mb::NamedData(""); mb::PutCounted(b, "hello"); return b; }()},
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

TEST_F(Viewer, CancelChangesNothing) {
  Write("three.rvk", Three());
  Open("three.rvk");
  const std::string title = Title(), line2 = Shown(2);
  HeadlessKey(VK_ESCAPE);
  SendMessage(hDlg, WM_COMMAND, IDC_FILE, 0);
  EXPECT_EQ(Title(), title);
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(Shown(2), line2);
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
  mb::Bytes big;
  mb::PutText(big, "RIFF");
  mb::PutLE32(big, 0);
  mb::PutText(big, "RMMPcftc");
  mb::PutLE32(big, 4 + 16 * cEntries + 16);
  mb::PutLE32(big, 0);
  const uint32_t posChunk = 24 + 16 * cEntries + 16;
  for (uint32_t i = 0; i < cEntries; ++i) {
    mb::PutId(big, "ver ");
    mb::PutLE32(big, i);
    mb::PutLE32(big, 0);
    mb::PutLE32(big, posChunk);
  }
  mb::PutZeros(big, 16);
  mb::PutId(big, "ver ");
  mb::PutLE32(big, 4);
  mb::PutLE32(big, 0x104);
  mb::PokeLE32(big, 4, static_cast<uint32_t>(big.size() - 8));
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

TEST(ViewerStart, SecondInstanceExitsAtOnce) {
  EXPECT_EQ(WinMain(1, 2, nullptr, SW_SHOWNORMAL), 0);
}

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
