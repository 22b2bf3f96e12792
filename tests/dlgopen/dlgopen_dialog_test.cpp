// The open-file dialog on the headless screen over a temporary directory
// tree: the tests type, press keys and click as a user would, from the idle
// hook, and read the lists, the fields and the screen between the steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dlgopen/dlgopen.h"
#include "platform/kernel/text.h"
#include "platform/window/headless.h"
#include "platform/window/ui.h"
#include "tests/dlgopen/dlgsteps.h"
#include "tests/platform/window/files/tmptree.h"

namespace {

constexpr DWORD flagsViewer = 0x00094000;  // OF_EXIST, beep if missing, "&Open"

std::string ItemText(HWND hDlg, int id, int i) {
  const LONG cch = SendDlgItemMessage(hDlg, id, LB_GETTEXTLEN, static_cast<WORD>(i), 0);
  if (cch < 0) return "<none>";
  std::string s(static_cast<size_t>(cch) + 1, '\0');
  SendDlgItemMessage(hDlg, id, LB_GETTEXT, static_cast<WORD>(i), reinterpret_cast<LPARAM>(s.data()));
  s.resize(std::strlen(s.c_str()));
  return s;
}

std::vector<std::string> Items(HWND hDlg, int id) {
  std::vector<std::string> rg;
  const LONG c = SendDlgItemMessage(hDlg, id, LB_GETCOUNT, 0, 0);
  for (LONG i = 0; i < c; ++i) rg.push_back(ItemText(hDlg, id, static_cast<int>(i)));
  return rg;
}

std::string Text(HWND hDlg, int id) {
  char ach[512];
  GetDlgItemText(hDlg, id, ach, sizeof(ach));
  return ach;
}

// Selects the list item of that text as the user would, so that the dialog
// hears of it; false when the list holds no such item.
bool ChooseItem(HWND hDlg, int id, const char* pszItem) {
  const LONG i = SendDlgItemMessage(hDlg, id, LB_FINDSTRING, 0xFFFF, reinterpret_cast<LPARAM>(pszItem));
  if (i < 0) return false;
  SetFocus(GetDlgItem(hDlg, id));
  SendDlgItemMessage(hDlg, id, LB_SETCURSEL, static_cast<WORD>(i), 0);
  SendMessage(hDlg, WM_COMMAND, static_cast<WORD>(id), MAKELONG(GetDlgItem(hDlg, id), LBN_SELCHANGE));
  return true;
}

class DlgOpenTest : public TempTreeTest {
 protected:
  void SetUp() override {
    TempTreeTest::SetUp();
    ScreenOpenHeadless(80, 24);
    s_rgStep.clear();
    s_iStep = 0;
    SetIdleHook(RunNextStep);
  }
  void TearDown() override {
    SetIdleHook(nullptr);
    ScreenClose();
    TempTreeTest::TearDown();
  }
  void Step(std::function<void(HWND)> fn) { s_rgStep.push_back(std::move(fn)); }
  // Runs the dialog as the viewer does, with the steps given so far.
  int16_t Run(const char* pszExt = "*.rvk", DWORD flags = flagsViewer, int16_t cb = 127,
              const char* pszTitle = "Open Animation File") {
    const int16_t n = DlgOpenFile(0, pszTitle, flags, pszExt, cb, m_szBuf);
    EXPECT_EQ(s_iStep, s_rgStep.size()) << "the dialog ended before all its steps ran";
    return n;
  }
  char m_szBuf[128] = "";
};

TEST_F(DlgOpenTest, ListsMatchingFilesDirectoriesAndTheDrive) {
  MakeFile("b.rvk");
  MakeFile("a.RVK");
  MakeFile("c.txt");
  MakeFile(".hidden.rvk");
  MakeFile("sub/inner.rvk");
  MakeDir(".git");
  Step([&](HWND hDlg) {
    EXPECT_EQ(Items(hDlg, 102), (std::vector<std::string>{"a.RVK", "b.rvk"}));
    EXPECT_EQ(Items(hDlg, 103), (std::vector<std::string>{"[-c-]", "[..]", "[sub]"}));
    EXPECT_EQ(Text(hDlg, 104), Root());
    EXPECT_EQ(Text(hDlg, 105), "Open Animation File");
    EXPECT_EQ(Text(hDlg, 101), "*.rvk");
    EXPECT_EQ(Text(hDlg, 1), "&Open");
    EXPECT_EQ(GetFocus(), GetDlgItem(hDlg, 101)) << "the name field is the first focus";
    HeadlessKey(VK_ESCAPE);
  });
  EXPECT_EQ(Run(), 0);
}

TEST_F(DlgOpenTest, PicksAFileWithTheKeyboard) {
  MakeFile("alpha.rvk");
  MakeFile("beta.rvk");
  Step([](HWND) {
    HeadlessKey(VK_TAB);  // to the file list
    HeadlessKey(VK_DOWN);
    HeadlessKey(VK_DOWN);
  });
  Step([](HWND hDlg) {
    EXPECT_EQ(GetFocus(), GetDlgItem(hDlg, 102));
    EXPECT_EQ(Text(hDlg, 101), "beta.rvk");
    HeadlessKey(VK_RETURN);
  });
  EXPECT_GT(Run(), 0);
  EXPECT_EQ(std::string(m_szBuf), Root() + "/beta.rvk");
}

TEST_F(DlgOpenTest, PicksAFileWithADoubleClick) {
  MakeFile("alpha.rvk");
  MakeFile("beta.rvk");
  Step([](HWND) {
    const std::vector<std::string> rgRow = HeadlessRows();
    for (size_t row = 0; row < rgRow.size(); ++row) {
      const size_t col = rgRow[row].find("beta.rvk");
      if (col != std::string::npos) {
        HeadlessClick(static_cast<int>(col) + 1, static_cast<int>(row), true);
        return;
      }
    }
    ADD_FAILURE() << "beta.rvk is not on the screen:\n" << HeadlessScreenText();
  });
  EXPECT_GT(Run(), 0);
  EXPECT_EQ(std::string(m_szBuf), Root() + "/beta.rvk");
}

TEST_F(DlgOpenTest, CompletesABareNameAndFindsItWhateverItsCase) {
  MakeFile("foo.rvk");
  Step([](HWND hDlg) {
    TypeName(hDlg, "FOO");
    HeadlessKey(VK_RETURN);
  });
  EXPECT_GT(Run(), 0);
  EXPECT_EQ(std::string(m_szBuf), Root() + "/foo.rvk");  // tried as FOO.rvk, the one match
}

TEST_F(DlgOpenTest, MovesThroughDirectoriesTypedByName) {
  MakeFile("top.rvk");
  MakeFile("sub/inner.rvk");
  Step([](HWND hDlg) {
    TypeName(hDlg, "sub\\");
    HeadlessKey(VK_RETURN);
  });
  Step([&](HWND hDlg) {
    EXPECT_EQ(Cwd(), Root() + "/sub");
    EXPECT_EQ(Text(hDlg, 104), Root() + "/sub");
    EXPECT_EQ(Items(hDlg, 102), std::vector<std::string>{"inner.rvk"});
    EXPECT_EQ(Text(hDlg, 101), "*.rvk");
    TypeName(hDlg, "..");
    HeadlessKey(VK_RETURN);
  });
  Step([&](HWND hDlg) {
    EXPECT_EQ(Cwd(), Root());
    EXPECT_EQ(Items(hDlg, 102), std::vector<std::string>{"top.rvk"});
    HeadlessKey(VK_ESCAPE);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Cwd(), Root()) << "the place reached outlasts the dialog";
}

TEST_F(DlgOpenTest, EntersADirectoryFromTheList) {
  MakeFile("sub/inner.rvk");
  Step([](HWND hDlg) {
    ASSERT_TRUE(ChooseItem(hDlg, 103, "[sub]"));
    EXPECT_EQ(Text(hDlg, 101), "sub");
    HeadlessKey(VK_RETURN);
  });
  Step([&](HWND hDlg) {
    EXPECT_EQ(Cwd(), Root() + "/sub");
    EXPECT_EQ(Items(hDlg, 102), std::vector<std::string>{"inner.rvk"});
    HeadlessKey(VK_ESCAPE);
  });
  EXPECT_EQ(Run(), 0);
}

TEST_F(DlgOpenTest, ANewSpecificationListsAndCompletesNames) {
  MakeFile("foo.rvk");
  MakeFile("FOO.TXT");
  MakeFile("bar.txt");
  Step([](HWND hDlg) {
    TypeName(hDlg, "*.TXT");
    HeadlessKey(VK_RETURN);
  });
  Step([](HWND hDlg) {
    EXPECT_EQ(Items(hDlg, 102), (std::vector<std::string>{"bar.txt", "FOO.TXT"}));
    EXPECT_EQ(Text(hDlg, 101), "*.TXT");
    TypeName(hDlg, "FOO");
    HeadlessKey(VK_RETURN);
  });
  EXPECT_GT(Run(), 0);
  EXPECT_EQ(std::string(m_szBuf), Root() + "/FOO.TXT");
}

TEST_F(DlgOpenTest, SeveralSpecificationsFillOneSortedList) {
  for (const char* psz : {"y.b", "x.a", "W.A", "z.c", "v.B"}) MakeFile(psz);
  Step([](HWND hDlg) {
    TypeName(hDlg, "*.A; *.B");
    HeadlessKey(VK_RETURN);
  });
  Step([](HWND hDlg) {
    EXPECT_EQ(Items(hDlg, 102), (std::vector<std::string>{"v.B", "W.A", "x.a", "y.b"}));
    TypeName(hDlg, "x");
    HeadlessKey(VK_RETURN);
  });
  EXPECT_GT(Run("*.rvk"), 0);
  EXPECT_EQ(std::string(m_szBuf), Root() + "/x.a");  // the first specification's extension
}

TEST_F(DlgOpenTest, DrivesAAndC) {
  MakeFile("sub/inner.rvk");
  ASSERT_EQ(chdir("sub"), 0);
  int cBeeps = 0;
  Step([&](HWND hDlg) {
    cBeeps = HeadlessBeepCount();
    TypeName(hDlg, "A:");  // no drive A: a beep, the place and the lists stay
    HeadlessKey(VK_RETURN);
  });
  Step([&](HWND hDlg) {
    EXPECT_EQ(HeadlessBeepCount(), cBeeps + 1);
    EXPECT_EQ(Cwd(), Root() + "/sub");
    EXPECT_EQ(Text(hDlg, 104), Root() + "/sub");
    EXPECT_EQ(Items(hDlg, 102), std::vector<std::string>{"inner.rvk"});
    EXPECT_EQ(Text(hDlg, 101), "A:");
    // Emptied, so that only a new listing fills them again.
    SendDlgItemMessage(hDlg, 102, LB_RESETCONTENT, 0, 0);
    SendDlgItemMessage(hDlg, 103, LB_RESETCONTENT, 0, 0);
    TypeName(hDlg, "C:");
    HeadlessKey(VK_RETURN);
  });
  Step([&](HWND hDlg) {
    EXPECT_EQ(HeadlessBeepCount(), cBeeps + 1) << "C: relists without a beep";
    EXPECT_EQ(Text(hDlg, 101), "*.rvk");
    EXPECT_EQ(Cwd(), Root() + "/sub");
    EXPECT_EQ(Items(hDlg, 102), std::vector<std::string>{"inner.rvk"});
    EXPECT_EQ(Items(hDlg, 103), (std::vector<std::string>{"[-c-]", "[..]"}));
    HeadlessKey(VK_ESCAPE);
  });
  EXPECT_EQ(Run(), 0);
}

// A separator after a typed name is taken off: media\ is the file
// media.rvk, not a folder media.
TEST_F(DlgOpenTest, ATrailingSeparatorOnANameIsRemoved) {
  MakeFile("media.rvk");
  for (const char* psz : {"media\\", "media/", "MEDIA.RVK\\"}) {
    SCOPED_TRACE(psz);
    s_rgStep.clear();
    s_iStep = 0;
    Step([&](HWND hDlg) {
      TypeName(hDlg, psz);
      HeadlessKey(VK_RETURN);
    });
    EXPECT_GT(Run(), 0);
    EXPECT_EQ(std::string(m_szBuf), Root() + "/media.rvk");
  }
}

TEST_F(DlgOpenTest, TheRootHasNoParentEntry) {
  Step([](HWND hDlg) {
    TypeName(hDlg, "C:\\.");
    HeadlessKey(VK_RETURN);
  });
  Step([&](HWND hDlg) {
    EXPECT_EQ(Cwd(), "/");
    EXPECT_EQ(Text(hDlg, 104), "/");
    const std::vector<std::string> rgDir = Items(hDlg, 103);
    EXPECT_EQ(std::count(rgDir.begin(), rgDir.end(), "[..]"), 0);
    EXPECT_EQ(std::count(rgDir.begin(), rgDir.end(), "[-c-]"), 1);
    HeadlessKey(VK_ESCAPE);
  });
  EXPECT_EQ(Run(), 0);
}

TEST_F(DlgOpenTest, TheRootTypedWithItsSeparatorIsEntered) {
  for (const char* psz : {"/", "\\", "C:\\", "C:/", "/*.rvk", "C:\\*.rvk"}) {
    ASSERT_EQ(chdir(Root().c_str()), 0);
    s_rgStep.clear();
    s_iStep = 0;
    Step([&](HWND hDlg) {
      TypeName(hDlg, psz);
      HeadlessKey(VK_RETURN);
    });
    Step([&](HWND hDlg) {
      EXPECT_EQ(Cwd(), "/") << psz;
      EXPECT_EQ(Text(hDlg, 104), "/") << psz;
      const std::vector<std::string> rgDir = Items(hDlg, 103);
      EXPECT_EQ(std::count(rgDir.begin(), rgDir.end(), "[..]"), 0) << psz << ": the listed directory is the root";
      EXPECT_EQ(Text(hDlg, 101), "*.rvk") << psz;
      HeadlessKey(VK_ESCAPE);
    });
    EXPECT_EQ(Run(), 0) << psz;
  }
}

TEST_F(DlgOpenTest, AFileWithoutExtensionOpensUnderAWildcardExtension) {
  MakeFile("README");
  MakeFile("a.rvk");
  Step([](HWND hDlg) {
    TypeName(hDlg, "*.*");
    HeadlessKey(VK_RETURN);
  });
  Step([](HWND hDlg) {
    EXPECT_EQ(Items(hDlg, 102), (std::vector<std::string>{"a.rvk", "README"}));
    SetFocus(GetDlgItem(hDlg, 102));
    SendDlgItemMessage(hDlg, 102, LB_SETCURSEL, 1, 0);
    SendMessage(hDlg, WM_COMMAND, 102, MAKELONG(GetDlgItem(hDlg, 102), LBN_SELCHANGE));
    EXPECT_EQ(Text(hDlg, 101), "README");
    HeadlessKey(VK_RETURN);
  });
  EXPECT_GT(Run(), 0);
  EXPECT_EQ(std::string(m_szBuf), Root() + "/README");
}

TEST_F(DlgOpenTest, AMissingFileBeepsAndTheDialogStays) {
  MakeFile("there.rvk");
  int cBeeps = 0;
  Step([&](HWND hDlg) {
    cBeeps = HeadlessBeepCount();
    TypeName(hDlg, "nothere");
    HeadlessKey(VK_RETURN);
  });
  Step([&](HWND hDlg) {
    EXPECT_EQ(HeadlessBeepCount(), cBeeps + 1);
    EXPECT_EQ(Text(hDlg, 105), "Open Animation File") << "the dialog is still open";
    HeadlessKey(VK_ESCAPE);
  });
  EXPECT_EQ(Run(), 0);
}

// A name that names no file, with and without the beep option among the
// others: a beep and the dialog stays, or no beep and the dialog ends with
// -1 and hands the name to the caller.
struct MissingCase {
  WORD wOptions;
  bool fBeepAndStay;
};

TEST_F(DlgOpenTest, AMissingNameBeepsOrEndsByTheBeepOption) {
  MakeFile("there.rvk");
  const MissingCase rgCase[] = {
      {DLGOPEN_BEEP_IF_MISSING, true},
      {DLGOPEN_BEEP_IF_MISSING | DLGOPEN_EMPTY_NAME | DLGOPEN_SAVE_BUTTON | DLGOPEN_OPEN_BUTTON, true},
      {0, false},
      {DLGOPEN_EMPTY_NAME | DLGOPEN_SAVE_BUTTON | DLGOPEN_OPEN_BUTTON, false},
  };
  for (const MissingCase& c : rgCase) {
    s_rgStep.clear();
    s_iStep = 0;
    std::strcpy(m_szBuf, "THERE.RVK");
    int cBeeps = 0;
    Step([&](HWND hDlg) {
      cBeeps = HeadlessBeepCount();
      TypeName(hDlg, "MISSING.RVK");
      HeadlessKey(VK_RETURN);
    });
    if (c.fBeepAndStay) {
      Step([&](HWND hDlg) {
        EXPECT_EQ(HeadlessBeepCount(), cBeeps + 1) << c.wOptions;
        EXPECT_EQ(Text(hDlg, 101), "MISSING.RVK") << c.wOptions;
        HeadlessKey(VK_ESCAPE);
      });
    }
    const int16_t n = Run("*.rvk", MAKELONG(OF_EXIST, c.wOptions));
    if (c.fBeepAndStay) {
      EXPECT_EQ(n, 0) << c.wOptions << ": the dialog stayed until cancelled";
      EXPECT_STREQ(m_szBuf, "THERE.RVK") << c.wOptions;
    } else {
      EXPECT_EQ(n, -1) << c.wOptions;
      EXPECT_EQ(HeadlessBeepCount(), cBeeps) << c.wOptions;
      EXPECT_STREQ(m_szBuf, "MISSING.RVK") << c.wOptions;
    }
  }
}

TEST_F(DlgOpenTest, AMissingFileEndsTheDialogWithoutTheBeepOption) {
  Step([](HWND hDlg) {
    TypeName(hDlg, "nothere");
    HeadlessKey(VK_RETURN);
  });
  EXPECT_EQ(Run("*.rvk", MAKELONG(OF_EXIST, 0)), -1);
  EXPECT_STREQ(m_szBuf, "NOTHERE.rvk");
}

TEST_F(DlgOpenTest, CancelGivesZeroAndLeavesTheName) {
  std::strcpy(m_szBuf, "/some/earlier/NAME.RVK");
  Step([](HWND hDlg) {
    EXPECT_EQ(Text(hDlg, 101), "/some/earlier/NAME.RVK");
    SendMessage(hDlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_STREQ(m_szBuf, "/some/earlier/NAME.RVK");
}

// The caller's name is in the name field, selected whole, so that what the
// user types replaces it; the file list selects the file of that name.
struct FirstNameCase {
  const char* name;
  LONG iFile;  // the file list's selection
};

TEST_F(DlgOpenTest, TheFirstNameStartsSelectedWhole) {
  MakeFile("alpha.rvk");
  MakeFile("beta.rvk");
  const FirstNameCase rgCase[] = {
      {"beta.rvk", 1},
      {"/some/earlier/NAME.RVK", LB_ERR},
  };
  for (const FirstNameCase& c : rgCase) {
    s_rgStep.clear();
    s_iStep = 0;
    std::strcpy(m_szBuf, c.name);
    Step([&](HWND hDlg) {
      EXPECT_EQ(Text(hDlg, 101), c.name);
      EXPECT_EQ(GetFocus(), GetDlgItem(hDlg, 101)) << c.name;
      const DWORD dwSel = static_cast<DWORD>(SendDlgItemMessage(hDlg, 101, EM_GETSEL, 0, 0));
      EXPECT_EQ(LOWORD(dwSel), 0) << c.name;
      EXPECT_EQ(HIWORD(dwSel), std::strlen(c.name)) << c.name;
      EXPECT_EQ(SendDlgItemMessage(hDlg, 102, LB_GETCURSEL, 0, 0), c.iFile) << c.name;
      HeadlessType("x");
    });
    Step([&](HWND hDlg) {
      EXPECT_EQ(Text(hDlg, 101), "x") << c.name << ": the typed text replaced the name";
      HeadlessKey(VK_ESCAPE);
    });
    EXPECT_EQ(Run(), 0) << c.name;
  }
}

// The title control shows the caller's title, or its own "Open File" when
// the caller gives none.
struct TitleCase {
  const char* title;
  const char* shown;
};

TEST_F(DlgOpenTest, WithoutATitleTheDialogReadsOpenFile) {
  const TitleCase rgCase[] = {
      {nullptr, "Open File"},
      {"", "Open File"},
      {"Pick a Movie", "Pick a Movie"},
  };
  for (const TitleCase& c : rgCase) {
    s_rgStep.clear();
    s_iStep = 0;
    Step([&](HWND hDlg) {
      EXPECT_EQ(Text(hDlg, 105), c.shown);
      EXPECT_NE(HeadlessScreenText().find(c.shown), std::string::npos) << HeadlessScreenText();
      HeadlessKey(VK_ESCAPE);
    });
    EXPECT_EQ(Run("*.rvk", flagsViewer, 127, c.title), 0) << c.shown;
  }
}

// What a selection in either list puts into the name field: a file by its
// name, a directory without its separator, the drive with ':' and '.'.
struct ChoiceCase {
  int idList;
  const char* item;
  const char* name;
};

TEST_F(DlgOpenTest, ASelectionInTheListsFillsTheName) {
  MakeFile("sub/inner.rvk");
  MakeFile("sub/a.rvk");
  ASSERT_EQ(chdir("sub"), 0);
  const ChoiceCase rgCase[] = {
      {102, "inner.rvk", "inner.rvk"},
      {103, "[..]", ".."},
      {103, "[-c-]", "c:."},
  };
  Step([&](HWND hDlg) {
    for (const ChoiceCase& c : rgCase) {
      ASSERT_TRUE(ChooseItem(hDlg, c.idList, c.item)) << c.item;
      EXPECT_EQ(Text(hDlg, 101), c.name) << c.item;
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hDlg, 1))) << c.item;
    }
    HeadlessKey(VK_ESCAPE);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Cwd(), Root() + "/sub") << "a selection alone moves nowhere";
}

// Choosing the drive entry, then OK: the drive's current folder is listed
// with the file specification, and no beep.
TEST_F(DlgOpenTest, ChoosingTheDriveListsItsCurrentFolder) {
  MakeFile("sub/inner.rvk");
  MakeFile("sub/other.txt");
  ASSERT_EQ(chdir("sub"), 0);
  int cBeeps = 0;
  Step([&](HWND hDlg) {
    cBeeps = HeadlessBeepCount();
    SendDlgItemMessage(hDlg, 102, LB_RESETCONTENT, 0, 0);  // so that the listing shows
    ASSERT_TRUE(ChooseItem(hDlg, 103, "[-c-]"));
    HeadlessKey(VK_RETURN);
  });
  Step([&](HWND hDlg) {
    EXPECT_EQ(HeadlessBeepCount(), cBeeps);
    EXPECT_EQ(Items(hDlg, 102), std::vector<std::string>{"inner.rvk"});
    EXPECT_EQ(Text(hDlg, 104), Root() + "/sub");
    EXPECT_EQ(Text(hDlg, 101), "*.rvk");
    HeadlessKey(VK_ESCAPE);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Cwd(), Root() + "/sub");
}

// While the name field is empty, OK is disabled and neither Enter nor the
// command that a double click posts does anything: no beep, no listing, no
// end.
enum OKWAY { OK_ENTER, OK_POSTED, OK_SENT };

TEST_F(DlgOpenTest, ADisabledOkDoesNothing) {
  MakeFile("a.rvk");
  MakeFile(".rvk");  // what an empty name completed to would find
  for (OKWAY way : {OK_ENTER, OK_POSTED, OK_SENT}) {
    s_rgStep.clear();
    s_iStep = 0;
    int cBeeps = 0;
    Step([&](HWND hDlg) { TypeName(hDlg, ""); });
    Step([&](HWND hDlg) {
      ASSERT_FALSE(IsWindowEnabled(GetDlgItem(hDlg, 1))) << way;
      cBeeps = HeadlessBeepCount();
      if (way == OK_ENTER) HeadlessKey(VK_RETURN);
      if (way == OK_POSTED) PostMessage(hDlg, WM_COMMAND, IDOK, 0);
      if (way == OK_SENT) SendMessage(hDlg, WM_COMMAND, IDOK, 0);
    });
    Step([&](HWND hDlg) {
      EXPECT_EQ(HeadlessBeepCount(), cBeeps) << way;
      EXPECT_EQ(Text(hDlg, 101), "") << way;
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hDlg, 1))) << way;
      EXPECT_EQ(Items(hDlg, 102), std::vector<std::string>{"a.rvk"}) << way;
      EXPECT_EQ(Text(hDlg, 104), Root()) << way;
      EXPECT_EQ(Cwd(), Root()) << way;
      HeadlessKey(VK_ESCAPE);
    });
    EXPECT_EQ(Run(), 0) << way;
  }
}

TEST_F(DlgOpenTest, AnEmptyNameDisablesOk) {
  MakeFile("a.rvk");
  int cBeeps = 0;
  Step([&](HWND hDlg) {
    SelectAllName(hDlg);
    HeadlessKey(VK_DELETE);
  });
  Step([&](HWND hDlg) {
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hDlg, 1)));
    cBeeps = HeadlessBeepCount();
    HeadlessKey(VK_RETURN);  // does nothing
  });
  Step([&](HWND hDlg) {
    EXPECT_EQ(HeadlessBeepCount(), cBeeps);
    EXPECT_EQ(Text(hDlg, 105), "Open Animation File") << "the dialog is still open";
    HeadlessType("a");
  });
  Step([&](HWND hDlg) {
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hDlg, 1)));
    HeadlessKey(VK_RETURN);
  });
  EXPECT_GT(Run(), 0);
  EXPECT_EQ(std::string(m_szBuf), Root() + "/a.rvk");
}

