// The catalog of a run. What the catalog held of each file when the run
// began is read at once, so that the workers tell an unchanged file without
// a query. The workers make the rows of their files (the JSON of the
// entries, the digests of the chunks) and queue them; one thread of the
// catalog's own writes them, so no worker waits for the database but when
// the queue has reached its bound.
#include "dump/catalog/catalog.h"

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "dump/catalog/catalog_rows.h"
#include "dump/catalog/catalog_store.h"
#include "dump/entries/slices.h"
#include "dump/formats/writer.h"
#include "dump/item/item.h"
#include "dump/item/result.h"

namespace {
// The bytes of rows queued at most before a worker waits; as many again
// may be in the writing thread's hands.
constexpr size_t CB_QUEUE_MAX = 4 * 1024 * 1024;
constexpr size_t C_SEEN_AT_ONCE = 4096;

constexpr char k_szReading[] = "reading";
constexpr char k_szNotMovie[] = "not a movie";

// What the catalog held of a file when the run began.
struct KNOWNFILE {
  int64_t id = 0;
  bool fStat = false;
  CATALOGSTAT st;
  bool fRetry = false;     // reading, or could not be opened: always read again
  bool fNotMovie = false;  // found in a folder and no movie
  bool fDigest = false;    // recorded with its SHA-256
};

// A piece of work for the writing thread: a file unchanged, the entries of
// a file, and its row once the last of them is in.
struct WORK {
  enum KIND { SEEN, ENTRIES, FILE } kind;
  uint64_t idWork = 0;  // tells the pieces of one file from those of the others
  bool fKnown = false;  // the catalog held the file
  std::string strRecords;
  FILEROW row;                    // FILE; for ENTRIES its path alone
  std::vector<int64_t> rgidSeen;  // SEEN: the rows of the files unchanged
};
}  // namespace

void FolderPathRange(const std::string& strFolder, std::string* pstrFirst, std::string* pstrEnd) {
  *pstrFirst = strFolder;
  if (pstrFirst->empty() || pstrFirst->back() != '/') *pstrFirst += '/';
  *pstrEnd = *pstrFirst;
  pstrEnd->back() = '/' + 1;
}

struct Catalog::STATE {
  CATALOGOPTIONS opt;
  bool fHash = false;
  CatalogStore store;                                   // the writing thread's alone once it runs
  std::unordered_map<std::string, KNOWNFILE> mapKnown;  // read only once the run has begun
  std::atomic<uint64_t> idWorkNext{1};
  std::atomic<bool> fFailed{false};
  std::atomic<int64_t> cRead{0}, cUnchanged{0};

  std::mutex mtx;  // guards the queue
  std::condition_variable cvWork, cvRoom;
  std::deque<WORK> queue;
  size_t cbQueued = 0;
  bool fEnd = false;
  std::thread thrWriter;
  std::thread thrLoad;  // opens the catalog and reads what it holds while the operands are scanned
  bool fLoaded = false, fLoadOk = false;
  std::string strLoadError;

  void Queue(WORK&& work) {
    std::unique_lock<std::mutex> lock(mtx);
    cvRoom.wait(lock, [&] { return cbQueued < CB_QUEUE_MAX || fFailed; });
    cbQueued += work.strRecords.size();
    queue.push_back(std::move(work));
    if (queue.size() == 1) cvWork.notify_one();  // the writing thread may wait for it
  }
  void Load(const std::string& strPath);
  const KNOWNFILE* Match(const DUMPITEM& item, const CATALOGSTAT& st) const;
  void Write();
  void Do(WORK& work, std::unordered_map<uint64_t, int64_t>* pmapInProgress, std::vector<int64_t>* prgidSeen);
};

// The writing thread takes all the work queued at once, so that the
// workers and it rarely wake each other; the ids of the rows of files
// whose entries come in pieces are kept until their row is in.
void Catalog::STATE::Write() {
  std::unordered_map<uint64_t, int64_t> mapInProgress;
  std::vector<int64_t> rgidSeen;  // the files unchanged, written together
  std::deque<WORK> queueTaken;    // all the work queued, taken at once
  for (;;) {
    size_t cbTaken = 0;
    {
      std::unique_lock<std::mutex> lock(mtx);
      cvWork.wait(lock, [&] { return !queue.empty() || fEnd; });
      if (queue.empty()) break;
      queueTaken.swap(queue);
    }
    for (; !queueTaken.empty(); queueTaken.pop_front()) {
      WORK& work = queueTaken.front();
      cbTaken += work.strRecords.size();
      Do(work, &mapInProgress, &rgidSeen);
    }
    std::lock_guard<std::mutex> lock(mtx);
    const bool fWasFull = cbQueued >= CB_QUEUE_MAX;
    cbQueued -= cbTaken;
    if (fFailed) {
      queue.clear();
      cbQueued = 0;
    }
    if (fWasFull || fFailed) cvRoom.notify_all();
  }
  store.Seen(std::move(rgidSeen));
}

