// The workers of a run: every item done once, on a worker of the pool;
// tasks only for spare workers, and done before the work ends.
#include "dump/parallel/pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(WorkPool, EveryItemOnceOnAWorker) {
  for (size_t cWorkers : {1, 3, 16}) {
    for (size_t cItems : {0, 1, 2, 100}) {
      std::vector<std::atomic<int>> rgc(cItems);
      std::atomic<bool> fBadWorker{false};
      WorkPool pool(cWorkers);
      pool.Start(cItems, [&](size_t iItem, size_t iWorker) {
        ++rgc[iItem];
        if (iWorker >= cWorkers) fBadWorker = true;
      });
      pool.Wait();
      EXPECT_TRUE(pool.WaitFor(std::chrono::milliseconds(0)));
      for (size_t i = 0; i < cItems; ++i) EXPECT_EQ(rgc[i], 1) << cWorkers << " workers, item " << i;
      EXPECT_FALSE(fBadWorker);
    }
  }
}

TEST(WorkPool, OneWorkerTakesItemsInOrder) {
  std::vector<size_t> rgOrder;
  WorkPool pool(1);
  pool.Start(50, [&](size_t iItem, size_t) { rgOrder.push_back(iItem); });
  pool.Wait();
  ASSERT_EQ(rgOrder.size(), 50u);
  for (size_t i = 0; i < rgOrder.size(); ++i) EXPECT_EQ(rgOrder[i], i);
}

// A worker is spare once every item has been taken and it has no item or
// task: no task is posted while an item is left to take, or while every
// worker is busy.
TEST(WorkPool, TasksOnlyForSpareWorkers) {
  {
    // One worker, two items: item 1 is left while item 0 runs, and the
    // only worker is busy while item 1 runs.
    std::vector<bool> rgfPosted;
    WorkPool pool(1);
    pool.Start(2, [&](size_t, size_t) { rgfPosted.push_back(pool.PostIfSpare([] {})); });
    pool.Wait();
    EXPECT_EQ(rgfPosted, (std::vector<bool>{false, false}));
  }
  {
    // Four workers, one item: three tasks find a worker, the fourth none
    // while the three hold theirs.
    std::latch latchRelease(1);
    std::atomic<int> cDone{0};
    std::vector<bool> rgfPosted;
    WorkPool pool(4);
    pool.Start(1, [&](size_t, size_t) {
      for (int i = 0; i < 4; ++i)
        rgfPosted.push_back(pool.PostIfSpare([&] {
          latchRelease.wait();
          ++cDone;
        }));
      latchRelease.count_down();
    });
    pool.Wait();
    EXPECT_EQ(rgfPosted, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(cDone, 3);
  }
}

// The work ends when the tasks are done, also those that tasks post, and
// also when the worker of the last item finds nothing left to take while a
// task still runs (here the item waits until its task has begun, and the
// task takes a while).
TEST(WorkPool, WaitCoversTasksPostedByTasks) {
  std::atomic<int> cDone{0};
  std::atomic<bool> fInnerPosted{false};
  bool fOuterPosted = false;
  std::latch latchBegun(1);
  WorkPool pool(3);
  pool.Start(1, [&](size_t, size_t) {
    fOuterPosted = pool.PostIfSpare([&] {
      latchBegun.count_down();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      fInnerPosted = pool.PostIfSpare([&] { ++cDone; });
      ++cDone;
    });
    if (fOuterPosted) latchBegun.wait();
  });
  pool.Wait();
  EXPECT_TRUE(fOuterPosted);
  EXPECT_TRUE(fInnerPosted);
  EXPECT_EQ(cDone, 2);
}

// Workers lent before the start: as many as the pool has, each made once
// and kept for the items; none once every one is busy or the pool has
// started; a pool that lent workers and never starts, or starts with no
// items, lets them go.
TEST(WorkPool, WorkersLentBeforeTheStartStayForTheItems) {
  for (size_t cItems : {0, 1, 40}) {
    std::latch latchBusy(3), latchRelease(1);
    std::mutex mtx;
    std::set<std::thread::id> setLent, setItems;
    WorkPool pool(3);
    for (int i = 0; i < 3; ++i)
      EXPECT_TRUE(pool.Lend([&] {
        {
          std::lock_guard<std::mutex> lock(mtx);
          setLent.insert(std::this_thread::get_id());
        }
        latchBusy.count_down();
        latchRelease.wait();
      }));
    latchBusy.wait();
    EXPECT_FALSE(pool.Lend([] {})) << "every worker is made and busy";
    latchRelease.count_down();
    // Back in the pool, idle: lent again without a new thread.
    std::atomic<int> cAgain{0};
    for (int i = 0; i < 20; ++i)
      while (!pool.Lend([&] { ++cAgain; })) std::this_thread::yield();
    while (cAgain < 20) std::this_thread::yield();
    EXPECT_EQ(setLent.size(), 3u);
    // Items long enough for every thread there is to take some.
    pool.Start(cItems, [&](size_t, size_t iWorker) {
      EXPECT_LT(iWorker, 3u);
      {
        std::lock_guard<std::mutex> lock(mtx);
        setItems.insert(std::this_thread::get_id());
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    });
    EXPECT_FALSE(pool.Lend([] {})) << "the pool has started";
    pool.Wait();
    for (const std::thread::id& id : setItems) EXPECT_TRUE(setLent.contains(id)) << "an item on a thread made anew";
  }
  WorkPool poolNeverStarted(2);
  std::atomic<bool> fRan{false};
  EXPECT_TRUE(poolNeverStarted.Lend([&] { fRan = true; }));
  while (!fRan) std::this_thread::yield();
}

}  // namespace
