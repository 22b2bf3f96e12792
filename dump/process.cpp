// One item of a run.
#include "process.h"

#include <cerrno>

#include "budget.h"
#include "catalog.h"
#include "entries.h"
#include "extract.h"
#include "failure.h"
#include "loadimage.h"
#include "output.h"
#include "pool.h"
#include "scan.h"
#include "sha256.h"
#include "selection.h"
#include "stdinput.h"
#include "slices.h"
#include "writer.h"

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
    CannotOpenCause(item.strPath, item.kind == ITEM_BAD_FOLDER, iLoadErrno, &res.strErrno, &res.strReason);

  const DWORD cEntries = lr == LOAD_LOADED ? load.cEntries : 0;
  const FILEREPORT file{item.strPath, res.status, cEntries, &res, item.kind == ITEM_BAD_FOLDER};
  if (run.fReports) run.pwriter->FileStart(&strOut, file);
  if (run.fCountChunks)
    for (DWORD ndx = 0; ndx < cEntries; ++ndx) {
      const DWORD ckid = tolowerCKID(EntryCkid(EntryAt(hpFile, ndx)));
      if (!run.psel || run.psel->Selects(ndx, ckid)) ++(*pCounts)[ckid];
    }
  if (run.fReports) {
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
  if (run.fReports) run.pwriter->FileEnd(&strOut, file);
  run.pout->Done(iItem, &strOut);
  return res;
}
