// Batches of tasks claimed from one counter.
#include "share.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "pool.h"

namespace {
// Shares tasks 0 to c - 1 between the calling thread and posted helpers, all claiming batches from
// one atomic counter until it passes c or a task gives false. ShareOut posts the helpers, works
// itself, then waits until cHelpers is 0, because the helpers use the caller's function by
// pointer.
struct SHARED {
  size_t c, cBatch;
  const std::function<bool(size_t)>* pfnTask;  // lives until every helper is gone
  std::atomic<size_t> iNext{0};
  std::atomic<bool> fStop{false};
  std::mutex mtx;
  std::condition_variable cvGone;
  size_t cHelpers = 0;  // posted and not yet gone

  void Work() {
    while (!fStop.load(std::memory_order_relaxed)) {
      const size_t iFirst = iNext.fetch_add(cBatch);
      if (iFirst >= c) return;
      for (size_t i = iFirst; i < std::min(c, iFirst + cBatch); ++i) {
        if (!(*pfnTask)(i)) {
          fStop = true;
          return;
        }
      }
    }
  }
};
}  // namespace

void ShareOut(WorkPool& pool, size_t c, size_t cBatch, size_t cHelpersMax, const std::function<bool(size_t)>& fnTask) {
  auto psh = std::make_shared<SHARED>();
  psh->c = c;
  psh->cBatch = std::max<size_t>(1, cBatch);
  psh->pfnTask = &fnTask;
  // Rounded up: 10 tasks in batches of 4 make 3 batches, so at most 2 helpers are posted beside
  // the caller.
  const size_t cBatches = (c + psh->cBatch - 1) / psh->cBatch;
  for (size_t i = 1; i < std::min({pool.Workers(), cBatches, cHelpersMax + 1}); ++i) {
    {
      std::lock_guard<std::mutex> lock(psh->mtx);
      // Counted before posting, since a helper may finish before PostIfSpare returns.
      ++psh->cHelpers;
    }
    const bool fPosted = pool.PostIfSpare([psh] {
      psh->Work();
      std::lock_guard<std::mutex> lock(psh->mtx);
      if (--psh->cHelpers == 0) psh->cvGone.notify_all();
    });
    if (!fPosted) {
      std::lock_guard<std::mutex> lock(psh->mtx);
      --psh->cHelpers;
      break;
    }
  }
  psh->Work();
  std::unique_lock<std::mutex> lock(psh->mtx);
  psh->cvGone.wait(lock, [&] { return psh->cHelpers == 0; });
}