TEST_F(DlgOpenTest, TextsLongerThanTheBuffersAreRefusedNeverCut) {
  const std::string strLong(200, 'N');
  MakeFile(std::string(119, 'N') + ".rvk");  // what a name cut by one would find
  int cBeeps = 0;
  Step([&](HWND hDlg) {
    cBeeps = HeadlessBeepCount();
    TypeName(hDlg, strLong.c_str());
  });
  Step([&](HWND hDlg) {
    EXPECT_EQ(Text(hDlg, 101).size(), 120u) << "typing stops at the caller's size less 7";
    HeadlessKey(VK_RETURN);  // all 120 characters are the name: no such file
  });
  Step([&](HWND hDlg) {
    EXPECT_EQ(HeadlessBeepCount(), cBeeps + 1);
    // A text put into the field beyond what the name buffer holds.
    SetDlgItemText(hDlg, 101, strLong.c_str());
    HeadlessKey(VK_RETURN);
  });
  Step([&](HWND hDlg) {
    EXPECT_EQ(HeadlessBeepCount(), cBeeps + 2);
    // A directory part too long for its buffer.
    TypeName(hDlg, "abcdefghijklmnopqrstuvwxyz\\*.rvk");
    HeadlessKey(VK_RETURN);
  });
  Step([&](HWND hDlg) {
    EXPECT_EQ(HeadlessBeepCount(), cBeeps + 3);
    EXPECT_EQ(Text(hDlg, 101), "abcdefghijklmnopqrstuvwxyz\\*.rvk");
    EXPECT_EQ(Cwd(), Root());
    // A drive with a specification that no longer fits the name buffer.
    SetDlgItemText(hDlg, 101, (std::string(124, 'D') + ":").c_str());
    HeadlessKey(VK_RETURN);
  });
  Step([&](HWND hDlg) {
    EXPECT_EQ(HeadlessBeepCount(), cBeeps + 4);
    HeadlessKey(VK_ESCAPE);
  });
  EXPECT_EQ(Run(), 0);
}

