// The two steps of a load that the batch reporter does its own way
// (LOADSTEPS), on a context of the load: the read of a file image, whole in
// one request or for a large file in parts that the spare workers of the
// pool read beside the file's own worker (the kernel then fills the image's
// pages on several cores at once); and the check, which gives what
// CurruptFile gives, the entries of a large table checked in parts in the
// same way, and the number of entries of a sound table, so that they need
// no count of their own.
#pragma once
#include "movie/movie.h"

class WorkPool;

struct IMAGELOAD {
  WorkPool* ppool = nullptr;  // whose spare workers help; none when null
  DWORD cEntries = 0;         // set by the check of a sound table
};

// Files of at least CB_READ_IN_PARTS_MIN bytes are read in parts of
// CB_READ_PART when a worker is spare; tables are checked in parts of
// C_CHECK_PART_ENTRIES entries.
constexpr DWORD CB_READ_PART = DWORD{2} << 20;
constexpr DWORD CB_READ_IN_PARTS_MIN = 4 * CB_READ_PART;
constexpr DWORD C_CHECK_PART_ENTRIES = 8192;

// The read and the check of LOADSTEPS; pvLoad is an IMAGELOAD.
LONG ReadImage(HFILE fh, void* pb, DWORD dwBytes, void* pvLoad);
WORD CheckImage(HPBYTE hpFile, DWORD dwfSize, void* pvLoad);
