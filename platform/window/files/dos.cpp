// The DOS drive and directory services on a machine with one drive, C:,
// whose root is the filesystem's root. They act on the process's real
// current directory, so the place the user reached outlasts the dialog.
#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/window/files/dosname.h"
#include "platform/window/user.h"

// Drive letters A to C exist; only C: is a drive, so selecting any other
// leaves C: current, as DOS does for a drive that is not there.
BYTE DosSelectDisk(BYTE bDrive) { return dosname::DRIVE_C + 1; }

BYTE DosGetCurrentDisk() { return dosname::DRIVE_C; }

BOOL DosChangeDir(LPCSTR lpPath) {
  if (lpPath == nullptr) return TRUE;
  std::string_view path = lpPath;
  if (!dosname::StripDrive(&path) || path.empty()) return TRUE;
  std::string strDisk;
  if (dosname::FindOnDisk(path, dosname::Kind::Dir, &strDisk) != dosname::ERR_NONE) return TRUE;
  return chdir(strDisk.c_str()) == 0 ? FALSE : TRUE;
}
