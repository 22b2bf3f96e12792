// The open-file dialog's own steps that need no window: the wildcard test,
// the default extension and the change of drive and directory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dlgopen/dlgopen.h"
#include "tests/platform/window/files/tmptree.h"

namespace {

TEST(DlgOpenSteps, FSearchSpecFindsWildcards) {
  EXPECT_TRUE(FSearchSpec("*.rvk"));
  EXPECT_TRUE(FSearchSpec("a?c"));
  EXPECT_TRUE(FSearchSpec("sub\\x*"));
  EXPECT_FALSE(FSearchSpec("FOO.RVK"));
  EXPECT_FALSE(FSearchSpec(""));
}

struct ExtCase {
  std::string name;
  const char* ext;
  std::string expected;
};

TEST(DlgOpenSteps, AddExtGivesBareNamesTheDefaultExtension) {
  const std::string str120(120, 'N');
  const std::string str124(124, 'N');
  const ExtCase rgCase[] = {
      {"FOO", "*.rvk", "FOO.rvk"},
      {"FOO.TXT", "*.rvk", "FOO.TXT"},
      {"FOO.", "*.rvk", "FOO."},
      {"..\\DATA", "*.rvk", "..\\DATA.rvk"},
      {"../DATA", "*.rvk", "../DATA.rvk"},
      {".\\DATA", "*.rvk", ".\\DATA.rvk"},
      {"..\\..\\DATA", "*.rvk", "..\\..\\DATA.rvk"},
      {"SUB.D\\FOO", "*.rvk", "SUB.D\\FOO.rvk"},
      {"SUB\\FOO.X", "*.rvk", "SUB\\FOO.X"},
      {"FOO", "*.TXT", "FOO.TXT"},
      {"FOO", "*.A;*.B", "FOO.A"},
      {"FOO", "*", "FOO"},
      {"FOO", "", "FOO"},
      // A wildcard extension could never name a file.
      {"FOO", "*.*", "FOO"},
      {"FOO", "*.rv?", "FOO"},
      // An extension too long for its buffer is refused, never cut.
      {"FOO", "*.abcdefghijklmnopqrs", "FOO"},
      {"FOO", "*.abcdefghijklmnopqr", "FOO.abcdefghijklmnopqr"},
      // The name buffer takes the extension whole or not at all.
      {str120, "*.rvk", str120 + ".rvk"},
      {str124, "*.rvk", str124},
  };
  for (const ExtCase& c : rgCase) {
    char ach[cchDlgName];
    ASSERT_LT(c.name.size(), sizeof(ach));
    std::strcpy(ach, c.name.c_str());
    AddExt(ach, c.ext);
    EXPECT_EQ(std::string(ach), c.expected) << c.name << " with " << c.ext;
  }
}

using DlgOpenChdirTest = TempTreeTest;

TEST_F(DlgOpenChdirTest, ChangesDriveAndDirectory) {
  MakeDir("sub");
  const std::string strRoot = Root();
  EXPECT_TRUE(CHDIR("sub"));
  EXPECT_EQ(Cwd(), strRoot + "/sub");
  EXPECT_TRUE(CHDIR("C:.."));
  EXPECT_EQ(Cwd(), strRoot);
  // The drive letter in either case; only C: exists.
  EXPECT_TRUE(CHDIR("c:sub"));
  EXPECT_EQ(Cwd(), strRoot + "/sub");
  EXPECT_TRUE(CHDIR("c:.."));
  EXPECT_FALSE(CHDIR("A:."));
  EXPECT_FALSE(CHDIR("a:."));
  EXPECT_FALSE(CHDIR("C:./*.rvk"));
  EXPECT_FALSE(CHDIR("nothere"));
  EXPECT_FALSE(CHDIR(""));
  EXPECT_EQ(Cwd(), strRoot);
}

}  // namespace
