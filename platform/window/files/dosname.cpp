// Names and paths of the one drive C: (see dosname.h).
#include "platform/window/files/dosname.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "platform/kernel/text.h"

namespace dosname {

bool HasWildcard(std::string_view sz) { return sz.find_first_of("*?") != std::string_view::npos; }

// "c:\X" becomes "\X" and "C:" becomes empty. Any ':' in second place counts as a drive prefix,
// which is why ListName escapes a name that has one there. On false *pPath is unchanged.
bool StripDrive(std::string_view* pPath) {
  const std::string_view path = *pPath;
  if (path.size() < 2 || path[1] != ':') return true;
  if (path[0] != 'C' && path[0] != 'c') return false;
  pPath->remove_prefix(2);
  return true;
}

namespace {

// '*' and '?' against the whole name, comparing upper-cased characters.
// The classic single-backtrack walk: on a mismatch after a '*', the star
// takes one more character. Linear in space, at most |spec| x |name| steps.
bool Glob(std::string_view spec, std::string_view name) {
  // Trace of "a*c" against "abcc": the star first takes nothing, then 'b' when 'c' fails on it.
  // The first 'c' matches but leaves name over, so the star takes that too and the last 'c' ends
  // both.
  size_t is = 0, in = 0;
  size_t isStar = std::string_view::npos, inStar = 0;
  while (in < name.size()) {
    if (is < spec.size() && spec[is] == '*') {
      isStar = is++;
      inStar = in;
    } else if (is < spec.size() && (spec[is] == '?' || Cp1252Upper(static_cast<BYTE>(spec[is])) ==
                                                           Cp1252Upper(static_cast<BYTE>(name[in])))) {
      ++is;
      ++in;
    } else if (isStar != std::string_view::npos) {
      is = isStar + 1;
      in = ++inStar;
    } else {
      return false;
    }
  }
  while (is < spec.size() && spec[is] == '*') ++is;
  // The name is used up here; anything but stars left in the specification still wanted a
  // character.
  return is == spec.size();
}

bool HasDot(std::string_view name) { return name.find('.') != std::string_view::npos; }

}  // namespace

bool MatchSpec(std::string_view spec, std::string_view name) {
  // Also guards the back() call below, which needs a non-empty specification.
  if (spec.empty()) return false;
  if (Glob(spec, name)) return true;
  // "*.*" fails on "README" in Glob for want of a dot; with ".*" cut off, "*" matches it.
  if (spec.size() >= 2 && spec.substr(spec.size() - 2) == ".*")
    return !HasDot(name) && Glob(spec.substr(0, spec.size() - 2), name);
  if (spec.back() == '.' && spec != "." && spec != "..")
    return !HasDot(name) && Glob(spec.substr(0, spec.size() - 1), name);
  return false;
}

namespace {

bool IsKind(const std::string& strDisk, Kind kind) {
  struct stat st;
  // stat follows symbolic links, so a link counts as what it points to and a dangling one is of
  // neither kind.
  if (stat(strDisk.c_str(), &st) != 0) return false;
  if (kind == Kind::Dir) return S_ISDIR(st.st_mode);
  // A file is what opens for reading without acting on a device: a
  // regular file or a FIFO.
  return S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode);
}

// Both sides must be in program form: comparing byte by byte is right for Windows-1252, where a
// character is one byte, but not for UTF-8.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Cp1252Upper(static_cast<BYTE>(a[i])) != Cp1252Upper(static_cast<BYTE>(b[i]))) return false;
  return true;
}

// An empty strDir gives the bare name, relative to the current directory, and "/" gets no second
// slash.
std::string Join(const std::string& strDir, std::string_view name) {
  std::string s;
  s.reserve(strDir.size() + 1 + name.size());
  s += strDir;
  if (!s.empty() && s.back() != '/') s += '/';
  s += name;
  return s;
}

// The one entry of strDir (a disk path, "" for the current directory) that
// the program component names, or an error code.
WORD FindComponent(const std::string& strDir, std::string_view comp, Kind kind, std::string* pName) {
  const WORD errMissing = kind == Kind::Dir ? ERR_PATH_NOT_FOUND : ERR_FILE_NOT_FOUND;
  const std::string strExact = ProgramToDiskName(comp);
  // Escapes that read back into a '/', "." or ".." name no entry.
  if (strExact.find('/') != std::string::npos || strExact == "." || strExact == "..") return errMissing;
  // The exact spelling is tried first, so with "Readme" and "README" both on the disk, each can
  // still be opened by its own name, while "readme" finds two and fails.
  if (IsKind(Join(strDir, strExact), kind)) {
    *pName = strExact;
    return ERR_NONE;
  }
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(strDir.empty() ? "." : strDir.c_str()), closedir);
  if (!dir) return ERR_PATH_NOT_FOUND;
  int cFound = 0;
  while (const dirent* pde = readdir(dir.get())) {
    const std::string_view diskName = pde->d_name;
    if (diskName == "." || diskName == "..") continue;
    // Compared in the form the lists show, so a name that had to be escaped is also found without
    // regard to case.
    if (!EqualNoCase(ListName(diskName, kind), comp)) continue;
    // The kind is tested before counting, so a folder "DATA" does not make the file name "data"
    // ambiguous.
    if (!IsKind(Join(strDir, diskName), kind)) continue;
    // *pName already holds the first match here, so its value counts only with ERR_NONE.
    if (++cFound > 1) return errMissing;  // differs only in case from another: no guess
    *pName = std::string(diskName);
  }
  return cFound == 1 ? ERR_NONE : errMissing;
}

}  // namespace

