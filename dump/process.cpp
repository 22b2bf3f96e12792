// One file: open it, know it for a movie, load it into its file image,
// report every contents entry into the job's output, release the image.
#include "dump.h"
#include "entries.h"
#include "pool.h"
#include "slices.h"

const char* const rgszStatus[] = {"", "loaded", "corrupt", "cannot open"};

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

FILERESULT ProcessItem(DUMPJOB* pjob, DUMPTOTALS* ptot) {
  const DUMPOPTIONS& opt = *pjob->prun->popt;
  const DUMPITEM& item = (*pjob->prun->prgItems)[pjob->iItem];
  FILERESULT res;
  bool fMovie;
  const HFILE fh = OpenItem(item, &fMovie);
  if (!fMovie) return res;  // FILE_SKIPPED: no output at all

  HGLOBAL hFile = 0;
  HPBYTE hpFile = HpImage(nullptr, 0);
  const LOADRESULT lr = fh == HFILE_ERROR ? LOAD_CANNOT_OPEN : LoadFileImage(fh, &hFile, &hpFile);
  res.status = lr == LOAD_LOADED ? FILE_LOADED : lr == LOAD_CORRUPT ? FILE_CORRUPT : FILE_CANNOT_OPEN;
  ++ptot->rgcFiles[res.status];
  if (hFile) {
    res.cbFile = hpFile.cbImage;
    ptot->cbLoaded += hpFile.cbImage;
  }

  const bool fReports = !opt.fSummaryOnly;
  const DWORD cEntries = lr == LOAD_LOADED ? CountEntries(hpFile) : 0;
  if (fReports) {
    if (opt.fJson) JsonFileStart(&pjob->strOut, item.strPath, res.status);
    else TextFileStart(&pjob->strOut, item.strPath, res.status, cEntries);
  }
  if (opt.fSummary)
    for (DWORD ndx = 0; ndx < cEntries; ++ndx) ++ptot->mapChunks[tolowerCKID(EntryCkid(EntryAt(hpFile, ndx)))];
  if (fReports) {
    WorkPool& pool = *pjob->prun->ppool;
    if (pool.Workers() > 1 && cEntries >= 2 * C_SLICE_ENTRIES) {
      ReportInSlices(pool, opt.fJson, hpFile, cEntries, [pjob](std::string* pstrSlice) {
        pjob->strOut += *pstrSlice;
        if (pjob->strOut.size() >= CB_OUTPUT_PIECE) JobOutput(pjob);
      });
    } else {
      EntryReporter(opt.fJson, hpFile).Report(0, cEntries, &pjob->strOut, [pjob] { JobOutput(pjob); });
    }
  }
  // The image goes as soon as its report is made, before the output waits
  // for its turn.
  if (hFile) {
    GlobalUnlock(hFile);
    ReleaseFileImage(&hFile);
  }
  if (fReports) {
    if (opt.fJson) JsonFileEnd(&pjob->strOut);
    else TextFileEnd(&pjob->strOut, cEntries);
  }
  return res;
}
