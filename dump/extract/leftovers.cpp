// Clearing out of a movie's folder what its previous manifest listed that
// the new one does not, and temporary files runs left.
#include "dump/extract/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dump/extract/safefs.h"

namespace {
// The names in a folder that setKeep does not hold. The folder is read
// whole before anything in it is removed.
int OtherNames(const FolderHandle& folder, const std::set<std::string>& setKeep, std::set<std::string>* pset) {
  const int fd = openat(folder.Fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  DIR* pdir = fdopendir(fd);
  if (pdir == nullptr) {
    const int iErr = errno;
    close(fd);
    return iErr;
  }
  int iErr = 0;
  for (;;) {
    errno = 0;
    const dirent* pde = readdir(pdir);
    if (pde == nullptr) {
      iErr = errno;
      break;
    }
    const std::string name = pde->d_name;
    if (name != "." && name != ".." && !setKeep.count(name)) pset->insert(name);
  }
  closedir(pdir);
  return iErr;
}

}  // namespace

int RemoveLeftovers(const FolderHandle& folder, const std::set<std::string>& setKeep,
                    const std::set<std::string>& setListed, std::vector<std::string>* prgLeft,
                    std::string* pstrFailed) {
  std::set<std::string> setOthers;  // in byte order: the warnings the same on every file system
  if (const int iErr = OtherNames(folder, setKeep, &setOthers)) return iErr;
  for (const std::string& name : setOthers) {
    if (!setListed.count(name) && !IsLeftTemporary(name)) {
      prgLeft->push_back(name);
      continue;
    }
    const int iErr = unlinkat(folder.Fd(), name.c_str(), 0) == 0 ? 0 : errno;
    if (iErr == 0 || iErr == ENOENT) continue;
    if (iErr == EISDIR) {  // a folder of that name is none of the files listed: it stays
      prgLeft->push_back(name);
      continue;
    }
    *pstrFailed = name;
    return iErr;
  }
  return 0;
}
