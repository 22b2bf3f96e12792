// A temporary directory tree for the tests of files and of the open-file
// dialog. The test runs inside it; the current directory is put back and the
// tree removed when the fixture ends.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_strOldCwd = std::filesystem::current_path().string();
    std::string strTemplate = (std::filesystem::temp_directory_path() / "zorvi-dlg-XXXXXX").string();
    ASSERT_NE(mkdtemp(strTemplate.data()), nullptr);
    m_root = std::filesystem::canonical(strTemplate);
    ASSERT_EQ(chdir(m_root.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(m_strOldCwd.c_str()), 0);
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
  }

  // A file (its directories made as needed), relative to the root.
  void MakeFile(const std::string& strRel, const std::string& strContent = "x") {
    const std::filesystem::path p = m_root / strRel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << strContent;
  }
  void MakeDir(const std::string& strRel) { std::filesystem::create_directories(m_root / strRel); }
  std::string Cwd() const { return std::filesystem::current_path().string(); }
  std::string Root() const { return m_root.string(); }

  std::filesystem::path m_root;
  std::string m_strOldCwd;
};