TEST_F(DlgOpenTest, APathTooLongForTheCallerIsRefused) {
  MakeFile("a.rvk");
  int cBeeps = 0;
  Step([&](HWND hDlg) {
    cBeeps = HeadlessBeepCount();
    TypeName(hDlg, "a");
    HeadlessKey(VK_RETURN);
  });
  Step([&](HWND hDlg) {
    EXPECT_EQ(HeadlessBeepCount(), cBeeps + 1);
    HeadlessKey(VK_ESCAPE);
  });
  // The caller's buffer holds fewer characters than the full path.
  EXPECT_EQ(Run("*.rvk", flagsViewer, static_cast<int16_t>(Root().size() + 4)), 0);
}

// The index of the list item of exactly that text, or -1.
LONG ExactItem(HWND hDlg, int id, const std::string& strItem) {
  const std::vector<std::string> rg = Items(hDlg, id);
  const auto it = std::find(rg.begin(), rg.end(), strItem);
  return it == rg.end() ? -1 : static_cast<LONG>(it - rg.begin());
}

// A text of the program as the screen shows it (UTF-8).
std::string ScreenForm(const std::string& str) {
  std::string s;
  for (char ch : str) AppendUtf8(s, Cp1252CodePoint(static_cast<BYTE>(ch)));
  return s;
}

