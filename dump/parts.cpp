// Parts claimed from a counter. The helpers share the state with the thread
// that posted them; a helper that starts after the last part was claimed,
// or after the stop, finds nothing to do.
#include "parts.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "pool.h"

namespace {

struct PARTS {
  size_t cParts;
  const std::function<bool(size_t)>* pfnPart;  // valid while a part may still be claimed

  std::mutex mtx;  // guards everything below
  std::condition_variable cvDone;
  size_t iNext = 0;  // the next part to claim: parts 0 to iNext - 1 are claimed
  size_t cDone = 0;
  bool fStop = false;

  // Claims and does parts until none is left or none is needed.
  void DoClaimed() {
    std::unique_lock<std::mutex> lock(mtx);
    while (!fStop && iNext < cParts) {
      const size_t iPart = iNext++;
      lock.unlock();
      const bool fGoOn = (*pfnPart)(iPart);
      lock.lock();
      if (!fGoOn) fStop = true;
      if (++cDone == iNext) cvDone.notify_all();
    }
  }
};

}  // namespace

void DoInParts(WorkPool* ppool, size_t cParts, size_t cHelpersMax, const std::function<bool(size_t iPart)>& fnPart) {
  auto pparts = std::make_shared<PARTS>();
  PARTS& parts = *pparts;
  parts.cParts = cParts;
  parts.pfnPart = &fnPart;
  const size_t cHelpers = ppool && cParts > 1 ? std::min(cHelpersMax, cParts - 1) : 0;
  for (size_t i = 0; i < cHelpers; ++i)
    if (!ppool->PostIfSpare([pparts] { pparts->DoClaimed(); })) break;
  parts.DoClaimed();
  std::unique_lock<std::mutex> lock(parts.mtx);
  parts.fStop = true;  // no part is claimed after this
  parts.cvDone.wait(lock, [&] { return parts.cDone == parts.iNext; });
}
