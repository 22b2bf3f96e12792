// Finding what to report: the files named, and the movies in whole folders.
#include "dump/cli/scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "dump/cli/options.h"
#include "dump/cli/pathlist.h"
#include "dump/parallel/pool.h"
#include "platform/kernel/text.h"

namespace {
std::string JoinPath(const std::string& strFolder, const char* pszName) {
  std::string s = strFolder;
  if (s.empty() || s.back() != '/') s += '/';
  s += pszName;
  return s;
}

// The item of a regular file that the scan looked at as st.
DUMPITEM RegularItem(std::string strPath, ITEMKIND kind, const struct stat& st) {
  DUMPITEM item{std::move(strPath), kind, static_cast<uint64_t>(st.st_size)};
  item.look = LookOf(st);
  return item;
}

void FolderDiag(std::string* pstrDiag, const std::string& strPath, int iErr) {
  *pstrDiag += "zorvi-dump: cannot read folder " + VisibleDiskName(strPath) + ": " + std::strerror(iErr) + "\n";
}

// One folder of the walk and what was found in it.
struct FOLDERREAD {
  std::string strPath;
  bool fRoot = false;
  bool fOpened = false;  // dev and ino tell the folder
  dev_t dev = 0;
  ino_t ino = 0;
  int iErr = 0;                           // why it could not be read, whole or to its end
  uint64_t cNotRegular = 0;               // entries that are neither folders nor regular files, passed over
  std::vector<std::string> rgNotRegular;  // their paths, with --summary
  std::vector<DUMPITEM> rgItems;
  std::vector<std::string> rgSubfolders;
  // The walk on one queue: the files and subfolders in the order of their
  // paths (a subfolder's as the path of what lies in it), each an index in
  // rgItems or, for a subfolder, in rgSubfolders, which is in that order.
  std::vector<std::pair<size_t, bool>> rgOrder;
  size_t iFirstSub = 0;  // where the subfolders went in the walk's queue
};

// Puts the files and subfolders of a folder read in the order of their
// paths, a subfolder's path with the '/' that goes before what lies in it,
// so that the folders walked one inside the other, each in that order, give
// the order of all the paths.
void OrderFolder(FOLDERREAD* pf) {
  std::vector<std::string> rgKeys;
  rgKeys.reserve(pf->rgSubfolders.size());
  for (const std::string& str : pf->rgSubfolders) rgKeys.push_back(str + '/');
  const auto path = [&](const std::pair<size_t, bool>& e) -> const std::string& {
    return e.second ? rgKeys[e.first] : pf->rgItems[e.first].strPath;
  };
  pf->rgOrder.clear();
  for (size_t i = 0; i < pf->rgItems.size(); ++i) pf->rgOrder.emplace_back(i, false);
  for (size_t i = 0; i < pf->rgSubfolders.size(); ++i) pf->rgOrder.emplace_back(i, true);
  std::sort(pf->rgOrder.begin(), pf->rgOrder.end(),
            [&](const auto& a, const auto& b) { return PathLess(path(a), path(b)); });
  std::vector<std::string> rgSorted;
  rgSorted.reserve(pf->rgSubfolders.size());
  for (auto& e : pf->rgOrder) {
    if (!e.second) continue;
    rgSorted.push_back(std::move(pf->rgSubfolders[e.first]));
    e.first = rgSorted.size() - 1;
  }
  pf->rgSubfolders = std::move(rgSorted);
}

// Reads one folder: its files and its subfolders. The kind of an entry
// comes with its name; only a regular file (for its size) and an entry of
// unknown kind are looked at. A folder in setSeen, walked already, is not
// read again.
void ReadFolder(const DUMPOPTIONS& opt, const std::set<std::pair<dev_t, ino_t>>& setSeen, FOLDERREAD* pf) {
  // The root was named by the user and may be a link; below it no link is followed.
  const int fd =
      open(pf->strPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | (pf->fRoot ? 0 : O_NOFOLLOW));
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    pf->iErr = errno;
    if (fd >= 0) close(fd);
    return;
  }
  pf->fOpened = true;
  pf->dev = st.st_dev;
  pf->ino = st.st_ino;
  if (setSeen.count({pf->dev, pf->ino})) {
    close(fd);
    return;
  }
  DIR* pdir = fdopendir(fd);
  if (pdir == nullptr) {
    pf->iErr = errno;
    close(fd);
    return;
  }
  for (;;) {
    errno = 0;
    const dirent* pde = readdir(pdir);
    if (pde == nullptr) {
      pf->iErr = errno;
      break;
    }
    const char* pszName = pde->d_name;
    if (std::strcmp(pszName, ".") == 0 || std::strcmp(pszName, "..") == 0) continue;
    if (pde->d_type == DT_DIR) {
      pf->rgSubfolders.push_back(JoinPath(pf->strPath, pszName));
      continue;
    }
    if (pde->d_type != DT_REG && pde->d_type != DT_UNKNOWN) {
      // Links, FIFOs, devices and sockets are no movies: passed over, and counted.
      if (opt.fExt && !HasMovieExtension(pszName)) continue;
      ++pf->cNotRegular;
      if (opt.fSummary) pf->rgNotRegular.push_back(JoinPath(pf->strPath, pszName));
      continue;
    }
    if (opt.fExt && pde->d_type == DT_REG && !HasMovieExtension(pszName)) continue;
    std::string strPath = JoinPath(pf->strPath, pszName);
    struct stat stEntry;
    if (fstatat(dirfd(pdir), pszName, &stEntry, AT_SYMLINK_NOFOLLOW) != 0) {
      // An entry that cannot even be looked at: try it as a file, so
      // that it is reported as one that cannot be opened.
      pf->rgItems.push_back(DUMPITEM{std::move(strPath), ITEM_FILE, 0});
      continue;
    }
    if (S_ISDIR(stEntry.st_mode)) {
      pf->rgSubfolders.push_back(std::move(strPath));
    } else if (S_ISREG(stEntry.st_mode)) {
      if (!opt.fExt) {
        pf->rgItems.push_back(RegularItem(std::move(strPath), ITEM_FOUND, stEntry));
      } else if (HasMovieExtension(pszName)) {
        pf->rgItems.push_back(RegularItem(std::move(strPath), ITEM_FOUND_EXT, stEntry));
      }
    } else if (!opt.fExt || HasMovieExtension(pszName)) {
      ++pf->cNotRegular;  // of unknown kind in the folder, and no regular file
      if (opt.fSummary) pf->rgNotRegular.push_back(std::move(strPath));
    }
  }
  closedir(pdir);
}