// *pDisk is written only on success. For "\Docs\..\a.txt", with the folder stored as "docs",
// strDisk grows from "/" through "/docs" and "/docs/.." to "/docs/../a.txt".
WORD FindOnDisk(std::string_view path, Kind kind, std::string* pDisk) {
  if (path.empty() || HasWildcard(path)) return kind == Kind::Dir ? ERR_PATH_NOT_FOUND : ERR_FILE_NOT_FOUND;
  std::vector<std::string_view> rgComp;
  for (size_t i = 0; i < path.size();) {
    const size_t j = NextPathSeparator(path, i);
    // Empty components are dropped, so doubled and trailing separators make no difference.
    if (j > i) rgComp.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  std::string strDisk = NextPathSeparator(path, 0) == 0 ? "/" : "";
  for (size_t k = 0; k < rgComp.size(); ++k) {
    const bool fLast = k + 1 == rgComp.size();
    const Kind kindHere = fLast ? kind : Kind::Dir;
    const std::string_view comp = rgComp[k];
    if (comp == "." || comp == "..") {
      if (kindHere == Kind::File) return ERR_FILE_NOT_FOUND;
      // ".." is appended, not folded into the text before it, so the filesystem resolves it, also
      // where the folder before it is a symbolic link.
      if (comp == "..") strDisk = Join(strDisk, "..");
      continue;
    }
    std::string strName;
    const WORD err = FindComponent(strDisk, comp, kindHere, &strName);
    if (err != ERR_NONE) return fLast ? err : ERR_PATH_NOT_FOUND;
    strDisk = Join(strDisk, strName);
  }
  // A path of separators alone names the root, which is a folder and never a file.
  if (kind == Kind::File && rgComp.empty()) return ERR_FILE_NOT_FOUND;
  // A path such as "." adds no component, and an empty string would not work as a disk path in
  // chdir or opendir.
  if (strDisk.empty()) strDisk.push_back('.');
  *pDisk = std::move(strDisk);
  return ERR_NONE;
}

std::string ListName(std::string_view diskName, Kind kind) {
  std::string strPlain;
  bool fPlain = DiskToProgramName(diskName, &strPlain);
  for (size_t i = 0; fPlain && i < strPlain.size(); ++i) {
    const char ch = strPlain[i];
    // A ':' matters only in second or last place: "a:b" and "ab:" are escaped, "ab:cd" stays
    // plain.
    fPlain = !IsControlCodePoint(Cp1252CodePoint(static_cast<BYTE>(ch))) && ch != '\\' && ch != '*' && ch != '?' &&
             !(ch == ':' && (i == 1 || i + 1 == strPlain.size())) && !(ch == '[' && i == 0 && kind == Kind::File);
  }
  if (fPlain) return strPlain;
  std::string strEscaped = EscapedDiskName(diskName, "*?:");
  // 0x5B is '['. Left bare, a file named "[x]" would look like a folder entry to DlgDirSelect.
  if (kind == Kind::File && strEscaped.starts_with('[')) strEscaped.replace(0, 1, "\\x5b");
  return strEscaped;
}

std::string ProgramPath(std::string_view diskPath, Kind kindLast) {
  std::string s;
  for (size_t i = 0; i <= diskPath.size();) {
    size_t j = diskPath.find('/', i);
    if (j == std::string_view::npos) j = diskPath.size();
    // Only a component that reaches the end of the path gets kindLast; one followed by '/' must be
    // a folder, even if nothing comes after the slash.
    if (j > i) s += ListName(diskPath.substr(i, j - i), j == diskPath.size() ? kindLast : Kind::Dir);
    if (j < diskPath.size()) s += '/';
    i = j + 1;
  }
  return s;
}

std::string CurrentDirText() {
  // With a null buffer getcwd allocates the string itself, hence the free; if it fails, the result
  // is an empty text.
  std::unique_ptr<char, void (*)(void*)> pszCwd(getcwd(nullptr, 0), free);
  return pszCwd ? ProgramPath(pszCwd.get(), Kind::Dir) : std::string();
}

}  // namespace dosname
