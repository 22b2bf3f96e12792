// Slices of a large movie. The slices are claimed in their order by the
// file's worker and by helpers, spare workers of the pool. Until the file's
// output reaches its turn, the file's worker takes the slices out in order
// into its own output, which may wait for the turn. Once everything before
// them is out, the slices stream: whoever finishes the next slice sends it
// out, with the slices ready after it, one thread at a time, so that no
// thread copies or hands on the others' work. A helper never waits: it
// claims slices while the window of slices ahead allows, then leaves, and
// the file's worker asks for help again as the window moves on. When the
// window is full while the slice that goes out next is still being made
// (its thread may have been put off the processor), a thread that would
// otherwise leave or wait makes it once more, and whichever copy is ready
// first goes out; the file's worker returns only when no thread still
// reads the image.
#include "dump/entries/slices.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "dump/entries/entries.h"
#include "dump/formats/writer.h"
#include "dump/parallel/pool.h"

namespace {

// Where the slices begin. The first entry of a movie is its table of
// contents, whose report walks every entry: alone in the first slice, it
// holds up the slices after it no longer than it must. The entries of the
// last round of work, a slice for each worker, go in quarter slices, so
// that the workers run out of work nearly together.
class SliceLayout {
 public:
  SliceLayout(DWORD cEntries, size_t cWorkers) : m_cEntries(cEntries) {
    const size_t cAfterFirst = cEntries ? cEntries - 1 : 0;
    const size_t cLastRound = std::min(cAfterFirst, cWorkers * C_SLICE_ENTRIES);
    m_cFull = (cAfterFirst - cLastRound) / C_SLICE_ENTRIES;
    const size_t cTail = cAfterFirst - m_cFull * C_SLICE_ENTRIES;
    m_cSlices = 1 + m_cFull + (cTail + C_TAIL_ENTRIES - 1) / C_TAIL_ENTRIES;
  }
  size_t Slices() const { return m_cSlices; }
  // The first entry of slice iSlice; for Slices(), the end of the entries.
  DWORD First(size_t iSlice) const {
    if (iSlice == 0) return 0;
    const size_t ndx = iSlice <= m_cFull ? 1 + (iSlice - 1) * C_SLICE_ENTRIES
                                         : 1 + m_cFull * C_SLICE_ENTRIES + (iSlice - 1 - m_cFull) * C_TAIL_ENTRIES;
    return static_cast<DWORD>(std::min<size_t>(m_cEntries, ndx));
  }

 private:
  static constexpr size_t C_TAIL_ENTRIES = C_SLICE_ENTRIES / 4;
  DWORD m_cEntries;
  size_t m_cFull = 0;  // the slices of C_SLICE_ENTRIES after the first
  size_t m_cSlices = 1;
};

struct SLICES {
  explicit SLICES(const SliceLayout& layoutOf) : layout(layoutOf) {}
  const ReportWriter* pwriter;
  HPBYTE hpFile;
  const FILEREPORT* pfile;
  const EntrySelection* psel;
  SliceLayout layout;
  size_t cSlices;
  size_t cWindow;      // slices claimed but not yet out, at most
  size_t cHelpersMax;  // the workers that may help at once
  const std::function<void(std::string*)>* pfnHandOn;

  std::mutex mtx;                      // guards everything below
  std::condition_variable cv;          // a slice is ready or went out (the file's worker waits)
  std::vector<std::string> rgstrSlot;  // by slice number modulo cWindow
  std::vector<bool> rgfReady;
  size_t iClaim = 0;        // the next slice to claim
  size_t iOut = 0;          // the next slice to go out
  size_t iCopied = 0;       // 1 + the last slice copied, 0 for none
  size_t cReporting = 0;    // threads making a slice, which read the image
  bool fStreaming = false;  // the file's output before the slices is out
  bool fSending = false;    // a thread is sending slices out
  // An entry went out before the slice going out next: the separator of
  // entries comes before its first one. Only the thread that takes slices
  // out (the file's worker, or the one sending) reads and sets it.
  bool fEntries = false;
  size_t cHelpers = 0;   // helpers posted and not yet gone
  size_t cStarting = 0;  // of those, the ones that have not begun to claim

