// Directory listing in list boxes: LB_DIR (DirAddEntries), DlgDirList and
// DlgDirSelect, on the one drive C:. Directories show as "[name]", with
// "[..]" below the root, the drive as "[-c-]", and ordinary files by name;
// names starting with '.' are hidden, as hidden files are on the platform.
// Every name shows as the program names it (dosname::ListName): plainly,
// or escaped where it must be, so that choosing it gives that entry.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/text.h"
#include "platform/window/files/dosname.h"
#include "platform/window/files/files.h"
#include "platform/window/user.h"

namespace {

constexpr std::string_view szDriveItem = "[-c-]";
constexpr size_t cchSelectMax = 128;  // DlgDirSelect's buffer, as the platform's

bool IsRoot(const std::string& strDir) {
  const std::unique_ptr<char, void (*)(void*)> psz(realpath(strDir.c_str(), nullptr), free);
  return psz && std::strcmp(psz.get(), "/") == 0;
}

// Finds the directory part of a specification (its drive prefix removed):
// the text before the last separator, a lone leading separator being the
// root. *piLast gets the offset of the part after it; *pDirDisk the
// directory on disk, "" when there is no directory part.
bool SplitSpec(std::string_view spec, std::string* pDirDisk, size_t* piLast) {
  const size_t iLastSep = LastPathSeparator(spec);
  const size_t iSep = iLastSep == std::string_view::npos ? 0 : iLastSep + 1;
  *piLast = iSep;
  pDirDisk->clear();
  if (iSep == 0) return true;
  const std::string_view dir = spec.substr(0, iSep == 1 ? 1 : iSep - 1);
  return dosname::FindOnDisk(dir, dosname::Kind::Dir, pDirDisk) == dosname::ERR_NONE;
}

LONG AddItem(HWND hwndList, const std::string& strItem) {
  return SendMessage(hwndList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strItem.c_str()));
}

}  // namespace

LONG DirAddEntries(HWND hwndList, LPCSTR lpSpec, UINT uFileType) {
  std::string_view spec = lpSpec ? lpSpec : "*.*";
  std::string strDir;
  size_t iSpec;
  if (!dosname::StripDrive(&spec) || !SplitSpec(spec, &strDir, &iSpec)) return LB_ERR;
  spec.remove_prefix(iSpec);
  if (strDir.empty()) strDir = ".";

  std::vector<std::string> rgFiles, rgDirs;
  if (const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(strDir.c_str()), closedir); dir) {
    while (const dirent* pde = readdir(dir.get())) {
      const std::string_view diskName = pde->d_name;
      if (diskName.empty() || diskName[0] == '.') continue;  // ".", ".." and hidden names
      struct stat st;
      if (stat((strDir + '/' + pde->d_name).c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        if (!(uFileType & DDL_DIRECTORY)) continue;
        const std::string strName = dosname::ListName(diskName, dosname::Kind::Dir);
        if (dosname::MatchSpec(spec, strName)) rgDirs.push_back('[' + strName + ']');
      } else if (S_ISREG(st.st_mode)) {
        if (uFileType & DDL_EXCLUSIVE) continue;
        const std::string strName = dosname::ListName(diskName, dosname::Kind::File);
        if (dosname::MatchSpec(spec, strName)) rgFiles.push_back(strName);
      }
    }
  } else {
    return LB_ERR;
  }
  if ((uFileType & DDL_DIRECTORY) && dosname::MatchSpec(spec, "..") && !IsRoot(strDir)) rgDirs.push_back("[..]");
  std::sort(rgFiles.begin(), rgFiles.end());
  std::sort(rgDirs.begin(), rgDirs.end());

  LONG iLast = LB_ERR;
  for (const std::string& s : rgFiles) iLast = AddItem(hwndList, s);
  for (const std::string& s : rgDirs) iLast = AddItem(hwndList, s);
  if (uFileType & DDL_DRIVES) iLast = AddItem(hwndList, std::string(szDriveItem));
  return iLast;
}

int DlgDirList(HWND hDlg, LPSTR lpPathSpec, int nIDListBox, int nIDStaticPath, UINT uFileType) {
  std::string_view text = lpPathSpec ? lpPathSpec : "";
  if (!dosname::StripDrive(&text)) return FALSE;

  // A text without wildcards that names a directory (or is empty) lists the
  // whole of that directory; otherwise the part before the last separator
  // is the directory and the rest the file specification, which is moved to the
  // front of lpPathSpec, as the platform leaves it.
  std::string strDirDisk;
  std::string strSpec = "*.*";
  const bool fDir = !dosname::HasWildcard(text) &&
                    (text.empty() || dosname::FindOnDisk(text, dosname::Kind::Dir, &strDirDisk) == dosname::ERR_NONE);
  if (!fDir) {
    size_t iLast;
    if (!SplitSpec(text, &strDirDisk, &iLast)) return FALSE;
    strSpec = text.substr(iLast);
  }
  if (!strDirDisk.empty() && chdir(strDirDisk.c_str()) != 0) return FALSE;
  if (!fDir) std::memmove(lpPathSpec, strSpec.c_str(), strSpec.size() + 1);  // never longer than before

  if (nIDListBox != 0) {
    const HWND hwndList = GetDlgItem(hDlg, nIDListBox);
    if (hwndList != 0) {
      SendMessage(hwndList, LB_RESETCONTENT, 0, 0);
      DirAddEntries(hwndList, strSpec.c_str(), uFileType);
    }
  }
  if (nIDStaticPath != 0) SetDlgItemText(hDlg, nIDStaticPath, dosname::CurrentDirText().c_str());
  return TRUE;
}

BOOL DlgDirSelect(HWND hDlg, LPSTR lpString, int nIDListBox) {
  if (lpString == nullptr) return FALSE;
  const HWND hwndList = GetDlgItem(hDlg, nIDListBox);
  const LONG iSel = hwndList ? SendMessage(hwndList, LB_GETCURSEL, 0, 0) : LB_ERR;
  if (iSel < 0) return FALSE;
  const LONG cch = SendMessage(hwndList, LB_GETTEXTLEN, static_cast<WORD>(iSel), 0);
  if (cch < 0) return FALSE;
  std::string strItem(static_cast<size_t>(cch) + 1, '\0');
  SendMessage(hwndList, LB_GETTEXT, static_cast<WORD>(iSel), reinterpret_cast<LPARAM>(strItem.data()));
  strItem.resize(std::strlen(strItem.c_str()));

  std::string strOut;
  BOOL fDirOrDrive = FALSE;
  if (strItem == szDriveItem) {
    strOut = "c:";
    fDirOrDrive = TRUE;
  } else if (strItem.size() >= 2 && strItem.front() == '[' && strItem.back() == ']') {
    strOut = strItem.substr(1, strItem.size() - 2) + '\\';
    fDirOrDrive = TRUE;
  } else {
    strOut = strItem;
  }
  // An entry too long for the buffer gives no name: it is never handed on
  // cut, in a form that could name another file.
  if (strOut.size() >= cchSelectMax) strOut.clear();
  std::memcpy(lpString, strOut.c_str(), strOut.size() + 1);
  return fDirOrDrive;
}
