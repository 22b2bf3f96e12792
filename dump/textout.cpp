// The output for people: each file's path and outcome, then for each
// contents entry its seven report lines, numbered, so that every line keeps
// its place. File text and names are shown through the visible forms, so no
// control character reaches the terminal.
#include <cstring>

#include "dump.h"

std::string_view ReportLineText(int iLine) {
  return std::string_view(szLine[iLine], strnlen(szLine[iLine], CB_REPORT_LINE));
}

void TextFileStart(std::string* ps, std::string_view strPath, FILESTATUS status, DWORD cEntries) {
  *ps += VisibleDiskName(strPath);
  *ps += ": ";
  *ps += rgszStatus[status];
  if (status == FILE_LOADED) {
    *ps += ", ";
    *ps += std::to_string(cEntries);
    *ps += cEntries == 1 ? " entry" : " entries";
  } else if (status == FILE_CORRUPT) {
    *ps += " (";
    *ps += FileMessage(strPath, status);
    *ps += ")";
  }
  *ps += '\n';
}

void TextEntry(std::string* ps, DWORD ndx, const char* szckID) {
  *ps += "  [";
  *ps += std::to_string(ndx);
  *ps += "] \"";
  *ps += VisibleText(std::string_view(szckID, 4));
  *ps += "\"\n";
  // Lines after the last one written stay out; an empty line between
  // written ones shows as its number alone.
  int iLast = 0;
  for (int i = 0; i < C_REPORT_LINES; ++i)
    if (szLine[i][0]) iLast = i;
  for (int i = 0; i <= iLast; ++i) {
    *ps += "      ";
    *ps += static_cast<char>('0' + i);
    if (szLine[i][0]) {
      *ps += "  ";
      *ps += VisibleText(ReportLineText(i));
    }
    *ps += '\n';
  }
}

void TextFileEnd(std::string* ps, DWORD cEntries) {
  if (cEntries) *ps += '\n';
}
