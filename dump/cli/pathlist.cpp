// Reading records, and lists of paths made of them. Paths hold any bytes
// but the separator, and are taken as they are: no blank is trimmed, no
// quote or escape is read.
#include "dump/cli/pathlist.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dump/file/stdinput.h"
#include "platform/kernel/text.h"

namespace {
constexpr size_t CB_PATH_MAX = 64 * 1024;  // far past the longest path the system opens
}  // namespace

int ForEachRecord(int fd, char chEnd, size_t cbMax,
                  const std::function<void(std::string_view, uint64_t, bool fTooLong)>& fnRecord) {
  std::string strRecord;
  bool fTooLong = false;
  uint64_t iRecord = 1;
  std::vector<char> rgch(256 * 1024);
  for (;;) {
    const ssize_t n = read(fd, rgch.data(), rgch.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    for (std::string_view sv(rgch.data(), static_cast<size_t>(n)); !sv.empty();) {
      const size_t i = sv.find(chEnd);
      const std::string_view svPart = sv.substr(0, i);
      if (!fTooLong && strRecord.size() + svPart.size() > cbMax) {
        fTooLong = true;
        strRecord = std::string();
      }
      if (!fTooLong) strRecord.append(svPart);
      if (i == std::string_view::npos) break;
      fnRecord(strRecord, iRecord++, fTooLong);
      strRecord.clear();
      fTooLong = false;
      sv.remove_prefix(i + 1);
    }
  }
  if (fTooLong || !strRecord.empty()) fnRecord(strRecord, iRecord, fTooLong);
  return 0;
}

bool ReadPathList(const std::string& strList, bool fNulSeparated, std::vector<std::string>* prgPaths,
                  std::string* pstrDiag) {
  const bool fStdin = strList == "-";
  const int fd = fStdin ? StandardInputToRead() : open(strList.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  const std::string strName = fStdin ? "standard input" : VisibleDiskName(strList);
  if (fd < 0) {
    *pstrDiag += "zorvi-dump: cannot read the list " + strName + ": " + std::strerror(errno) + "\n";
    return false;
  }
  bool fOk = true;
  const int iErr = ForEachRecord(
      fd, fNulSeparated ? '\0' : '\n', CB_PATH_MAX, [&](std::string_view svPath, uint64_t iPath, bool fTooLong) {
        // No path holds a NUL byte: the system would open what
        // stands before it.
        const std::string strWrong = fTooLong ? "longer than " + std::to_string(CB_PATH_MAX) + " bytes"
                                     : svPath.find('\0') != std::string_view::npos ? "with a NUL byte"
                                                                                   : "";
        if (!strWrong.empty()) {
          *pstrDiag += "zorvi-dump: " + strName + ":" + std::to_string(iPath) + ": a path " + strWrong + ", left out\n";
          fOk = false;
        } else if (!svPath.empty()) {
          prgPaths->emplace_back(svPath);
        }
      });
  if (!fStdin) close(fd);
  if (iErr) *pstrDiag += "zorvi-dump: cannot read the list " + strName + ": " + std::strerror(iErr) + "\n";
  return fOk && iErr == 0;
}
