// One item of a run.
#include "dump/file/process.h"

#include <atomic>
#include <cerrno>
#include <utility>
#include <vector>

#include "dump/catalog/catalog.h"
#include "dump/digest/sha256.h"
#include "dump/entries/entries.h"
#include "dump/entries/selection.h"
#include "dump/entries/slices.h"
#include "dump/extract/extract.h"
#include "dump/file/failure.h"
#include "dump/file/loadimage.h"
#include "dump/file/pageimage.h"
#include "dump/file/stdinput.h"
#include "dump/formats/writer.h"
#include "dump/item/item.h"
#include "dump/parallel/budget.h"
#include "dump/parallel/output.h"
#include "dump/parallel/pool.h"
#include "platform/kernel/text.h"

namespace {
// Opens an item; for a file found in a folder, reads its first 16 bytes to
// know whether it is a movie at all. Gives HFILE_ERROR when it cannot be
// opened or read, and sets *pfMovie false for a file that is no movie.
HFILE OpenItem(const DUMPITEM& item, bool* pfMovie) {
  *pfMovie = true;
  if (item.kind == ITEM_BAD_FOLDER) return HFILE_ERROR;
  const HFILE fh = item.kind == ITEM_STDIN ? OpenStandardInput() : OpenDiskFile(item.strPath.c_str());
  if (fh == HFILE_ERROR || item.kind != ITEM_FOUND) return fh;
  BYTE rgb[CB_MOVIE_SNIFF];
  const LONG cb = _hread(fh, rgb, sizeof rgb);
  if (cb < 0) {
    _lclose(fh);
    return HFILE_ERROR;
  }
  if (!IsMovieHeader(rgb, static_cast<size_t>(cb))) {
    _lclose(fh);
    *pfMovie = false;
    return HFILE_ERROR;
  }
  return fh;  // the load finds the size and goes back to the start itself
}

// The reports and the summary read only some bytes of a file, which a
// paged image reads without the rest; a digest, an extraction or the
// catalog (which keeps the digest of every chunk) reads every byte, a small file costs less to read whole, and standard
// input is read whole as before (a file of 4 GiB or more has no size to page).
bool ReadsPaged(const ITEMRUN& run, const DUMPITEM& item, DWORD cbFile) {
  return !run.fHash && run.pextract == nullptr && run.pcatalog == nullptr && cbFile >= SmallestPaged() &&
         (item.kind == ITEM_FILE || item.kind == ITEM_FOUND || item.kind == ITEM_FOUND_EXT);
}

// The entries of one file by normalised identifier, added to the worker's
// counts once the file is done (none of a file that changed while it was
// read). A movie has few kinds of chunk: a short list searched from its
// last hit costs less than the map, which takes the kinds past the first 32.
class FileCounts {
 public:
  void Add(DWORD ckid) {
    if (m_iLast < m_rg.size() && m_rg[m_iLast].first == ckid) {
      ++m_rg[m_iLast].second;
      return;
    }
    for (m_iLast = 0; m_iLast < m_rg.size(); ++m_iLast)
      if (m_rg[m_iLast].first == ckid) {
        ++m_rg[m_iLast].second;
        return;
      }
    if (m_rg.size() < C_LISTED)
      m_rg.emplace_back(ckid, 1);
    else
      ++m_mapMore[ckid];
  }
  void AddTo(CHUNKCOUNTS* pCounts) const {
    for (const auto& [ckid, c] : m_rg) (*pCounts)[ckid] += c;
    for (const auto& [ckid, c] : m_mapMore) (*pCounts)[ckid] += c;
  }

 private:
  static constexpr size_t C_LISTED = 32;
  std::vector<std::pair<DWORD, uint64_t>> m_rg;
  size_t m_iLast = 0;
  CHUNKCOUNTS m_mapMore;
};

// A file that changed while it was paged: its entries are not counted, and
// it is told as a file that could not be read, when none of its output has
// gone out yet.
constexpr const char* SZ_CHANGED = "the file changed while it was read";
}  // namespace

