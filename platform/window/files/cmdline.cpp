// The movie named on the viewer's command line: a disk path as the shell
// gives it, made into the full path name the program opens.
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>

#include "platform/window/files/dosname.h"
#include "platform/window/files/files.h"
#include "platform/window/user.h"

BOOL CommandLinePathName(const char* pszDiskPath, LPSTR lpszPath, int cb) {
  if (lpszPath == nullptr || cb <= 0) return FALSE;
  lpszPath[0] = '\0';
  if (pszDiskPath == nullptr) return FALSE;
  const std::string_view path = pszDiskPath;
  const size_t iSlash = path.rfind('/');
  if (iSlash != std::string_view::npos) {
    const std::string strDir(path.substr(0, iSlash == 0 ? 1 : iSlash));
    if (chdir(strDir.c_str()) != 0) return FALSE;
  }
  const std::string_view diskName = iSlash == std::string_view::npos ? path : path.substr(iSlash + 1);
  // The name as the lists show it, escaped where a wildcard, a '\' or a
  // drive-like ':' would otherwise name something else to the existence test.
  if (diskName.empty()) return FALSE;
  const std::string strName = dosname::ListName(diskName, dosname::Kind::File);
  OFSTRUCT of;
  if (OpenFile(strName.c_str(), &of, OF_EXIST) == HFILE_ERROR) return FALSE;
  const size_t cch = std::strlen(of.szPathName);
  if (cch >= static_cast<size_t>(cb)) return FALSE;
  std::memcpy(lpszPath, of.szPathName, cch + 1);
  return TRUE;
}
