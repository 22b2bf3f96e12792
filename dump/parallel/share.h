// Work sharing: the work of one item, in tasks 0 to c - 1, shared with the
// idle workers of the pool. The tasks are claimed in their order, in
// batches, by the item's own worker and by the helpers it posts; a helper
// does the batches it claims and leaves, never waiting, and the item's
// worker goes on once every task claimed is done.
#pragma once
#include <cstddef>
#include <functional>

class WorkPool;

// Runs fnTask(i) for every i below c, each once, on this thread and on up
// to cHelpersMax idle workers of *ppool (none when ppool is null), a batch
// of cBatch tasks claimed at a time. fnTask gives false when no later task
// is needed: the rest of its batch is left, no batch is claimed after it,
// and the batches claimed by then end as they would. fnTask runs on
// several threads at once.
void ShareOut(WorkPool* ppool, size_t c, size_t cBatch, size_t cHelpersMax, const std::function<bool(size_t)>& fnTask);
