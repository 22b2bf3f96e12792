// The check in parts of C_CHECK_PART_ENTRIES entries. The check of a file
// is that of its first entry that is not sound, so each part finds its
// first such entry, and the first of those decides; no part after one that
// found it is claimed. The first part is checked alone, so that the common
// small table posts no help.
#include <algorithm>
#include <mutex>

#include "dump/file/loadimage.h"
#include "dump/parallel/pool.h"
#include "dump/parallel/share.h"

namespace {
// The first entry from ndxFirst to ndxEnd - 1 that is not sound, and its
// outcome; ndxEnd when every one is.
DWORD FirstUnsound(HPBYTE hpFile, DWORD dwfSize, DWORD ndxFirst, DWORD ndxEnd, ENTRYCHECK* pec) {
  for (DWORD ndx = ndxFirst; ndx < ndxEnd; ++ndx) {
    PrefetchEntryChunk(hpFile, ndx + C_PREFETCH_AHEAD);
    *pec = CheckEntry(hpFile, dwfSize, ndx);
    if (*pec != ENTRY_SOUND) return ndx;
  }
  return ndxEnd;
}
}  // namespace

WORD CheckImage(HPBYTE hpFile, DWORD dwfSize, void* pvLoad) {
  IMAGELOAD* pload = static_cast<IMAGELOAD*>(pvLoad);
  if (!HeaderFits(hpFile, dwfSize)) return 1;
  // Entry cEntriesMax lies at or past the end of the file: the walk stops there at the latest.
  const DWORD cEntriesMax = (dwfSize - OFF_FIRST_ENTRY + CB_ENTRY - 1) / CB_ENTRY + 1;
  const size_t cParts = (cEntriesMax + C_CHECK_PART_ENTRIES - 1) / C_CHECK_PART_ENTRIES;
  ENTRYCHECK ec = ENTRY_SOUND;
  const DWORD ndxFirstPart = FirstUnsound(hpFile, dwfSize, 0, std::min(cEntriesMax, C_CHECK_PART_ENTRIES), &ec);
  if (ndxFirstPart < C_CHECK_PART_ENTRIES) {
    pload->cEntries = ndxFirstPart;
    return ec == ENTRY_END ? 0 : 1;
  }
  std::mutex mtx;
  DWORD ndxStop = cEntriesMax;  // the first entry found that is not sound, so far
  ENTRYCHECK ecStop = ENTRY_BAD;
  ShareOut(pload->ppool, cParts - 1, 1, SIZE_MAX, [&](size_t iPart) {
    const DWORD ndxFirst = static_cast<DWORD>((iPart + 1) * C_CHECK_PART_ENTRIES);
    const DWORD ndxEnd = std::min(cEntriesMax, ndxFirst + C_CHECK_PART_ENTRIES);
    ENTRYCHECK ecPart = ENTRY_SOUND;
    const DWORD ndx = FirstUnsound(hpFile, dwfSize, ndxFirst, ndxEnd, &ecPart);
    if (ndx == ndxEnd) return true;
    std::lock_guard<std::mutex> lock(mtx);
    if (ndx < ndxStop) {
      ndxStop = ndx;
      ecStop = ecPart;
    }
    return false;
  });
  pload->cEntries = ndxStop;
  return ecStop == ENTRY_END ? 0 : 1;
}
