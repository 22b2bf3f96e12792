// The workers of a run. A worker takes the tasks posted first (there are
// some only once every item has been taken), then the next item, and
// otherwise sleeps until a task is posted or the work ends. The work ends
// when every item has been taken and no item or task is in progress: only
// work in progress can post more. Every thread starts with the work, also
// those that no item needs: a large movie soon posts tasks for them (its
// read, its check, its slices), and a thread made only then would keep the
// task, and the pool's lock, waiting while it starts. Before the start,
// work that comes before the items (the walk of the folders) may borrow
// workers: each is made as it is first needed and then stays, idle, for the
// items, so that a run makes its threads once.
#include "dump/parallel/pool.h"

#include <malloc.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

struct WorkPool::STATE {
  size_t cWorkers = 1;
  ItemFn fnItem;
  size_t cItems = 0;

  std::mutex mtxThreads;  // guards rgThreads, made by Lend and Start, joined by the destructor
  std::vector<std::thread> rgThreads;

  std::mutex mtx;                  // guards everything below
  std::condition_variable cvWork;  // a task was posted, or the work ended
  std::condition_variable cvDone;  // the work ended
  size_t iNext = 0;                // the next item to take
  size_t cItemsRunning = 0;
  std::deque<TaskFn> dqTasks;
  size_t cTasksRunning = 0;
  bool fStarted = false;
  bool fDone = false;
  size_t cMade = 0;  // workers made or being made
  size_t cIdle = 0;  // workers made before the start that wait for a task

  void Make(size_t iFirst, size_t iEnd);

  void Work(size_t iWorker);
};

void WorkPool::STATE::Work(size_t iWorker) {
  std::unique_lock<std::mutex> lock(mtx);
  for (;;) {
    if (!dqTasks.empty()) {
      TaskFn fnTask = std::move(dqTasks.front());
      dqTasks.pop_front();
      ++cTasksRunning;
      lock.unlock();
      fnTask();
      fnTask = nullptr;  // what the task holds goes before the lock is taken again
      lock.lock();
      --cTasksRunning;
    } else if (!fStarted) {
      ++cIdle;
      cvWork.wait(lock);
      --cIdle;
    } else if (iNext < cItems) {
      const size_t iItem = iNext++;
      ++cItemsRunning;
      lock.unlock();
      fnItem(iItem, iWorker);
      lock.lock();
      --cItemsRunning;
    } else if (fDone || (cItemsRunning == 0 && cTasksRunning == 0)) {
      if (!fDone) {
        fDone = true;
        cvWork.notify_all();
        cvDone.notify_all();
      }
      return;
    } else {
      cvWork.wait(lock);
    }
  }
}

namespace {
// Each worker's heap grows by this much room at a time. Every growth
// changes the process's memory map, and while it does, the page faults of
// all the other workers wait (those of a mapped movie among them). Room
// not yet written costs no memory; a heap keeps as much of what it frees
// for reuse, which a larger step would make hold too much.
constexpr int CB_HEAP_GROWTH = 4 << 20;
}  // namespace

WorkPool::WorkPool(size_t cWorkers) : m_pState(std::make_unique<STATE>()) {
  m_pState->cWorkers = std::max<size_t>(1, cWorkers);
  if (m_pState->cWorkers > 1) mallopt(M_TOP_PAD, CB_HEAP_GROWTH);
}

// Makes workers iFirst to iEnd - 1, outside the pool's lock, so that the
// workers made go to work while the others are made.
void WorkPool::STATE::Make(size_t iFirst, size_t iEnd) {
  std::lock_guard<std::mutex> lock(mtxThreads);
  for (size_t i = iFirst; i < iEnd; ++i) rgThreads.emplace_back(&STATE::Work, this, i);
}

WorkPool::~WorkPool() {
  STATE& s = *m_pState;
  if (s.fStarted) {
    Wait();
  } else {
    // Workers lent and never started on items: there is nothing for them.
    std::lock_guard<std::mutex> lock(s.mtx);
    s.fStarted = s.fDone = true;
    s.cvWork.notify_all();
  }
  for (std::thread& thr : s.rgThreads) thr.join();
}

size_t WorkPool::Workers() const { return m_pState->cWorkers; }

void WorkPool::Start(size_t cItems, ItemFn fnItem) {
  STATE& s = *m_pState;
  size_t iFirst;
  {
    std::lock_guard<std::mutex> lock(s.mtx);
    s.cItems = cItems;
    s.fnItem = std::move(fnItem);
    s.fStarted = true;
    if (cItems == 0) s.fDone = true;
    iFirst = s.cMade;
    if (cItems) s.cMade = s.cWorkers;
  }
  s.cvWork.notify_all();  // the workers lent before, idle
  if (cItems) s.Make(iFirst, s.cWorkers);
}

bool WorkPool::Lend(TaskFn fnTask) {
  STATE& s = *m_pState;
  size_t iNew;
  {
    std::lock_guard<std::mutex> lock(s.mtx);
    if (s.fStarted) return false;
    if (s.cIdle > s.dqTasks.size()) {
      s.dqTasks.push_back(std::move(fnTask));
      s.cvWork.notify_one();
      return true;
    }
    if (s.cMade >= s.cWorkers) return false;
    s.dqTasks.push_back(std::move(fnTask));
    iNew = s.cMade++;
  }
  s.Make(iNew, iNew + 1);
  return true;
}

bool WorkPool::PostIfSpare(TaskFn fnTask) {
  STATE& s = *m_pState;
  {
    std::lock_guard<std::mutex> lock(s.mtx);
    if (!s.fStarted || s.iNext < s.cItems || s.cItemsRunning + s.dqTasks.size() + s.cTasksRunning >= s.cWorkers)
      return false;
    s.dqTasks.push_back(std::move(fnTask));
  }
  s.cvWork.notify_one();
  return true;
}

bool WorkPool::WaitFor(std::chrono::milliseconds dt) {
  STATE& s = *m_pState;
  std::unique_lock<std::mutex> lock(s.mtx);
  return s.cvDone.wait_for(lock, dt, [&] { return s.fDone; });
}

void WorkPool::Wait() {
  STATE& s = *m_pState;
  std::unique_lock<std::mutex> lock(s.mtx);
  s.cvDone.wait(lock, [&] { return s.fDone; });
}
