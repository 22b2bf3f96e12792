// A run: a pool of workers takes the items in order and reports them, the
// output leaving in the items' order whatever the number of workers, while
// the thread that started them draws the progress line.
#include "dump/cli/run.h"

#include <unistd.h>

#include <algorithm>
#include <memory>

#include "dump/catalog/catalog.h"
#include "dump/cli/dump.h"
#include "dump/cli/options.h"
#include "dump/extract/extract.h"
#include "dump/file/process.h"
#include "dump/formats/writer.h"
#include "dump/item/item.h"
#include "dump/parallel/budget.h"
#include "dump/parallel/output.h"
#include "dump/parallel/pool.h"
#include "dump/parallel/progress.h"
#include "dump/summary/summary.h"

namespace {
// These bound output held in memory, not output written. The first is split among the files in
// progress, the second is the floor of each share, and the third limits finished files whose turn
// to go out has not come. Nonzero options replace the shares and the last bound in RunDump.
constexpr size_t CB_HOLD_IN_PROGRESS = 16 * 1024 * 1024;  // shared by the files in progress
constexpr size_t CB_HOLD_PER_FILE_MIN = 256 * 1024;
constexpr size_t CB_HOLD_FINISHED = 32 * 1024 * 1024;
}  // namespace

// A write error outranks fSomeBad, and its message goes out as a diagnostic. RunDump calls this
// after Finish, so an error recorded by then still decides the status.
int EndOfOutput(OrderedOutput* pout, bool fSomeBad) {
  if (const int iError = pout->WriteError()) {
    pout->Diagnostic(OutputWriteFailure(iError));
    return EXIT_SOME_BAD;
  }
  return fSomeBad ? EXIT_SOME_BAD : EXIT_ALL_LOADED;
}

