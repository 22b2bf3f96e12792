// A movie with very many entries is reported in slices of entries: by the
// worker of its file, and by the spare workers of the pool when there are
// any, each taking the next slice. The slices go on in their order, and no
// slice is reported more than a few ahead of the one that goes on next.
#pragma once
#include <functional>
#include <string>

#include "../movie/movie.h"

class WorkPool;

constexpr size_t C_SLICE_ENTRIES = 512;

// Reports every entry of the image; fnSlice takes the output of each slice,
// in order, on the calling thread, and may leave the string empty or not.
void ReportInSlices(WorkPool& pool, bool fJson, HPBYTE hpFile, DWORD cEntries,
                    const std::function<void(std::string* pstrSlice)>& fnSlice);
