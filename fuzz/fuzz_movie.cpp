// Loads arbitrary bytes as a file image, runs the integrity check and the
// report of every contents entry, whether the check passes or not: the
// reports must be safe on any bytes. For half the inputs each entry is also
// reported with a field sink, which must leave every line as it was.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "reports/reports.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb, size_t cb) {
  if (cb > 0xFFFFFFF0u) return 0;
  // An exact-size copy, so that the sanitizer sees any read past the image.
  std::vector<uint8_t> image(pb, pb + cb);
  const HPBYTE hpStart = HpImage(image.data(), static_cast<DWORD>(cb));
  CurruptFile(hpStart, static_cast<DWORD>(cb));
  char szckID[5];
  const bool fFields = cb % 2 == 1;
  FIELDSINK sink;
  const DWORD cEntries = CountEntries(hpStart);
  for (DWORD i = 0; i < cEntries && i < 4096; ++i) {
    const int16_t line = ReportEntry(hpStart, i, szckID);
    if (!fFields) continue;
    char rgLines[C_REPORT_LINES][CB_REPORT_LINE];
    std::memcpy(rgLines, szLine, sizeof rgLines);
    FieldsClear(&sink);
    SetFieldSink(&sink);
    const int16_t lineFields = ReportEntry(hpStart, i, szckID);
    SetFieldSink(nullptr);
    if (lineFields != line || std::memcmp(rgLines, szLine, sizeof rgLines) != 0) std::abort();
  }
  // Every report, whatever the identifier, on the chunk of the first entry and
  // at the start of the image.
  if (fFields) SetFieldSink(&sink);
  for (const CHUNKKIND& kind : rgChunkKinds) {
    chunkData(hpStart + EntryPosition(EntryAt(hpStart, 0)), kind.ckid);
    chunkData(hpStart, kind.ckid);
  }
  SetFieldSink(nullptr);
  return 0;
}
