// Runs the batch reporter inside the test program, on files in a temporary
// folder, and gives its exit status, output and diagnostics.
#pragma once
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dump/cli/dump.h"
#include "dump/cli/options.h"
#include "dump/cli/run.h"
#include "dump/cli/scan.h"
#include "tests/builder/builder.h"

struct DUMPOUT {
  int rc;
  std::string strOut;
  std::string strErr;
};

inline std::string ReadBack(int fd) {
  std::string s;
  lseek(fd, 0, SEEK_SET);
  char rgch[65536];
  for (ssize_t n; (n = read(fd, rgch, sizeof rgch)) > 0;) s.append(rgch, static_cast<size_t>(n));
  close(fd);
  return s;
}

// A command line for the reporter (the program name added) and the memory
// files that take its output and diagnostics.
struct DUMPCALL {
  std::vector<std::string> rgArgs;
  std::vector<char*> rgpsz;
  int fdOut, fdErr;
  explicit DUMPCALL(std::vector<std::string> rg) : rgArgs(std::move(rg)) {
    rgArgs.insert(rgArgs.begin(), "zorvi-dump");
    for (std::string& s : rgArgs) rgpsz.push_back(s.data());
    rgpsz.push_back(nullptr);
    fdOut = memfd_create("out", 0);
    fdErr = memfd_create("err", 0);
  }
  int Run() { return DumpToFds(static_cast<int>(rgArgs.size()), rgpsz.data(), fdOut, fdErr); }
  DUMPOUT Result(int rc) { return DUMPOUT{rc, ReadBack(fdOut), ReadBack(fdErr)}; }
};

// zorvi-dump with these arguments.
inline DUMPOUT DumpArgs(std::vector<std::string> rgArgs) {
  DUMPCALL call(std::move(rgArgs));
  return call.Result(call.Run());
}

inline std::vector<std::string> SplitLines(const std::string& s) {
  std::vector<std::string> rg;
  size_t i = 0;
  for (size_t j; (j = s.find('\n', i)) != std::string::npos; i = j + 1) rg.push_back(s.substr(i, j - i));
  if (i < s.size()) rg.push_back(s.substr(i));
  return rg;
}

class DumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string strTemplate = (std::filesystem::temp_directory_path() / "zorvi-dump-XXXXXX").string();
    ASSERT_NE(mkdtemp(strTemplate.data()), nullptr);
    m_strRoot = strTemplate;
  }
  void TearDown() override {
    std::error_code ec;
    // Folders made unreadable by a test are opened again so they can go.
    for (auto it = std::filesystem::recursive_directory_iterator(
             m_strRoot, std::filesystem::directory_options::skip_permission_denied, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ec);
    std::filesystem::remove_all(m_strRoot, ec);
  }
  // Writes a file under the root (folders made as needed); gives its path.
  std::string Put(const std::string& strRel, const mb::Bytes& b) {
    const std::filesystem::path p = std::filesystem::path(m_strRoot) / strRel;
    std::filesystem::create_directories(p.parent_path());
    EXPECT_TRUE(mb::WriteFile(p.string(), b));
    return p.string();
  }
  std::string Path(const std::string& strRel) const { return m_strRoot + "/" + strRel; }

  std::string m_strRoot;
};

// DumpArgs as a user without the rights of root, so that a folder or file
// without read permission cannot be read (the tests may run as root, whom
// permissions do not stop). The tree must be open to all for the rest.
inline DUMPOUT DumpArgsUnprivileged(std::vector<std::string> rgArgs) {
  if (geteuid() != 0) return DumpArgs(std::move(rgArgs));
  DUMPCALL call(std::move(rgArgs));
  const pid_t pid = fork();
  if (pid == 0) {
    constexpr uid_t ID_NOBODY = 65534;
    if (setgroups(0, nullptr) != 0 || setgid(ID_NOBODY) != 0 || setuid(ID_NOBODY) != 0) _exit(99);
    _exit(call.Run());
  }
  int iStatus = 0;
  waitpid(pid, &iStatus, 0);
  return call.Result(WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1);
}
