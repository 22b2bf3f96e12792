// One Zorvi per user: a record lock on a file in the user's runtime folder.
// The kernel drops the lock however the holder ends (SIGKILL included), so
// a file left behind never blocks the next start.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "viewer/viewer.h"

namespace {

std::string InstanceLockPath() {
  const char* pszRuntime = std::getenv("XDG_RUNTIME_DIR");
  if (pszRuntime && *pszRuntime == '/') return std::string(pszRuntime) + "/zorvi.lock";
  return "/tmp/zorvi-" + std::to_string(getuid()) + ".lock";
}

// Only the user's own plain file counts as the lock: a symbolic link, a
// hard link or a file of another user planted in a shared folder neither
// redirects the open, nor is written, nor blocks this user.
bool FOwnLockFile(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() && st.st_nlink == 1 &&
         (st.st_mode & 07777) == 0600;
}

struct flock WholeFileLock() {
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  return fl;
}

}  // namespace

bool AcquireInstanceLock(long* plPidRunning) {
  *plPidRunning = 0;
  const int fd = open(InstanceLockPath().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // no lock to be had: run rather than refuse to start
  if (!FOwnLockFile(fd)) {
    close(fd);
    return true;
  }
  struct flock fl = WholeFileLock();
  if (fcntl(fd, F_SETLK, &fl) != 0) {
    const bool fHeld = errno == EACCES || errno == EAGAIN;
    if (fHeld) {
      fl = WholeFileLock();
      if (fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK) *plPidRunning = fl.l_pid;
    }
    close(fd);
    return !fHeld;
  }
  // The number of this process, for a reader of the file.
  const std::string strPid = std::to_string(getpid()) + "\n";
  // The lock holds whether or not the number could be written.
  if (ftruncate(fd, 0) == 0) {
    const ssize_t cbWritten = write(fd, strPid.data(), strPid.size());
    (void)cbWritten;
  }
  return true;  // the descriptor stays open, and the lock held, until the process ends
}