  size_t ClaimableLocked() const { return std::min(cSlices, iOut + cWindow) - iClaim; }
  // Every slice out, and no thread still making one (the copy that lost
  // may still read the image, which goes once the slices are done).
  bool DoneLocked() const { return iOut == cSlices && cReporting == 0; }

  // Sends out the slices ready from iOut on, while the output streams. The
  // slot of a slice being sent cannot be claimed again before iOut passes it.
  void SendReadyLocked(std::unique_lock<std::mutex>* plock) {
    if (!fStreaming || fSending) return;
    fSending = true;
    while (iOut < cSlices && rgfReady[iOut % cWindow]) {
      std::string str;
      str.swap(rgstrSlot[iOut % cWindow]);
      plock->unlock();
      if (!str.empty()) {  // the file has its turn: out at once
        if (fEntries) {
          std::string strSeparator(pwriter->EntrySeparator());
          (*pfnHandOn)(&strSeparator);
        }
        fEntries = true;
        (*pfnHandOn)(&str);
      }
      plock->lock();
      rgstrSlot[iOut % cWindow].swap(str);  // its room serves a later slice
      rgfReady[iOut % cWindow] = false;
      ++iOut;
    }
    fSending = false;
    cv.notify_one();
  }

  // Reports slice iSlice into str, which the caller owns; the caller holds
  // the lock in *plock. A slice holds its chosen entries with separators
  // between them; the separator before it is added as it goes out, since
  // only then is it known whether an entry went out before.
  void ReportLocked(std::unique_lock<std::mutex>* plock, EntryReporter* prep, size_t iSlice, std::string* pstr) {
    ++cReporting;
    plock->unlock();
    pstr->clear();
    prep->Report(layout.First(iSlice), layout.First(iSlice + 1), pstr);
    plock->lock();
    if (--cReporting == 0) cv.notify_one();
  }

  // Puts a slice made into its slot, unless a copy of it made by another
  // thread was ready first, and sends it out when it is the next.
  void ReadyLocked(std::unique_lock<std::mutex>* plock, size_t iSlice, std::string* pstr) {
    if (iSlice < iOut || rgfReady[iSlice % cWindow]) return;  // the other copy won
    rgstrSlot[iSlice % cWindow].swap(*pstr);
    rgfReady[iSlice % cWindow] = true;
    if (iSlice == iOut) {
      SendReadyLocked(plock);
      cv.notify_one();
    }
  }

  // Claims the next slice and reports it. The string is the caller's own
  // while the slice is made (strings side by side in the slots would share
  // cache lines), but its room is that of the slot, which has held slices
  // before.
  void ClaimAndReportLocked(std::unique_lock<std::mutex>* plock, EntryReporter* prep) {
    const size_t iSlice = iClaim++;
    std::string str;
    str.swap(rgstrSlot[iSlice % cWindow]);
    ReportLocked(plock, prep, iSlice, &str);
    ReadyLocked(plock, iSlice, &str);
  }

