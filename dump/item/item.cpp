// The order of paths, their folders, the look of a file, and what marks a
// movie, by name and by content.
#include "dump/item/item.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

FILELOOK LookOf(const struct stat& st) {
  return FILELOOK{true, static_cast<int64_t>(st.st_dev), static_cast<int64_t>(st.st_ino),
                  static_cast<int64_t>(st.st_size),
                  static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

std::string FolderOfPath(const std::string& strPath) {
  const size_t ich = strPath.rfind('/');
  if (ich == std::string::npos) return ".";
  return ich == 0 ? "/" : strPath.substr(0, ich);
}

bool PathLess(std::string_view a, std::string_view b) {
  const size_t cb = std::min(a.size(), b.size());
  // The paths of a walk share a long beginning: it is passed over a word at a time.
  size_t i = 0;
  while (i + sizeof(uint64_t) <= cb && std::memcmp(a.data() + i, b.data() + i, sizeof(uint64_t)) == 0)
    i += sizeof(uint64_t);
  for (; i < cb; ++i) {
    if (a[i] == b[i]) continue;
    const int ka = a[i] == '/' ? -1 : static_cast<BYTE>(a[i]);
    const int kb = b[i] == '/' ? -1 : static_cast<BYTE>(b[i]);
    return ka < kb;
  }
  return a.size() < b.size();
}

bool HasMovieExtension(std::string_view strPath) {
  if (strPath.size() < 4) return false;
  const std::string_view sv = strPath.substr(strPath.size() - 4);
  return sv[0] == '.' && (sv[1] | 0x20) == 'r' && (sv[2] | 0x20) == 'v' && (sv[3] | 0x20) == 'k';
}

bool IsMovieHeader(const BYTE* pb, size_t cb) {
  return cb >= CB_MOVIE_SNIFF && std::memcmp(pb, "RIFF", 4) == 0 && std::memcmp(pb + 12, "cftc", 4) == 0;
}