// Reads the folders of one depth, each an item of a pool of up to cThreads
// workers; with one worker to be had, on this thread, starting none.
void ReadFolders(const DUMPOPTIONS& opt, const std::set<std::pair<dev_t, ino_t>>& setSeen, std::vector<FOLDERREAD>* prg,
                 size_t cThreads) {
  const size_t cWorkers = std::min(cThreads, prg->size());
  if (cWorkers <= 1) {
    for (FOLDERREAD& f : *prg) ReadFolder(opt, setSeen, &f);
    return;
  }
  WorkPool pool(cWorkers);
  pool.Start(prg->size(), [&](size_t i, size_t) { ReadFolder(opt, setSeen, &(*prg)[i]); });
  pool.Wait();
}

// Adds what the folder f found, but for its files, to the walk's
// findings: its counts, the entries it passed over, and the folder itself
// as an item when it could not be read, which goes before its files.
void TakeFolderHead(FOLDERREAD& f, std::vector<DUMPITEM>* prg, std::vector<std::pair<std::string, int>>* prgBad,
                    uint64_t* pcNotRegular, std::vector<std::string>* prgNotRegular) {
  *pcNotRegular += f.cNotRegular;
  for (std::string& str : f.rgNotRegular) prgNotRegular->push_back(std::move(str));
  if (f.iErr) {
    prgBad->emplace_back(f.strPath, f.iErr);
    prg->push_back(DUMPITEM{f.strPath, ITEM_BAD_FOLDER, 0});
  }
}

