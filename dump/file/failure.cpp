// The reasons of files that failed, in words.
#include "dump/file/failure.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dump/item/item.h"

namespace {
std::string Hex(DWORD dw) {
  char sz[16];
  std::snprintf(sz, sizeof sz, "0x%x", dw);
  return sz;
}

// An identifier's four bytes, quoted, as the file holds them: each writer
// shows them once, in its own way.
std::string IdText(DWORD ckid) {
  char szckID[5];
  CkidToText(ckid, szckID);
  return "\"" + std::string(szckID, 4) + "\"";
}
}  // namespace

std::string CorruptReason(HPBYTE hpFile, DWORD dwfSize) {
  CHECKRESULT cr;
  if (!CheckFileImage(hpFile, dwfSize, &cr)) return "";
  const std::string strEnd = " past the end of the file (" + Hex(dwfSize) + ")";
  const std::string strAt = "entry " + std::to_string(cr.ndx) + " at " + Hex(cr.offEntry) + ": ";
  switch (cr.cf) {
    case CF_SHORT_FILE: return "the file's " + std::to_string(dwfSize) + " bytes cannot hold a table of contents";
    case CF_RIFF_SIZE:
      return "RIFF size field " + Hex(cr.dwValue) + " is neither the file's size " + Hex(dwfSize) + " nor 8 bytes less";
    case CF_NO_END_MARKER: return strAt + "the table of contents reaches the end of the file without its end marker";
    case CF_ENTRY_CUT: return strAt + "the entry runs" + strEnd;
    case CF_POSITION: return strAt + "position " + Hex(cr.dwPos) + strEnd;
    case CF_HEADER_CUT: return strAt + "the chunk header at position " + Hex(cr.dwPos) + " runs" + strEnd;
    case CF_CHUNK_SIZE:
      return strAt + "the chunk at position " + Hex(cr.dwPos) + " with size field " + Hex(cr.dwValue) + " ends" +
             strEnd;
    case CF_IDENTIFIER:
      return strAt + "the chunk at position " + Hex(cr.dwPos) + " is " + IdText(cr.dwValue) + ", the entry lists " +
             IdText(cr.dwListed);
    case CF_NONE: break;
  }
  return "corrupt";
}

void CannotOpenCause(const std::string& strPath, ITEMKIND kind, int iErrno, std::string* pstrErrno,
                     std::string* pstrError) {
  // A folder that the walk could not read: what keeps it from being opened.
  if (kind == ITEM_BAD_FOLDER && iErrno == 0) {
    DIR* pdir = opendir(strPath.c_str());
    if (pdir == nullptr)
      iErrno = errno;
    else
      closedir(pdir);
  }
  // The open refuses what is no regular file, and a load refuses a file of
  // 4 GiB or more, without an error of the system's: the file says why.
  // Standard input has no path to look at.
  struct stat st;
  if (iErrno == 0 && kind != ITEM_STDIN && stat(strPath.c_str(), &st) != 0) iErrno = errno;
  if (iErrno == 0 && kind != ITEM_STDIN) {
    if (S_ISDIR(st.st_mode))
      iErrno = EISDIR;
    else if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) >= 0xFFFFFFFFu)
      iErrno = EFBIG;
    else if (!S_ISREG(st.st_mode)) {
      pstrErrno->clear();
      *pstrError = "not a regular file";
      return;
    }
  }
  if (iErrno == 0) {
    pstrErrno->clear();
    *pstrError = "the file could not be read whole";
    return;
  }
  const char* pszName = strerrorname_np(iErrno);
  *pstrErrno = pszName ? pszName : "E" + std::to_string(iErrno);
  *pstrError = std::strerror(iErrno);
  // A folder named as a file is walked only with -r; standard input that
  // was closed when the program started is held by /dev/null, never read.
  if (iErrno == EISDIR && kind != ITEM_BAD_FOLDER) *pstrError = "a folder (use -r to walk it)";
  if (iErrno == EBADF && kind == ITEM_STDIN) *pstrError = "standard input is closed";
}