// A double click on the first cell of the text where the screen shows it;
// false when it does not.
bool DoubleClickText(const std::string& strScreen) {
  const std::vector<std::string> rgRow = HeadlessRows();
  for (size_t row = 0; row < rgRow.size(); ++row) {
    const size_t ib = rgRow[row].find(strScreen);
    if (ib == std::string::npos) continue;
    const size_t col = DiskNameCodePoints(std::string_view(rgRow[row]).substr(0, ib)).size();
    HeadlessClick(static_cast<int>(col) + 1, static_cast<int>(row), true);
    return true;
  }
  return false;
}

// Every file the list shows opens. A name that the program's characters
// carry shows as itself; any other shows escaped (\xNN for a byte, \\ for a
// backslash in such a name), so that the PC code page's café cannot be taken
// for the UTF-8 café beside it, nor a real "caf\xe9.rvk" for either. Chosen
// and opened with Enter, double-clicked, or typed as shown, each name opens
// exactly its own file.
TEST_F(DlgOpenTest, EveryListedFileOpensUnderTheNameItShows) {
  struct Case {
    const char* disk;
    const char* shown;
  };
  const Case rgCase[] = {
      {"caf\xC3\xA9.rvk", "caf\xE9.rvk"},                                      // café, UTF-8
      {"caf\xE9.rvk", "caf\\xe9.rvk"},                                         // café in a PC code page: no UTF-8
      {"caf\\xe9.rvk", "caf\\\\xe9.rvk"},                                      // a real backslash, x, e, 9
      {"\xE6\x97\xA5\xE6\x9C\xAC.rvk", "\\xe6\\x97\\xa5\\xe6\\x9c\\xac.rvk"},  // no Windows-1252
      {"a*b?.rvk", "a\\x2ab\\x3f.rvk"},                                        // wildcards in a name
  };
  for (const Case& c : rgCase) MakeFile(c.disk, c.disk);  // each file holds its own disk name
  enum HOW { CHOSEN, DOUBLE_CLICKED, TYPED };
  for (const Case& c : rgCase) {
    for (HOW how : {CHOSEN, DOUBLE_CLICKED, TYPED}) {
      SCOPED_TRACE(std::string(c.shown) + " " + std::to_string(how));
      ASSERT_EQ(chdir(Root().c_str()), 0);
      m_szBuf[0] = '\0';
      s_rgStep.clear();
      s_iStep = 0;
      Step([&](HWND hDlg) {
        const LONG i = ExactItem(hDlg, 102, c.shown);
        ASSERT_GE(i, 0) << "not listed as shown";
        if (how == TYPED) {
          TypeName(hDlg, c.shown);
          HeadlessKey(VK_RETURN);
        } else if (how == DOUBLE_CLICKED) {
          ASSERT_TRUE(DoubleClickText(ScreenForm(c.shown).substr(0, 10)));
        } else {
          SetFocus(GetDlgItem(hDlg, 102));
          SendDlgItemMessage(hDlg, 102, LB_SETCURSEL, static_cast<WORD>(i), 0);
          SendMessage(hDlg, WM_COMMAND, 102, MAKELONG(GetDlgItem(hDlg, 102), LBN_SELCHANGE));
          EXPECT_EQ(Text(hDlg, 101), c.shown);
          EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hDlg, 1)));
          HeadlessKey(VK_RETURN);
        }
      });
      ASSERT_GT(Run(), 0);
      EXPECT_EQ(std::string(m_szBuf), Root() + "/" + c.shown);
      const HFILE hf = _lopen(m_szBuf, READ);
      ASSERT_NE(hf, HFILE_ERROR) << "the chosen name opens a file";
      char ach[64] = {};
      _lread(hf, ach, sizeof(ach) - 1);
      _lclose(hf);
      EXPECT_STREQ(ach, c.disk) << "the file opened is the one chosen";
    }
  }
  // On the screen the UTF-8 café shows as itself, the other as escaped.
  Step([](HWND) {
    const std::string strScreen = HeadlessScreenText();
    EXPECT_NE(strScreen.find("caf\xC3\xA9.rvk"), std::string::npos) << strScreen;
    EXPECT_NE(strScreen.find("caf\\xe9.rvk"), std::string::npos) << strScreen;
    HeadlessKey(VK_ESCAPE);
  });
  s_iStep = 0;
  s_rgStep.erase(s_rgStep.begin(), s_rgStep.end() - 1);
  EXPECT_EQ(Run(), 0);
}

