// The field sink: records of the values the reports format, and findings.
#include "reports/fields.h"

#include <cstdarg>
#include <cstdio>

thread_local constinit FIELDSINK* gpFieldSink = nullptr;

FIELDSINK* SetFieldSink(FIELDSINK* psink) {
  FIELDSINK* const psinkBefore = gpFieldSink;
  gpFieldSink = psink;
  return psinkBefore;
}

void FieldsClear(FIELDSINK* psink) {
  psink->rgField.clear();
  psink->strBytes.clear();
  psink->hpChunk = HPBYTE{};
  psink->cbChunk = 0;
  psink->cOpen = 0;
}

namespace {
// The innermost open array, or nullptr (at the top, in an object, or
// deeper than the sink follows).
FIELDSINK::OPEN* OpenArray(FIELDSINK& sink) {
  if (sink.cOpen == 0 || sink.cOpen > C_FIELD_DEPTH) return nullptr;
  FIELDSINK::OPEN& open = sink.rgOpen[sink.cOpen - 1];
  return open.fArray ? &open : nullptr;
}

// A new record in the current object or array; gives it.
FIELD& Add(FIELDTYPE ft, const char* pszName) {
  FIELDSINK& sink = *gpFieldSink;
  if (FIELDSINK::OPEN* popen = OpenArray(sink)) ++popen->cElements;
  sink.rgField.push_back(FIELD{ft, pszName, 0, 0, 0, 0});
  return sink.rgField.back();
}

// The name of the open object or array, as "fonts[2]" or "tiles[0].rect";
// empty at the top.
std::string OpenPath(const FIELDSINK& sink) {
  std::string str;
  for (int i = 0; i < sink.cOpen && i < C_FIELD_DEPTH; ++i) {
    const FIELDSINK::OPEN& open = sink.rgOpen[i];
    if (open.pszName) {
      if (!str.empty()) str += '.';
      str += open.pszName;
    }
    if (open.iElement >= 0) str += "[" + std::to_string(open.iElement) + "]";
  }
  return str;
}

void AddProblem(const std::string& strPath, const std::string& str) {
  FIELDSINK& sink = *gpFieldSink;
  const std::string strAll = strPath.empty() ? str : strPath + ": " + str;
  sink.rgField.push_back(
      FIELD{FT_PROBLEM, nullptr, 0, 0, static_cast<DWORD>(sink.strBytes.size()), static_cast<DWORD>(strAll.size())});
  sink.strBytes += strAll;
}

// True when some of the cb bytes at hp lie outside the chunk.
bool IsOutsideChunk(HPBYTE hp, uint64_t cb) {
  const FIELDSINK& sink = *gpFieldSink;
  const DWORD off = hp - sink.hpChunk;
  return cb != 0 && (off > sink.cbChunk || cb > sink.cbChunk - off);
}

std::string BytesText(uint64_t cb) { return std::to_string(cb) + (cb == 1 ? " byte" : " bytes"); }

// ", 12 bytes at chunk offset 90, runs 2 bytes past the chunk's end at 100"
// for a span outside the chunk. An offset before the chunk, wrapped around,
// is shown as the negative number it stands for.
std::string OutsideText(const FIELDSINK& sink, HPBYTE hp, uint64_t cb) {
  const DWORD off = hp - sink.hpChunk;
  std::string str = ", " + BytesText(cb) + " at chunk offset ";
  str += off >= 0x80000000u ? std::to_string(static_cast<int32_t>(off)) : std::to_string(off);
  if (off <= sink.cbChunk)
    str +=
        ", runs " + BytesText(cb - (sink.cbChunk - off)) + " past the chunk's end at " + std::to_string(sink.cbChunk);
  else
    str += ", lies outside the chunk, which ends at " + std::to_string(sink.cbChunk);
  return str;
}
}  // namespace

