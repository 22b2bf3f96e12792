// Reading a file image in parts. The parts are claimed in order from a
// counter, by the file's worker and by the helpers it posts; a helper reads
// the parts it claims and leaves, and the file's worker waits until every
// part claimed has been read. A part that fails or comes up short (the file
// shrank) makes the whole read fail or end short.
#include "readimage.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "pool.h"

namespace {

struct PARTS {
  HFILE fh;
  BYTE* pb;
  uint64_t cb;
  size_t cParts;
  std::atomic<size_t> iNext{0};  // the next part to claim

  std::mutex mtx;  // guards everything below
  std::condition_variable cvDone;
  size_t cDone = 0;
  bool fFailed = false;
  uint64_t cbGood;  // the bytes read from the start without a gap

  // Reads the parts this thread claims, until none is left.
  void ReadClaimed() {
    for (size_t i; (i = iNext.fetch_add(1)) < cParts;) {
      const uint64_t off = i * uint64_t{CB_READ_PART};
      const size_t cbPart = static_cast<size_t>(std::min<uint64_t>(CB_READ_PART, cb - off));
      const int64_t n = ReadFileAt(fh, off, pb + off, cbPart);
      std::lock_guard<std::mutex> lock(mtx);
      if (n < 0) fFailed = true;
      else if (static_cast<size_t>(n) < cbPart) cbGood = std::min(cbGood, off + static_cast<uint64_t>(n));
      if (++cDone == cParts) cvDone.notify_all();
    }
  }
};

LONG AsReadResult(bool fFailed, uint64_t cbRead) {
  return fFailed ? -1 : static_cast<LONG>(static_cast<DWORD>(cbRead));
}

}  // namespace

LONG ReadImage(HFILE fh, void* pb, DWORD dwBytes, void* pvPool) {
  WorkPool* ppool = static_cast<WorkPool*>(pvPool);
  if (ppool == nullptr || ppool->Workers() < 2 || dwBytes < CB_READ_IN_PARTS_MIN) {
    const int64_t n = ReadFileAt(fh, 0, pb, dwBytes);
    return AsReadResult(n < 0, static_cast<uint64_t>(n));
  }
  auto pparts = std::make_shared<PARTS>();
  PARTS& parts = *pparts;
  parts.fh = fh;
  parts.pb = static_cast<BYTE*>(pb);
  parts.cb = dwBytes;
  parts.cParts = (dwBytes + CB_READ_PART - 1) / CB_READ_PART;
  parts.cbGood = dwBytes;
  // Helpers that start once every part is claimed find nothing to do; the
  // shared state outlives them.
  for (size_t i = 1; i < std::min(ppool->Workers(), parts.cParts); ++i)
    if (!ppool->PostIfSpare([pparts] { pparts->ReadClaimed(); })) break;
  parts.ReadClaimed();
  std::unique_lock<std::mutex> lock(parts.mtx);
  parts.cvDone.wait(lock, [&] { return parts.cDone == parts.cParts; });
  return AsReadResult(parts.fFailed, parts.cbGood);
}
