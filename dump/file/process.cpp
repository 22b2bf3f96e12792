// One item of a run.
#include "dump/file/process.h"

#include <cerrno>

#include "dump/parallel/budget.h"
#include "dump/catalog/catalog.h"
#include "dump/entries/entries.h"
#include "dump/extract/extract.h"
#include "dump/file/failure.h"
#include "dump/file/loadimage.h"
#include "dump/parallel/output.h"
#include "dump/parallel/pool.h"
#include "dump/item/item.h"
#include "dump/digest/sha256.h"
#include "dump/entries/selection.h"
#include "dump/file/stdinput.h"
#include "dump/entries/slices.h"
#include "dump/formats/writer.h"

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
}  // namespace

FILERESULT ProcessItem(const ITEMRUN& run, const DUMPITEM& item, size_t iItem, CHUNKCOUNTS* pCounts) {
  FILERESULT res;
  std::string strOut;
  // Room for the image, given in the items' order: for the size the scan
  // saw, then the file's own once it is open.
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
  if (fh != HFILE_ERROR) {
    errno = 0;
    lr = LoadFileImage(fh, &hFile, &hpFile, &steps);
    iLoadErrno = errno;
  }
  res.status = lr == LOAD_LOADED ? FILE_LOADED : lr == LOAD_CORRUPT ? FILE_CORRUPT : FILE_CANNOT_OPEN;
  if (hFile) res.cbFile = hpFile.cbImage;
  if (hFile && run.fHash) res.strSha256 = Sha256Hex({HpSpan(hpFile, hpFile.cbImage)});
  if (lr == LOAD_CORRUPT) res.strReason = CorruptReason(hpFile, hpFile.cbImage);
  if (lr == LOAD_CANNOT_OPEN)
    CannotOpenCause(item.strPath, item.kind, iLoadErrno, &res.strErrno, &res.strReason);

  const DWORD cEntries = lr == LOAD_LOADED ? load.cEntries : 0;
  // The entries counted are those reported; whether the selection leaves
  // any is known before the report begins.
  bool fSomeSelected = run.psel == nullptr;
  if (run.fCountChunks || run.psel)
    for (DWORD ndx = 0; ndx < cEntries && (run.fCountChunks || !fSomeSelected); ++ndx) {
      const DWORD ckid = tolowerCKID(EntryCkid(EntryAt(hpFile, ndx)));
      if (run.psel && !run.psel->Selects(ndx, ckid)) continue;
      fSomeSelected = true;
      if (run.fCountChunks) ++(*pCounts)[ckid];
    }
  FILEREPORT file{item.strPath, res.status, cEntries, &res, item.kind == ITEM_BAD_FOLDER};
  file.fNoneSelected = cEntries && !fSomeSelected;
  // Each file alone: its line once the image is gone, without its entries.
  const bool fEntries = run.fReports && !run.pwriter->Mode().fFilesOnly;
  if (fEntries) run.pwriter->FileStart(&strOut, file);
  if (fEntries) {
    ReportEntries(*run.ppool, *run.pwriter, hpFile, file, run.psel, cEntries, &strOut,
                  [&](std::string* ps) { run.pout->Piece(iItem, ps); });
  }
  if (run.pextract && hFile) run.pextract->Extract(*run.ppool, iItem, hpFile, res);
  if (run.pcatalog) run.pcatalog->Record(*run.ppool, item, st, hpFile, file);
  // The image goes as soon as its report is made, before the output waits
  // for its turn.
  if (hFile) {
    GlobalUnlock(hFile);
    ReleaseFileImage(&hFile);
  }
  hold.Resize(0);
  if (fEntries) run.pwriter->FileEnd(&strOut, file);
  if (run.fReports && !fEntries) run.pwriter->FileOnly(&strOut, file);
  if (run.fReports)
    if (const std::string strDiag = run.pwriter->FileDiagnostic(file); !strDiag.empty()) run.pout->Diagnostic(strDiag);
  run.pout->Done(iItem, &strOut);
  return res;
}
