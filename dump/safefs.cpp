// Folders and files made by handle, files written under a temporary name.
#include "safefs.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {
constexpr int O_FOLDER = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;
std::atomic<uint64_t> g_cTemp{0};  // numbers the temporary names of a process
const std::string g_strTempPrefix = ".zorvi-" + std::to_string(getpid()) + "-";

int MakeAndOpen(int fdParent, const char* pszName, int flags, FolderHandle* pfolder) {
  if (mkdirat(fdParent, pszName, 0777) != 0 && errno != EEXIST) return errno;
  const int fd = openat(fdParent, pszName, flags);
  if (fd < 0) return errno;
  *pfolder = FolderHandle(fd);
  return 0;
}
}  // namespace

FolderHandle& FolderHandle::operator=(FolderHandle&& o) noexcept {
  if (this != &o) {
    if (m_fd >= 0) close(m_fd);
    m_fd = o.m_fd;
    o.m_fd = -1;
  }
  return *this;
}

FolderHandle::~FolderHandle() {
  if (m_fd >= 0) close(m_fd);
}

int OpenUserFolder(const std::string& strPath, FolderHandle* pfolder) {
  return MakeAndOpen(AT_FDCWD, strPath.c_str(), O_FOLDER & ~O_NOFOLLOW, pfolder);
}

int OpenSubfolder(const FolderHandle& parent, const std::string& name, FolderHandle* pfolder) {
  return MakeAndOpen(parent.Fd(), name.c_str(), O_FOLDER, pfolder);
}

NewFile::~NewFile() { Discard(); }

void NewFile::Discard() {
  if (m_fd < 0) return;
  close(m_fd);
  unlinkat(m_fdDir, m_strTemp.c_str(), 0);
  m_fd = -1;
}

int NewFile::Create(const FolderHandle& folder, const std::string& name) {
  Discard();
  m_fdDir = folder.Fd();
  m_strName = name;
  for (;;) {
    // A name no chunk file has: those begin with a digit, or are manifest.json.
    m_strTemp = g_strTempPrefix + std::to_string(g_cTemp++) + ".tmp";
    m_fd = openat(m_fdDir, m_strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (m_fd >= 0) return 0;
    if (errno != EEXIST) return errno;
  }
}

int NewFile::Write(std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(m_fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    bytes = bytes.subspan(static_cast<size_t>(n));
  }
  return 0;
}

int NewFile::Commit(bool fReplace) {
  // A failed close can be the first word of a full disk.
  const int iClose = close(m_fd);
  m_fd = -1;
  int iErr = iClose != 0 ? errno : 0;
  if (iErr == 0) {
    const int r = fReplace ? renameat(m_fdDir, m_strTemp.c_str(), m_fdDir, m_strName.c_str())
                           : renameat2(m_fdDir, m_strTemp.c_str(), m_fdDir, m_strName.c_str(), RENAME_NOREPLACE);
    if (r == 0) return 0;
    iErr = errno;
    // A file system without the exclusive rename: a new link fails as well
    // when the name is taken.
    if (!fReplace && iErr == EINVAL) {
      iErr = linkat(m_fdDir, m_strTemp.c_str(), m_fdDir, m_strName.c_str(), 0) == 0 ? 0 : errno;
    }
  }
  unlinkat(m_fdDir, m_strTemp.c_str(), 0);
  return iErr;
}
