// The memory budget of a run: the bytes of file images held at once. Each
// item takes room for its image before it reads the file, and the items
// take their room in their order: the item whose output goes out next then
// never waits for room that later items hold while they wait for its
// output. A file larger than the whole budget is read alone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

class MemoryBudget {
 public:
  explicit MemoryBudget(uint64_t cbBudget);  // at least 1 byte
  ~MemoryBudget();
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  // Item iItem's turn: waits until every item before it has had its turn
  // and the room held leaves cb bytes, or for a file larger than the
  // budget until nothing is held. Every item takes its turn once, cb 0 too.
  void Take(size_t iItem, uint64_t cb);
  // An item's hold changed from cbFrom to cbTo: room given back, or more
  // taken at once (a file grown since it was found is not kept waiting).
  void Resize(uint64_t cbFrom, uint64_t cbTo);
  uint64_t Budget() const;
  uint64_t HeldMost() const;  // the most held at once so far (for tests)

 private:
  struct STATE;
  std::unique_ptr<STATE> m_pState;
};

// What one item holds, given back when it goes.
class BudgetHold {
 public:
  BudgetHold(MemoryBudget& budget, size_t iItem, uint64_t cb) : m_budget(budget), m_cb(cb) {
    m_budget.Take(iItem, cb);
  }
  ~BudgetHold() { Resize(0); }
  BudgetHold(const BudgetHold&) = delete;
  BudgetHold& operator=(const BudgetHold&) = delete;
  void Resize(uint64_t cb) {
    m_budget.Resize(m_cb, cb);
    m_cb = cb;
  }

 private:
  MemoryBudget& m_budget;
  uint64_t m_cb;
};

// The default budget: a quarter of the memory this process may use, the
// least of the machine's memory, the memory limit of its control group and
// its limits of address space and data.
uint64_t DefaultMemoryBudget();
