// One item of a run.
#include "process.h"

#include "budget.h"
#include "entries.h"
#include "loadimage.h"
#include "output.h"
#include "pool.h"
#include "scan.h"
#include "slices.h"
#include "writer.h"

namespace {
// Opens an item; for a file found in a folder, reads its first 16 bytes to
// know whether it is a movie at all. Gives HFILE_ERROR when it cannot be
// opened or read, and sets *pfMovie false for a file that is no movie.
HFILE OpenItem(const DUMPITEM& item, bool* pfMovie) {
  *pfMovie = true;
  if (item.kind == ITEM_BAD_FOLDER) return HFILE_ERROR;
  const HFILE fh = OpenDiskFile(item.strPath.c_str());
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
  bool fMovie;
  const HFILE fh = OpenItem(item, &fMovie);
  const LONG lSize = fh == HFILE_ERROR ? -1 : _llseek(fh, 0, 2);
  hold.Resize(lSize == -1 ? 0 : static_cast<DWORD>(lSize));
  if (!fMovie) {  // FILE_SKIPPED: no output at all
    run.pout->Done(iItem, &strOut);
    return res;
  }

  HGLOBAL hFile = 0;
  HPBYTE hpFile = HpImage(nullptr, 0);
  IMAGELOAD load;
  load.ppool = run.ppool;
  const LOADSTEPS steps{ReadImage, CheckImage, &load};
  const LOADRESULT lr = fh == HFILE_ERROR ? LOAD_CANNOT_OPEN : LoadFileImage(fh, &hFile, &hpFile, &steps);
  res.status = lr == LOAD_LOADED ? FILE_LOADED : lr == LOAD_CORRUPT ? FILE_CORRUPT : FILE_CANNOT_OPEN;
  if (hFile) res.cbFile = hpFile.cbImage;

  const DWORD cEntries = lr == LOAD_LOADED ? load.cEntries : 0;
  const FILEREPORT file{item.strPath, res.status, cEntries};
  if (run.fReports) run.pwriter->FileStart(&strOut, file);
  if (run.fCountChunks)
    for (DWORD ndx = 0; ndx < cEntries; ++ndx) ++(*pCounts)[tolowerCKID(EntryCkid(EntryAt(hpFile, ndx)))];
  if (run.fReports) {
    const auto handOn = [&] { run.pout->Piece(iItem, &strOut); };
    if (run.ppool->Workers() > 1 && cEntries >= 2 * C_SLICE_ENTRIES)
      ReportInSlices(*run.ppool, *run.pwriter, hpFile, cEntries, &strOut,
                     [&](std::string* ps) { run.pout->Piece(iItem, ps); });
    else
      EntryReporter(*run.pwriter, hpFile).Report(0, cEntries, &strOut, handOn);
  }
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
