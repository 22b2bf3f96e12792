// The summary, gathered file by file. The largest movies are kept as they
// come, never more than C_LARGEST, so that a summary of millions of files
// holds only its bad paths.
#include "summary.h"

#include <algorithm>

#include "../movie/movie.h"
#include "scan.h"

void SummaryBuilder::AddFile(std::string_view strPath, FILESTATUS status, uint64_t cbFile) {
  if (status == FILE_SKIPPED) {
    ++m_sum.cNotMovies;
    return;
  }
  ++m_sum.rgcFiles[status];
  if (status == FILE_CANNOT_OPEN) cbFile = 0;  // no image: nothing loaded
  m_sum.cbLoaded += cbFile;
  if (status == FILE_CORRUPT || status == FILE_CANNOT_OPEN)
    m_sum.rgBad.push_back(SUMMARYFILE{std::string(strPath), status, cbFile});
  if (status == FILE_CANNOT_OPEN) return;
  // Largest first; a file equal to one kept goes after it, as it came later.
  std::vector<SUMMARYFILE>& rg = m_sum.rgLargest;
  if (rg.size() == C_LARGEST && cbFile <= rg.back().cbFile) return;
  const auto it = std::upper_bound(rg.begin(), rg.end(), cbFile,
                                   [](uint64_t cb, const SUMMARYFILE& file) { return cb > file.cbFile; });
  rg.insert(it, SUMMARYFILE{std::string(strPath), status, cbFile});
  if (rg.size() > C_LARGEST) rg.pop_back();
}

void SummaryBuilder::AddBadFolder(std::string_view strPath) {
  ++m_sum.cBadFolders;
  m_sum.rgBad.push_back(SUMMARYFILE{std::string(strPath), FILE_CANNOT_OPEN, 0});
}

void SummaryBuilder::AddPassedOver(uint64_t cNotMovies, uint64_t cNotRegular) {
  m_sum.cNotMovies += cNotMovies;
  m_sum.cNotRegular += cNotRegular;
}

void SummaryBuilder::AddChunks(DWORD ckid, uint64_t c) { m_mapChunks[ckid] += c; }

DUMPSUMMARY SummaryBuilder::Finish() {
  m_sum.rgChunks.assign(m_mapChunks.begin(), m_mapChunks.end());
  // The identifier as it reads, first character first, breaks ties.
  std::sort(m_sum.rgChunks.begin(), m_sum.rgChunks.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : ByteSwapDWORD(a.first) < ByteSwapDWORD(b.first);
  });
  return std::move(m_sum);
}

DUMPSUMMARY MakeSummary(const std::vector<DUMPITEM>& rgItems, const std::vector<FILERESULT>& rgResults,
                        const std::vector<CHUNKCOUNTS>& rgCounts, const SCANTALLY& tally) {
  SummaryBuilder builder;
  for (size_t i = 0; i < rgItems.size(); ++i) {
    if (rgItems[i].kind == ITEM_BAD_FOLDER) builder.AddBadFolder(rgItems[i].strPath);
    else if (rgResults[i].fUnchanged) builder.AddUnchanged();
    else builder.AddFile(rgItems[i].strPath, rgResults[i].status, rgResults[i].cbFile);
  }
  builder.AddPassedOver(0, tally.cNotRegular);
  for (const CHUNKCOUNTS& map : rgCounts)
    for (const auto& [ckid, c] : map) builder.AddChunks(ckid, c);
  return builder.Finish();
}
