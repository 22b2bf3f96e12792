// The output formats: for people, and JSON Lines.
#pragma once
#include <string>
#include <string_view>

#include "../platform/kernel.h"
#include "result.h"

struct DUMPSUMMARY;

// The text of report line iLine, up to its 0 byte.
std::string_view ReportLineText(int iLine);

void TextFileStart(std::string* ps, std::string_view strPath, FILESTATUS status, DWORD cEntries);
void TextEntry(std::string* ps, DWORD ndx, const char* szckID);
void TextFileEnd(std::string* ps, DWORD cEntries);
void TextSummary(std::string* ps, const DUMPSUMMARY& sum);

void JsonFileStart(std::string* ps, std::string_view strPath, FILESTATUS status);
void JsonEntry(std::string* ps, DWORD ndx, const char* szckID, DWORD cbLength, DWORD dwPosition, bool fFirst);
void JsonFileEnd(std::string* ps);
void JsonSummary(std::string* ps, const DUMPSUMMARY& sum);
