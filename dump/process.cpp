// One file: open it, know it for a movie, load it into its file image,
// report every contents entry into the job's output, release the image.
#include <algorithm>
#include <cstring>
#include <vector>
#include <thread>

#include "dump.h"

const char* const rgszStatus[] = {"", "loaded", "corrupt", "cannot open"};

namespace {
// The output of a file is handed on in pieces of about this size, so that a
// movie with very many chunks never has its whole report in memory.
constexpr size_t CB_OUTPUT_PIECE = 256 * 1024;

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
// Lines 1 to 6 of the entries reported last, by chunk position and
// normalised identifier. A table may list one chunk many times (a damaged
// table often does), and a report walks its whole chunk, or for "cftc" the
// whole table: without this, such a movie costs its entries times its size.
struct REPORTCACHE {
  static constexpr size_t C_SLOTS = 64;
  struct SLOT {
    bool fUsed = false;
    DWORD dwPos = 0, ckid = 0;
    char rgLines[C_REPORT_LINES - 1][CB_REPORT_LINE];
  };
  std::vector<SLOT> rgSlots = std::vector<SLOT>(C_SLOTS);
};

void ReportEntryCached(REPORTCACHE* pcache, HPBYTE hpFile, DWORD ndx, char* szckID) {
  const DWORD ckid = ReportEntryLineZero(hpFile, ndx, szckID);
  const DWORD dwPos = EntryPosition(EntryAt(hpFile, ndx));
  REPORTCACHE::SLOT& slot = pcache->rgSlots[(dwPos * 2654435761u ^ ckid) % REPORTCACHE::C_SLOTS];
  if (slot.fUsed && slot.dwPos == dwPos && slot.ckid == ckid) {
    std::memcpy(szLine[1], slot.rgLines, sizeof slot.rgLines);
    return;
  }
  chunkData(hpFile + dwPos, ckid);
  slot.fUsed = true;
  slot.dwPos = dwPos;
  slot.ckid = ckid;
  std::memcpy(slot.rgLines, szLine[1], sizeof slot.rgLines);
}

// Reports entries ndxFirst to ndxEnd - 1 into *ps; with fHandOn, hands the
// output on whenever a piece is full.
void ReportEntries(DUMPJOB* pjob, HPBYTE hpFile, DWORD ndxFirst, DWORD ndxEnd, std::string* ps, bool fHandOn) {
  const bool fJson = pjob->prun->popt->fJson;
  char szckID[5];
  REPORTCACHE cache;
  for (DWORD ndx = ndxFirst; ndx < ndxEnd; ++ndx) {
    ReportEntryCached(&cache, hpFile, ndx, szckID);
    const HPBYTE hpEntry = EntryAt(hpFile, ndx);
    if (fJson) JsonEntry(ps, ndx, szckID, EntryLength(hpEntry), EntryPosition(hpEntry), ndx == 0);
    else TextEntry(ps, ndx, szckID);
    if (fHandOn && ps->size() >= CB_OUTPUT_PIECE) JobOutput(pjob);
  }
}

// A movie with very many entries is reported by several threads at once,
// each taking the next slice of entries; the slices' outputs are handed on
// in their order, and no thread runs more than a few slices ahead of it.
void ReportEntriesInSlices(DUMPJOB* pjob, HPBYTE hpFile, DWORD cEntries) {
  const size_t cHelpers = pjob->prun->cHelpersPerFile;
  const size_t cSlices = (cEntries + C_SLICE_ENTRIES - 1) / C_SLICE_ENTRIES;
  const size_t cWindow = cHelpers + cHelpers / 2 + 1;
  std::mutex mtx;
  std::condition_variable cv;
  std::vector<std::string> rgstrSlot(cWindow);
  std::vector<bool> rgfReady(cWindow, false);
  size_t iClaim = 0, iConsumed = 0;
  auto helper = [&] {
    std::string str;
    for (;;) {
      size_t iSlice;
      {
        std::unique_lock<std::mutex> lock(mtx);
        cv.wait(lock, [&] { return iClaim >= cSlices || iClaim < iConsumed + cWindow; });
        if (iClaim >= cSlices) return;
        iSlice = iClaim++;
      }
      const DWORD ndxFirst = static_cast<DWORD>(iSlice * C_SLICE_ENTRIES);
      const DWORD ndxEnd = static_cast<DWORD>(std::min<size_t>(cEntries, ndxFirst + C_SLICE_ENTRIES));
      str.clear();
      ReportEntries(pjob, hpFile, ndxFirst, ndxEnd, &str, false);
      std::lock_guard<std::mutex> lock(mtx);
      rgstrSlot[iSlice % cWindow].swap(str);
      rgfReady[iSlice % cWindow] = true;
      cv.notify_all();
    }
  };
  std::vector<std::thread> rgThreads;
  for (size_t i = 0; i < cHelpers; ++i) rgThreads.emplace_back(helper);
  std::string str;
  for (size_t iSlice = 0; iSlice < cSlices; ++iSlice) {
    {
      std::unique_lock<std::mutex> lock(mtx);
      cv.wait(lock, [&] { return rgfReady[iSlice % cWindow]; });
      str.swap(rgstrSlot[iSlice % cWindow]);
      rgfReady[iSlice % cWindow] = false;
      ++iConsumed;
      cv.notify_all();
    }
    pjob->strOut += str;
    if (pjob->strOut.size() >= CB_OUTPUT_PIECE) JobOutput(pjob);
  }
  for (std::thread& thr : rgThreads) thr.join();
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
    if (pjob->prun->cHelpersPerFile > 1 && cEntries >= 2 * C_SLICE_ENTRIES) ReportEntriesInSlices(pjob, hpFile, cEntries);
    else ReportEntries(pjob, hpFile, 0, cEntries, &pjob->strOut, true);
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
