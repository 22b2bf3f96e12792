// Lists of paths, as --files-from reads them: one path a line, or paths
// ended by NUL bytes (find -print0), from a file or standard input ("-").
#pragma once
#include <string>
#include <vector>

// Appends the paths of the list strList to *prgPaths, empty ones left out;
// gives false, with a diagnostic added to *pstrDiag, when it cannot be
// read (the paths read before the failure are kept).
bool ReadPathList(const std::string& strList, bool fNulSeparated, std::vector<std::string>* prgPaths,
                  std::string* pstrDiag);
