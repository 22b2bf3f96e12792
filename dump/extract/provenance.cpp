// The members of a manifest that say how it was made.
#include "dump/extract/provenance.h"

#include <algorithm>

#include "movie/movie.h"
#include "dump/formats/jsontext.h"
#include "platform/kernel/version.h"
#include "dump/entries/selection.h"

namespace {
// null, or {"ids": [...], "indexes": [{"first": N, "last": M}, ...]}, each
// list sorted and without repeats, so that the same choice reads the same.
std::string SelectionJson(const EntrySelection* psel) {
  if (psel == nullptr || psel->All()) return "null";
  std::vector<DWORD> rgIds = psel->Ids();
  std::sort(rgIds.begin(), rgIds.end(), [](DWORD a, DWORD b) { return ByteSwapDWORD(a) < ByteSwapDWORD(b); });
  rgIds.erase(std::unique(rgIds.begin(), rgIds.end()), rgIds.end());
  std::vector<std::pair<DWORD, DWORD>> rgRanges = psel->Ranges();
  std::sort(rgRanges.begin(), rgRanges.end());
  rgRanges.erase(std::unique(rgRanges.begin(), rgRanges.end()), rgRanges.end());
  std::string s = "{\"ids\": [";
  for (size_t i = 0; i < rgIds.size(); ++i) {
    char szId[5];
    CkidToText(rgIds[i], szId);
    s += i ? ", \"" : "\"";
    JsonAppendCp1252(&s, std::string_view(szId, 4));
    s += '"';
  }
  s += "], \"indexes\": [";
  for (size_t i = 0; i < rgRanges.size(); ++i) {
    s += i ? ", " : "";
    s += "{\"first\": " + std::to_string(rgRanges[i].first) + ", \"last\": " + std::to_string(rgRanges[i].second) + "}";
  }
  return s + "]}";
}
}  // namespace

std::string ExtractionChoices(bool fRaw, const EntrySelection* psel) {
  return std::string(fRaw ? "true" : "false") + "|" + SelectionJson(psel);
}

std::string ProvenanceMembers(bool fRaw, const EntrySelection* psel, const std::vector<std::string>& rgOptions,
                              std::time_t t) {
  std::string s = ", \"raw\": ";
  s += fRaw ? "true" : "false";
  s += ", \"selection\": " + SelectionJson(psel);
  s += ", \"provenance\": {\"program\": \"zorvi-dump\", \"version\": \"";
  JsonAppendDiskName(&s, szZorviVersion);
  std::tm tm{};
  char szTime[32] = "";
  gmtime_r(&t, &tm);
  std::strftime(szTime, sizeof szTime, "%Y-%m-%dT%H:%M:%SZ", &tm);
  s += "\", \"time\": \"";
  s += szTime;
  s += "\", \"options\": [";
  for (size_t i = 0; i < rgOptions.size(); ++i) {
    s += i ? ", \"" : "\"";
    JsonAppendDiskName(&s, rgOptions[i]);
    s += '"';
  }
  return s + "]}";
}
