// The run: workers take the items in order and report them at once, while
// the output leaves in the items' order, so that it is the same however
// many workers there are. Only the item at the head of the order writes;
// the others hold their output back within a bound and wait their turn when
// it is reached, so memory stays bounded by the images being reported plus
// the output held back.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "dump.h"
#include "pool.h"

namespace {
constexpr size_t CB_WRITE = 64 * 1024;                      // output gathered for one write
constexpr size_t CB_HOLD_IN_PROGRESS = 16 * 1024 * 1024;    // shared by the workers
constexpr size_t CB_HOLD_PER_FILE_MIN = 256 * 1024;
constexpr size_t CB_HOLD_FINISHED = 32 * 1024 * 1024;

void WriteAll(DUMPRUN* prun, int fd, const char* pch, size_t cb) {
  if (fd == prun->fdOut && prun->fWriteFailed) return;
  while (cb) {
    const ssize_t n = write(fd, pch, cb);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (fd == prun->fdOut) {
        prun->fWriteFailed = true;
        prun->iWriteError = n < 0 ? errno : ENOSPC;
      }
      return;
    }
    pch += n;
    cb -= static_cast<size_t>(n);
  }
}

void FlushLocked(DUMPRUN* prun) {
  if (prun->strPending.empty()) return;
  if (prun->fOutIsTerminal) ClearProgressLocked(prun);
  WriteAll(prun, prun->fdOut, prun->strPending.data(), prun->strPending.size());
  prun->strPending.clear();
}

// Sends output on in its turn; the caller holds the lock.
void EmitLocked(DUMPRUN* prun, const std::string& str) {
  if (str.size() >= CB_WRITE) {
    FlushLocked(prun);
    if (prun->fOutIsTerminal) ClearProgressLocked(prun);
    WriteAll(prun, prun->fdOut, str.data(), str.size());
    return;
  }
  prun->strPending += str;
  if (prun->strPending.size() >= CB_WRITE) FlushLocked(prun);
}

}  // namespace

void JobOutput(DUMPJOB* pjob) {
  DUMPRUN* prun = pjob->prun;
  std::unique_lock<std::mutex> lock(prun->mtx);
  if (prun->iHead != pjob->iItem) {
    if (pjob->strOut.size() < prun->cbHoldPerFile) return;
    prun->cv.wait(lock, [&] { return prun->iHead == pjob->iItem; });
  }
  EmitLocked(prun, pjob->strOut);
  pjob->strOut.clear();
}

void JobDone(DUMPJOB* pjob) {
  DUMPRUN* prun = pjob->prun;
  std::unique_lock<std::mutex> lock(prun->mtx);
  if (prun->iHead == pjob->iItem) {
    EmitLocked(prun, pjob->strOut);
    pjob->strOut.clear();
    ++prun->iHead;
    // The outputs that finished while they waited for this one follow it.
    for (auto it = prun->mapFinished.find(prun->iHead); it != prun->mapFinished.end();
         it = prun->mapFinished.find(prun->iHead)) {
      prun->cbFinished -= it->second.size();
      EmitLocked(prun, it->second);
      prun->mapFinished.erase(it);
      ++prun->iHead;
    }
    prun->cv.notify_all();
    return;
  }
  prun->cbFinished += pjob->strOut.size();
  prun->mapFinished.emplace(pjob->iItem, std::move(pjob->strOut));
  pjob->strOut = std::string();
  // Past the bound, this worker takes no new file until its output is out.
  if (prun->cbFinished > prun->cbHoldFinished) prun->cv.wait(lock, [&] { return prun->iHead > pjob->iItem; });
}

void Diagnostic(DUMPRUN* prun, std::string_view str) {
  std::lock_guard<std::mutex> lock(prun->mtx);
  ClearProgressLocked(prun);
  WriteAll(prun, prun->fdErr, str.data(), str.size());
}

int RunDump(const DUMPOPTIONS& opt, const std::vector<DUMPITEM>& rgItems, int fdOut, int fdErr,
            const std::string& strScanDiag) {
  DUMPRUN run;
  run.popt = &opt;
  run.prgItems = &rgItems;
  run.fdOut = fdOut;
  run.fdErr = fdErr;
  run.fOutIsTerminal = isatty(fdOut) != 0;
  const size_t cWorkers = opt.cJobs > 0 ? static_cast<size_t>(opt.cJobs) : std::max(1u, std::thread::hardware_concurrency());
  // The files in progress at once share the bound of the output they hold back.
  const size_t cFilesAtOnce = std::max<size_t>(1, std::min(cWorkers, rgItems.size()));
  run.cbHoldPerFile = opt.cbHoldPerFile ? opt.cbHoldPerFile : std::max(CB_HOLD_PER_FILE_MIN, CB_HOLD_IN_PROGRESS / cFilesAtOnce);
  run.cbHoldFinished = opt.cbHoldFinished ? opt.cbHoldFinished : CB_HOLD_FINISHED;
  if (!strScanDiag.empty()) Diagnostic(&run, strScanDiag);

  uint64_t cbTotal = 0;
  for (const DUMPITEM& item : rgItems) cbTotal += item.cbSize;

  std::vector<FILERESULT> rgResults(rgItems.size());
  std::vector<DUMPTOTALS> rgTotals(cWorkers);
  WorkPool pool(cWorkers);
  run.ppool = &pool;
  pool.Start(rgItems.size(), [&](size_t iItem, size_t iWorker) {
    DUMPJOB job{&run, iItem, {}};
    rgResults[iItem] = ProcessItem(&job, &rgTotals[iWorker]);
    JobDone(&job);
    run.cbDone += rgItems[iItem].cbSize;
    ++run.cItemsDone;
  });
  if (!opt.fQuiet && isatty(fdErr)) ProgressLoop(&run, &pool, cbTotal);
  pool.Wait();

  DUMPTOTALS tot;
  for (const DUMPTOTALS& t : rgTotals) MergeTotals(&tot, t);
  std::lock_guard<std::mutex> lock(run.mtx);
  if (opt.fSummary) {
    DUMPSUMMARY sum;
    MakeSummary(rgItems, rgResults, tot, &sum);
    std::string str;
    if (opt.fJson) JsonSummary(&str, rgItems, rgResults, sum);
    else TextSummary(&str, rgItems, rgResults, sum);
    EmitLocked(&run, str);
  }
  FlushLocked(&run);
  if (run.fWriteFailed) {
    const std::string str = std::string("zorvi-dump: cannot write the output: ") + std::strerror(run.iWriteError) + "\n";
    WriteAll(&run, fdErr, str.data(), str.size());
    return EXIT_SOME_BAD;
  }
  return tot.rgcFiles[FILE_CORRUPT] || tot.rgcFiles[FILE_CANNOT_OPEN] ? EXIT_SOME_BAD : EXIT_ALL_LOADED;
}
