// The memory budget: room given in the items' order, a file larger than
// the budget alone, growth taken at once; --max-memory; and whole runs
// under a small budget: never more read at once than the budget allows,
// the larger files alone, and the same output for every number of workers.
#include "dump/parallel/budget.h"

#include <sys/resource.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/dump/dump_fixture.h"

namespace {

using mb::Bytes;

TEST(MemoryBudget, RoomInTheItemsOrder) {
  struct CASE {
    const char* pszWhat;
    std::vector<uint64_t> rgAsk;
    size_t cGivenAtOnce;
  };
  const CASE rgCases[] = {
      {"all fit", {30, 30, 40}, 3},
      {"the second does not fit, nor those after it", {60, 60, 10}, 1},
      {"a small one behind one that waits waits too", {80, 50, 10}, 1},
      {"larger than the budget: given when nothing is held", {150, 10}, 1},
      {"after one larger than the budget, nothing", {0, 150, 10}, 2},
      {"room asked for nothing never waits", {100, 0, 0}, 3},
  };
  for (const CASE& c : rgCases) {
    MemoryBudget budget(100);
    for (uint64_t cb : c.rgAsk) budget.Ask(cb);
    EXPECT_EQ(budget.ItemsGiven(), c.cGivenAtOnce) << c.pszWhat;
    EXPECT_LE(budget.HeldMost(), std::max<uint64_t>(100, *std::max_element(c.rgAsk.begin(), c.rgAsk.end())))
        << c.pszWhat;
  }
}

TEST(MemoryBudget, RoomGivenBackGoesToTheWaitingInOrder) {
  MemoryBudget budget(100);
  for (uint64_t cb : {60, 150, 30, 30}) budget.Ask(cb);
  EXPECT_EQ(budget.ItemsGiven(), 1u);
  budget.Resize(60, 20);  // the file was smaller than the scan saw
  EXPECT_EQ(budget.ItemsGiven(), 1u);
  budget.Resize(20, 0);
  EXPECT_EQ(budget.ItemsGiven(), 2u);  // 150 alone
  EXPECT_EQ(budget.HeldMost(), 150u);
  budget.Resize(150, 0);
  EXPECT_EQ(budget.ItemsGiven(), 4u);
  budget.Resize(30, 500);  // a file grown since it was found: taken at once
  EXPECT_EQ(budget.HeldMost(), 530u);
}

TEST(MemoryBudget, WaitReturnsOnceTheItemHasItsRoom) {
  MemoryBudget budget(100);
  budget.Ask(100);
  budget.Ask(100);
  budget.Wait(0);  // at once
  std::atomic<bool> fGiven{false};
  std::thread thr([&] {
    budget.Wait(1);
    fGiven = true;
  });
  EXPECT_FALSE(fGiven);
  budget.Resize(100, 0);
  thr.join();
  EXPECT_TRUE(fGiven);
}

// A quarter of the least of the limits the process has.
TEST(MemoryBudget, DefaultIsAQuarterOfTheMemoryAllowed) {
  const uint64_t cbNone = DefaultMemoryBudget();
  EXPECT_GT(cbNone, 0u);
  const pid_t pid = fork();
  if (pid == 0) {
    // Once before the limit, so that what it allocates is mapped already:
    // under AddressSanitizer the address space is past any such limit, and
    // a new mapping would fail.
    (void)DefaultMemoryBudget();
    const rlimit rl{uint64_t{8} << 30, RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &rl) != 0) _exit(2);
    const uint64_t cb = DefaultMemoryBudget();
    _exit(cb == std::min(cbNone, uint64_t{2} << 30) ? 0 : 1);
  }
  int iStatus = 0;
  waitpid(pid, &iStatus, 0);
  EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0);
}