// Typed names with escapes: the letters match without regard to case as
// ever, and the hex digits in either case; the extension is added only to
// a name whose last part has no '.', an escape being part of the name; and
// "\x" with two hex digits is always an escape, so that a folder followed by
// a name beginning so is typed with '/'.
TEST_F(DlgOpenTest, TypedNamesReadTheirEscapes) {
  struct Case {
    const char* typed;
    const char* opened;  // the full path after the root; nullptr: a beep
  };
  MakeFile("caf\xE9.rvk");
  MakeFile("v1.0\xE9");
  MakeFile("sub/xab.rvk");
  const Case rgCase[] = {
      {"CAF\\xE9.RVK", "/caf\\xe9.rvk"}, {"caf\\xe9", "/caf\\xe9.rvk"},    {"v1.0\\xe9", "/v1.0\\xe9"},
      {"sub/xab.rvk", "/sub/xab.rvk"},   {"sub\\XAB.RVK", "/sub/xab.rvk"}, {"sub\\xab.rvk", nullptr},
  };
  for (const Case& c : rgCase) {
    SCOPED_TRACE(c.typed);
    m_szBuf[0] = '\0';
    s_rgStep.clear();
    s_iStep = 0;
    int cBeeps = 0;
    Step([&](HWND hDlg) {
      cBeeps = HeadlessBeepCount();
      TypeName(hDlg, c.typed);
      HeadlessKey(VK_RETURN);
    });
    if (c.opened == nullptr) {
      Step([&](HWND) {
        EXPECT_EQ(HeadlessBeepCount(), cBeeps + 1);
        HeadlessKey(VK_ESCAPE);
      });
      EXPECT_EQ(Run(), 0);
    } else {
      EXPECT_GT(Run(), 0);
      EXPECT_EQ(std::string(m_szBuf), Root() + c.opened);
    }
  }
}