// Adds all that the folder f found to the walk's findings.
void TakeFolder(FOLDERREAD& f, std::vector<DUMPITEM>* prg, std::vector<std::pair<std::string, int>>* prgBad,
                uint64_t* pcNotRegular, std::vector<std::string>* prgNotRegular) {
  TakeFolderHead(f, prg, prgBad, pcNotRegular, prgNotRegular);
  for (DUMPITEM& item : f.rgItems) prg->push_back(std::move(item));
}

// The walk depth by depth: the folders of one depth read in parallel, and
// a folder reached twice walked where it is reached first, at the least
// depth and then by path, so that the walk is the same however its
// threads run.
void WalkByDepth(const DUMPOPTIONS& opt, const std::string& strRoot, size_t cThreads,
                 std::set<std::pair<dev_t, ino_t>>* psetSeen, std::vector<DUMPITEM>* prg,
                 std::vector<std::pair<std::string, int>>* prgBad, uint64_t* pcNotRegular,
                 std::vector<std::string>* prgNotRegular) {
  std::vector<FOLDERREAD> rgDepth(1);
  rgDepth[0].strPath = strRoot;
  rgDepth[0].fRoot = true;
  while (!rgDepth.empty()) {
    ReadFolders(opt, *psetSeen, &rgDepth, cThreads);
    std::sort(rgDepth.begin(), rgDepth.end(),
              [](const FOLDERREAD& a, const FOLDERREAD& b) { return PathLess(a.strPath, b.strPath); });
    std::vector<FOLDERREAD> rgNext;
    for (FOLDERREAD& f : rgDepth) {
      if (f.fOpened && !psetSeen->insert({f.dev, f.ino}).second) continue;
      TakeFolder(f, prg, prgBad, pcNotRegular, prgNotRegular);
      for (std::string& strSub : f.rgSubfolders) {
        rgNext.emplace_back();
        rgNext.back().strPath = std::move(strSub);
      }
    }
    rgDepth = std::move(rgNext);
  }
}

// The walk on one set of walkers sharing a queue of folders: a walker takes
// the next folder, reads it, and queues its subfolders. The walkers beside
// the one that runs the walk are workers of the run's pool, lent before it
// starts. A folder walked by
// an earlier operand is passed over; a folder reached twice in this walk
// (mounted in two places, or inside itself) makes the walk give up, false,
// for the walk by depth to settle which path it is walked under.
class QueueWalk {
 public:
  QueueWalk(const DUMPOPTIONS& opt, const std::set<std::pair<dev_t, ino_t>>& setBefore, WorkPool& pool)
      : m_opt(opt), m_setBefore(setBefore), m_pool(pool) {}

  bool Run(const std::string& strRoot) {
    m_dqFolders.emplace_back();
    m_dqFolders.back().strPath = strRoot;
    m_dqFolders.back().fRoot = true;
    m_cPending = 1;
    Walk();
    // No walker is lent once nothing is pending; those lent are done soon.
    std::unique_lock<std::mutex> lock(m_mtx);
    m_cv.wait(lock, [&] { return m_cThreads == 0; });
    return !m_fTwice;
  }
  // After a walk that did not give up: its findings, and the folders it walked.
  void Take(std::set<std::pair<dev_t, ino_t>>* psetSeen, std::vector<DUMPITEM>* prg,
            std::vector<std::pair<std::string, int>>* prgBad, uint64_t* pcNotRegular,
            std::vector<std::string>* prgNotRegular) {
    size_t cItems = prg->size();
    for (const FOLDERREAD& f : m_dqFolders) cItems += f.rgItems.size() + (f.iErr ? 1 : 0);
    prg->reserve(cItems);
    // Each folder in its place among the paths of the folder it lies in:
    // the items come in the order of their paths.
    std::vector<std::pair<size_t, size_t>> rgStack;  // a folder, and the next of its entries to take
    const auto enter = [&](size_t iFolder) {
      FOLDERREAD& f = m_dqFolders[iFolder];
      if (f.fOpened && m_setBefore.contains({f.dev, f.ino})) return;
      TakeFolderHead(f, prg, prgBad, pcNotRegular, prgNotRegular);
      rgStack.emplace_back(iFolder, 0);
    };
    enter(0);
    while (!rgStack.empty()) {
      FOLDERREAD& f = m_dqFolders[rgStack.back().first];
      const size_t iEntry = rgStack.back().second++;
      if (iEntry == f.rgOrder.size()) {
        rgStack.pop_back();
      } else if (f.rgOrder[iEntry].second) {
        enter(f.iFirstSub + f.rgOrder[iEntry].first);
      } else {
        prg->push_back(std::move(f.rgItems[f.rgOrder[iEntry].first]));
      }
    }
    psetSeen->merge(m_setWalked);
  }

