// The integrity check of a file image for the batch reporter: what
// CurruptFile gives, with the entries of a large table checked in parts by
// the file's worker and the spare workers of the pool.
#pragma once
#include "../movie/movie.h"

constexpr DWORD C_CHECK_PART_ENTRIES = 8192;

// A check for LOADSTEPS; pvPool is the run's WorkPool, or null for one thread.
WORD CheckImage(HPBYTE hpFile, DWORD dwfSize, void* pvPool);
