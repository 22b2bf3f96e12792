// The recorded fields and findings of a report, written as JSON. Texts are
// bytes of the file and go through the JSON output's own Windows-1252
// escaping (JsonAppendCp1252), so every control character is \u00XX.
#include "dump/formats/fields_json.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "convert/macroman.h"
#include "platform/kernel/text.h"
#include "reports/reports.h"
#include "dump/formats/jsontext.h"

namespace {
// Field names are the program's own: snake_case ASCII, far shorter than
// this, so they need no escaping.
constexpr size_t CCH_NAME_MAX = 64;
// A member's separator, name and scalar value, written at once.
constexpr size_t CCH_MEMBER_MAX = 2 + CCH_NAME_MAX + 16 + 32;

// Puts `"name<suffix>": ` at pch; gives the end.
char* PutName(char* pch, const char* pszName, std::string_view strSuffix = "") {
  if (!pszName) pszName = "";
  const size_t cchName = strnlen(pszName, CCH_NAME_MAX);
  *pch++ = '"';
  std::memcpy(pch, pszName, cchName);
  pch += cchName;
  std::memcpy(pch, strSuffix.data(), strSuffix.size());
  pch += strSuffix.size();
  *pch++ = '"';
  *pch++ = ':';
  *pch++ = ' ';
  return pch;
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

// Appends `, "name<suffix>": ` for the member beside the text field f.
void AppendBesideName(std::string* ps, const FIELD& f, std::string_view strSuffix) {
  char sz[CCH_MEMBER_MAX];
  char* pch = sz;
  *pch++ = ',';
  *pch++ = ' ';
  pch = PutName(pch, f.pszName, strSuffix);
  ps->append(sz, pch);
}

// The text's Mac Roman reading, as the extraction writes it: the converter's
// decoder (Apple's table, carriage returns as line feeds), one a thread,
// opened once; null when the C library has no Mac Roman.
void AppendMacText(std::string* ps, std::string_view text) {
  thread_local convert::MacRomanDecoder decoder;
  thread_local bool fOpen = [] {
    std::string strWhy;
    return decoder.Open(&strWhy);
  }();
  if (!fOpen) {
    *ps += "null";
    return;
  }
  thread_local std::vector<uint8_t> utf8;
  utf8.clear();
  decoder.Decode({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, &utf8);
  *ps += '"';
  JsonAppendDiskName(ps, {reinterpret_cast<const char*>(utf8.data()), utf8.size()});  // UTF-8
  *ps += '"';
}

// The text, and in an object its Mac Roman reading and the member of its
// bytes when decoding loses some of them. Both readings end before a 0 byte.
void AppendText(std::string* ps, const FIELD& f, std::string_view bytes, bool fInObject) {
  const std::string_view text = bytes.substr(0, bytes.find('\0'));
  *ps += '"';
  JsonAppendCp1252(ps, text);
  *ps += '"';
  if (!fInObject) return;
  AppendBesideName(ps, f, "_mac");
  AppendMacText(ps, text);
  if (IsLossy(bytes)) {
    AppendBesideName(ps, f, "_bytes");
    *ps += '"';
    JsonAppendHex(ps, bytes);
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
    char sz[CCH_MEMBER_MAX];
    char* const pchEnd = sz + sizeof sz;
    char* pch = sz;
    if (!fFirst) {
      *pch++ = ',';
      *pch++ = ' ';
    }
    fFirst = false;
    const bool fInObject = strOpen.back() == '{';
    if (fInObject) pch = PutName(pch, f.pszName);
    switch (f.ft) {
      case FT_INT: pch = std::to_chars(pch, pchEnd, f.l).ptr; break;
      case FT_UINT: pch = std::to_chars(pch, pchEnd, static_cast<uint64_t>(f.l)).ptr; break;
      case FT_REAL: pch = std::to_chars(pch, pchEnd, f.d).ptr; break;
      case FT_BOOL: {
        const std::string_view str = f.l ? "true" : "false";
        pch = std::copy(str.begin(), str.end(), pch);
        break;
      }
      case FT_OBJECT:
      case FT_ARRAY:
        *pch++ = f.ft == FT_OBJECT ? '{' : '[';
        strOpen += f.ft == FT_OBJECT ? '{' : '[';
        fFirst = true;
        break;
      default: break;
    }
    ps->append(sz, pch);
    if (f.ft == FT_TEXT) AppendText(ps, f, std::string_view(sink.strBytes).substr(f.ib, f.cb), fInObject);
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

void JsonAppendLines(std::string* ps, const std::array<std::string_view, C_REPORT_LINES>& rgLines) {
  *ps += '[';
  for (int i = 0; i < C_REPORT_LINES; ++i) {
    if (i) *ps += ", ";
    *ps += '"';
    JsonAppendCp1252(ps, rgLines[i]);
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