TEST(MemoryBudget, MaxMemoryOption) {
  struct CASE {
    std::vector<std::string> rgArgs;
    uint64_t cb;  // 0: a usage error
  };
  const CASE rgCases[] = {
      {{"--max-memory", "1"}, 1},
      {{"--max-memory", "64K"}, 64 << 10},
      {{"--max-memory=3m"}, 3 << 20},
      {{"--max-memory", "2G"}, uint64_t{2} << 30},
      {{"--max-memory=1T"}, uint64_t{1} << 40},
      {{"--max-memory", "0"}, 0},
      {{"--max-memory", ""}, 0},
      {{"--max-memory", "5KB"}, 0},
      {{"--max-memory", "5Q"}, 0},
      {{"--max-memory", "-1"}, 0},
      {{"--max-memory", "99999999999T"}, 0},
      {{"--max-memory", "18446744073709551610"}, UINT64_MAX - 5},
      {{"--max-memory", "18446744073709551615"}, UINT64_MAX},
      {{"--max-memory", "18446744073709551616"}, 0},
      {{"--max-memory", "184467440737095516150"}, 0},
      {{"--max-memory", "16777215T"}, uint64_t{16777215} << 40},
      {{"--max-memory", "16777216T"}, 0},
      {{"--max-memory"}, 0},
  };
  for (const CASE& c : rgCases) {
    std::vector<std::string> rgArgs = {"zorvi-dump"};
    rgArgs.insert(rgArgs.end(), c.rgArgs.begin(), c.rgArgs.end());
    rgArgs.push_back("x.rvk");
    std::vector<char*> rgpsz;
    for (std::string& s : rgArgs) rgpsz.push_back(s.data());
    DUMPOPTIONS opt;
    std::string strError;
    const ARGSRESULT ar = ParseDumpArgs(static_cast<int>(rgpsz.size()), rgpsz.data(), &opt, &strError);
    EXPECT_EQ(ar, c.cb ? ARGS_RUN : ARGS_USAGE) << c.rgArgs.back();
    if (c.cb) {
      EXPECT_EQ(opt.cbMaxMemory, c.cb) << c.rgArgs.back();
    }
  }
}

// Watches the reads of file images: how many are under way at once, and
// whether one larger than the budget ever shares its time with another.
// Each read takes a moment, so that reads that may overlap do.
constexpr uint64_t CB_TEST_BUDGET = 100 * 1024;
std::atomic<int> s_cReading{0}, s_cReadingLarge{0};
std::atomic<uint64_t> s_cbReading{0}, s_cbReadingMost{0};
std::atomic<bool> s_fLargeShared{false};

int64_t WatchedReadAt(HFILE hf, uint64_t off, void* pv, size_t cb) {
  const bool fLarge = cb > CB_TEST_BUDGET;
  if (s_cReadingLarge > 0 || (fLarge && s_cReading > 0)) s_fLargeShared = true;
  ++s_cReading;
  if (fLarge) ++s_cReadingLarge;
  const uint64_t cbNow = s_cbReading += cb;
  for (uint64_t cbMost = s_cbReadingMost; cbNow > cbMost && !s_cbReadingMost.compare_exchange_weak(cbMost, cbNow);) {
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  const ssize_t n = pread(hf, pv, cb, static_cast<off_t>(off));
  s_cbReading -= cb;
  if (fLarge) --s_cReadingLarge;
  --s_cReading;
  return n;
}

TEST_F(DumpTest, RunHoldsImagesWithinTheBudget) {
  // Movies of about 30 KiB and two of 150 KiB, larger than the budget,
  // named one by one so that each is read whole in one request.
  std::vector<std::string> rgPaths;
  uint64_t cbLargest = 0;
  for (int i = 0; i < 24; ++i) {
    const size_t cbData = i % 9 == 4 ? 150 * 1024 : 28 * 1024 + 512 * static_cast<size_t>(i);
    rgPaths.push_back(Put("m" + std::to_string(100 + i) + ".rvk",
                          mb::BuildChunks({{"ver ", {4, 1, 0, 0}}, {"junk", Bytes(cbData, static_cast<uint8_t>(i))}})));
    cbLargest = std::max<uint64_t>(cbLargest, std::filesystem::file_size(rgPaths.back()));
  }
  std::string strOne;
  for (int cJobs : {1, 3, 8}) {
    std::vector<std::string> rgArgs = {"--jobs",    std::to_string(cJobs), "--json",
                                       "--summary", "--max-memory",        std::to_string(CB_TEST_BUDGET)};
    rgArgs.insert(rgArgs.end(), rgPaths.begin(), rgPaths.end());
    s_cbReadingMost = 0;
    s_fLargeShared = false;
    SetReadAtHook(WatchedReadAt);
    const DUMPOUT r = DumpArgs(rgArgs);
    SetReadAtHook(nullptr);
    EXPECT_EQ(r.rc, 0) << r.strErr;
    EXPECT_LE(s_cbReadingMost, std::max(CB_TEST_BUDGET, cbLargest)) << cJobs << " jobs";
    EXPECT_FALSE(s_fLargeShared) << cJobs << " jobs: a file larger than the budget was not read alone";
    if (cJobs == 1) strOne = r.strOut;
    EXPECT_TRUE(r.strOut == strOne) << cJobs << " jobs";
  }
  // Without the budget's bound the small files are read many at once.
  s_cbReadingMost = 0;
  SetReadAtHook(WatchedReadAt);
  std::vector<std::string> rgArgs = {"--jobs", "8", "--json", "--max-memory", "1G"};
  rgArgs.insert(rgArgs.end(), rgPaths.begin(), rgPaths.end());
  DumpArgs(rgArgs);
  SetReadAtHook(nullptr);
  EXPECT_GT(s_cbReadingMost, CB_TEST_BUDGET);
}

}  // namespace