// A folder whose name needs escaping shows escaped in the folder list, by
// the same names as the file list, and is entered when chosen or typed.
TEST_F(DlgOpenTest, EveryListedFolderIsEnteredUnderTheNameItShows) {
  struct Case {
    const char* disk;
    const char* shown;
  };
  const Case rgCase[] = {
      {"d\xE9", "d\\xe9"},
      {"d\\xe9", "d\\\\xe9"},
      {"weird\nname", "weird\\x0aname"},
      {"end\\", "end\\\\"},
  };
  for (const Case& c : rgCase) MakeFile(std::string(c.disk) + "/in.rvk");
  for (const Case& c : rgCase) {
    for (bool fTyped : {false, true}) {
      SCOPED_TRACE(std::string(c.shown) + (fTyped ? " typed" : " chosen"));
      ASSERT_EQ(chdir(Root().c_str()), 0);
      s_rgStep.clear();
      s_iStep = 0;
      Step([&](HWND hDlg) {
        const std::string strItem = std::string("[") + c.shown + "]";
        ASSERT_GE(ExactItem(hDlg, 103, strItem), 0) << "not listed as shown";
        if (fTyped) {
          TypeName(hDlg, (std::string(c.shown) + "\\").c_str());
        } else {
          ASSERT_TRUE(ChooseItem(hDlg, 103, strItem.c_str()));
          EXPECT_EQ(Text(hDlg, 101), c.shown);
        }
        HeadlessKey(VK_RETURN);
      });
      Step([&](HWND hDlg) {
        EXPECT_EQ(Cwd(), Root() + "/" + c.disk);
        EXPECT_EQ(Text(hDlg, 104), Root() + "/" + c.shown);
        EXPECT_EQ(Items(hDlg, 102), std::vector<std::string>{"in.rvk"});
        HeadlessKey(VK_RETURN);  // the name field shows *.rvk: relists
        TypeName(hDlg, "in");
        HeadlessKey(VK_RETURN);
      });
      ASSERT_GT(Run(), 0);
      EXPECT_EQ(std::string(m_szBuf), Root() + "/" + c.shown + "/in.rvk");
    }
  }
}