// One piece of work, then the end of the batch when it is full.
void Catalog::STATE::Do(WORK& work, std::unordered_map<uint64_t, int64_t>* pmapInProgress,
                        std::vector<int64_t>* prgidSeen) {
  if (work.kind == WORK::SEEN) {
    prgidSeen->insert(prgidSeen->end(), work.rgidSeen.begin(), work.rgidSeen.end());
    if (prgidSeen->size() < C_SEEN_AT_ONCE) return;
    store.Seen(std::move(*prgidSeen));
    prgidSeen->clear();
  } else {
    const auto it = pmapInProgress->find(work.idWork);
    int64_t idFile = it == pmapInProgress->end() ? 0 : it->second;
    if (work.kind == WORK::ENTRIES && !idFile)
      idFile = (*pmapInProgress)[work.idWork] = store.BeginFile(work.row.strPath, work.fKnown);
    else if (work.kind == WORK::FILE && !idFile)
      idFile = store.PutFile(work.row, work.fKnown);
    if (idFile) store.InsertEntries(idFile, work.strRecords);
    if (work.kind == WORK::FILE && it != pmapInProgress->end()) {
      store.EndFile(idFile, work.row);
      pmapInProgress->erase(it);
    }
  }
  store.EndOfWork();
  if (store.Failed()) fFailed = true;
}

Catalog::Catalog() : m_pState(std::make_unique<STATE>()) {}

Catalog::~Catalog() {
  STATE& s = *m_pState;
  if (s.thrLoad.joinable()) s.thrLoad.join();
  if (!s.thrWriter.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(s.mtx);
    s.fEnd = true;
    s.cvWork.notify_one();
  }
  s.thrWriter.join();
}

void Catalog::Load(const std::string& strPath) {
  STATE& s = *m_pState;
  if (s.thrLoad.joinable() || s.fLoaded) return;
  s.thrLoad = std::thread([&s, strPath] { s.Load(strPath); });
}

void Catalog::STATE::Load(const std::string& strPath) {
  const auto known = [&](const STOREDFILE& file) {
    KNOWNFILE k;
    k.id = file.id;
    k.fStat = file.fStat;
    k.st = file.st;
    k.fRetry = file.strStatus == k_szReading || file.strStatus == StatusText(FILE_CANNOT_OPEN);
    k.fNotMovie = file.strStatus == k_szNotMovie;
    k.fDigest = file.fDigest;
    mapKnown.emplace(std::string(file.strPath), k);
  };
  fLoadOk = store.Load(strPath, known, &strLoadError);
  fLoaded = true;
}

bool Catalog::Open(const CATALOGOPTIONS& opt, bool fHash, std::string* pstrError) {
  STATE& s = *m_pState;
  if (s.thrLoad.joinable())
    s.thrLoad.join();
  else if (!s.fLoaded)
    s.Load(opt.strPath);
  s.opt = opt;
  s.fHash = fHash;
  if (!s.fLoadOk) return *pstrError = s.strLoadError, false;
  if (!s.store.Begin(opt, pstrError)) return false;
  s.thrWriter = std::thread([&s] { s.Write(); });
  return true;
}

// The file the catalog holds as item is, looked at as st; null when it is
// to be read.
const KNOWNFILE* Catalog::STATE::Match(const DUMPITEM& item, const CATALOGSTAT& st) const {
  if (opt.fRescan || !st.fStat) return nullptr;
  const auto it = mapKnown.find(item.strPath);
  if (it == mapKnown.end()) return nullptr;
  const KNOWNFILE& k = it->second;
  if (!k.fStat || k.fRetry || k.st.dev != st.dev || k.st.ino != st.ino || k.st.size != st.size ||
      k.st.mtimeNs != st.mtimeNs)
    return nullptr;
  // A file named, or found by its name, is reported whatever it holds.
  if (k.fNotMovie && item.kind != ITEM_FOUND) return nullptr;
  if (fHash && !k.fDigest && !k.fNotMovie) return nullptr;
  return &k;
}

