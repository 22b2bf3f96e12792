// The viewer's start: a movie named on the command line, a file that goes
// between its choice and its load, and the one-viewer-per-user lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/headless.h"
#include "platform/window/ui.h"
#include "tests/builder/builder.h"
#include "tests/platform/window/files/tmptree.h"
#include "viewer/viewer.h"

namespace {

mb::Bytes Three() {
  return mb::BuildChunks({{"STR#",
                           [] {
                             auto b = mb::NamedData("");
                             mb::PutCounted(b, "hello");
                             return b;
                           }()},
                          {"XXXX", mb::NamedData("")}});
}

mb::Bytes Corrupt() {
  mb::Bytes b = Three();
  mb::PokeLE32(b, 4, 3);
  return b;
}

std::string WindowText(HWND hwnd) {
  char sz[256] = "";
  GetWindowText(hwnd, sz, sizeof sz);
  return sz;
}

// The steps of a run, one each time the program waits for input; when they
// are used up the idle hook ends the wait, so a test never hangs.
std::vector<std::function<void()>> s_rgStep;
size_t s_iStep;

BOOL RunNextStep() {
  if (s_iStep >= s_rgStep.size()) return FALSE;
  s_rgStep[s_iStep++]();
  return TRUE;
}

class ViewerCommandLine : public TempTreeTest {
 protected:
  void SetUp() override {
    TempTreeTest::SetUp();
    ScreenOpenHeadless(100, 30);
    ResetViewerState();
    s_rgStep.clear();
    s_iStep = 0;
    SetIdleHook(RunNextStep);
  }
  void TearDown() override {
    SetIdleHook(nullptr);
    SetLopenHook(nullptr);
    ResetViewerState();
    ScreenClose();
    TempTreeTest::TearDown();
  }
  void Write(const std::string& rel, const mb::Bytes& b) {
    MakeDir(std::filesystem::path(rel).parent_path().string());
    ASSERT_TRUE(mb::WriteFile(Root() + "/" + rel, b));
  }
};

// A movie named at start is loaded as if chosen with "File...": the same
// load, the same boxes, and the current folder is the movie's.
TEST_F(ViewerCommandLine, TheMovieOnTheCommandLineIsLoadedAtOnce) {
  struct Case {
    std::string strArg;
    const char* pszBox;  // nullptr: loaded, no box
    std::string strCwd;  // relative to the root
  };
  Write("sub/three.rvk", Three());
  Write("bad.rvk", Corrupt());
  const std::vector<Case> rgCase = {
      {"sub/three.rvk", nullptr, "/sub"},
      {Root() + "/sub/three.rvk", nullptr, "/sub"},
      {"three.rvk", "Cannot Open filename", ""},
      {"nodir/three.rvk", "Cannot Open filename", ""},
      {"sub", "Cannot Open filename", ""},
      {"sub/", "Cannot Open filename", "/sub"},
      {"sub/*.rvk", "Cannot Open filename", "/sub"},
      {"bad.rvk", "Reconvert the Movie", ""},
      {"", "Cannot Open filename", ""},
  };
  for (const Case& c : rgCase) {
    SCOPED_TRACE(c.strArg);
    ASSERT_EQ(chdir(Root().c_str()), 0);
    ScreenClose();  // each run of the program on a screen of its own
    ScreenOpenHeadless(100, 30);
    ResetViewerState();
    s_rgStep.clear();
    s_iStep = 0;
    std::string strScreen, strTitle;
    LONG cItems = -1;
    if (c.pszBox != nullptr) {
      s_rgStep.push_back([&] {
        strScreen = HeadlessScreenText();
        HeadlessKey(VK_RETURN);
      });
    }
    s_rgStep.push_back([&] {
      const HWND hDlg = ui::ActiveDialog();
      strTitle = WindowText(hDlg);
      cItems = SendDlgItemMessage(hDlg, IDC_LIST, LB_GETCOUNT, 0, 0);
      PostMessage(hDlg, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(WinMain(1, 0, const_cast<LPSTR>(c.strArg.c_str()), SW_SHOWNORMAL), 0);
    EXPECT_EQ(s_iStep, s_rgStep.size());
    EXPECT_EQ(Cwd(), Root() + c.strCwd);
    if (c.pszBox == nullptr) {
      EXPECT_EQ(strTitle, Root() + "/sub/three.rvk");
      EXPECT_EQ(cItems, 3);
    } else {
      EXPECT_NE(strScreen.find(c.pszBox), std::string::npos) << strScreen;
      EXPECT_EQ(strTitle, "No File Loaded");
      EXPECT_EQ(cItems, 0);
    }
  }
}

// A movie on the command line whose name the program's characters cannot
// carry plainly loads too, under the escaped name the open-file dialog
// shows for it.
TEST_F(ViewerCommandLine, AMovieWithANameShownEscapedIsLoaded) {
  struct Case {
    const char* pszDisk;
    const char* pszShown;
  };
  for (const Case& c : {Case{"caf\xE9.rvk", "caf\\xe9.rvk"}, Case{"a*b.rvk", "a\\x2ab.rvk"}}) {
    SCOPED_TRACE(c.pszShown);
    Write(c.pszDisk, Three());
    ScreenClose();
    ScreenOpenHeadless(100, 30);
    ResetViewerState();
    s_rgStep.clear();
    s_iStep = 0;
    std::string strTitle;
    LONG cItems = -1;
    s_rgStep.push_back([&] {
      const HWND hDlg = ui::ActiveDialog();
      strTitle = WindowText(hDlg);
      cItems = SendDlgItemMessage(hDlg, IDC_LIST, LB_GETCOUNT, 0, 0);
      PostMessage(hDlg, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(WinMain(1, 0, const_cast<LPSTR>(c.pszDisk), SW_SHOWNORMAL), 0);
    EXPECT_EQ(strTitle, Root() + "/" + c.pszShown);
    EXPECT_EQ(cItems, 3);
  }
}

TEST_F(ViewerCommandLine, WithoutACommandLineNothingIsLoaded) {
  s_rgStep.push_back([] {
    EXPECT_EQ(WindowText(ui::ActiveDialog()), "Zorvi File Viewer");
    EXPECT_EQ(ghFile, 0);
    PostMessage(ui::ActiveDialog(), WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(WinMain(1, 0, nullptr, SW_SHOWNORMAL), 0);
  EXPECT_EQ(s_iStep, 1u);
}

// A file that vanishes, or turns into something that cannot be read,
// between the open-file dialog and the load: "Cannot Open filename", and
// the movie loaded before stays loaded and listed.
TEST_F(ViewerCommandLine, AFileThatGoesBeforeItsLoadCannotBeOpened) {
  SetIdleHook(nullptr);
  vhInst = 1;
  const HWND hDlg = CreateDialog(vhInst, "MainDlg", 0, MainDlgProc);
  ASSERT_NE(hDlg, 0);
  ShowWindow(hDlg, SW_SHOWNORMAL);
  Write("three.rvk", Three());
  using Change = void (*)(LPCSTR);
  for (Change change : std::vector<Change>{[](LPCSTR) { std::filesystem::remove("two.rvk"); },
                                           [](LPCSTR) {
                                             std::filesystem::remove("two.rvk");
                                             std::filesystem::create_directory("two.rvk");
                                           }}) {
    std::filesystem::remove_all(Root() + "/two.rvk");
    Write("two.rvk", Three());
    HeadlessType("three.rvk");
    HeadlessKey(VK_RETURN);
    SendMessage(hDlg, WM_COMMAND, IDC_FILE, 0);
    const HGLOBAL hBefore = ghFile;
    ASSERT_NE(hBefore, 0);

    HeadlessType("two.rvk");
    HeadlessKey(VK_RETURN);
    HeadlessKey(VK_RETURN);  // the message box
    SetLopenHook(change);
    SendMessage(hDlg, WM_COMMAND, IDC_FILE, 0);
    SetLopenHook(nullptr);
    EXPECT_EQ(WindowText(hDlg), "No File Loaded");
    EXPECT_EQ(ghFile, hBefore);
    EXPECT_EQ(SendDlgItemMessage(hDlg, IDC_LIST, LB_GETCOUNT, 0, 0), 3);
  }
  DestroyWindow(hDlg);
}

// Runs fn in a child process and gives its exit status.
int InChild(const std::function<int()>& fn) {
  const pid_t pid = fork();
  if (pid == 0) _exit(fn());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The lock: held by one viewer, which a second start names; a lock file
// that is not the user's own plain file neither blocks a start nor is
// written; a holder killed outright leaves no stale lock.
class InstanceLock : public TempTreeTest {
 protected:
  void SetUp() override {
    TempTreeTest::SetUp();
    const char* psz = std::getenv("XDG_RUNTIME_DIR");
    if (psz) m_strOldRuntime = psz;
    m_fHadRuntime = psz != nullptr;
    setenv("XDG_RUNTIME_DIR", Root().c_str(), 1);
  }
  void TearDown() override {
    if (m_fHadRuntime)
      setenv("XDG_RUNTIME_DIR", m_strOldRuntime.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    TempTreeTest::TearDown();
  }
  std::string Lock() const { return Root() + "/zorvi.lock"; }

  // A holder in a child process: it takes the lock, says so on a pipe and
  // waits to be killed.
  pid_t StartHolder() {
    int rgfd[2];
    EXPECT_EQ(pipe(rgfd), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      long lPid;
      const char ch = AcquireInstanceLock(&lPid) ? 'y' : 'n';
      if (write(rgfd[1], &ch, 1) != 1) _exit(1);
      pause();
      _exit(0);
    }
    close(rgfd[1]);
    char ch = 0;
    EXPECT_EQ(read(rgfd[0], &ch, 1), 1);
    close(rgfd[0]);
    EXPECT_EQ(ch, 'y');
    return pid;
  }
  static void Kill(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }

  std::string m_strOldRuntime;
  bool m_fHadRuntime = false;
};

// Exit status of a child's try: 0 ran, 1 refused naming the holder, 2
// refused naming no one or another.
int TryInChild(pid_t pidHolder) {
  return InChild([pidHolder] {
    long lPid = -1;
    if (AcquireInstanceLock(&lPid)) return 0;
    return lPid == pidHolder ? 1 : 2;
  });
}

TEST_F(InstanceLock, ASecondStartIsRefusedAndNamesTheRunningViewer) {
  const pid_t pid = StartHolder();
  EXPECT_EQ(TryInChild(pid), 1);
  std::ifstream in(Lock());
  long lPidInFile = 0;
  in >> lPidInFile;
  EXPECT_EQ(lPidInFile, pid);
  struct stat st;
  ASSERT_EQ(stat(Lock().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // Killed outright, the holder leaves nothing that blocks the next start.
  Kill(pid);
  EXPECT_EQ(TryInChild(0), 0);
}

TEST_F(InstanceLock, ALockFileThatIsNotTheUsersOwnNeitherBlocksNorIsWritten) {
  struct Case {
    const char* pszWhat;
    std::function<void(const std::string& strLock, const std::string& strOther)> plant;
  };
  const std::vector<Case> rgCase = {
      {"a symbolic link",
       [](const std::string& l, const std::string& o) { ASSERT_EQ(symlink(o.c_str(), l.c_str()), 0); }},
      {"a hard link", [](const std::string& l, const std::string& o) { ASSERT_EQ(link(o.c_str(), l.c_str()), 0); }},
      {"a file others may read",
       [](const std::string& l, const std::string&) {
         std::ofstream(l) << "x";
         ASSERT_EQ(chmod(l.c_str(), 0644), 0);
       }},
      {"a folder", [](const std::string& l, const std::string&) { ASSERT_EQ(mkdir(l.c_str(), 0700), 0); }},
  };
  for (const Case& c : rgCase) {
    SCOPED_TRACE(c.pszWhat);
    std::filesystem::remove_all(Lock());
    const std::string strOther = Root() + "/other";
    std::ofstream(strOther) << "keep";
    ASSERT_EQ(chmod(strOther.c_str(), 0600), 0);
    c.plant(Lock(), strOther);
    // A viewer that took such a file for its lock would block every later
    // start: each start runs.
    const pid_t pid = StartHolder();
    EXPECT_EQ(TryInChild(pid), 0);
    Kill(pid);
    std::ifstream in(strOther);
    std::string strContent;
    in >> strContent;
    EXPECT_EQ(strContent, "keep");
  }
}

}  // namespace