TEST_F(DlgOpenTest, ANameWithAnEscapeSequenceShowsEscaped) {
  MakeFile("evil\x1B]0;owned\x07\x1B[2J.rvk");
  Step([](HWND hDlg) {
    const std::string strScreen = HeadlessScreenText();
    EXPECT_EQ(strScreen.find('\x1B'), std::string::npos);
    EXPECT_EQ(strScreen.find('\x07'), std::string::npos);
    const bool fEscaped =
        strScreen.find("evil\\x1B") != std::string::npos || strScreen.find("evil\\x1b") != std::string::npos;
    EXPECT_TRUE(fEscaped) << strScreen;
    HeadlessKey(VK_TAB);
    HeadlessKey(VK_DOWN);
  });
  Step([](HWND hDlg) {
    EXPECT_EQ(HeadlessScreenText().find('\x1B'), std::string::npos);
    HeadlessKey(VK_RETURN);
  });
  EXPECT_GT(Run(), 0);
  // The program names the file escaped, and that name opens it.
  EXPECT_EQ(std::string(m_szBuf), Root() + "/evil\\x1b]0;owned\\x07\\x1b[2J.rvk");
  const HFILE hf = _lopen(m_szBuf, READ);
  EXPECT_NE(hf, HFILE_ERROR);
  if (hf != HFILE_ERROR) _lclose(hf);
}

struct OptionCase {
  WORD wOptions;
  const char* okText;
  const char* nameText;
};

TEST_F(DlgOpenTest, OptionsSetTheButtonAndTheNameField) {
  const OptionCase rgCase[] = {
      {0, "Ok", "*.rvk"},
      {DLGOPEN_SAVE_BUTTON, "&Save", "*.rvk"},
      {DLGOPEN_OPEN_BUTTON, "&Open", "*.rvk"},
      {DLGOPEN_SAVE_BUTTON | DLGOPEN_OPEN_BUTTON, "&Open", "*.rvk"},
      {DLGOPEN_EMPTY_NAME, "Ok", ""},
  };
  for (const OptionCase& c : rgCase) {
    s_rgStep.clear();
    s_iStep = 0;
    Step([&](HWND hDlg) {
      EXPECT_EQ(Text(hDlg, 1), c.okText);
      EXPECT_EQ(Text(hDlg, 101), c.nameText);
      HeadlessKey(VK_ESCAPE);
    });
    EXPECT_EQ(Run("*.rvk", MAKELONG(OF_EXIST, c.wOptions)), 0) << c.wOptions;
  }
}

