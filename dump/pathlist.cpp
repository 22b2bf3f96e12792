// Reading a list of paths. Paths hold any bytes but the separator, and are
// taken as they are: no blank is trimmed, no quote or escape is read.
#include "pathlist.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "../platform/text.h"

bool ReadPathList(const std::string& strList, bool fNulSeparated, std::vector<std::string>* prgPaths,
                  std::string* pstrDiag) {
  const bool fStdin = strList == "-";
  const int fd = fStdin ? STDIN_FILENO : open(strList.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  const char chEnd = fNulSeparated ? '\0' : '\n';
  const std::string strName = fStdin ? "standard input" : VisibleDiskName(strList);
  if (fd < 0) {
    *pstrDiag += "zorvi-dump: cannot read the list " + strName + ": " + std::strerror(errno) + "\n";
    return false;
  }
  std::string strPath;  // the path being read, up to its separator
  std::vector<char> rgch(64 * 1024);
  int iErr = 0;
  for (;;) {
    const ssize_t n = read(fd, rgch.data(), rgch.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) iErr = errno;
    if (n <= 0) break;
    for (std::string_view sv(rgch.data(), static_cast<size_t>(n)); !sv.empty();) {
      const size_t i = sv.find(chEnd);
      strPath.append(sv.substr(0, i));
      if (i == std::string_view::npos) break;
      if (!strPath.empty()) prgPaths->push_back(std::move(strPath));
      strPath.clear();
      sv.remove_prefix(i + 1);
    }
  }
  if (!strPath.empty() && iErr == 0) prgPaths->push_back(std::move(strPath));  // the last one may lack its separator
  if (!fStdin) close(fd);
  if (iErr) *pstrDiag += "zorvi-dump: cannot read the list " + strName + ": " + std::strerror(iErr) + "\n";
  return iErr == 0;
}
