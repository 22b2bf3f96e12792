// Work of one item shared with the spare workers of the pool: tasks 0 to
// c - 1, claimed in their order in batches, by the item's own worker and by
// helpers. A helper never waits; the item's worker waits for the helpers to
// finish before it goes on.
#pragma once
#include <cstddef>
#include <functional>

class WorkPool;

// Runs fnTask(i) for every i below c, each once, with at most cHelpersMax
// helpers, unless fnTask gives false: then no batch is claimed after the
// one it stopped, and the batches claimed before end as they would.
void ShareOut(WorkPool& pool, size_t c, size_t cBatch, size_t cHelpersMax, const std::function<bool(size_t)>& fnTask);
