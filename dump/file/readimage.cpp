// Reading a file image in parts. A part that fails or comes up short (the
// file shrank) makes the whole read fail or end short.
#include <algorithm>
#include <mutex>

#include "dump/file/loadimage.h"
#include "dump/parallel/pool.h"
#include "dump/parallel/share.h"

LONG ReadImage(HFILE fh, void* pv, DWORD dwBytes, void* pvLoad) {
  WorkPool* ppool = static_cast<IMAGELOAD*>(pvLoad)->ppool;
  BYTE* pb = static_cast<BYTE*>(pv);
  const bool fInParts = ppool && ppool->Workers() > 1 && dwBytes >= CB_READ_IN_PARTS_MIN;
  const uint64_t cbPart = fInParts ? CB_READ_PART : std::max<uint64_t>(dwBytes, 1);
  std::mutex mtx;
  bool fFailed = false;
  uint64_t cbGood = dwBytes;  // the bytes read from the start without a gap
  ShareOut(fInParts ? ppool : nullptr, (dwBytes + cbPart - 1) / cbPart, 1, SIZE_MAX, [&](size_t iPart) {
    const uint64_t off = iPart * cbPart;
    const size_t cb = static_cast<size_t>(std::min<uint64_t>(cbPart, dwBytes - off));
    const int64_t n = ReadFileAt(fh, off, pb + off, cb);
    std::lock_guard<std::mutex> lock(mtx);
    if (n < 0)
      fFailed = true;
    else if (static_cast<size_t>(n) < cb)
      cbGood = std::min(cbGood, off + static_cast<uint64_t>(n));
    return true;
  });
  return fFailed ? -1 : static_cast<LONG>(static_cast<DWORD>(cbGood));
}
