// Work in parts shared with the spare workers of the pool: the parts are
// claimed in their order by the thread that has the work and by helpers it
// posts; a helper does the parts it claims and leaves, never waiting, and
// the thread that has the work waits until every part claimed is done.
#pragma once
#include <cstddef>
#include <functional>

class WorkPool;

// Does parts 0 to cParts - 1 with fnPart, on this thread and on up to
// cHelpersMax spare workers of *ppool (none when ppool is null). fnPart
// gives false when no later part is needed; the parts claimed by then are
// still done. fnPart runs on several threads at once.
void DoInParts(WorkPool* ppool, size_t cParts, size_t cHelpersMax, const std::function<bool(size_t iPart)>& fnPart);