void RecordInt(const char* pszName, int64_t l) { Add(FT_INT, pszName).l = l; }
void RecordUint(const char* pszName, uint64_t ul) { Add(FT_UINT, pszName).l = static_cast<int64_t>(ul); }
void RecordReal(const char* pszName, double d) { Add(FT_REAL, pszName).d = d; }
void RecordBool(const char* pszName, bool f) { Add(FT_BOOL, pszName).l = f; }

void RecordText(const char* pszName, HPBYTE hp, DWORD cb) {
  FIELDSINK& sink = *gpFieldSink;
  // Only the bytes inside the chunk and the image are the text's: a length
  // read from a damaged chunk could otherwise make each entry cost 64 KB.
  const DWORD off = hp - sink.hpChunk;
  const uint64_t cbInChunk = off < sink.cbChunk ? sink.cbChunk - off : 0;
  DWORD cbIn = cb < cbInChunk ? cb : static_cast<DWORD>(cbInChunk);
  if (HpAvail(hp) < cbIn) cbIn = HpAvail(hp);
  FIELD& rec = Add(FT_TEXT, pszName);
  rec.ib = static_cast<DWORD>(sink.strBytes.size());
  rec.cb = cbIn;
  const std::span<const BYTE> bytes = HpSpan(hp, cbIn);
  sink.strBytes.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (cbIn < cb && IsOutsideChunk(hp, cb)) {
    std::string strPath = OpenPath(sink);
    if (pszName) strPath += (strPath.empty() ? "" : ".") + std::string(pszName);
    AddProblem(strPath, "the text" + OutsideText(sink, hp, cb));
  }
}

void RecordOpen(FIELDTYPE ft, const char* pszName) {
  FIELDSINK& sink = *gpFieldSink;
  const FIELDSINK::OPEN* popenArray = OpenArray(sink);
  const int32_t iElement = popenArray ? static_cast<int32_t>(popenArray->cElements) : -1;
  Add(ft, pszName);
  if (sink.cOpen < C_FIELD_DEPTH) sink.rgOpen[sink.cOpen] = FIELDSINK::OPEN{pszName, iElement, 0, ft == FT_ARRAY};
  ++sink.cOpen;
}

void RecordEnd() {
  FIELDSINK& sink = *gpFieldSink;
  if (sink.cOpen == 0) return;  // an end without a start closes nothing
  --sink.cOpen;
  sink.rgField.push_back(FIELD{FT_END, nullptr, 0, 0, 0, 0});
}

void RecordRect(const char* pszName, const int16_t rgRect[4]) {
  RecordOpen(FT_OBJECT, pszName);
  RecordInt("top", rgRect[0]);
  RecordInt("left", rgRect[1]);
  RecordInt("bottom", rgRect[2]);
  RecordInt("right", rgRect[3]);
  RecordEnd();
}

void RecordRange(const char* pszName, int16_t wFirst, int16_t wLast) {
  RecordOpen(FT_OBJECT, pszName);
  RecordInt("first", wFirst);
  RecordInt("last", wLast);
  RecordEnd();
}

void RecordChunk(HPBYTE hpFile) {
  FIELDSINK& sink = *gpFieldSink;
  sink.hpChunk = hpFile;
  sink.cbChunk = 8 + static_cast<uint64_t>(HpDword(hpFile, 4));
  sink.cOpen = 0;
  if (HpAvail(hpFile) < sink.cbChunk)
    Problem("the chunk's size field gives %u bytes of data, which run %llu bytes past the end of the file",
            HpDword(hpFile, 4), static_cast<unsigned long long>(sink.cbChunk - HpAvail(hpFile)));
}

void RecordOutsideChunk(HPBYTE hp, uint64_t cb, const char* pszWhat) {
  if (IsOutsideChunk(hp, cb)) AddProblem(OpenPath(*gpFieldSink), pszWhat + OutsideText(*gpFieldSink, hp, cb));
}

void Problem(const char* pszFormat, ...) {
  if (!gpFieldSink) return;
  char sz[256];
  va_list args;
  va_start(args, pszFormat);
  std::vsnprintf(sz, sizeof sz, pszFormat, args);
  va_end(args);
  AddProblem(OpenPath(*gpFieldSink), sz);
}
