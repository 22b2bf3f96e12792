// The read of a file image for the batch reporter: the whole file in one
// request, or for a large file in parts that the spare workers of the pool
// read beside the file's own worker, each part into its own place in the
// image (the kernel then fills the image's pages on several cores at once).
#pragma once
#include "../movie/movie.h"

class WorkPool;

// Files of at least this size are read in parts of CB_READ_PART when a
// worker is spare.
constexpr DWORD CB_READ_PART = DWORD{2} << 20;
constexpr DWORD CB_READ_IN_PARTS_MIN = 4 * CB_READ_PART;

// The read of LOADSTEPS; pvPool is the run's WorkPool, or null
// for one request.
LONG ReadImage(HFILE fh, void* pb, DWORD dwBytes, void* pvPool);
