// Slices of a large movie. The slices are claimed in their order by the
// helpers, spare workers of the pool; the worker of the file takes them out
// in that order, and reports a slice itself when the one it waits for has
// not been claimed, so the file never waits for work that no worker has
// taken. A helper never waits: it claims slices while the window of slices
// ahead allows, then leaves, and the file's worker asks for help again as
// the window moves on.
#include "slices.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "entries.h"
#include "pool.h"
#include "writer.h"

namespace {

struct SLICES {
  const ReportWriter* pwriter;
  HPBYTE hpFile;
  const FILEREPORT* pfile;
  const EntrySelection* psel;
  DWORD cEntries;
  size_t cSlices;
  size_t cWindow;      // slices claimed but not yet taken out, at most
  size_t cHelpersMax;  // the workers that may help at once

  std::mutex mtx;                   // guards everything below
  std::condition_variable cvReady;  // the slice taken out next is ready
  std::vector<std::string> rgstrSlot;  // by slice number modulo cWindow
  std::vector<bool> rgfReady;
  size_t iClaim = 0;     // the next slice to claim
  size_t iConsumed = 0;  // slices taken out
  size_t cHelpers = 0;   // helpers posted and not yet gone
  size_t cStarting = 0;  // of those, the ones that have not begun to claim

  size_t ClaimableLocked() const { return std::min(cSlices, iConsumed + cWindow) - iClaim; }

  // Claims the next slice and reports it; the caller holds the lock in
  // *plock. The string is the caller's own while the slice is made (strings
  // side by side in the slots would share cache lines), but its room is
  // that of the slot, which has held slices before.
  void ClaimAndReportLocked(std::unique_lock<std::mutex>* plock, EntryReporter* prep) {
    const size_t iSlice = iClaim++;
    std::string str;
    str.swap(rgstrSlot[iSlice % cWindow]);
    plock->unlock();
    const DWORD ndxFirst = static_cast<DWORD>(iSlice * C_SLICE_ENTRIES);
    const DWORD ndxEnd = static_cast<DWORD>(std::min<size_t>(cEntries, ndxFirst + C_SLICE_ENTRIES));
    str.clear();
    prep->Report(ndxFirst, ndxEnd, &str);
    plock->lock();
    rgstrSlot[iSlice % cWindow].swap(str);
    rgfReady[iSlice % cWindow] = true;
    if (iSlice == iConsumed) cvReady.notify_one();
  }
};

// A spare worker's help: slices while the window allows.
void Help(const std::shared_ptr<SLICES>& psl) {
  SLICES& sl = *psl;
  EntryReporter rep(*sl.pwriter, sl.hpFile, *sl.pfile, sl.psel);
  std::unique_lock<std::mutex> lock(sl.mtx);
  --sl.cStarting;
  while (sl.ClaimableLocked()) sl.ClaimAndReportLocked(&lock, &rep);
  --sl.cHelpers;
}

// Asks the pool for helpers while there are slices to claim that no
// helper about to start will take (those at work are busy with theirs).
void AskForHelp(WorkPool& pool, const std::shared_ptr<SLICES>& psl) {
  SLICES& sl = *psl;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(sl.mtx);
      if (sl.cStarting >= sl.ClaimableLocked() || sl.cHelpers >= sl.cHelpersMax) return;
      ++sl.cHelpers;
      ++sl.cStarting;
    }
    if (!pool.PostIfSpare([psl] { Help(psl); })) {
      std::lock_guard<std::mutex> lock(sl.mtx);
      --sl.cHelpers;
      --sl.cStarting;
      return;
    }
  }
}

}  // namespace

void ReportInSlices(WorkPool& pool, const ReportWriter& writer, HPBYTE hpFile, const FILEREPORT& file,
                    const EntrySelection* psel, DWORD cEntries, std::string* ps,
                    const std::function<void()>& fnPieceFull) {
  const size_t cWorkers = pool.Workers();
  auto psl = std::make_shared<SLICES>();
  SLICES& sl = *psl;
  sl.pwriter = &writer;
  sl.hpFile = hpFile;
  sl.pfile = &file;
  sl.psel = psel;
  sl.cEntries = cEntries;
  sl.cSlices = (cEntries + C_SLICE_ENTRIES - 1) / C_SLICE_ENTRIES;
  sl.cWindow = cWorkers + cWorkers / 2 + 1;
  sl.cHelpersMax = cWorkers - 1;
  sl.rgstrSlot.resize(sl.cWindow);
  sl.rgfReady.assign(sl.cWindow, false);

  EntryReporter rep(writer, hpFile, file, psel);  // its kept lines serve every slice this worker reports
  std::string strSlice;
  bool fEntries = false;  // an entry was written before this slice
  for (size_t iSlice = 0; iSlice < sl.cSlices; ++iSlice) {
    AskForHelp(pool, psl);
    {
      std::unique_lock<std::mutex> lock(sl.mtx);
      while (!sl.rgfReady[iSlice % sl.cWindow]) {
        if (sl.iClaim == iSlice) sl.ClaimAndReportLocked(&lock, &rep);
        else sl.cvReady.wait(lock);
      }
      strSlice.swap(sl.rgstrSlot[iSlice % sl.cWindow]);
      sl.rgfReady[iSlice % sl.cWindow] = false;
      ++sl.iConsumed;
    }
    if (strSlice.empty()) continue;
    if (fEntries) *ps += writer.EntrySeparator();
    fEntries = true;
    *ps += strSlice;
    if (ps->size() >= CB_OUTPUT_PIECE) fnPieceFull();
  }
}

void ReportEntries(WorkPool& pool, const ReportWriter& writer, HPBYTE hpFile, const FILEREPORT& file,
                   const EntrySelection* psel, DWORD cEntries, std::string* ps,
                   const std::function<void()>& fnPieceFull) {
  if (pool.Workers() > 1 && cEntries >= 2 * C_SLICE_ENTRIES)
    ReportInSlices(pool, writer, hpFile, file, psel, cEntries, ps, fnPieceFull);
  else
    EntryReporter(writer, hpFile, file, psel).Report(0, cEntries, ps, fnPieceFull);
}
