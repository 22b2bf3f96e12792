// The memory budget: the bytes held, and the items waiting for room in
// their order, under one lock. Room is given in the items' order, so the
// items that have it are always the first ones asked for, and an item that
// has it needs no lock to know.
#include "dump/parallel/budget.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>

struct MemoryBudget::STATE {
  uint64_t cbBudget;
  std::mutex mtx;                  // guards everything below
  std::condition_variable cv;      // room was given to waiting items
  std::atomic<size_t> cGiven{0};   // the first cGiven items asked for have their room
  std::deque<uint64_t> dqWaiting;  // the room asked for by items cGiven, cGiven + 1, ...
  uint64_t cbHeld = 0;
  uint64_t cbHeldMost = 0;

  bool RoomLocked(uint64_t cb) const { return cbHeld == 0 || (cb <= cbBudget && cbHeld + cb <= cbBudget); }
  void HoldLocked(uint64_t cb) {
    cbHeld += cb;
    cbHeldMost = std::max(cbHeldMost, cbHeld);
  }
  // Gives room to the waiting items, first come first, while it lasts.
  void GiveLocked() {
    const size_t cGivenBefore = cGiven;
    while (!dqWaiting.empty() && RoomLocked(dqWaiting.front())) {
      HoldLocked(dqWaiting.front());
      dqWaiting.pop_front();
      ++cGiven;
    }
    if (cGiven != cGivenBefore) cv.notify_all();
  }
};

MemoryBudget::MemoryBudget(uint64_t cbBudget) : m_pState(std::make_unique<STATE>()) {
  m_pState->cbBudget = std::max<uint64_t>(1, cbBudget);
}

MemoryBudget::~MemoryBudget() = default;

void MemoryBudget::Ask(uint64_t cb) {
  STATE& s = *m_pState;
  std::lock_guard<std::mutex> lock(s.mtx);
  s.dqWaiting.push_back(cb);
  s.GiveLocked();
}

void MemoryBudget::Wait(size_t iItem) {
  STATE& s = *m_pState;
  if (s.cGiven.load(std::memory_order_acquire) > iItem) return;
  std::unique_lock<std::mutex> lock(s.mtx);
  s.cv.wait(lock, [&] { return s.cGiven > iItem; });
}

void MemoryBudget::Resize(uint64_t cbFrom, uint64_t cbTo) {
  if (cbFrom == cbTo) return;
  STATE& s = *m_pState;
  std::lock_guard<std::mutex> lock(s.mtx);
  s.cbHeld -= cbFrom;
  s.HoldLocked(cbTo);
  if (cbTo < cbFrom) s.GiveLocked();
}

uint64_t MemoryBudget::Budget() const { return m_pState->cbBudget; }

uint64_t MemoryBudget::HeldMost() const {
  std::lock_guard<std::mutex> lock(m_pState->mtx);
  return m_pState->cbHeldMost;
}

size_t MemoryBudget::ItemsGiven() const { return m_pState->cGiven.load(); }

namespace {
// A number in a file of the control groups, or 0 for none ("max").
uint64_t LimitIn(const std::string& strPath) {
  std::ifstream in(strPath);
  std::string str;
  if (!(in >> str) || str.empty() || str.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::strtoull(str.c_str(), nullptr, 10);
}

// The memory limit of this process's control group, version 2 or 1, or 0.
uint64_t ControlGroupLimit() {
  std::ifstream in("/proc/self/cgroup");
  std::string strLine;
  uint64_t cbLimit = 0;
  while (std::getline(in, strLine)) {
    uint64_t cb = 0;
    if (strLine.rfind("0::", 0) == 0)
      cb = LimitIn("/sys/fs/cgroup" + strLine.substr(3) + "/memory.max");
    else if (const size_t i = strLine.find(":memory:"); i != std::string::npos)
      cb = LimitIn("/sys/fs/cgroup/memory" + strLine.substr(i + 8) + "/memory.limit_in_bytes");
    if (cb && (cbLimit == 0 || cb < cbLimit)) cbLimit = cb;
  }
  return cbLimit;
}

uint64_t ResourceLimit(int iResource) {
  rlimit rl{};
  if (getrlimit(iResource, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return 0;
  return static_cast<uint64_t>(rl.rlim_cur);
}
}  // namespace

uint64_t DefaultMemoryBudget() {
  const long cPages = sysconf(_SC_PHYS_PAGES), cbPage = sysconf(_SC_PAGESIZE);
  uint64_t cbMemory =
      cPages > 0 && cbPage > 0 ? static_cast<uint64_t>(cPages) * static_cast<uint64_t>(cbPage) : uint64_t{1} << 32;
  for (uint64_t cbLimit : {ControlGroupLimit(), ResourceLimit(RLIMIT_AS), ResourceLimit(RLIMIT_DATA)})
    if (cbLimit) cbMemory = std::min(cbMemory, cbLimit);
  return std::max<uint64_t>(1, cbMemory / 4);
}
