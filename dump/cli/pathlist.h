// Lists of paths, as --files-from reads them: one path a line, or paths
// ended by NUL bytes (find -print0), from a file or standard input ("-").
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Reads fd to its end, record by record, each ended by chEnd (the last one
// may lack it): calls fnRecord(record, its number from 1, false), or with
// true and no bytes for a record longer than cbMax. Gives the errno of a
// failed read, or 0.
int ForEachRecord(int fd, char chEnd, size_t cbMax,
                  const std::function<void(std::string_view, uint64_t, bool fTooLong)>& fnRecord);

// Appends the paths of the list strList to *prgPaths, empty ones left out;
// gives false, with a diagnostic added to *pstrDiag, when it cannot be
// read (the paths read before the failure are kept).
bool ReadPathList(const std::string& strList, bool fNulSeparated, std::vector<std::string>* prgPaths,
                  std::string* pstrDiag);
