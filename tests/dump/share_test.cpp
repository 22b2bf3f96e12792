// Work sharing with the idle workers: every task once, on several threads,
// one at a time or in batches, no batch after a stop but those claimed by then; and the check of a large
// table in parts gives CurruptFile's answer wherever in the table the walk
// ends, and however many workers share it, and for a sound table the number
// of its entries.
#include "dump/parallel/share.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "dump/file/loadimage.h"
#include "dump/parallel/pool.h"
#include "tests/builder/builder.h"

namespace {

uint32_t GetLE32(const mb::Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Runs fn as the one item of a pool of cWorkers, so that the others are spare.
void AsOnlyItem(size_t cWorkers, const std::function<void(WorkPool*)>& fn) {
  WorkPool pool(cWorkers);
  pool.Start(1, [&](size_t, size_t) { fn(&pool); });
  pool.Wait();
}

TEST(ShareOut, EveryTaskOnceOnSeveralThreads) {
  for (size_t cBatch : {1, 7}) {
    std::vector<std::atomic<int>> rgc(400);
    std::mutex mtx;
    std::set<std::thread::id> setThreads;
    size_t cDoneOnReturn = 0;
    AsOnlyItem(8, [&](WorkPool* ppool) {
      const std::thread::id idOwn = std::this_thread::get_id();
      ShareOut(ppool, rgc.size(), cBatch, SIZE_MAX, [&](size_t i) {
        {
          std::lock_guard<std::mutex> lock(mtx);
          setThreads.insert(std::this_thread::get_id());
        }
        // The helpers are the slower: their last tasks end after the owner's.
        std::this_thread::sleep_for(std::chrono::microseconds(std::this_thread::get_id() == idOwn ? 100 : 1000));
        ++rgc[i];
        return true;
      });
      for (const std::atomic<int>& c : rgc) cDoneOnReturn += static_cast<size_t>(c.load());
    });
    EXPECT_EQ(cDoneOnReturn, rgc.size()) << cBatch;  // the helpers' tasks are done before it returns
    for (size_t i = 0; i < rgc.size(); ++i) EXPECT_EQ(rgc[i], 1) << i << ", batches of " << cBatch;
    EXPECT_GT(setThreads.size(), 1u) << cBatch;
  }
}

// No thread claims a part once the stop is recorded, however the threads
// are scheduled. The parts from 100 on show it: the first helper to reach
// one gives false, and every other thread that reaches one holds it until a
// helper has left, which a helper does only once it has seen the stop. So a
// thread that does a second part from 100 on claimed it after the stop.
// That a helper has left shows as a spare worker of the pool: the helpers
// take every spare one before the thread that has the work claims its first
// part, and until then each holds the first part it claims.
TEST(ShareOut, NoTaskClaimedAfterTheStop) {
  {
    std::vector<int> rgc(1000);
    AsOnlyItem(1, [&](WorkPool* ppool) {
      ShareOut(ppool, rgc.size(), 1, SIZE_MAX, [&](size_t i) {
        ++rgc[i];
        return i != 100;
      });
    });
    for (size_t i = 0; i < rgc.size(); ++i) EXPECT_EQ(rgc[i], i <= 100 ? 1 : 0) << i;
  }
  std::vector<std::atomic<int>> rgc(1000);
  std::mutex mtx;
  std::map<std::thread::id, int> mapLate;  // parts from 100 on, by thread
  std::atomic<bool> fOwnClaimed{false}, fStopGiven{false}, fHelperLeft{false}, fClaimedAfterStop{false};
  AsOnlyItem(8, [&](WorkPool* ppool) {
    const std::thread::id idOwn = std::this_thread::get_id();
    ShareOut(ppool, rgc.size(), 1, SIZE_MAX, [&](size_t i) {
      ++rgc[i];
      const std::thread::id id = std::this_thread::get_id();
      if (id == idOwn && !fOwnClaimed) {
        fOwnClaimed = true;
        fOwnClaimed.notify_all();
      }
      fOwnClaimed.wait(false);
      if (i < 100) return true;
      {
        std::lock_guard<std::mutex> lock(mtx);
        if (++mapLate[id] > 1) {
          fClaimedAfterStop = true;
          return true;  // no wait: a broken stop ends with the parts
        }
      }
      if (id != idOwn && !fStopGiven.exchange(true)) return false;
      while (!fHelperLeft) {
        if (ppool->PostIfSpare([] {}))
          fHelperLeft = true;
        else
          std::this_thread::yield();
      }
      return true;
    });
  });
  ASSERT_TRUE(fStopGiven);
  EXPECT_FALSE(fClaimedAfterStop);
  // The parts done are those claimed, in their order, each once.
  size_t cDone = 0;
  while (cDone < rgc.size() && rgc[cDone] == 1) ++cDone;
  EXPECT_GT(cDone, 100u);
  for (size_t i = cDone; i < rgc.size(); ++i) EXPECT_EQ(rgc[i], 0) << i;
}

// A table of entries that all name the table chunk itself, from offset 24
// to the end of the file, with no end marker: cEntries entries and cbTail
// bytes of a last, partial one.
mb::Bytes TableOnly(uint32_t cEntries, uint32_t cbTail) {
  mb::Bytes b;
  mb::PutText(b, "RIFF");
  mb::PutLE32(b, 0);
  mb::PutText(b, "RMMPcftc");
  mb::PutLE32(b, 0);
  mb::PutLE32(b, 0);
  for (uint32_t i = 0; i < cEntries; ++i) {
    mb::PutId(b, "cftc");
    mb::PutLE32(b, i);
    mb::PutLE32(b, 0);
    mb::PutLE32(b, 12);
  }
  for (uint32_t i = 0; i < cbTail; ++i) b.push_back('x');
  mb::PokeLE32(b, 4, static_cast<uint32_t>(b.size() - 8));
  mb::PokeLE32(b, 16, static_cast<uint32_t>(b.size() - 20));
  return b;
}

TEST(CheckImage, SameAsTheCheckOfTheLoad) {
  constexpr uint32_t K = C_CHECK_PART_ENTRIES;
  const uint32_t cChunks = 3 * K + 100;
  std::vector<mb::Chunk> rgChunks(cChunks, mb::Chunk{"ver ", {4, 1, 0, 0}});
  const mb::Bytes bSound = mb::BuildChunks(rgChunks);  // entry 0 is the table, the end marker after the last
  const uint32_t ndxMarker = cChunks + 1;
  const auto offEntry = [](uint32_t ndx) { return 24 + 16 * ndx; };

  struct CASE {
    std::string strWhat;
    mb::Bytes b;
  };
  std::vector<CASE> rgCases = {{"sound", bSound}};
  for (uint32_t ndx : {0u, 5u, K - 1, K, K + 1, 2 * K + 17, ndxMarker - 1}) {
    mb::Bytes b = bSound;
    mb::PokeLE32(b, offEntry(ndx) + 12, static_cast<uint32_t>(b.size() + 1));
    rgCases.push_back({"position past the end at " + std::to_string(ndx), b});
    b = bSound;
    b[GetLE32(b, offEntry(ndx) + 12)] ^= 0x20;  // the chunk header's identifier in the other case
    rgCases.push_back({"identifier differs at " + std::to_string(ndx), b});
    b = bSound;
    b[offEntry(ndx)] = 0;
    rgCases.push_back({"end marker at " + std::to_string(ndx), b});
    b[offEntry(ndx + 3) + 12] = 0xFF;
    rgCases.push_back({"end marker at " + std::to_string(ndx) + ", a bad entry after it", b});
  }
  {
    mb::Bytes b = bSound;
    mb::PokeLE32(b, offEntry(K + 5) + 12, static_cast<uint32_t>(b.size() + 1));
    b[offEntry(2 * K + 1)] = 0;
    rgCases.push_back({"a bad entry in one part, the end marker in a later one", b});
    b = bSound;
    mb::PokeLE32(b, 4, 1);
    rgCases.push_back({"RIFF size", b});
  }
  rgCases.push_back({"no end marker", TableOnly(3 * K + 7, 0)});
  rgCases.push_back({"no end marker, a partial entry at the end", TableOnly(3 * K + 7, 5)});
  {
    mb::Bytes b = TableOnly(3 * K + 7, 0);
    b[offEntry(2 * K + 3)] = 0;
    rgCases.push_back({"only a table, its end marker in the third part", b});
  }
  rgCases.push_back({"too short", mb::Bytes{'R', 'I', 'F', 'F', 16, 0, 0, 0}});

  for (const CASE& c : rgCases) {
    const HPBYTE hp = HpImage(c.b.data(), static_cast<DWORD>(c.b.size()));
    const WORD wWant = CurruptFile(hp, static_cast<DWORD>(c.b.size()));
    for (size_t cWorkers : {0, 2, 4, 15}) {
      WORD w = 2;
      IMAGELOAD load;
      load.cEntries = 0xDEAD;
      if (cWorkers == 0) {
        w = CheckImage(hp, static_cast<DWORD>(c.b.size()), &load);
      } else {
        AsOnlyItem(cWorkers, [&](WorkPool* ppool) {
          load.ppool = ppool;
          w = CheckImage(hp, static_cast<DWORD>(c.b.size()), &load);
        });
      }
      EXPECT_EQ(w, wWant) << c.strWhat << ", " << cWorkers << " workers";
      if (wWant == 0) {
        EXPECT_EQ(load.cEntries, CountEntries(hp)) << c.strWhat << ", " << cWorkers << " workers";
      }
    }
  }
  EXPECT_EQ(CurruptFile(HpImage(bSound.data(), static_cast<DWORD>(bSound.size())), static_cast<DWORD>(bSound.size())),
            0);
}

}  // namespace