 private:
  void Walk() {
    std::unique_lock<std::mutex> lock(m_mtx);
    for (;;) {
      m_cv.wait(lock, [&] { return m_iNext < m_dqFolders.size() || m_cPending == 0 || m_fTwice; });
      if (m_cPending == 0 || m_fTwice) return;
      FOLDERREAD& f = m_dqFolders[m_iNext++];  // a deque's elements stay where they are as it grows
      ++m_cBusy;
      lock.unlock();
      ReadFolder(m_opt, m_setBefore, &f);
      OrderFolder(&f);
      lock.lock();
      --m_cBusy;
      --m_cPending;
      const bool fNew = !f.fOpened || m_setBefore.contains({f.dev, f.ino}) || m_setWalked.insert({f.dev, f.ino}).second;
      if (!fNew) m_fTwice = true;
      const size_t cSub = f.rgSubfolders.size();
      if (fNew && !m_fTwice) {
        f.iFirstSub = m_dqFolders.size();
        for (std::string& strSub : f.rgSubfolders) {
          m_dqFolders.emplace_back();
          m_dqFolders.back().strPath = std::move(strSub);
        }
        m_cPending += cSub;
        f.rgSubfolders.clear();
      }
      // One subfolder this walker reads itself; more are for the others,
      // started as the folders to read outnumber them, this one included.
      if (m_cPending == 0 || m_fTwice || cSub > 1) m_cv.notify_all();
      size_t cLend = 0;
      while (!m_fTwice && m_cThreads + cLend + 1 < m_pool.Workers() &&
             m_dqFolders.size() - m_iNext > m_cThreads + cLend + 1 - m_cBusy)
        ++cLend;
      if (cLend == 0) continue;
      // Lent outside the lock: a worker made (which takes a while) may take
      // a folder while the next is made. They count before they run, so
      // that the end of the walk waits for them.
      m_cThreads += cLend;
      lock.unlock();
      size_t cLent = 0;
      while (cLent < cLend && m_pool.Lend([this] { WalkLent(); })) ++cLent;
      lock.lock();
      if (cLent < cLend) {
        m_cThreads -= cLend - cLent;
        m_cv.notify_all();
      }
    }
  }

  // A walker lent by the pool: it walks while there are folders to read,
  // then goes back to the pool.
  void WalkLent() {
    Walk();
    std::lock_guard<std::mutex> lock(m_mtx);
    --m_cThreads;
    m_cv.notify_all();
  }

  const DUMPOPTIONS& m_opt;
  const std::set<std::pair<dev_t, ino_t>>& m_setBefore;
  WorkPool& m_pool;  // lends the walkers: Workers() at most, the one that runs the walk included
  std::mutex m_mtx;  // guards everything below
  std::condition_variable m_cv;
  std::deque<FOLDERREAD> m_dqFolders;  // every folder met, in the order met
  size_t m_iNext = 0;                  // the next folder to read
  size_t m_cPending = 0;               // folders queued or being read
  size_t m_cBusy = 0;                  // walkers reading a folder
  size_t m_cThreads = 0;               // walkers lent beside it, not yet back
  bool m_fTwice = false;
  std::set<std::pair<dev_t, ino_t>> m_setWalked;
};

