// What a run keeps of each file: its status, and its size for the summary.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

enum FILESTATUS { FILE_SKIPPED, FILE_LOADED, FILE_CORRUPT, FILE_CANNOT_OPEN };
constexpr int C_FILESTATUS = 4;

struct FILERESULT {
  FILESTATUS status = FILE_SKIPPED;  // skipped: found in a folder and no movie, so not reported
  uint64_t cbFile = 0;               // the file's size, when its image was loaded
  // Why a file failed. Corrupt: the first test of the check that failed and
  // where, identifiers in it as the file's bytes. Cannot open: the system's
  // error text, or ours when the system gave none (strErrno then empty) or
  // says too little (a folder named without -r, standard input closed).
  std::string strReason;
  std::string strErrno;     // cannot open: the error's name, as "ENOENT"
  std::string strSha256;    // with --hash, of a file whose image was loaded: 64 hexadecimal digits
  bool fUnchanged = false;  // with --catalog: as the catalog holds it, so not read (status skipped)
};

// The status as the output names it: "loaded", "corrupt", "cannot open"
// ("" for a file skipped).
const char* StatusText(FILESTATUS status);
// The viewer's message for a file: "", "Reconvert the Movie" or "Cannot Open <path>".
std::string FileMessage(std::string_view strPath, FILESTATUS status);
