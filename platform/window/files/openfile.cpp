// OpenFile: the existence test of the open-file dialog, and an open for
// reading. The existence test opens the file for reading and closes it; it
// takes a FIFO too (its open never blocks), which _lopen then refuses, so
// that the program reports it as a file it cannot open. A name is found one
// component at a time, as written or, where it does not exist as written,
// without regard to case when exactly one entry matches
// (dosname::FindOnDisk). The record receives the full path as the program
// names it (each component as the lists show it, escaped where it must be),
// which is what _lopen later opens; a full path that the record's 128 bytes
// cannot hold makes the call fail: a path is never cut into another file's
// name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/kernel/text.h"
#include "platform/window/files/dosname.h"
#include "platform/window/user.h"

namespace {

// The styles this read-only platform knows: read (0), the existence test and
// the sharing modes. Writing, creating and deleting are refused.
constexpr UINT OF_SHARE_MASK = 0x0070;

HFILE Fail(LPOFSTRUCT lpOF, WORD err) {
  lpOF->nErrCode = err;
  lpOF->szPathName[0] = '\0';
  return HFILE_ERROR;
}

// The canonical full disk path of the file strDisk names: the directory
// part resolved, the file's own name kept (a link is not replaced by the
// name of its target).
bool FullDiskPath(const std::string& strDisk, std::string* pFull) {
  const size_t iSlash = strDisk.rfind('/');
  const std::string strDir = iSlash == std::string::npos ? "." : iSlash == 0 ? "/" : strDisk.substr(0, iSlash);
  const std::string strName = iSlash == std::string::npos ? strDisk : strDisk.substr(iSlash + 1);
  const std::unique_ptr<char, void (*)(void*)> pszDir(realpath(strDir.c_str(), nullptr), free);
  if (!pszDir) return false;
  *pFull = pszDir.get();
  if (pFull->back() != '/') *pFull += '/';
  *pFull += strName;
  return true;
}

}  // namespace

HFILE OpenFile(LPCSTR lpFileName, LPOFSTRUCT lpOF, UINT uStyle) {
  if (lpOF == nullptr) return HFILE_ERROR;
  std::memset(lpOF, 0, sizeof(*lpOF));
  lpOF->cBytes = sizeof(*lpOF);
  lpOF->fFixedDisk = 1;
  if ((uStyle & ~(OF_EXIST | OF_SHARE_MASK)) != 0) return Fail(lpOF, dosname::ERR_INVALID_ACCESS);
  if (lpFileName == nullptr) return Fail(lpOF, dosname::ERR_FILE_NOT_FOUND);

  std::string_view name = lpFileName;
  if (!dosname::StripDrive(&name)) return Fail(lpOF, dosname::ERR_INVALID_DRIVE);
  std::string strDisk;
  const WORD err = dosname::FindOnDisk(name, dosname::Kind::File, &strDisk);
  if (err != dosname::ERR_NONE) return Fail(lpOF, err);

  std::string strFull;
  if (!FullDiskPath(strDisk, &strFull)) return Fail(lpOF, dosname::ERR_PATH_NOT_FOUND);
  const std::string strProgram = dosname::ProgramPath(strFull, dosname::Kind::File);
  if (strProgram.size() >= sizeof(lpOF->szPathName)) return Fail(lpOF, dosname::ERR_PATH_NOT_FOUND);

  int fd;
  do {
    fd = open(strFull.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Fail(lpOF, errno == ENOENT ? dosname::ERR_FILE_NOT_FOUND : dosname::ERR_ACCESS_DENIED);
  struct stat st;
  // The existence test takes what the name search took (a regular file or a
  // FIFO); a handle for reading is given for regular files only, as _lopen.
  const bool fExist = (uStyle & OF_EXIST) != 0;
  if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || (fExist && S_ISFIFO(st.st_mode))) || fd > 0x7FFF) {
    close(fd);
    return Fail(lpOF, dosname::ERR_ACCESS_DENIED);
  }
  std::memcpy(lpOF->szPathName, strProgram.c_str(), strProgram.size() + 1);
  if (fExist) {
    close(fd);
    // The number the file had while it was open; never 0, which callers
    // of the dialog read as "cancelled".
    return static_cast<HFILE>(fd > 0 ? fd : 1);
  }
  const int fl = fcntl(fd, F_GETFL);
  if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return static_cast<HFILE>(fd);
}