FILERESULT ProcessItem(const ITEMRUN& run, const DUMPITEM& item, size_t iItem, CHUNKCOUNTS* pCounts) {
  FILERESULT res;
  std::string strOut;
  // Room for the image, given in the items' order: for the size the scan
  // saw, then the file's own once it is open (for a paged image, the most
  // it may come to hold).
  BudgetHold hold(*run.pbudget, iItem, item.cbSize);
  CATALOGSTAT st;
  if (run.pcatalog && run.pcatalog->Unchanged(item, &st)) {  // before a byte of it is read
    res.fUnchanged = true;
    run.pout->Done(iItem, &strOut);
    return res;
  }
  bool fMovie;
  errno = 0;
  const HFILE fh = OpenItem(item, &fMovie);
  const int iErrno = errno;
  const LONG lSize = fh == HFILE_ERROR ? -1 : _llseek(fh, 0, 2);
  hold.Resize(lSize == -1 ? 0 : static_cast<DWORD>(lSize));
  PagedImage paged;
  const bool fPaged =
      lSize != -1 && ReadsPaged(run, item, static_cast<DWORD>(lSize)) && paged.Open(fh, static_cast<DWORD>(lSize));
  if (!fMovie) {  // FILE_SKIPPED: no output at all
    if (run.pcatalog)
      run.pcatalog->Record(*run.ppool, item, st, HpImage(nullptr, 0), FILEREPORT{item.strPath, res.status, 0, &res});
    run.pout->Done(iItem, &strOut);
    return res;
  }

  HGLOBAL hFile = 0;
  HPBYTE hpFile = HpImage(nullptr, 0);
  IMAGELOAD load;
  load.ppool = run.ppool;
  const LOADSTEPS steps{ReadImage, CheckImage, &load};
  LOADRESULT lr = LOAD_CANNOT_OPEN;
  int iLoadErrno = iErrno;
  if (fPaged) {
    hpFile = paged.Image();
    lr = CheckImage(hpFile, hpFile.cbImage, &load) ? LOAD_CORRUPT : LOAD_LOADED;
  } else if (fh != HFILE_ERROR) {
    errno = 0;
    lr = LoadFileImage(fh, &hFile, &hpFile, &steps);
    iLoadErrno = errno;
  }
  res.status = lr == LOAD_LOADED ? FILE_LOADED : lr == LOAD_CORRUPT ? FILE_CORRUPT : FILE_CANNOT_OPEN;
  if (hFile || fPaged) res.cbFile = hpFile.cbImage;
  if (hFile && run.fHash) res.strSha256 = Sha256Hex({HpSpan(hpFile, hpFile.cbImage)});
  if (lr == LOAD_CORRUPT) res.strReason = CorruptReason(hpFile, hpFile.cbImage);
  if (lr == LOAD_CANNOT_OPEN) CannotOpenCause(item.strPath, item.kind, iLoadErrno, &res.strErrno, &res.strReason);

  const DWORD cEntries = lr == LOAD_LOADED ? load.cEntries : 0;
  // The entries counted are those reported; whether the selection leaves
  // any is known before the report begins.
  bool fSomeSelected = run.psel == nullptr;
  FileCounts counts;
  if (run.fCountChunks || run.psel)
    for (DWORD ndx = 0; ndx < cEntries && (run.fCountChunks || !fSomeSelected); ++ndx) {
      const DWORD ckid = tolowerCKID(EntryCkid(EntryAt(hpFile, ndx)));
      if (run.psel && !run.psel->Selects(ndx, ckid)) continue;
      fSomeSelected = true;
      if (run.fCountChunks) counts.Add(ckid);
    }
  FILEREPORT file{item.strPath, res.status, cEntries, &res, item.kind == ITEM_BAD_FOLDER};
  file.fNoneSelected = cEntries && !fSomeSelected;
  // Each file alone: its line once the image is gone, without its entries.
  const bool fEntries = run.fReports && !run.pwriter->Mode().fFilesOnly;
  if (fEntries) run.pwriter->FileStart(&strOut, file);
  // Output of a paged file goes out only while the file is unchanged;
  // until some of it is out, a change drops it.
  std::atomic<bool> fSomeOut{false}, fDropped{false};
  if (fEntries) {
    ReportEntries(*run.ppool, *run.pwriter, hpFile, file, run.psel, cEntries, &strOut, [&](std::string* ps) {
      const bool fSome = !ps->empty();
      if (fPaged && fSome && !fSomeOut && (fDropped || paged.Changed())) {
        fDropped = true;
        ps->clear();
        return;
      }
      run.pout->Piece(iItem, ps);
      if (fSome && ps->empty()) fSomeOut = true;
    });
  }
  if (run.pextract && hFile) run.pextract->Extract(*run.ppool, iItem, hpFile, res);
  if (run.pcatalog) run.pcatalog->Record(*run.ppool, item, st, hpFile, file);
  // The image goes as soon as its report is made, before the output waits
  // for its turn.
  if (hFile) {
    GlobalUnlock(hFile);
    ReleaseFileImage(&hFile);
  }
  const bool fChanged = fDropped || paged.Changed();
  const int iReadErrno = paged.ReadError();
  paged.Release();
  hold.Resize(0);
  if (fChanged && !fSomeOut) {
    // Told as a file that could not be read, in place of all its report.
    res = FILERESULT{};
    res.status = FILE_CANNOT_OPEN;
    if (iReadErrno)
      CannotOpenCause(item.strPath, item.kind, iReadErrno, &res.strErrno, &res.strReason);
    else
      res.strReason = SZ_CHANGED;
    strOut.clear();
    file = FILEREPORT{item.strPath, res.status, 0, &res, false};
    if (fEntries) run.pwriter->FileStart(&strOut, file);
  } else {
    if (fChanged)
      run.pout->Diagnostic("zorvi-dump: " + VisibleDiskName(item.strPath) + ": " + SZ_CHANGED +
                           "; its report may not match it\n");
    counts.AddTo(pCounts);
  }
  if (fEntries) run.pwriter->FileEnd(&strOut, file);
  if (run.fReports && !fEntries) run.pwriter->FileOnly(&strOut, file);
  if (run.fReports)
    if (const std::string strDiag = run.pwriter->FileDiagnostic(file); !strDiag.empty()) run.pout->Diagnostic(strDiag);
  run.pout->Done(iItem, &strOut);
  return res;
}