  // With the window full and the next slice to go out still being made, a
  // second copy of it, once: the thread making it may have been put off
  // the processor, and every other waits for that slice. The reports of a
  // slice are the same whoever makes them.
  bool CopyNextLocked(std::unique_lock<std::mutex>* plock, EntryReporter* prep, std::string* pstr) {
    if (iOut >= iClaim || rgfReady[iOut % cWindow] || iCopied == iOut + 1) return false;
    const size_t iSlice = iOut;
    iCopied = iSlice + 1;
    ReportLocked(plock, prep, iSlice, pstr);
    ReadyLocked(plock, iSlice, pstr);
    return true;
  }
};

// A spare worker's help: slices while the window allows, and a copy of a
// slice that keeps the window from moving.
void Help(const std::shared_ptr<SLICES>& psl) {
  SLICES& sl = *psl;
  EntryReporter rep(*sl.pwriter, sl.hpFile, *sl.pfile, sl.psel);
  std::string strCopy;
  std::unique_lock<std::mutex> lock(sl.mtx);
  --sl.cStarting;
  for (;;) {
    if (sl.ClaimableLocked())
      sl.ClaimAndReportLocked(&lock, &rep);
    else if (!sl.CopyNextLocked(&lock, &rep, &strCopy))
      break;
  }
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
                    const std::function<void(std::string*)>& fnHandOn) {
  const size_t cWorkers = pool.Workers();
  auto psl = std::make_shared<SLICES>(SliceLayout(cEntries, cWorkers));
  SLICES& sl = *psl;
  sl.pwriter = &writer;
  sl.hpFile = hpFile;
  sl.pfile = &file;
  sl.psel = psel;
  sl.cSlices = sl.layout.Slices();
  // A slot for each worker and two to spare: the slices ahead are what a
  // large movie's report holds beyond its image, and a wider window made it
  // no faster.
  sl.cWindow = cWorkers + 2;
  sl.cHelpersMax = cWorkers - 1;
  sl.pfnHandOn = &fnHandOn;
  sl.rgstrSlot.resize(sl.cWindow);
  sl.rgfReady.assign(sl.cWindow, false);

  EntryReporter rep(writer, hpFile, file, psel);  // its kept lines serve every slice this worker reports
  // The file has its turn once some of its output went out (a writer may
  // write nothing before the entries, so an empty output tells nothing).
  bool fTurn = false;
  const auto handOn = [&] {
    const bool fSome = !ps->empty();
    fnHandOn(ps);
    fTurn = fTurn || (fSome && ps->empty());
  };
  handOn();  // the file's output so far, out at once in its turn
  std::string strSlice, strCopy;
  std::unique_lock<std::mutex> lock(sl.mtx);
  while (!sl.DoneLocked()) {
    if (!sl.fStreaming && fTurn && ps->empty()) {
      sl.fStreaming = true;
      sl.SendReadyLocked(&lock);
      continue;
    }
    lock.unlock();
    AskForHelp(pool, psl);
    lock.lock();
    if (!sl.fStreaming && sl.rgfReady[sl.iOut % sl.cWindow]) {
      // Before its turn the file's output gathers here, and waits once it
      // has passed its bound. The slot keeps the room of the slice before.
      strSlice.swap(sl.rgstrSlot[sl.iOut % sl.cWindow]);
      sl.rgfReady[sl.iOut % sl.cWindow] = false;
      ++sl.iOut;
      lock.unlock();
      if (!strSlice.empty()) {
        if (sl.fEntries) *ps += writer.EntrySeparator();
        sl.fEntries = true;
        *ps += strSlice;
        handOn();
      }
      lock.lock();
    } else if (sl.ClaimableLocked()) {
      sl.ClaimAndReportLocked(&lock, &rep);
    } else if (!sl.CopyNextLocked(&lock, &rep, &strCopy) && !sl.DoneLocked()) {
      // The lock was let go above: what was to be waited for may be done.
      sl.cv.wait(lock);
    }
  }
}

void ReportEntries(WorkPool& pool, const ReportWriter& writer, HPBYTE hpFile, const FILEREPORT& file,
                   const EntrySelection* psel, DWORD cEntries, std::string* ps,
                   const std::function<void(std::string*)>& fnHandOn) {
  if (pool.Workers() > 1 && cEntries >= 2 * C_SLICE_ENTRIES)
    ReportInSlices(pool, writer, hpFile, file, psel, cEntries, ps, fnHandOn);
  else
    EntryReporter(writer, hpFile, file, psel).Report(0, cEntries, ps, [&] { fnHandOn(ps); });
}
