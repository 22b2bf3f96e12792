// The file services behind the open-file dialog: wildcards, the names a
// list shows, OpenFile's existence test and the DOS directory services.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/window/files/dosname.h"
#include "platform/window/windows.h"
#include "tests/platform/window/files/tmptree.h"

namespace {

struct SpecCase {
  const char* spec;
  const char* name;
  bool fMatch;
};

TEST(DosWildcard, MatchesAsDosWithoutRegardToCase) {
  const SpecCase rgCase[] = {
      {"*.rvk", "foo.rvk", true},
      {"*.rvk", "FOO.RVK", true},
      {"*.RVK", "foo.rvk", true},
      {"*.rvk", "foo.rvkx", false},
      {"*.rvk", "foo.txt", false},
      {"*.rvk", "rvk", false},
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"*.*", "..", true},
      {"*", "x", true},
      {"*.", "README", true},
      {"*.", "a.b", false},
      {"FOO.*", "foo", true},
      {"FOO.*", "foo.txt", true},
      {"FOO.*", "foobar", false},
      {"?.a", "x.a", true},
      {"?.a", "xy.a", false},
      {"f*o*.t?t", "fxxoyy.txt", true},
      {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {"caf\xC9.rvk", "caf\xE9.rvk", true},  // É and é, Windows-1252
      {"", "x", false},
  };
  for (const SpecCase& c : rgCase)
    EXPECT_EQ(dosname::MatchSpec(c.spec, c.name), c.fMatch) << c.spec << " against " << c.name;
}

struct ListCase {
  const char* disk;
  dosname::Kind kind;
  const char* shown;
};

// Each name shows plainly where the program's characters carry it, and
// escaped otherwise; either way the shown name reads back into exactly the
// disk name's bytes, and no two names show alike.
TEST(DosListName, ShowsEachNameSoThatItReadsBackExactly) {
  using dosname::Kind;
  const ListCase rgCase[] = {
      {"foo.rvk", Kind::File, "foo.rvk"},
      {"caf\xC3\xA9.rvk", Kind::File, "caf\xE9.rvk"},  // café, UTF-8 on disk
      {"caf\xE9.rvk", Kind::File, "caf\\xe9.rvk"},     // café in a PC code page: no UTF-8
      {"caf\\xe9.rvk", Kind::File, "caf\\\\xe9.rvk"},  // a real backslash, x, e, 9
      {"\xE6\x97\xA5\xE6\x9C\xAC.rvk", Kind::File, "\\xe6\\x97\\xa5\\xe6\\x9c\\xac.rvk"},
      {"\xFF.rvk", Kind::File, "\\xff.rvk"},
      {"a*b", Kind::File, "a\\x2ab"},
      {"what?.rvk", Kind::File, "what\\x3f.rvk"},
      {"a\\b", Kind::File, "a\\\\b"},
      {"c:x", Kind::File, "c\\x3ax"},
      {"ab:", Kind::File, "ab\\x3a"},
      {"ab:c", Kind::File, "ab:c"},
      {"[x]", Kind::File, "\\x5bx]"},
      {"[x]", Kind::Dir, "[x]"},
      {"[x]\xFF", Kind::File, "\\x5bx]\\xff"},
      {"weird\nname", Kind::Dir, "weird\\x0aname"},
      {"esc\x1B[2Jname", Kind::File, "esc\\x1b[2Jname"},
      {"c1\xC2\x85", Kind::File, "c1\\xc2\\x85"},  // U+0085, a control character
  };
  std::vector<std::string> rgShown;
  for (const ListCase& c : rgCase) {
    const std::string s = dosname::ListName(c.disk, c.kind);
    EXPECT_EQ(s, c.shown) << c.disk;
    EXPECT_EQ(ProgramToDiskName(s), c.disk) << c.shown;
    if (c.kind == Kind::File) rgShown.push_back(s);
  }
  std::sort(rgShown.begin(), rgShown.end());
  EXPECT_EQ(std::adjacent_find(rgShown.begin(), rgShown.end()), rgShown.end());
}

struct PathCase {
  const char* path;
  size_t iLastSep;
  const char* disk;  // ProgramToDiskName of the whole
};

// In a program path a '\' that begins an escape ("\\", "\x" and two hex
// digits) separates nothing; every other '\' and every '/' does.
TEST(ProgramPath, EscapesAreNoSeparators) {
  constexpr size_t npos = std::string_view::npos;
  const PathCase rgCase[] = {
      {"sub\\caf\\xe9.rvk", 3, "sub\\caf\xE9.rvk"},
      {"caf\\xE9.rvk", npos, "caf\xE9.rvk"},
      {"a\\\\b", npos, "a\\b"},
      {"a\\\\\\b", 3, "a\\\\b"},  // an escaped backslash, then a separator
      {"media\\", 5, "media\\"},
      {"a\\\\", npos, "a\\"},
      {"sub\\xyz", 3, "sub\\xyz"},  // no hex digits: a separator
      {"sub\\XAB", 3, "sub\\XAB"},  // a capital X: a separator
      {"sub\\x00", 3, "sub\\x00"},  // no name holds the byte 0
      {"/tmp/x\\x2fy", 4, "/tmp/x/y"},
      {"x\\x4", 1, "x\\x4"},
  };
  for (const PathCase& c : rgCase) {
    EXPECT_EQ(LastPathSeparator(c.path), c.iLastSep) << c.path;
    EXPECT_EQ(ProgramToDiskName(c.path), c.disk) << c.path;
  }
}

class OpenFileTest : public TempTreeTest {
 protected:
  // OpenFile with OF_EXIST; the full path, or "" when it fails.
  std::string Exist(const std::string& strName, WORD* pErr = nullptr) {
    OFSTRUCT of;
    const HFILE hf = OpenFile(strName.c_str(), &of, OF_EXIST);
    if (pErr) *pErr = of.nErrCode;
    if (hf == HFILE_ERROR) {
      EXPECT_EQ(of.szPathName[0], '\0');
      return "";
    }
    EXPECT_GT(hf, 0);
    return of.szPathName;
  }
};

TEST_F(OpenFileTest, FindsNamesAsTypedOrUpperCased) {
  MakeFile("foo.rvk");
  MakeFile("sub/data.rvk");
  MakeFile("Mixed/Case.Rvk");
  const std::string strRoot = Root();
  EXPECT_EQ(Exist("foo.rvk"), strRoot + "/foo.rvk");
  EXPECT_EQ(Exist("FOO.RVK"), strRoot + "/foo.rvk");
  EXPECT_EQ(Exist("FOO.rvk"), strRoot + "/foo.rvk");
  EXPECT_EQ(Exist("SUB\\DATA.RVK"), strRoot + "/sub/data.rvk");
  EXPECT_EQ(Exist("MIXED/CASE.RVK"), strRoot + "/Mixed/Case.Rvk");
  EXPECT_EQ(Exist(".\\SUB\\..\\FOO.RVK"), strRoot + "/foo.rvk");
  EXPECT_EQ(Exist("C:FOO.RVK"), strRoot + "/foo.rvk");
  std::string strDos = "C:" + strRoot + "\\SUB\\DATA.RVK";
  EXPECT_EQ(Exist(strDos), strRoot + "/sub/data.rvk");
  ASSERT_EQ(chdir("sub"), 0);
  EXPECT_EQ(Exist("..\\FOO.RVK"), strRoot + "/foo.rvk");
}

TEST_F(OpenFileTest, RefusesWhatIsNoSingleExistingFile) {
  MakeFile("foo.rvk");
  MakeFile("Twin.rvk");
  MakeFile("twin.rvk");
  MakeDir("dir.rvk");
  WORD err = 0;
  EXPECT_EQ(Exist("missing.rvk", &err), "");
  EXPECT_EQ(err, 2);
  EXPECT_EQ(Exist("nodir\\foo.rvk", &err), "");
  EXPECT_EQ(err, 3);
  EXPECT_EQ(Exist("A:FOO.RVK", &err), "");
  EXPECT_EQ(err, 15);
  EXPECT_EQ(Exist("DIR.RVK"), "");
  EXPECT_EQ(Exist("*.RVK"), "");
  EXPECT_EQ(Exist("FO?.RVK"), "");
  EXPECT_EQ(Exist(""), "");
  EXPECT_EQ(Exist(".."), "");
  // Two names that differ only in case: as typed each is found, upper-cased
  // neither is guessed.
  EXPECT_EQ(Exist("Twin.rvk"), Root() + "/Twin.rvk");
  EXPECT_EQ(Exist("twin.rvk"), Root() + "/twin.rvk");
  EXPECT_EQ(Exist("TWIN.RVK"), "");
  // This platform never writes.
  OFSTRUCT of;
  EXPECT_EQ(OpenFile("foo.rvk", &of, 0x0001), HFILE_ERROR);
  EXPECT_EQ(OpenFile("foo.rvk", &of, 0x1000), HFILE_ERROR);
}

TEST_F(OpenFileTest, AFifoExistsButGivesNoHandleAndADeviceIsNoFile) {
  ASSERT_EQ(mkfifo("pipe.rvk", 0600), 0);
  EXPECT_EQ(Exist("PIPE.RVK"), Root() + "/pipe.rvk");  // the load then refuses it
  OFSTRUCT of;
  EXPECT_EQ(OpenFile("pipe.rvk", &of, OF_READ), HFILE_ERROR);
  EXPECT_EQ(Exist("/dev/null"), "");
}

TEST_F(OpenFileTest, NamesCrossBetweenDiskAndProgram) {
  MakeFile("caf\xC3\xA9.rvk");                               // café.rvk on disk
  EXPECT_EQ(Exist("CAF\xC9.RVK"), Root() + "/caf\xE9.rvk");  // CAFÉ.RVK, and the path in Windows-1252
  EXPECT_EQ(Exist("caf\xE9.rvk"), Root() + "/caf\xE9.rvk");
  // A directory whose name Windows-1252 cannot hold: the full path names it
  // escaped, and the escaped name is found again.
  MakeFile("\xE6\x97\xA5/a.rvk");
  ASSERT_EQ(chdir("\xE6\x97\xA5"), 0);
  EXPECT_EQ(Exist("A.RVK"), Root() + "/\\xe6\\x97\\xa5/a.rvk");
  ASSERT_EQ(chdir(".."), 0);
  EXPECT_EQ(Exist("\\xe6\\x97\\xa5\\A.RVK"), Root() + "/\\xe6\\x97\\xa5/a.rvk");
  EXPECT_EQ(Exist("\\XE6\\X97\\XA5\\A.RVK"), "") << "a capital X escapes nothing";
}

TEST_F(OpenFileTest, FullPathMustFitTheRecord) {
  // Names that make full paths of 127 and 128 characters.
  const size_t cchRoot = Root().size() + 1;
  ASSERT_LT(cchRoot + 8, 127u);
  const std::string strFits(127 - cchRoot, 'f');
  const std::string strLong(128 - cchRoot, 'g');
  MakeFile(strFits);
  MakeFile(strLong);
  EXPECT_EQ(Exist(strFits).size(), 127u);
  WORD err = 0;
  EXPECT_EQ(Exist(strLong, &err), "");
  EXPECT_NE(err, 0);
}

TEST_F(OpenFileTest, OpensForReadingWithoutExist) {
  MakeFile("data.bin", "hello");
  OFSTRUCT of;
  const HFILE hf = OpenFile("DATA.BIN", &of, OF_READ);
  ASSERT_NE(hf, HFILE_ERROR);
  char ach[8] = {};
  EXPECT_EQ(_lread(hf, ach, sizeof(ach)), 5u);
  EXPECT_STREQ(ach, "hello");
  _lclose(hf);
}

using DosDirTest = TempTreeTest;

TEST_F(DosDirTest, ChangesTheRealCurrentDirectory) {
  MakeDir("sub/deeper");
  MakeDir("caf\xC3\xA9");
  const std::string strRoot = Root();
  EXPECT_EQ(DosGetCurrentDisk(), 2);
  EXPECT_FALSE(DosChangeDir("sub"));
  EXPECT_EQ(Cwd(), strRoot + "/sub");
  EXPECT_FALSE(DosChangeDir("DEEPER\\"));
  EXPECT_EQ(Cwd(), strRoot + "/sub/deeper");
  EXPECT_FALSE(DosChangeDir("..\\.."));
  EXPECT_EQ(Cwd(), strRoot);
  EXPECT_FALSE(DosChangeDir("C:SUB"));
  EXPECT_EQ(Cwd(), strRoot + "/sub");
  EXPECT_FALSE(DosChangeDir((strRoot + "\\CAF\xC9").c_str()));
  EXPECT_EQ(Cwd(), strRoot + "/caf\xC3\xA9");
  EXPECT_FALSE(DosChangeDir("\\"));
  EXPECT_EQ(Cwd(), "/");
  ASSERT_EQ(chdir(strRoot.c_str()), 0);

  for (const char* psz : {"nothere", "sub\\*", "A:\\", "", "C:"}) {
    EXPECT_TRUE(DosChangeDir(psz)) << psz;
    EXPECT_EQ(Cwd(), strRoot) << psz;
  }
}

TEST(DosDisk, OnlyDriveCExists) {
  DosSelectDisk(0);
  EXPECT_EQ(DosGetCurrentDisk(), 2);
  DosSelectDisk(2);
  EXPECT_EQ(DosGetCurrentDisk(), 2);
}

}  // namespace
