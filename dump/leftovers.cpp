// Reading the previous manifest of a movie's folder, and clearing out what
// it listed that the new one does not.
#include "leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "jsonread.h"
#include "safefs.h"

namespace {
// The file names of the "outputs" of one entry, or of one salvaged chunk,
// that setThere holds.
bool ReadOutputs(JsonReader* pjr, const std::set<std::string>& setThere, std::set<std::string>* pset) {
  return pjr->Object([&](const std::string& strKey) {
    if (strKey != "outputs") return pjr->Skip();
    return pjr->Array([&] {
      return pjr->Object([&](const std::string& strOutKey) {
        if (strOutKey != "file") return pjr->Skip();
        std::string strFile;
        if (!pjr->String(&strFile)) return false;
        if (setThere.count(strFile)) pset->insert(std::move(strFile));
        return true;
      });
    });
  });
}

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

// The names of setThere that the manifest of that name in folder lists as
// outputs; none when there is no such file or it is no manifest. Only
// names that are there are kept, however many the manifest lists.
std::set<std::string> ListedFiles(const FolderHandle& folder, const std::string& manifest,
                                  const std::set<std::string>& setThere) {
  std::set<std::string> set;
  if (manifest.empty() || setThere.empty()) return set;
  const int fd = openat(folder.Fd(), manifest.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return set;
  struct stat st;
  void* pv = MAP_FAILED;
  // Mapped, not read: a manifest of many chunks takes no memory of its own.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    pv = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (pv == MAP_FAILED) return set;
  const std::string_view sv(static_cast<const char*>(pv), static_cast<size_t>(st.st_size));
  JsonReader jr(sv);
  const bool fManifest = jr.Object([&](const std::string& strKey) {
    if (strKey != "entries" && strKey != "salvaged_chunks") return jr.Skip();
    return jr.Array([&] { return ReadOutputs(&jr, setThere, &set); });
  });
  munmap(pv, static_cast<size_t>(st.st_size));
  if (!fManifest) set.clear();
  return set;
}
}  // namespace

int RemoveLeftovers(const FolderHandle& folder, const std::set<std::string>& setKeep, const std::string& strManifest,
                    std::vector<std::string>* prgLeft, std::string* pstrFailed) {
  std::set<std::string> setOthers;  // in byte order: the warnings the same on every file system
  if (const int iErr = OtherNames(folder, setKeep, &setOthers)) return iErr;
  const std::set<std::string> setRemove = ListedFiles(folder, strManifest, setOthers);
  for (const std::string& name : setOthers) {
    if (!setRemove.count(name) && !IsLeftTemporary(name)) {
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