TEST_F(DlgOpenTest, TheEmptyNameOptionEmptiesTheFieldAfterANewSpecification) {
  MakeFile("a.txt");
  Step([](HWND hDlg) {
    HeadlessType("*.txt");
    HeadlessKey(VK_RETURN);
  });
  Step([](HWND hDlg) {
    EXPECT_EQ(Items(hDlg, 102), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(Text(hDlg, 101), "");
    HeadlessType("a");
    HeadlessKey(VK_RETURN);
  });
  EXPECT_GT(Run("*.rvk", MAKELONG(OF_EXIST, DLGOPEN_EMPTY_NAME | DLGOPEN_BEEP_IF_MISSING)), 0);
  EXPECT_EQ(std::string(m_szBuf), Root() + "/a.txt");
}

TEST(DlgOpenTemplate, TheNameFieldTakesTheFocusByTab) {
  const DLGTEMPLATE* t = FindDialogTemplate(0, "DlgOpenBox");
  ASSERT_NE(t, nullptr);
  bool fFound = false;
  for (int i = 0; i < t->cItems; ++i) {
    if (t->rgItems[i].id != 101) continue;
    fFound = true;
    EXPECT_NE(t->rgItems[i].style & WS_TABSTOP, 0u);
  }
  EXPECT_TRUE(fFound);
}

// Files whose names differ only in case: the name typed or picked exactly
// opens exactly that file; a name that matches several only without regard
// to case opens none of them and beeps, as a missing file does.
TEST_F(DlgOpenTest, NamesThatDifferOnlyInCaseOpenTheFileNamed) {
  struct Case {
    const char* pszTyped;
    const char* pszOpened;  // nullptr: a beep, and the dialog stays
  };
  for (const Case& c : std::vector<Case>{{"foo.rvk", "foo.rvk"},
                                         {"FOO.RVK", "FOO.RVK"},
                                         {"Foo.rvk", "Foo.rvk"},
                                         {"foo", "foo.rvk"},
                                         {"Foo", "Foo.rvk"},
                                         {"fOO.rvk", nullptr},
                                         {"FOO", nullptr}}) {
    SCOPED_TRACE(c.pszTyped);
    for (const char* psz : {"foo.rvk", "FOO.RVK", "Foo.rvk"}) MakeFile(psz, psz);
    s_rgStep.clear();
    s_iStep = 0;
    int cBeeps = 0;
    Step([&](HWND hDlg) {
      cBeeps = HeadlessBeepCount();
      TypeName(hDlg, c.pszTyped);
      HeadlessKey(VK_RETURN);
    });
    if (c.pszOpened == nullptr) {
      Step([&](HWND hDlg) {
        EXPECT_EQ(HeadlessBeepCount(), cBeeps + 1);
        HeadlessKey(VK_ESCAPE);
      });
      EXPECT_EQ(Run(), 0);
    } else {
      EXPECT_GT(Run(), 0);
      EXPECT_EQ(std::string(m_szBuf), Root() + "/" + c.pszOpened);
    }
  }
}

TEST_F(DlgOpenTest, AFilePickedFromTheListBesideItsCaseTwinOpensItself) {
  for (const char* psz : {"foo.rvk", "Foo.rvk"}) MakeFile(psz, psz);
  for (const char* pszPick : {"Foo.rvk", "foo.rvk"}) {
    SCOPED_TRACE(pszPick);
    s_rgStep.clear();
    s_iStep = 0;
    Step([&](HWND hDlg) {
      const std::vector<std::string> rg = Items(hDlg, 102);
      const auto it = std::find(rg.begin(), rg.end(), pszPick);
      ASSERT_NE(it, rg.end());
      const LONG i = static_cast<LONG>(it - rg.begin());
      SetFocus(GetDlgItem(hDlg, 102));
      SendDlgItemMessage(hDlg, 102, LB_SETCURSEL, static_cast<WORD>(i), 0);
      SendMessage(hDlg, WM_COMMAND, 102, MAKELONG(GetDlgItem(hDlg, 102), LBN_SELCHANGE));
      EXPECT_EQ(Text(hDlg, 101), pszPick);
      HeadlessKey(VK_RETURN);
    });
    EXPECT_GT(Run(), 0);
    EXPECT_EQ(std::string(m_szBuf), Root() + "/" + pszPick);
  }
}

// A specification in a folder that does not exist: a beep, and the lists,
// the path and the current folder stay as they were.
TEST_F(DlgOpenTest, ASpecificationInAMissingFolderBeepsAndChangesNothing) {
  MakeFile("top.rvk");
  MakeDir("sub");
  for (const char* pszTyped : {"nosuch\\*.rvk", "nosuch/*.rvk", "sub/nosuch/*.rvk", "nosuch\\*.A;*.B"}) {
    SCOPED_TRACE(pszTyped);
    s_rgStep.clear();
    s_iStep = 0;
    int cBeeps = 0;
    std::vector<std::string> rgFiles, rgDirs;
    std::string strPath;
    Step([&](HWND hDlg) {
      cBeeps = HeadlessBeepCount();
      rgFiles = Items(hDlg, 102);
      rgDirs = Items(hDlg, 103);
      strPath = Text(hDlg, 104);
      TypeName(hDlg, pszTyped);
      HeadlessKey(VK_RETURN);
    });
    Step([&](HWND hDlg) {
      EXPECT_EQ(HeadlessBeepCount(), cBeeps + 1);
      EXPECT_EQ(Items(hDlg, 102), rgFiles);
      EXPECT_EQ(Items(hDlg, 103), rgDirs);
      EXPECT_EQ(Text(hDlg, 104), strPath);
      EXPECT_EQ(Cwd(), Root());
      HeadlessKey(VK_ESCAPE);
    });
    EXPECT_EQ(Run(), 0);
  }
}

}  // namespace