// Walks the tree under strRoot without following symbolic links, and
// without entering a folder twice (a folder mounted inside itself would
// otherwise never end); appends what it finds to *prg, unsorted, the
// folders it cannot read to *prgBad, and counts in *pcNotRegular the
// entries passed over as neither folders nor regular files. A walk that
// meets no folder twice needs no order of its own and goes on one queue;
// one that does is walked again depth by depth.
void ScanFolder(const DUMPOPTIONS& opt, const std::string& strRoot, WorkPool& pool,
                std::set<std::pair<dev_t, ino_t>>* psetSeen, std::vector<DUMPITEM>* prg,
                std::vector<std::pair<std::string, int>>* prgBad, uint64_t* pcNotRegular,
                std::vector<std::string>* prgNotRegular) {
  QueueWalk walk(opt, *psetSeen, pool);
  if (walk.Run(strRoot)) return walk.Take(psetSeen, prg, prgBad, pcNotRegular, prgNotRegular);
  WalkByDepth(opt, strRoot, pool.Workers(), psetSeen, prg, prgBad, pcNotRegular, prgNotRegular);
}

// True when the folder strFolder is the folder dev/ino or lies below it,
// at any depth. Its ancestors are reached through "..", which is the parent on
// the disk whatever links or ".." the path took, up to the root of the
// file system, and at most a path's depth of them.
bool FolderIsWithin(const std::string& strFolder, dev_t dev, ino_t ino) {
  constexpr int C_DEPTH_MAX = 4096;
  int fd = open(strFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    if (fd >= 0) close(fd);
    return false;
  }
  bool fWithin = st.st_dev == dev && st.st_ino == ino;
  for (int cDepth = 0; cDepth < C_DEPTH_MAX && !fWithin; ++cDepth) {
    const int fdUp = openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat stUp;
    const bool fUp = fdUp >= 0 && fstat(fdUp, &stUp) == 0 && (stUp.st_dev != st.st_dev || stUp.st_ino != st.st_ino);
    close(fd);
    fd = fdUp;
    if (!fUp) break;
    st = stUp;
    fWithin = st.st_dev == dev && st.st_ino == ino;
  }
  if (fd >= 0) close(fd);
  return fWithin;
}

// The folder a listed file lies in, links resolved, the file's own too;
// "" (no folder) when the file cannot be resolved.
std::string RealFolderOf(const std::string& strPath) {
  char* psz = realpath(strPath.c_str(), nullptr);
  if (psz == nullptr) return "";
  const std::string str(psz);
  free(psz);
  return FolderOfPath(str);
}

}  // namespace

