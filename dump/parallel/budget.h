// The memory budget of a run: the bytes of file images held at once. The
// items ask for room for their images before the work starts, in their
// order, and get it in that order: the item whose output goes out next then
// never waits for room that later items hold while they wait for its
// output, and the items that have room are always among those the workers
// have taken. An item gets its room at once while there is room and no
// earlier item waits; a file larger than the whole budget is read alone.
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

  // Asks for cb bytes for the next item (0, 1, 2, ... in turn); never
  // waits. The room is given when the room held leaves room for it, or for
  // a file larger than the budget when nothing is held.
  void Ask(uint64_t cb);
  // Waits until item iItem has its room.
  void Wait(size_t iItem);
  // An item's room changed from cbFrom to cbTo: room given back, or more
  // taken at once (a file grown since it was found is not kept waiting).
  void Resize(uint64_t cbFrom, uint64_t cbTo);
  uint64_t Budget() const;
  uint64_t HeldMost() const;  // the most held at once so far
  size_t ItemsGiven() const;  // the items that have their room so far

 private:
  struct STATE;
  std::unique_ptr<STATE> m_pState;
};

// What one item holds once it has waited for its room, given back when it
// goes.
class BudgetHold {
 public:
  BudgetHold(MemoryBudget& budget, size_t iItem, uint64_t cbAsked) : m_budget(budget), m_cb(cbAsked) {
    m_budget.Wait(iItem);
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
