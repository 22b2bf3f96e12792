// The recorded fields and findings of a report, written as JSON. Texts are
// bytes of the file and go through the JSON output's own Windows-1252
// escaping (JsonAppendCp1252), so every control character is \u00XX.
#include "fields_json.h"

#include <charconv>
#include <string_view>

#include "../platform/text.h"
#include "../reports/reports.h"
#include "dump.h"

namespace {
template <class T>
void AppendNumber(std::string* ps, T v) {
  char sz[32];
  const std::to_chars_result res = std::to_chars(sz, sz + sizeof sz, v);
  ps->append(sz, res.ptr);
}

// A decoded text loses something of its bytes when they hold a 0 byte (the
// text ends before it, as in the report lines) or a control character.
bool IsLossy(std::string_view bytes) {
  for (char ch : bytes) {
    const BYTE b = static_cast<BYTE>(ch);
    if (b == 0 || IsControlCodePoint(Cp1252CodePoint(b))) return true;
  }
  return false;
}

void AppendHex(std::string* ps, std::string_view bytes) {
  static constexpr char k_rgHex[] = "0123456789abcdef";
  for (char ch : bytes) {
    const BYTE b = static_cast<BYTE>(ch);
    *ps += k_rgHex[b >> 4];
    *ps += k_rgHex[b & 15];
  }
}

void AppendName(std::string* ps, const char* pszName, const char* pszSuffix = "") {
  *ps += '"';
  *ps += pszName ? pszName : "";
  *ps += pszSuffix;
  *ps += "\": ";
}

// The text, and in an object the member of its bytes when decoding loses
// some of them.
void AppendText(std::string* ps, const FIELD& f, std::string_view bytes, bool fInObject) {
  const size_t cchShown = bytes.find('\0');
  *ps += '"';
  JsonAppendCp1252(ps, bytes.substr(0, cchShown));
  *ps += '"';
  if (fInObject && IsLossy(bytes)) {
    *ps += ", ";
    AppendName(ps, f.pszName, "_bytes");
    *ps += '"';
    AppendHex(ps, bytes);
    *ps += '"';
  }
}
}  // namespace

void JsonAppendFields(std::string* ps, const FIELDSINK& sink) {
  // The objects and arrays open, '{' or '[' each, the whole object first.
  std::string strOpen = "{";
  bool fFirst = true;
  *ps += '{';
  for (const FIELD& f : sink.rgField) {
    if (f.ft == FT_PROBLEM) continue;
    if (f.ft == FT_END) {
      if (strOpen.size() == 1) continue;  // an end without its start closes nothing
      *ps += strOpen.back() == '[' ? ']' : '}';
      strOpen.pop_back();
      fFirst = false;
      continue;
    }
    if (!fFirst) *ps += ", ";
    fFirst = false;
    const bool fInObject = strOpen.back() == '{';
    if (fInObject) AppendName(ps, f.pszName);
    switch (f.ft) {
      case FT_INT: AppendNumber(ps, f.l); break;
      case FT_UINT: AppendNumber(ps, static_cast<uint64_t>(f.l)); break;
      case FT_REAL: AppendNumber(ps, f.d); break;
      case FT_BOOL: *ps += f.l ? "true" : "false"; break;
      case FT_TEXT: AppendText(ps, f, std::string_view(sink.strBytes).substr(f.ib, f.cb), fInObject); break;
      case FT_OBJECT:
      case FT_ARRAY:
        *ps += f.ft == FT_OBJECT ? '{' : '[';
        strOpen += f.ft == FT_OBJECT ? '{' : '[';
        fFirst = true;
        break;
      default: break;
    }
  }
  // Whatever a report left open is closed.
  while (!strOpen.empty()) {
    *ps += strOpen.back() == '[' ? ']' : '}';
    strOpen.pop_back();
  }
}

void JsonAppendProblems(std::string* ps, const FIELDSINK& sink) {
  *ps += '[';
  bool fFirst = true;
  for (const FIELD& f : sink.rgField) {
    if (f.ft != FT_PROBLEM) continue;
    if (!fFirst) *ps += ", ";
    fFirst = false;
    *ps += '"';
    JsonAppendCp1252(ps, std::string_view(sink.strBytes).substr(f.ib, f.cb));
    *ps += '"';
  }
  *ps += ']';
}

void JsonAppendFieldMembers(std::string* ps, DWORD ckid, const FIELDSINK& sink) {
  *ps += "\"kind\": \"";
  *ps += ReportKind(ckid);
  *ps += "\", \"fields\": ";
  JsonAppendFields(ps, sink);
  *ps += ", \"problems\": ";
  JsonAppendProblems(ps, sink);
}
