// The summary of a run, made from what was kept of each file and the
// entries each worker counted.
#include "summary.h"

#include <algorithm>

#include "../movie/movie.h"
#include "scan.h"

DUMPSUMMARY MakeSummary(const std::vector<DUMPITEM>& rgItems, const std::vector<FILERESULT>& rgResults,
                        const std::vector<CHUNKCOUNTS>& rgCounts) {
  DUMPSUMMARY sum;
  std::vector<std::pair<uint64_t, size_t>> rgBySize;  // (size, item) of the files loaded or corrupt
  for (size_t i = 0; i < rgItems.size(); ++i) {
    const FILERESULT& res = rgResults[i];
    if (res.status != FILE_SKIPPED) ++sum.rgcFiles[res.status];
    sum.cbLoaded += res.cbFile;
    if (res.status == FILE_CORRUPT || res.status == FILE_CANNOT_OPEN)
      sum.rgBad.push_back(SUMMARYFILE{rgItems[i].strPath, res.status, res.cbFile});
    if (res.status == FILE_LOADED || res.status == FILE_CORRUPT) rgBySize.emplace_back(res.cbFile, i);
  }
  // Largest first; of equal sizes the first in the output first.
  const auto less = [](const std::pair<uint64_t, size_t>& a, const std::pair<uint64_t, size_t>& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  };
  const size_t cKeep = std::min(C_LARGEST, rgBySize.size());
  std::partial_sort(rgBySize.begin(), rgBySize.begin() + static_cast<ptrdiff_t>(cKeep), rgBySize.end(), less);
  for (size_t k = 0; k < cKeep; ++k) {
    const size_t i = rgBySize[k].second;
    sum.rgLargest.push_back(SUMMARYFILE{rgItems[i].strPath, rgResults[i].status, rgResults[i].cbFile});
  }

  CHUNKCOUNTS mapAll;
  for (const CHUNKCOUNTS& map : rgCounts)
    for (const auto& [ckid, c] : map) mapAll[ckid] += c;
  sum.rgChunks.assign(mapAll.begin(), mapAll.end());
  // The identifier as it reads, first character first, breaks ties.
  std::sort(sum.rgChunks.begin(), sum.rgChunks.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : ByteSwapDWORD(a.first) < ByteSwapDWORD(b.first);
  });
  return sum;
}
