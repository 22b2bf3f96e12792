// Batches claimed from one counter. The helpers share the state with the
// thread that posted them; a helper that starts after the last batch was
// claimed, or after the stop, finds nothing to do and never touches the
// task, which lives only as long as the call.
#include "dump/parallel/share.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "dump/parallel/pool.h"

namespace {

struct SHARED {
  size_t c = 0;
  size_t cBatch = 1;
  const std::function<bool(size_t)>* pfnTask = nullptr;  // valid while a batch may still be claimed

  std::mutex mtx;  // guards everything below
  std::condition_variable cvDone;
  size_t iNext = 0;     // the first task not claimed
  size_t cClaimed = 0;  // batches claimed
  size_t cDone = 0;     // batches done
  bool fStop = false;

  // Claims and does batches until none is left or none is needed.
  void DoClaimed() {
    std::unique_lock<std::mutex> lock(mtx);
    while (!fStop && iNext < c) {
      const size_t iFirst = iNext;
      const size_t iEnd = std::min(c, iFirst + cBatch);
      iNext = iEnd;
      ++cClaimed;
      lock.unlock();
      bool fGoOn = true;
      for (size_t i = iFirst; i < iEnd && fGoOn; ++i) fGoOn = (*pfnTask)(i);
      lock.lock();
      if (!fGoOn) fStop = true;
      if (++cDone == cClaimed) cvDone.notify_all();
    }
  }
};

}  // namespace

void ShareOut(WorkPool* ppool, size_t c, size_t cBatch, size_t cHelpersMax, const std::function<bool(size_t)>& fnTask) {
  auto psh = std::make_shared<SHARED>();
  SHARED& sh = *psh;
  sh.c = c;
  sh.cBatch = std::max<size_t>(1, cBatch);
  sh.pfnTask = &fnTask;
  const size_t cBatches = (c + sh.cBatch - 1) / sh.cBatch;
  const size_t cHelpers = ppool && cBatches > 1 ? std::min(cHelpersMax, cBatches - 1) : 0;
  for (size_t i = 0; i < cHelpers; ++i)
    if (!ppool->PostIfSpare([psh] { psh->DoClaimed(); })) break;
  sh.DoClaimed();
  std::unique_lock<std::mutex> lock(sh.mtx);
  sh.fStop = true;  // no batch is claimed after this
  sh.cvDone.wait(lock, [&] { return sh.cDone == sh.cClaimed; });
}