int RunDump(const DUMPOPTIONS& opt, const std::vector<DUMPITEM>& rgItems, int fdOut, int fdErr,
            const std::string& strScanDiag, const SCANTALLY& tally, Catalog* pcatalog, WorkPool* ppool) {
  std::unique_ptr<WorkPool> ppoolOwn;
  // The pool made here is owned by ppoolOwn, so the reference holds until RunDump returns. A pool
  // passed in stays the caller's.
  WorkPool& pool = ppool ? *ppool : *(ppoolOwn = std::make_unique<WorkPool>(RunWorkers(opt)));
  const size_t cWorkers = pool.Workers();
  // The files in progress at once share the bound of the output they hold back.
  const size_t cFilesAtOnce = std::max<size_t>(1, std::min(cWorkers, rgItems.size()));
  // With 8 files at once each may hold 2 MiB. With 128 the share would be 128 KiB, so the floor of
  // 256 KiB applies and the total may pass 16 MiB.
  const size_t cbHoldPerFile = std::max(CB_HOLD_PER_FILE_MIN, CB_HOLD_IN_PROGRESS / cFilesAtOnce);
  OrderedOutput out(fdOut, fdErr, opt.cbHoldPerFile ? opt.cbHoldPerFile : cbHoldPerFile,
                    opt.cbHoldFinished ? opt.cbHoldFinished : CB_HOLD_FINISHED);
  if (!strScanDiag.empty()) out.Diagnostic(strScanDiag);

  const std::unique_ptr<ReportWriter> pwriter = opt.pfnMakeWriter();
  const bool fReports = !opt.fSummaryOnly;
  pwriter->SetMode({opt.fFilesOnly, opt.fHash && fReports && pwriter->ShowsDigest(), isatty(fdOut) != 0});
  MemoryBudget budget(opt.cbMaxMemory ? opt.cbMaxMemory : DefaultMemoryBudget());
  ITEMRUN run;
  run.pwriter = pwriter.get();
  run.fReports = fReports;
  run.fCountChunks = opt.fSummary || opt.extract.fHtml;  // the collection page shows the summary
  // Taken from the mode just set: without reports, or with a writer that shows no digest, none is
  // asked for here. Opening a catalog below overrides this.
  run.fHash = pwriter->Mode().fHash;
  run.psel = opt.sel.All() ? nullptr : &opt.sel;
  run.ppool = &pool;
  run.pout = &out;
  std::unique_ptr<Extractor> pextract;
  if (!opt.extract.strDir.empty()) {
    // A copy, since opt is const and the extractor also needs the selection and the run's option
    // arguments.
    EXTRACTOPTIONS ex = opt.extract;
    ex.psel = run.psel;
    ex.rgRunOptions = opt.rgOptionArgs;
    pextract = std::make_unique<Extractor>(ex, rgItems, tally.cWalkedFolders);
    std::string strError;
    if (!pextract->Open(&strError)) {
      out.Diagnostic(strError);
      return EXIT_SOME_BAD;
    }
    run.pextract = pextract.get();
  }
  run.pbudget = &budget;
  std::unique_ptr<Catalog> pcatalogOwn;
  if (opt.catalog.strPath.empty()) {
    // Without a catalog path even a catalog passed in is dropped, so that a null pcatalog means
    // "no catalog" in all the tests below.
    pcatalog = nullptr;
  } else {
    if (pcatalog == nullptr) pcatalog = (pcatalogOwn = std::make_unique<Catalog>()).get();
    std::string strError;
    if (!pcatalog->Open(opt.catalog, opt.fHash, &strError)) {
      out.Diagnostic("zorvi-dump: " + strError + "\n");
      return EXIT_SOME_BAD;
    }
    run.pcatalog = pcatalog;
    run.fHash = opt.fHash;  // the catalog keeps the digests whatever the output shows
  }
  // The files the catalog holds as the scan found them are done before
  // the workers start, all at once: only the others are read.
  std::vector<bool> rgfUnchanged(rgItems.size(), false);
  if (pcatalog) pcatalog->FindUnchanged(rgItems, &rgfUnchanged);
  std::vector<size_t> rgToRead;
  uint64_t cbToRead = 0;
  for (size_t iItem = 0; iItem < rgItems.size(); ++iItem) {
    // One request for each item, in item order; an unchanged one asks for 0, as it is not read.
    budget.Ask(rgfUnchanged[iItem] ? 0 : rgItems[iItem].cbSize);
    if (rgfUnchanged[iItem]) continue;
    rgToRead.push_back(iItem);
    cbToRead += rgItems[iItem].cbSize;
  }
  // Sized before the workers start and never grown: each worker writes only the element of its
  // item, and only the counts of its own index, so neither needs a lock.
  std::vector<FILERESULT> rgResults(rgItems.size());
  std::vector<CHUNKCOUNTS> rgCounts(cWorkers);
  PROGRESSCOUNT done;
  if (run.fReports) {
    std::string strStart;
    pwriter->RunStart(&strStart);
    out.Begin(strStart);
  }
  for (size_t iItem = 0; iItem < rgItems.size(); ++iItem) {
    if (!rgfUnchanged[iItem]) continue;
    rgResults[iItem].fUnchanged = true;
    std::string strNone;
    // An unchanged item has no text but must still be marked done, or the output would wait at its
    // place in the order.
    out.Done(iItem, &strNone);
  }
  // The pool counts positions in rgToRead, not items. With items 0 to 4, of which 1 and 3 are
  // unchanged, rgToRead is {0, 2, 4} and iRead 1 is item 2.
  pool.Start(rgToRead.size(), [&](size_t iRead, size_t iWorker) {
    const size_t iItem = rgToRead[iRead];
    // Once the output fails, nothing more is worth reporting.
    if (out.WriteError() || (pcatalog && pcatalog->Failed())) {
      std::string strNone;
      out.Done(iItem, &strNone);
      return;
    }
    rgResults[iItem] = ProcessItem(run, rgItems[iItem], iItem, &rgCounts[iWorker]);
    done.cbItems += rgItems[iItem].cbSize;
    ++done.cItems;
  });
  if (!opt.fQuiet && isatty(fdErr)) ShowProgressUntilDone(&pool, &out, done, rgToRead.size(), cbToRead);
  // Needed with or without the progress line: the results, counts and messages below are complete
  // only once the workers are done.
  pool.Wait();
  std::string strExtractMessages = pextract ? pextract->Messages() : std::string();
  if (pextract && opt.extract.fHtml) {
    DUMPSUMMARY sum = MakeSummary(rgItems, rgResults, rgCounts, tally);
    sum.cExtractedBefore = static_cast<int64_t>(pextract->WholeBefore());
    strExtractMessages += pextract->WriteSite(rgResults, sum);
  }
  const std::string strCatalogError = pcatalog ? pcatalog->Finish(tally.rgRoots) : std::string();
  if (!strCatalogError.empty()) out.Diagnostic(strCatalogError);
  if (!strExtractMessages.empty()) out.Diagnostic(strExtractMessages);

  std::string strSummary;
  // After a failed write no summary is made, but Finish is still called, with an empty string.
  if (opt.fSummary && !out.WriteError()) {
    DUMPSUMMARY sum = MakeSummary(rgItems, rgResults, rgCounts, tally);
    if (pextract) sum.cExtractedBefore = static_cast<int64_t>(pextract->WholeBefore());
    pwriter->Summary(&strSummary, sum);
  }
  out.Finish(strSummary);
  // Only these two statuses make the run bad; an unreadable list, a failed extraction or a catalog
  // error does so too.
  const bool fSomeBad =
      tally.fListUnreadable || std::any_of(rgResults.begin(), rgResults.end(), [](const FILERESULT& res) {
        return res.status == FILE_CORRUPT || res.status == FILE_CANNOT_OPEN;
      });
  return EndOfOutput(&out, fSomeBad || (pextract && pextract->Failed()) || !strCatalogError.empty());
}
