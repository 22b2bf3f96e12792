// The workers of a run: a fixed set of threads sharing two kinds of work.
// The items (the files) are taken one at a time, in their order; a worker
// that finds no item left to take runs the tasks that the items in progress
// post (the slices of a large movie). The thread that starts the pool does
// none of the work: it waits for the end, and may draw a progress line
// meanwhile. Before the start, the workers may be lent for the work that
// comes before the items; they stay for them.
#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

class WorkPool {
 public:
  // Does item iItem on worker iWorker (below Workers()), so that what each
  // worker gathers on its own needs no lock.
  using ItemFn = std::function<void(size_t iItem, size_t iWorker)>;
  // A task may take locks for a moment, but must not wait for other work.
  using TaskFn = std::function<void()>;

  explicit WorkPool(size_t cWorkers);  // at least one
  ~WorkPool();                         // waits for the end of the work
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  size_t Workers() const;
  // Starts the workers on items 0 to cItems - 1; once only.
  void Start(size_t cItems, ItemFn fnItem);
  // Before the start: runs fnTask on an idle worker, or on one made for it
  // while fewer than Workers() are made. Gives false, the task not taken,
  // when every worker is made and busy, or the pool has started. A task
  // lent must end on its own, whatever the others do.
  bool Lend(TaskFn fnTask);
  // Posts a task when a worker is spare: every item has been taken, and
  // fewer items and tasks are in progress than there are workers. Gives
  // false, the task not posted, when none is.
  bool PostIfSpare(TaskFn fnTask);
  // Waits at most dt for the end of the work; true when every item and
  // every task is done.
  bool WaitFor(std::chrono::milliseconds dt);
  void Wait();

 private:
  struct STATE;
  std::unique_ptr<STATE> m_pState;
};
