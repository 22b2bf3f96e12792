// One Zorvi per user: a kernel lock on a file in the user's runtime folder.
// The kernel drops the lock however the holder ends, so a file left behind
// never blocks the next start.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "viewer.h"

bool AcquireInstanceLock() {
  const char* pszRuntime = std::getenv("XDG_RUNTIME_DIR");
  std::string strPath;
  if (pszRuntime && *pszRuntime == '/')
    strPath = std::string(pszRuntime) + "/zorvi.lock";
  else
    strPath = "/tmp/zorvi-" + std::to_string(getuid()) + ".lock";
  // O_NOFOLLOW and the owner test: a lock file planted by another user in a
  // shared folder neither redirects the open nor blocks this user.
  const int fd = open(strPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // no lock to be had: run rather than refuse to start
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_uid != getuid() || !S_ISREG(st.st_mode)) {
    close(fd);
    return true;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  return true;  // the descriptor stays open, and the lock held, until the process ends
}
