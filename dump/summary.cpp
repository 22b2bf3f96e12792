// The summary of a run: files loaded, corrupt and unreadable with the paths
// of the bad ones, chunks by normalised identifier across the collection,
// and the largest movies.
#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "dump.h"

void MergeTotals(DUMPTOTALS* pInto, const DUMPTOTALS& from) {
  for (int i = 0; i < 4; ++i) pInto->rgcFiles[i] += from.rgcFiles[i];
  pInto->cbLoaded += from.cbLoaded;
  for (const auto& [ckid, c] : from.mapChunks) pInto->mapChunks[ckid] += c;
}

void MakeSummary(const std::vector<DUMPITEM>& rgItems, const std::vector<FILERESULT>& rgResults,
                 const DUMPTOTALS& tot, DUMPSUMMARY* psum) {
  psum->tot = tot;
  for (size_t i = 0; i < rgItems.size(); ++i) {
    const FILERESULT& res = rgResults[i];
    if (res.status == FILE_CORRUPT || res.status == FILE_CANNOT_OPEN) psum->rgiBad.push_back(i);
    if (res.status == FILE_LOADED || res.status == FILE_CORRUPT) psum->rgLargest.emplace_back(res.cbFile, i);
  }
  // Largest first; of equal sizes the first in the output first.
  const auto less = [](const std::pair<uint64_t, size_t>& a, const std::pair<uint64_t, size_t>& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  };
  const size_t cKeep = std::min(C_LARGEST, psum->rgLargest.size());
  std::partial_sort(psum->rgLargest.begin(), psum->rgLargest.begin() + static_cast<ptrdiff_t>(cKeep),
                    psum->rgLargest.end(), less);
  psum->rgLargest.resize(cKeep);
}

std::vector<std::pair<DWORD, uint64_t>> SortedChunkCounts(const DUMPTOTALS& tot) {
  std::vector<std::pair<DWORD, uint64_t>> rg(tot.mapChunks.begin(), tot.mapChunks.end());
  // The identifier as it reads, first character first, breaks ties.
  std::sort(rg.begin(), rg.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : ByteSwapDWORD(a.first) < ByteSwapDWORD(b.first);
  });
  return rg;
}

namespace {
std::string Number(uint64_t n, int cchWidth) {
  char sz[32];
  std::snprintf(sz, sizeof sz, "%*" PRIu64, cchWidth, n);
  return sz;
}

std::string CkidBytes(DWORD ckid) {
  char sz[5];
  CkidToText(ckid, sz);
  return std::string(sz, 4);
}

uint64_t MovieCount(const DUMPTOTALS& tot) {
  return tot.rgcFiles[FILE_LOADED] + tot.rgcFiles[FILE_CORRUPT] + tot.rgcFiles[FILE_CANNOT_OPEN];
}
}  // namespace

void TextSummary(std::string* ps, const std::vector<DUMPITEM>& rgItems,
                 const std::vector<FILERESULT>& rgResults, const DUMPSUMMARY& sum) {
  const DUMPTOTALS& tot = sum.tot;
  *ps += "Summary: " + std::to_string(MovieCount(tot)) + " files, " + std::to_string(tot.cbLoaded) + " bytes loaded\n";
  *ps += "  loaded      " + Number(tot.rgcFiles[FILE_LOADED], 10) + "\n";
  *ps += "  corrupt     " + Number(tot.rgcFiles[FILE_CORRUPT], 10) + "\n";
  *ps += "  cannot open " + Number(tot.rgcFiles[FILE_CANNOT_OPEN], 10) + "\n";
  if (!sum.rgiBad.empty()) {
    *ps += "Corrupt or unreadable:\n";
    for (size_t i : sum.rgiBad) {
      const std::string strStatus = rgszStatus[rgResults[i].status];
      *ps += "  " + strStatus + std::string(13 - strStatus.size(), ' ') + VisibleDiskName(rgItems[i].strPath) + "\n";
    }
  }
  const auto rgChunks = SortedChunkCounts(tot);
  if (!rgChunks.empty()) {
    *ps += "Chunks by identifier:\n";
    for (const auto& [ckid, c] : rgChunks) *ps += "  \"" + VisibleText(CkidBytes(ckid)) + "\" " + Number(c, 10) + "\n";
  }
  if (!sum.rgLargest.empty()) {
    *ps += "Largest movies:\n";
    for (const auto& [cb, i] : sum.rgLargest) *ps += "  " + Number(cb, 12) + "  " + VisibleDiskName(rgItems[i].strPath) + "\n";
  }
}

void JsonSummary(std::string* ps, const std::vector<DUMPITEM>& rgItems,
                 const std::vector<FILERESULT>& rgResults, const DUMPSUMMARY& sum) {
  const DUMPTOTALS& tot = sum.tot;
  *ps += "{\"summary\": {\"files\": " + std::to_string(MovieCount(tot));
  *ps += ", \"loaded\": " + std::to_string(tot.rgcFiles[FILE_LOADED]);
  *ps += ", \"corrupt\": " + std::to_string(tot.rgcFiles[FILE_CORRUPT]);
  *ps += ", \"cannot open\": " + std::to_string(tot.rgcFiles[FILE_CANNOT_OPEN]);
  *ps += ", \"bytes\": " + std::to_string(tot.cbLoaded);
  *ps += ", \"bad\": [";
  for (size_t k = 0; k < sum.rgiBad.size(); ++k) {
    const size_t i = sum.rgiBad[k];
    *ps += k ? ", {\"file\": \"" : "{\"file\": \"";
    JsonAppendDiskName(ps, rgItems[i].strPath);
    *ps += "\", \"status\": \"";
    *ps += rgszStatus[rgResults[i].status];
    *ps += "\"}";
  }
  *ps += "], \"chunks\": [";
  bool fFirst = true;
  for (const auto& [ckid, c] : SortedChunkCounts(tot)) {
    *ps += fFirst ? "{\"id\": \"" : ", {\"id\": \"";
    fFirst = false;
    JsonAppendCp1252(ps, CkidBytes(ckid));
    *ps += "\", \"count\": " + std::to_string(c) + "}";
  }
  *ps += "], \"largest\": [";
  fFirst = true;
  for (const auto& [cb, i] : sum.rgLargest) {
    *ps += fFirst ? "{\"file\": \"" : ", {\"file\": \"";
    fFirst = false;
    JsonAppendDiskName(ps, rgItems[i].strPath);
    *ps += "\", \"size\": " + std::to_string(cb) + "}";
  }
  *ps += "]}}\n";
}
