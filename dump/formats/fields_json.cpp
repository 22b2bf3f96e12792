// The recorded fields and findings of a report, written as JSON. Texts are
// bytes of the file and go through the JSON output's own Windows-1252
// escaping (JsonAppendCp1252), so every control character is \u00XX.
#include "dump/formats/fields_json.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "convert/macroman.h"
#include "dump/formats/jsonemit.h"
#include "dump/formats/jsontext.h"
#include "platform/kernel/text.h"
#include "reports/reports.h"

namespace {
// `"name<suffix>": ` for the field f, or a member beside it. Field names
// are the program's own: snake_case ASCII, which needs no escaping.
JsonEmitter& PutName(JsonEmitter* pj, const FIELD& f, std::string_view strSuffix = "") {
  return pj->Key(f.pszName ? f.pszName : "", strSuffix);
}

// A decoded text loses something of its bytes when they hold a 0 byte (the
// text ends before it, as in the report lines) or a control character.
bool IsLossy(std::string_view bytes) {
  for (char ch : bytes.substr(PlainAsciiRun(bytes))) {
    const BYTE b = static_cast<BYTE>(ch);
    if (b == 0 || IsControlCodePoint(Cp1252CodePoint(b))) return true;
  }
  return false;
}

// The text's Mac Roman reading, as the extraction writes it: the converter's
// decoder (Apple's table, carriage returns as line feeds), one a thread,
// opened once; null when the C library has no Mac Roman.
void PutMacText(JsonEmitter* pj, std::string_view text) {
  thread_local convert::MacRomanDecoder decoder;
  thread_local bool fOpen = [] {
    std::string strWhy;
    return decoder.Open(&strWhy);
  }();
  if (!fOpen) {
    pj->Null();
    return;
  }
  // Printable ASCII reads the same in Mac Roman, and most texts are all of it.
  if (PlainAsciiRun(text) == text.size()) {
    pj->DiskName(text);
    return;
  }
  thread_local std::vector<uint8_t> utf8;
  utf8.clear();
  decoder.Decode({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, &utf8);
  pj->DiskName({reinterpret_cast<const char*>(utf8.data()), utf8.size()});  // UTF-8
}

// The text, and in an object its Mac Roman reading and the member of its
// bytes when decoding loses some of them. Both readings end before a 0 byte.
void PutText(JsonEmitter* pj, const FIELD& f, std::string_view bytes, bool fInObject) {
  const std::string_view text = bytes.substr(0, bytes.find('\0'));
  pj->Text(text);
  if (!fInObject) return;
  PutName(pj, f, "_mac");
  PutMacText(pj, text);
  if (IsLossy(bytes)) PutName(pj, f, "_bytes").Hex(bytes);
}

void PutFields(JsonEmitter* pj, const FIELDSINK& sink) {
  // The whole object is the outermost one open here.
  const size_t cDepth = pj->Depth() + 1;
  pj->BeginObject();
  for (const FIELD& f : sink.rgField) {
    if (f.ft == FT_PROBLEM) continue;
    if (f.ft == FT_END) {
      if (pj->Depth() > cDepth) pj->Close();  // an end without its start closes nothing
      continue;
    }
    const bool fInObject = pj->InObject();
    if (fInObject) PutName(pj, f);
    switch (f.ft) {
      case FT_INT: pj->Number(f.l); break;
      case FT_UINT: pj->Number(static_cast<uint64_t>(f.l)); break;
      case FT_REAL: pj->Number(f.d); break;
      case FT_BOOL: pj->Bool(f.l != 0); break;
      case FT_OBJECT: pj->BeginObject(); break;
      case FT_ARRAY: pj->BeginArray(); break;
      case FT_TEXT: PutText(pj, f, std::string_view(sink.strBytes).substr(f.ib, f.cb), fInObject); break;
      default: break;
    }
  }
  // Whatever a report left open is closed.
  while (pj->Depth() >= cDepth) pj->Close();
}

void PutProblems(JsonEmitter* pj, const FIELDSINK& sink) {
  pj->BeginArray();
  for (const FIELD& f : sink.rgField)
    if (f.ft == FT_PROBLEM) pj->Text(std::string_view(sink.strBytes).substr(f.ib, f.cb));
  pj->EndArray();
}
}  // namespace

void JsonAppendFields(std::string* ps, const FIELDSINK& sink) {
  JsonEmitter j(ps);
  PutFields(&j, sink);
}

void JsonAppendProblems(std::string* ps, const FIELDSINK& sink) {
  JsonEmitter j(ps);
  PutProblems(&j, sink);
}

void JsonPutLines(JsonEmitter* pj, const std::array<std::string_view, C_REPORT_LINES>& rgLines) {
  pj->BeginArray();
  for (std::string_view sv : rgLines) pj->Text(sv);
  pj->EndArray();
}

void JsonAppendLines(std::string* ps, const std::array<std::string_view, C_REPORT_LINES>& rgLines) {
  JsonEmitter j(ps);
  JsonPutLines(&j, rgLines);
}

void JsonPutFieldMembers(JsonEmitter* pj, DWORD ckid, const FIELDSINK& sink) {
  pj->Key("kind").Text(ReportKind(ckid));
  pj->Key("fields");
  PutFields(pj, sink);
  pj->Key("problems");
  PutProblems(pj, sink);
}

void JsonAppendFieldMembers(std::string* ps, DWORD ckid, const FIELDSINK& sink) {
  JsonEmitter j(ps, "{", false);
  JsonPutFieldMembers(&j, ckid, sink);
}