void ScanOperands(const DUMPOPTIONS& opt, std::vector<DUMPITEM>* prgItems, std::string* pstrDiag, SCANTALLY* ptally,
                  WorkPool* ppool) {
  SCANTALLY tally;
  std::unique_ptr<WorkPool> ppoolOwn;
  const auto pool = [&]() -> WorkPool& {
    if (ppool == nullptr) ppool = (ppoolOwn = std::make_unique<WorkPool>(RunWorkers(opt))).get();
    return *ppool;
  };
  std::set<std::pair<dev_t, ino_t>> setSeen;
  // The folder the chunks are extracted into holds the files of this run
  // and of the runs before: it counts as walked already.
  struct stat stExtract;
  const bool fExtractFolder = opt.fRecursive && !opt.extract.strDir.empty() &&
                              stat(opt.extract.strDir.c_str(), &stExtract) == 0 && S_ISDIR(stExtract.st_mode);
  if (fExtractFolder) setSeen.insert({stExtract.st_dev, stExtract.st_ino});
  // With fRecursive a list stands for a walk (find -type f -print0): its
  // regular files are taken as the walk takes the files it finds.
  const auto add = [&](const std::string& strOperand, bool fListed) {
    struct stat st;
    const bool fStat = opt.fRecursive && stat(strOperand.c_str(), &st) == 0;
    if (fStat && fListed && S_ISREG(st.st_mode)) {
      // A file of an extraction is left out, as the walk leaves it out.
      if (fExtractFolder && FolderIsWithin(RealFolderOf(strOperand), stExtract.st_dev, stExtract.st_ino)) return;
      if (!opt.fExt || HasMovieExtension(strOperand))
        prgItems->push_back(RegularItem(strOperand, opt.fExt ? ITEM_FOUND_EXT : ITEM_FOUND, st));
    } else if (fStat && S_ISDIR(st.st_mode)) {
      if (fExtractFolder && st.st_dev == stExtract.st_dev && st.st_ino == stExtract.st_ino) {
        *pstrDiag += "zorvi-dump: not walked: " + VisibleDiskName(strOperand) + " is the folder of --extract\n";
        return;
      }
      if (fExtractFolder && FolderIsWithin(strOperand, stExtract.st_dev, stExtract.st_ino)) {
        *pstrDiag += "zorvi-dump: not walked: " + VisibleDiskName(strOperand) + " lies in the folder of --extract\n";
        return;
      }
      ++tally.cWalkedFolders;
      std::vector<DUMPITEM> rgFound;
      std::vector<std::pair<std::string, int>> rgBad;
      std::vector<std::string> rgNotRegular;
      ScanFolder(opt, strOperand, pool(), &setSeen, &rgFound, &rgBad, &tally.cNotRegular, &rgNotRegular);
      tally.rgRoots.push_back(strOperand);
      // The walk on one queue gives its files in order already.
      const auto less = [](const DUMPITEM& a, const DUMPITEM& b) { return PathLess(a.strPath, b.strPath); };
      if (!std::is_sorted(rgFound.begin(), rgFound.end(), less)) std::sort(rgFound.begin(), rgFound.end(), less);
      std::sort(rgNotRegular.begin(), rgNotRegular.end(), PathLess);
      for (std::string& str : rgNotRegular) {
        const auto it =
            std::lower_bound(rgFound.begin(), rgFound.end(), str,
                             [](const DUMPITEM& item, const std::string& s) { return PathLess(item.strPath, s); });
        tally.rgNotRegular.push_back(
            NOTREGULAR{prgItems->size() + static_cast<size_t>(it - rgFound.begin()), std::move(str)});
      }
      std::sort(rgBad.begin(), rgBad.end(), [](const auto& a, const auto& b) { return PathLess(a.first, b.first); });
      for (const auto& [strPath, iErr] : rgBad) FolderDiag(pstrDiag, strPath, iErr);
      for (DUMPITEM& item : rgFound) item.cchRoot = strOperand.size();
      if (prgItems->empty())
        *prgItems = std::move(rgFound);
      else
        prgItems->insert(prgItems->end(), std::make_move_iterator(rgFound.begin()),
                         std::make_move_iterator(rgFound.end()));
    } else if ((fStat || (!opt.fRecursive && stat(strOperand.c_str(), &st) == 0)) && S_ISREG(st.st_mode)) {
      prgItems->push_back(RegularItem(strOperand, ITEM_FILE, st));
    } else {
      prgItems->push_back(DUMPITEM{strOperand, ITEM_FILE, 0});
    }
  };
  for (const std::string& strOperand : opt.rgOperands) {
    if (strOperand == "-") {
      struct stat st;
      const bool fRegular = fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode);
      prgItems->push_back(DUMPITEM{strOperand, ITEM_STDIN, fRegular ? static_cast<uint64_t>(st.st_size) : 0});
    } else {
      add(strOperand, false);
    }
  }
  for (const std::string& strList : opt.rgFilesFrom) {
    std::vector<std::string> rgPaths;
    if (!ReadPathList(strList, opt.fNulSeparated, &rgPaths, pstrDiag)) tally.fListUnreadable = true;
    for (const std::string& strPath : rgPaths) add(strPath, true);
  }
  if (ptally) *ptally = tally;
}

bool ScanMayMeet(const DUMPOPTIONS& opt, const std::string& strPath) {
  if (!opt.fRecursive) return false;
  if (!opt.rgFilesFrom.empty()) return true;  // the folders of a list are known once it is read
  const std::string strFolder = FolderOfPath(strPath);
  for (const std::string& strOperand : opt.rgOperands) {
    struct stat st;
    if (strOperand != "-" && stat(strOperand.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
        FolderIsWithin(strFolder, st.st_dev, st.st_ino))
      return true;
  }
  return false;
}
