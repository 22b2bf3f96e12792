// Names and paths of the one drive C:, inside the file services: DOS-style
// wildcards, the drive prefix, the names the lists show, and the finding of
// a program path (Windows-1252, '/' or '\' between components) on the disk
// (UTF-8). Private to platform/files and its tests.
#pragma once
#include <string>
#include <string_view>

#include "platform/kernel/kernel.h"

namespace dosname {

// DOS error codes as OpenFile reports them in nErrCode.
constexpr WORD ERR_NONE = 0;
constexpr WORD ERR_FILE_NOT_FOUND = 2;
constexpr WORD ERR_PATH_NOT_FOUND = 3;
constexpr WORD ERR_ACCESS_DENIED = 5;
constexpr WORD ERR_INVALID_ACCESS = 12;
constexpr WORD ERR_INVALID_DRIVE = 15;

// The drive number of C:, the only drive (0 = A).
constexpr BYTE DRIVE_C = 2;

bool HasWildcard(std::string_view sz);

// Takes a leading "C:" or "c:" off *pPath. False for a prefix naming any
// other drive; a path without a drive prefix is left as it is.
bool StripDrive(std::string_view* pPath);

// Matches a DOS-style file specification against a program name without regard
// to case: '*' stands for any run of characters, '?' for one; a
// file specification ending in ".*" also matches a name without an extension
// ("*.*" matches every name) and one ending in '.' matches only names
// without one ("*.").
bool MatchSpec(std::string_view spec, std::string_view name);

// Dir: a directory. File: a regular file or a FIFO (both open for reading
// without blocking and without acting on a device); devices and sockets
// are neither.
enum class Kind { Dir, File };

// Finds the program path on the disk, one component at a time ('/' and '\'
// separate them, but not a '\' that begins an escape of a name, see
// EscapedDiskName), its escapes read back into bytes: a component
// that does not exist as written is matched without regard to case, and
// only when exactly one entry of the right kind matches (two names that
// differ only in case are never guessed between). "." and ".." keep their
// meaning; a drive prefix must be removed first. Gives ERR_NONE and the disk
// path in *pDisk, or a DOS error code. Wildcards never match anything.
WORD FindOnDisk(std::string_view path, Kind kind, std::string* pDisk);

// How a disk name shows in a list, and the name the program gives it: its
// Windows-1252 form when that carries it plainly, otherwise the escaped
// form of EscapedDiskName, with '*', '?' and ':' escaped too, and for a file
// a leading '['. A name is escaped when it is not valid UTF-8, holds a
// character Windows-1252 cannot hold, a control character, a '\', '*' or
// '?', a ':' where a drive letter would end or at its end, or for a file a
// leading '[' (the mark of a folder in a list). Either form names the entry
// exactly: typed or chosen, it finds this entry and no other (FindOnDisk).
std::string ListName(std::string_view diskName, Kind kind);

// A disk path as the program names it: each component by ListName (the
// last one of kindLast, the others folders), joined by '/'.
std::string ProgramPath(std::string_view diskPath, Kind kindLast);

// The current directory as the program names it.
std::string CurrentDirText();

}  // namespace dosname
