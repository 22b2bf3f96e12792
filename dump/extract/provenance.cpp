// The members of a manifest that say how it was made.
#include "dump/extract/provenance.h"

#include <algorithm>

#include "dump/entries/selection.h"
#include "dump/formats/jsonemit.h"
#include "dump/formats/jsontext.h"
#include "movie/movie.h"
#include "platform/kernel/version.h"

namespace {
// null, or {"ids": [...], "indexes": [{"first": N, "last": M}, ...]}, each
// list sorted and without repeats, so that the same choice reads the same.
void PutSelection(JsonEmitter* pj, const EntrySelection* psel) {
  // No selection and one that takes everything both come out as null, so the two compare equal.
  if (psel == nullptr || psel->All()) {
    pj->Null();
    return;
  }
  std::vector<DWORD> rgIds = psel->Ids();
  // Swapping the bytes makes an identifier's first character the most significant, so the order is
  // that of the text: "abcd", held as 0x64636261, compares as 0x61626364.
  std::sort(rgIds.begin(), rgIds.end(), [](DWORD a, DWORD b) { return ByteSwapDWORD(a) < ByteSwapDWORD(b); });
  rgIds.erase(std::unique(rgIds.begin(), rgIds.end()), rgIds.end());
  std::vector<std::pair<DWORD, DWORD>> rgRanges = psel->Ranges();
  // Pairs sort by first, then last, and only identical ones are dropped: 1-5 and 3-8 both stay,
  // and 0-1 with 2-3 does not read the same as 0-3.
  std::sort(rgRanges.begin(), rgRanges.end());
  rgRanges.erase(std::unique(rgRanges.begin(), rgRanges.end()), rgRanges.end());
  pj->BeginObject();
  pj->Key("ids").BeginArray();
  for (DWORD ckid : rgIds) {
    char szId[5];
    CkidToText(ckid, szId);
    pj->Text(std::string_view(szId, 4));
  }
  pj->EndArray();
  pj->Key("indexes").BeginArray();
  for (const auto& [first, last] : rgRanges) {
    pj->BeginObject();
    pj->Key("first").Number(first);
    pj->Key("last").Number(last);
    pj->EndObject();
  }
  pj->EndArray();
  pj->EndObject();
}
}  // namespace

// The emitter appends after the prefix, giving "false|null" for a plain run; PutProvenanceMembers
// shares PutSelection, so both describe a choice alike.
std::string ExtractionChoices(bool fRaw, const EntrySelection* psel) {
  std::string s = fRaw ? "true|" : "false|";
  JsonEmitter j(&s);
  PutSelection(&j, psel);
  return s;
}

void PutProvenanceMembers(JsonEmitter* pj, const PROVENANCE& prov) {
  pj->Key("raw").Bool(prov.fRaw);
  pj->Key("selection");
  PutSelection(pj, prov.psel);
  pj->Key("provenance").BeginObject();
  pj->Key("program").Text("zorvi-dump");
  pj->Key("version").DiskName(szZorviVersion);
  std::tm tm{};
  char szTime[32] = "";
  // UTC, as the literal Z in the format claims.
  gmtime_r(&prov.t, &tm);
  std::strftime(szTime, sizeof szTime, "%Y-%m-%dT%H:%M:%SZ", &tm);
  pj->Key("time").Text(szTime);
  pj->Key("options").BeginArray();
  // Without options the array is still written, empty.
  if (prov.prgOptions)
    for (const std::string& str : *prov.prgOptions) pj->DiskName(str);
  pj->EndArray();
  pj->EndObject();
}
