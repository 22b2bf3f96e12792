// The fields of a report: every value a report formats into its lines, by
// name and as the file holds it, and the findings about its chunk that the
// lines do not show. A report hands each value it formats to Field on its
// way to the line, so the line and the field come from the one read.
//
// Nothing is recorded unless the thread has a field sink: the viewer and the
// text output leave it null, and each value then costs one pointer test.
#pragma once
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "movie/image.h"

enum FIELDTYPE : BYTE {
  FT_INT,     // l, a signed integer
  FT_UINT,    // l, an unsigned integer
  FT_REAL,    // d
  FT_BOOL,    // l, 0 or 1
  FT_TEXT,    // bytes of the file: strBytes from ib, cb of them
  FT_OBJECT,  // the fields up to its FT_END are its members
  FT_ARRAY,   // the fields up to its FT_END are its elements, without names
  FT_END,
  FT_PROBLEM,  // a finding, plain text: strBytes from ib, cb of them
};

struct FIELD {
  FIELDTYPE ft;
  const char* pszName;  // a name of the program's own; nullptr in an array and for a finding
  int64_t l;
  double d;
  DWORD ib, cb;
};

constexpr int C_FIELD_DEPTH = 6;  // objects and arrays open at once, as far as finding texts name them

// What the reports record on one thread. The fields and findings of one
// entry go into rgField in the order the report made them; the owner
// empties the sink before each entry with FieldsClear. rgField and strBytes
// are plain values: copied together, they keep what a report recorded.
struct FIELDSINK {
  std::vector<FIELD> rgField;
  std::string strBytes;
  // While a report runs: its chunk, the chunk offset of its end (8 + its
  // size field, not wrapped), and the objects and arrays open.
  HPBYTE hpChunk{};
  uint64_t cbChunk = 0;
  int cOpen = 0;
  struct OPEN {
    const char* pszName;
    int32_t iElement;  // its index in the array it is an element of, or -1
    DWORD cElements;   // for an array: the elements so far
    bool fArray;
  } rgOpen[C_FIELD_DEPTH];
};

// The thread's sink, null unless fields are wanted.
extern thread_local constinit FIELDSINK* gpFieldSink;

// Makes psink the thread's sink (nullptr: none); gives the one before.
FIELDSINK* SetFieldSink(FIELDSINK* psink);
// Empties a sink for the next entry, keeping its memory.
void FieldsClear(FIELDSINK* psink);
inline bool FieldsWanted() { return gpFieldSink != nullptr; }

// ---- the slow paths, taken only with a sink ---------------------------------------------
void RecordInt(const char* pszName, int64_t l);
void RecordUint(const char* pszName, uint64_t ul);
void RecordReal(const char* pszName, double d);
void RecordBool(const char* pszName, bool f);
void RecordText(const char* pszName, HPBYTE hp, DWORD cb);
void RecordOpen(FIELDTYPE ft, const char* pszName);
void RecordEnd();
void RecordRect(const char* pszName, const int16_t rgRect[4]);
void RecordRange(const char* pszName, int16_t wFirst, int16_t wLast);
void RecordChunk(HPBYTE hpFile);
void RecordOutsideChunk(HPBYTE hp, uint64_t cb, const char* pszWhat);

// ---- what the reports call ------------------------------------------------------------------
// Hands v, a value the report formats, to the sink under pszName (nullptr
// for an element of an array) and gives it back. The type says how the
// report holds it: signed, unsigned, a boolean or a real number.
template <class T>
inline T Field(const char* pszName, T v) {
  if (gpFieldSink) {
    if constexpr (std::is_same_v<T, bool>)
      RecordBool(pszName, v);
    else if constexpr (std::is_floating_point_v<T>)
      RecordReal(pszName, v);
    else if constexpr (std::is_signed_v<T>)
      RecordInt(pszName, v);
    else
      RecordUint(pszName, v);
  }
  return v;
}

// A text of the file: the cb bytes at hp, as far as they lie in the chunk
// and the image; a finding says when they run past the chunk.
inline void FieldText(const char* pszName, HPBYTE hp, DWORD cb) {
  if (gpFieldSink) RecordText(pszName, hp, cb);
}

// An object or an array of fields, up to the matching FieldEnd.
inline void FieldObject(const char* pszName) {
  if (gpFieldSink) RecordOpen(FT_OBJECT, pszName);
}
inline void FieldArray(const char* pszName) {
  if (gpFieldSink) RecordOpen(FT_ARRAY, pszName);
}
inline void FieldEnd() {
  if (gpFieldSink) RecordEnd();
}

// A Macintosh rectangle, {"top", "left", "bottom", "right"} in that order,
// and a range, {"first", "last"}.
inline void FieldRect(const char* pszName, const int16_t rgRect[4]) {
  if (gpFieldSink) RecordRect(pszName, rgRect);
}
inline void FieldRange(const char* pszName, int16_t wFirst, int16_t wLast) {
  if (gpFieldSink) RecordRange(pszName, wFirst, wLast);
}

// The chunk a report is about to read (chunkData calls it): the span checks
// measure against it. A chunk whose size field reaches past the image is a
// finding.
inline void FieldsChunk(HPBYTE hpFile) {
  if (gpFieldSink) RecordChunk(hpFile);
}

// A finding when the cb bytes at hp, which the report reads or which the
// chunk's own counts say it holds, do not lie inside the chunk.
inline void CheckInChunk(HPBYTE hp, uint64_t cb, const char* pszWhat) {
  if (gpFieldSink) RecordOutsideChunk(hp, cb, pszWhat);
}

// A finding in plain words, formatted as by printf, after the name of the
// field it is about when an object or array is open.
void Problem(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
