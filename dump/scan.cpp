// Finding what to report: the files named, and the movies in whole folders.
#include "scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include "../platform/text.h"
#include "options.h"
#include "pathlist.h"

// Turns the operands and the paths of list files into one list of items, the operands first and in
// their order, then the lists. A folder is walked with a stack of its own, and its finds are
// gathered apart and sorted by PathLess before they join the list. One set of device and inode
// numbers serves the whole scan, so a folder reached from two operands gives its items only the
// first time. A folder that cannot be read gives both a diagnostic and an item.
bool PathLess(std::string_view a, std::string_view b) {
  const size_t cb = std::min(a.size(), b.size());
  for (size_t i = 0; i < cb; ++i) {
    if (a[i] == b[i]) continue;
    // A slash ranks below every other byte, so what a folder holds stays together: "a/b" comes
    // before "a-b", as -1 is less than 45, though '/' is 47. The casts keep bytes above 0x7F after
    // ASCII where char is signed.
    const int ka = a[i] == '/' ? -1 : static_cast<BYTE>(a[i]);
    const int kb = b[i] == '/' ? -1 : static_cast<BYTE>(b[i]);
    return ka < kb;
  }
  return a.size() < b.size();
}

// Setting bit 0x20 folds the case, so ".RVK" and ".rvk" both pass. The name may be the extension
// alone.
bool HasMovieExtension(std::string_view strPath) {
  if (strPath.size() < 4) return false;
  const std::string_view sv = strPath.substr(strPath.size() - 4);
  return sv[0] == '.' && (sv[1] | 0x20) == 'r' && (sv[2] | 0x20) == 'v' && (sv[3] | 0x20) == 'k';
}

// The size is tested first, so a short buffer is never compared. CB_MOVIE_SNIFF has to be at least
// 16, since the second comparison reads bytes 12 to 15.
bool IsMovieHeader(const BYTE* pb, size_t cb) {
  return cb >= CB_MOVIE_SNIFF && std::memcmp(pb, "RIFF", 4) == 0 && std::memcmp(pb + 12, "cftc", 4) == 0;
}

namespace {
std::string JoinPath(const std::string& strFolder, const char* pszName) {
  std::string s = strFolder;
  if (s.empty() || s.back() != '/') s += '/';
  s += pszName;
  return s;
}

void FolderDiag(std::string* pstrDiag, const std::string& strPath, int iErr) {
  *pstrDiag += "zorvi-dump: cannot read folder " + VisibleDiskName(strPath) + ": " + std::strerror(iErr) + "\n";
}

// Walks the tree under strRoot without following symbolic links, and
// without entering a folder twice (a folder mounted inside itself would
// otherwise never end); appends what it finds to *prg, unsorted.
void ScanFolder(const DUMPOPTIONS& opt, const std::string& strRoot, std::set<std::pair<dev_t, ino_t>>* psetSeen,
                std::vector<DUMPITEM>* prg, std::string* pstrDiag, uint64_t* pcNotRegular) {
  // Folders still to be read. A stack here instead of recursion keeps deep trees off the call
  // stack, and one folder is open at a time.
  std::vector<std::string> rgFolders{strRoot};
  bool fRoot = true;
  while (!rgFolders.empty()) {
    const std::string strFolder = std::move(rgFolders.back());
    rgFolders.pop_back();
    // The root was named by the user and may be a link; below it no link is followed.
    const int fd = open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | (fRoot ? 0 : O_NOFOLLOW));
    fRoot = false;
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
      // Saved before close, which may change errno.
      const int iErr = errno;
      if (fd >= 0) close(fd);
      FolderDiag(pstrDiag, strFolder, iErr);
      prg->push_back(DUMPITEM{strFolder, ITEM_BAD_FOLDER, 0});
      continue;
    }
    // The insertion fails when this folder was read before, by this walk or for an earlier
    // operand. It is then left without an item or a diagnostic.
    if (!psetSeen->insert({st.st_dev, st.st_ino}).second) {
      close(fd);
      continue;
    }
    // Once this succeeds the stream owns fd, and closedir closes it; only the failure below closes
    // fd directly.
    DIR* pdir = fdopendir(fd);
    if (pdir == nullptr) {
      const int iErr = errno;
      close(fd);
      FolderDiag(pstrDiag, strFolder, iErr);
      prg->push_back(DUMPITEM{strFolder, ITEM_BAD_FOLDER, 0});
      continue;
    }
    for (;;) {
      // readdir gives null both at the end and on an error, so errno must be cleared before each
      // call to tell them apart.
      errno = 0;
      const dirent* pde = readdir(pdir);
      if (pde == nullptr) {
        if (errno != 0) {
          FolderDiag(pstrDiag, strFolder, errno);
          // Entries read before the error stay in the list; the folder is added as bad beside
          // them.
          prg->push_back(DUMPITEM{strFolder, ITEM_BAD_FOLDER, 0});
        }
        break;
      }
      const char* pszName = pde->d_name;
      if (std::strcmp(pszName, ".") == 0 || std::strcmp(pszName, "..") == 0) continue;
      std::string strPath = JoinPath(strFolder, pszName);
      struct stat stEntry;
      // Looked up relative to the open folder and without following a link, so a link to a movie
      // counts as not regular.
      if (fstatat(dirfd(pdir), pszName, &stEntry, AT_SYMLINK_NOFOLLOW) != 0) {
        // An entry that cannot even be looked at: try it as a file, so
        // that it is reported as one that cannot be opened.
        prg->push_back(DUMPITEM{std::move(strPath), ITEM_FILE, 0});
        continue;
      }
      if (S_ISDIR(stEntry.st_mode)) {
        rgFolders.push_back(std::move(strPath));
      } else if (S_ISREG(stEntry.st_mode)) {
        // Without fExt every regular file becomes an item, whatever its name; with it, other names
        // are dropped uncounted.
        if (!opt.fExt) {
          prg->push_back(DUMPITEM{std::move(strPath), ITEM_FOUND, static_cast<uint64_t>(stEntry.st_size)});
        } else if (HasMovieExtension(pszName)) {
          prg->push_back(DUMPITEM{std::move(strPath), ITEM_FOUND_EXT, static_cast<uint64_t>(stEntry.st_size)});
        }
      } else if (!opt.fExt || HasMovieExtension(pszName)) {
        ++*pcNotRegular;  // links, FIFOs, devices and sockets are no movies: passed over
      }
    }
    closedir(pdir);
  }
}

