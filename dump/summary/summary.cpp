// The summary, gathered file by file. The largest movies are kept as they
// come, never more than C_LARGEST, so that a summary of millions of files
// holds only its bad paths and those passed over.
#include "dump/summary/summary.h"

#include <algorithm>

#include "dump/item/item.h"
#include "movie/movie.h"

namespace {
constexpr const char* k_rgszPassedKind[] = {"not a movie", "not regular"};
}  // namespace

const char* PassedKindText(PASSEDKIND kind) { return k_rgszPassedKind[kind]; }

void SummaryBuilder::AddFile(std::string_view strPath, FILESTATUS status, uint64_t cbFile, std::string_view strReason,
                             std::string_view strErrno) {
  if (status == FILE_SKIPPED) {
    ++m_sum.cNotMovies;
    AddPassedOverPath(strPath, PASSED_NOT_MOVIE);
    return;
  }
  ++m_sum.rgcFiles[status];
  if (status == FILE_CANNOT_OPEN) cbFile = 0;  // no image: nothing loaded
  m_sum.cbLoaded += cbFile;
  if (status == FILE_CORRUPT || status == FILE_CANNOT_OPEN)
    m_sum.rgBad.push_back(
        SUMMARYFILE{std::string(strPath), status, cbFile, std::string(strReason), std::string(strErrno)});
  if (status == FILE_CANNOT_OPEN) return;
  // Largest first; a file equal to one kept goes after it, as it came later.
  std::vector<SUMMARYFILE>& rg = m_sum.rgLargest;
  if (rg.size() == C_LARGEST && cbFile <= rg.back().cbFile) return;
  const auto it = std::upper_bound(rg.begin(), rg.end(), cbFile,
                                   [](uint64_t cb, const SUMMARYFILE& file) { return cb > file.cbFile; });
  rg.insert(it, SUMMARYFILE{std::string(strPath), status, cbFile});
  if (rg.size() > C_LARGEST) rg.pop_back();
}

void SummaryBuilder::AddBadFolder(std::string_view strPath, std::string_view strReason, std::string_view strErrno) {
  ++m_sum.cBadFolders;
  m_sum.rgBad.push_back(
      SUMMARYFILE{std::string(strPath), FILE_CANNOT_OPEN, 0, std::string(strReason), std::string(strErrno)});
}

void SummaryBuilder::AddPassedOver(uint64_t cNotMovies, uint64_t cNotRegular) {
  m_sum.cNotMovies += cNotMovies;
  m_sum.cNotRegular += cNotRegular;
}

bool SummaryBuilder::Holds(uint64_t cbFile, uint64_t cNotMovies, uint64_t cNotRegular) const {
  return cbFile <= UINT64_MAX - m_sum.cbLoaded && cNotMovies <= UINT64_MAX - m_sum.cNotMovies &&
         cNotRegular <= UINT64_MAX - m_sum.cNotRegular;
}

void SummaryBuilder::AddPassedOverPath(std::string_view strPath, PASSEDKIND kind) {
  m_sum.rgPassed.push_back(PASSEDFILE{std::string(strPath), kind});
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
  size_t iNotRegular = 0;  // the entries passed over go before the item they come before
  const auto addNotRegularBefore = [&](size_t iItem) {
    for (; iNotRegular < tally.rgNotRegular.size() && tally.rgNotRegular[iNotRegular].iItem <= iItem; ++iNotRegular)
      builder.AddPassedOverPath(tally.rgNotRegular[iNotRegular].strPath, PASSED_NOT_REGULAR);
  };
  for (size_t i = 0; i < rgItems.size(); ++i) {
    addNotRegularBefore(i);
    const FILERESULT& res = rgResults[i];
    if (rgItems[i].kind == ITEM_BAD_FOLDER)
      builder.AddBadFolder(rgItems[i].strPath, res.strReason, res.strErrno);
    else if (res.fUnchanged)
      builder.AddUnchanged();
    else
      builder.AddFile(rgItems[i].strPath, res.status, res.cbFile, res.strReason, res.strErrno);
  }
  addNotRegularBefore(SIZE_MAX);
  builder.AddPassedOver(0, tally.cNotRegular);
  for (const CHUNKCOUNTS& map : rgCounts)
    for (const auto& [ckid, c] : map) builder.AddChunks(ckid, c);
  return builder.Finish();
}