void Catalog::FindUnchanged(const std::vector<DUMPITEM>& rgItems, std::vector<bool>* pfUnchanged) {
  STATE& s = *m_pState;
  pfUnchanged->assign(rgItems.size(), false);
  WORK work{WORK::SEEN};
  for (size_t i = 0; i < rgItems.size(); ++i) {
    const KNOWNFILE* pk = rgItems[i].look.fStat ? s.Match(rgItems[i], rgItems[i].look) : nullptr;
    if (pk == nullptr) continue;
    (*pfUnchanged)[i] = true;
    work.rgidSeen.push_back(pk->id);
    // The writing thread records the first files seen while the others are told.
    if (work.rgidSeen.size() < C_SEEN_AT_ONCE) continue;
    s.cUnchanged += static_cast<int64_t>(work.rgidSeen.size());
    s.Queue(std::move(work));
    work = WORK{WORK::SEEN};
  }
  if (work.rgidSeen.empty()) return;
  s.cUnchanged += static_cast<int64_t>(work.rgidSeen.size());
  s.Queue(std::move(work));
}

bool Catalog::Unchanged(const DUMPITEM& item, CATALOGSTAT* pst) {
  STATE& s = *m_pState;
  *pst = CATALOGSTAT{};
  if (item.kind == ITEM_STDIN || item.kind == ITEM_BAD_FOLDER) return false;
  struct stat st;
  if (item.look.fStat)
    *pst = item.look;
  else if (stat(item.strPath.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    *pst = LookOf(st);
  const KNOWNFILE* pk = s.Match(item, *pst);
  if (pk == nullptr) return false;
  WORK work{WORK::SEEN};
  work.rgidSeen.push_back(pk->id);
  s.Queue(std::move(work));
  ++s.cUnchanged;
  return true;
}

void Catalog::Record(WorkPool& pool, const DUMPITEM& item, const CATALOGSTAT& st, HPBYTE hpFile,
                     const FILEREPORT& file) {
  STATE& s = *m_pState;
  if (s.fFailed) return;
  const uint64_t idWork = s.idWorkNext++;
  const bool fKnown = s.mapKnown.contains(item.strPath);
  std::string strRecords;
  if (file.cEntries) {
    // The pieces of a movie of very many entries go on as they are made.
    const auto queue = [&](std::string* ps) {
      WORK work{WORK::ENTRIES, idWork, fKnown, std::move(*ps)};
      ps->clear();
      work.row.strPath = item.strPath;
      s.Queue(std::move(work));
    };
    const std::unique_ptr<ReportWriter> pwriter = MakeCatalogRowWriter(hpFile);
    ReportEntries(pool, *pwriter, hpFile, file, nullptr, file.cEntries, &strRecords, queue);
  }
  const FILERESULT& res = *file.pres;
  WORK work{WORK::FILE, idWork, fKnown, std::move(strRecords)};
  FILEROW& row = work.row;
  row.strPath = item.strPath;
  row.st = st;
  row.fSize = st.fStat || file.status == FILE_LOADED || file.status == FILE_CORRUPT;
  row.size = file.status == FILE_LOADED || file.status == FILE_CORRUPT ? static_cast<int64_t>(res.cbFile) : st.size;
  row.strSha256 = res.strSha256;
  row.strStatus = file.status == FILE_SKIPPED ? k_szNotMovie : StatusText(file.status);
  if (file.status == FILE_CORRUPT) row.strReason = res.strReason;
  if (file.status == FILE_CANNOT_OPEN) {
    row.strErrno = res.strErrno;
    row.strError = res.strReason;
  }
  row.cEntries = file.cEntries;
  row.fBadFolder = item.kind == ITEM_BAD_FOLDER;
  s.Queue(std::move(work));
  ++s.cRead;
}

bool Catalog::Failed() const { return m_pState->fFailed; }

std::string Catalog::Finish(const std::vector<std::string>& rgRoots) {
  STATE& s = *m_pState;
  {
    std::lock_guard<std::mutex> lock(s.mtx);
    s.fEnd = true;
    s.cvWork.notify_one();
  }
  if (s.thrWriter.joinable()) s.thrWriter.join();
  return s.store.Finish(rgRoots, s.cRead, s.cUnchanged);
}