// Follows links, unlike the walk. Gives 0 for what is missing or not a regular file, so 0 does not
// mean an empty file for certain.
uint64_t RegularFileSize(const std::string& strPath) {
  struct stat st;
  if (stat(strPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<uint64_t>(st.st_size);
}
}  // namespace

void ScanOperands(const DUMPOPTIONS& opt, std::vector<DUMPITEM>* prgItems, std::string* pstrDiag,
                  SCANTALLY* ptally) {
  SCANTALLY tally;
  std::set<std::pair<dev_t, ino_t>> setSeen;
  const auto add = [&](const std::string& strOperand) {
    struct stat st;
    // stat follows a link, so a link to a folder is walked when named as an operand. Without
    // fRecursive a folder becomes a plain ITEM_FILE of size 0.
    if (opt.fRecursive && stat(strOperand.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      std::vector<DUMPITEM> rgFound;
      ScanFolder(opt, strOperand, &setSeen, &rgFound, pstrDiag, &tally.cNotRegular);
      std::sort(rgFound.begin(), rgFound.end(),
                [](const DUMPITEM& a, const DUMPITEM& b) { return PathLess(a.strPath, b.strPath); });
      for (DUMPITEM& item : rgFound) {
        // The length of the operand at the front of the path: 5 for "films/a.rvk" found under
        // "films".
        item.cchRoot = strOperand.size();
        prgItems->push_back(std::move(item));
      }
    } else {
      prgItems->push_back(DUMPITEM{strOperand, ITEM_FILE, RegularFileSize(strOperand)});
    }
  };
  for (const std::string& strOperand : opt.rgOperands) {
    if (strOperand == "-") {
      struct stat st;
      const bool fRegular = fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode);
      prgItems->push_back(DUMPITEM{strOperand, ITEM_STDIN, fRegular ? static_cast<uint64_t>(st.st_size) : 0});
    } else {
      add(strOperand);
    }
  }
  for (const std::string& strList : opt.rgFilesFrom) {
    std::vector<std::string> rgPaths;
    // An unreadable list only sets the flag; the paths it did yield are still added, and the next
    // lists are read.
    if (!ReadPathList(strList, opt.fNulSeparated, &rgPaths, pstrDiag)) tally.fListUnreadable = true;
    // A "-" inside a list goes through add and so is a file of that name, not standard input.
    for (const std::string& strPath : rgPaths) add(strPath);
  }
  if (ptally) *ptally = tally;
}
