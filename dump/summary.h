// The summary of a run: files loaded, corrupt and unreadable with the paths
// of the bad ones, entries by normalised identifier across the collection,
// and the largest movies.
#pragma once
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "../platform/kernel.h"
#include "result.h"

struct DUMPITEM;

// Entries by normalised identifier; each worker counts its own files.
using CHUNKCOUNTS = std::map<DWORD, uint64_t>;

constexpr size_t C_LARGEST = 10;

struct SUMMARYFILE {
  std::string_view strPath;  // the item's path, which outlives the summary
  FILESTATUS status;
  uint64_t cbFile;
};
struct DUMPSUMMARY {
  uint64_t rgcFiles[C_FILESTATUS] = {};  // by FILESTATUS; the skipped ones not counted
  uint64_t cbLoaded = 0;                 // bytes of the files loaded or corrupt
  std::vector<SUMMARYFILE> rgBad;        // the files corrupt or unreadable, in order
  std::vector<std::pair<DWORD, uint64_t>> rgChunks;  // the most frequent first, then by identifier
  std::vector<SUMMARYFILE> rgLargest;    // at most C_LARGEST, largest first
};

DUMPSUMMARY MakeSummary(const std::vector<DUMPITEM>& rgItems, const std::vector<FILERESULT>& rgResults,
                        const std::vector<CHUNKCOUNTS>& rgCounts);
