// The fields and findings of one report as JSON, for the entries of
// zorvi-dump --json.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "reports/fields.h"
#include "reports/reports.h"

class JsonEmitter;

// Appends the members `"kind": "...", "fields": {...}, "problems": [...]`
// (no braces around them, no comma before them) for a chunk whose
// normalised identifier is ckid and whose report filled sink.
void JsonAppendFieldMembers(std::string* ps, DWORD ckid, const FIELDSINK& sink);
// The same members, in the object open in *pj.
void JsonPutFieldMembers(JsonEmitter* pj, DWORD ckid, const FIELDSINK& sink);

// Appends the recorded fields as one JSON object. Integers and booleans as
// they are, real numbers in their shortest exact form, texts as strings of
// their bytes decoded as Windows-1252 up to the first 0 byte (as the report
// lines show them), with the member "<name>_bytes", the bytes in lower-case
// hexadecimal, after a text that holds a 0 byte or a control character.
void JsonAppendFields(std::string* ps, const FIELDSINK& sink);
// Appends the findings as one JSON array of strings.
void JsonAppendProblems(std::string* ps, const FIELDSINK& sink);
// Appends the seven report lines as one JSON array of strings, their bytes
// decoded as Windows-1252.
void JsonAppendLines(std::string* ps, const std::array<std::string_view, C_REPORT_LINES>& rgLines);
void JsonPutLines(JsonEmitter* pj, const std::array<std::string_view, C_REPORT_LINES>& rgLines);
