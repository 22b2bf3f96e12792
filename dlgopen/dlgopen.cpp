// The open-file dialog. The user types a file name, a wildcard
// file specification, a directory or a drive into the name field, or picks from
// the list of matching files (102) and the list of directories and drives
// (103). The dialog works on the process's current drive and directory and
// moves them as the user moves; the move outlasts the dialog.
//
// Every text is kept inside its fixed buffer: the name and file specification
// (cchDlgName) and the one-part buffers ach and acExt (cchDlgPart). Where a
// text would not fit, the step is refused (a beep, nothing changed) rather
// than cut, since a cut name or directory names something else.
#include "dlgopen/dlgopen.h"

#include <cstring>
#include <string_view>

#include "platform/kernel/text.h"

namespace {

constexpr int idOk = 1;
constexpr int idCancel = 2;
constexpr int idName = 101;
constexpr int idFiles = 102;
constexpr int idDirs = 103;
constexpr int idPath = 104;
constexpr int idTitle = 105;

// The module state of the one open dialog, set by DlgOpenFile.
LPCSTR szTitle;
DWORD flags;
LPSTR szExt;
int16_t cbRootNameMax;
int16_t cbCallerMax;  // the caller's buffer, which a chosen path must fit
LPSTR szFileName;
OFSTRUCT rOF;

BOOL FOption(WORD wOption) { return (HIWORD(flags) & wOption) != 0; }

// Copies sz into the buffer of cb bytes when it fits whole; otherwise
// leaves an empty text. Gives whether it fitted.
BOOL FCopyWhole(LPSTR pchDest, size_t cb, LPCSTR sz) {
  const size_t cch = sz ? std::strlen(sz) : 0;
  if (cch >= cb) {
    pchDest[0] = '\0';
    return FALSE;
  }
  std::memcpy(pchDest, sz ? sz : "", cch + 1);
  return TRUE;
}

// Appends sz to the text in the buffer of cb bytes when the whole of it
// fits; otherwise changes nothing. Gives whether it was appended.
BOOL FAppend(LPSTR pchDest, size_t cb, LPCSTR sz) {
  const size_t cchHave = std::strlen(pchDest);
  const size_t cchAdd = std::strlen(sz);
  if (cchHave + cchAdd >= cb) return FALSE;
  std::memcpy(pchDest + cchHave, sz, cchAdd + 1);
  return TRUE;
}

// Whether the text of cch characters ends in a folder separator: '/' or a
// '\' that ends no escape of a name ("\\" is a backslash in a name, not
// a separator).
BOOL FEndsInSeparator(LPCSTR sz, size_t cch) {
  return cch > 0 && LastPathSeparator(std::string_view(sz, cch)) == cch - 1;
}

// Whether the separator at the end of the cch characters of sz is the
// root's own ("\" or "C:\"): without it the text would name nothing or the
// current directory, so it stays.
BOOL FRootSeparator(LPCSTR sz, size_t cch) { return cch == 1 || (cch == 3 && sz[1] == ':'); }

LPARAM LParamText(LPCSTR sz) { return reinterpret_cast<LPARAM>(sz); }

void ShowSpecInName(HWND hwnd) { SetDlgItemText(hwnd, idName, FOption(DLGOPEN_EMPTY_NAME) ? "" : szExt); }

void DlgCheckOkEnable(HWND hwnd, int idEdit, WORD message) {
  if (message != EN_CHANGE) return;
  const LONG cch = SendDlgItemMessage(hwnd, idEdit, WM_GETTEXTLENGTH, 0, 0);
  EnableWindow(GetDlgItem(hwnd, idOk), cch != 0 ? TRUE : FALSE);
}

// A missing or refused file: beep and stay, or end with -1.
void NotOpened(HWND hwnd) {
  if (FOption(DLGOPEN_BEEP_IF_MISSING))
    MessageBeep(0);
  else
    EndDialog(hwnd, -1);
}

// The OK command on the text of the name field.
void DlgOkCommand(HWND hwnd) {
  // The whole field is read: a text too long for the name buffer is refused,
  // never read cut (the field can hold more than was typed, such as the
  // caller's first name).
  if (SendDlgItemMessage(hwnd, idName, WM_GETTEXTLENGTH, 0, 0) >= cchDlgName) {
    MessageBeep(0);
    return;
  }
  GetDlgItemText(hwnd, idName, szFileName, cchDlgName);

  const size_t cch = std::strlen(szFileName);
  if (cch > 0) {
    const char chLast = szFileName[cch - 1];
    if (FEndsInSeparator(szFileName, cch)) {
      if (!FRootSeparator(szFileName, cch)) szFileName[cch - 1] = '\0';
    } else if (chLast == ':') {
      if (cch + 2 + std::strlen(szExt) >= static_cast<size_t>(cchDlgName)) {
        MessageBeep(0);
        return;
      }
      FAppend(szFileName, cchDlgName, "./");
      FAppend(szFileName, cchDlgName, szExt);
    }
  }

  if (CHDIR(szFileName)) {
    // "./" and the file specification; the file specification alone means the same
    // where both do not fit.
    std::strcpy(szFileName, "./");
    if (!FAppend(szFileName, cchDlgName, szExt)) std::strcpy(szFileName, szExt);
  }

  if (FSearchSpec(szFileName)) {
    LPCSTR pSpec = FillListBox(hwnd, szFileName);
    if (pSpec == nullptr) {
      MessageBeep(0);
      return;
    }
    std::memmove(szExt, pSpec, std::strlen(pSpec) + 1);
    ShowSpecInName(hwnd);
    return;
  }

  // The name is looked up as typed: where two files differ only in case,
  // the one named exactly is the one opened, and a name typed in another
  // case still finds its file when no other matches it (OpenFile). The
  // caller of a dialog that ends without a file is given the name
  // upper-cased, as before.
  char achTyped[cchDlgName];
  std::strcpy(achTyped, szFileName);
  AddExt(achTyped, szExt);
  AnsiUpper(szFileName);
  AddExt(szFileName, szExt);
  const HFILE hf = OpenFile(achTyped, &rOF, LOWORD(flags));
  if (hf == HFILE_ERROR) {
    NotOpened(hwnd);
    return;
  }
  // The full path must reach the caller whole.
  if (cbCallerMax <= 0 || std::strlen(rOF.szPathName) >= static_cast<size_t>(cbCallerMax)) {
    if (!(LOWORD(flags) & OF_EXIST)) _lclose(hf);
    NotOpened(hwnd);
    return;
  }
  std::strcpy(szFileName, rOF.szPathName);
  EndDialog(hwnd, hf);
}

// A selection in the file list or the directory list shows in the name field.
void DlgListSelect(HWND hwnd, int idList) {
  DlgDirSelect(hwnd, szFileName, idList);
  const size_t cch = std::strlen(szFileName);
  if (cch > 0) {
    if (FEndsInSeparator(szFileName, cch))
      szFileName[cch - 1] = '\0';
    else if (szFileName[cch - 1] == ':')
      FAppend(szFileName, cchDlgName, ".");
  }
  SetDlgItemText(hwnd, idName, szFileName);
}

// The next of several ';'-separated specifications at or after p, leading
// blanks skipped: its start, and its length in *pcch; nullptr after the last.
LPCSTR NextSpec(LPCSTR p, size_t* pcch) {
  if (*p == '\0') return nullptr;
  if (*p == ';') ++p;
  while (*p == ' ') ++p;
  size_t cch = 0;
  while (p[cch] != '\0' && p[cch] != ';') ++cch;
  *pcch = cch;
  return p;
}

BOOL DlgfnOpen(HWND hwnd, UINT msg, WORD wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      if (szTitle != nullptr && szTitle[0] != '\0') SetDlgItemText(hwnd, idTitle, szTitle);
      if (FOption(DLGOPEN_SAVE_BUTTON)) SetDlgItemText(hwnd, idOk, "&Save");
      if (FOption(DLGOPEN_OPEN_BUTTON)) SetDlgItemText(hwnd, idOk, "&Open");
      ShowSpecInName(hwnd);
      SendDlgItemMessage(hwnd, idName, EM_LIMITTEXT, static_cast<WORD>(cbRootNameMax), 0);
      // The listing cuts a directory part off the file specification; what stays
      // the file specification is the part after it.
      LPCSTR pSpec = FillListBox(hwnd, szExt);
      if (pSpec != nullptr && pSpec != szExt) std::memmove(szExt, pSpec, std::strlen(pSpec) + 1);
      if (szFileName[0] != '\0') {
        SetDlgItemText(hwnd, idName, szFileName);
        SendDlgItemMessage(hwnd, idFiles, LB_SELECTSTRING, static_cast<WORD>(-1), LParamText(szFileName));
      }
      return TRUE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case idOk:
          if (IsWindowEnabled(GetDlgItem(hwnd, idOk))) DlgOkCommand(hwnd);
          break;
        case idCancel: EndDialog(hwnd, 0); break;
        case idName: DlgCheckOkEnable(hwnd, idName, HIWORD(static_cast<DWORD>(lParam))); break;
        case idFiles:
        case idDirs:
          if (HIWORD(static_cast<DWORD>(lParam)) == LBN_SELCHANGE)
            DlgListSelect(hwnd, wParam);
          else if (HIWORD(static_cast<DWORD>(lParam)) == LBN_DBLCLK)
            PostMessage(hwnd, WM_COMMAND, idOk, 0);
          break;
        default: break;
      }
      return 0;
    default: return 0;
  }
}

}  // namespace

BOOL FSearchSpec(LPCSTR sz) {
  for (; *sz != '\0'; ++sz)
    if (*sz == '*' || *sz == '?') return 1;
  return 0;
}

void AddExt(LPSTR pch, LPCSTR ext) {
  char acExt[cchDlgPart];
  // The extension of the first specification: from its '.' up to a ';'.
  while (*ext != '\0' && *ext != '.') ++ext;
  size_t cchExt = 0;
  while (ext[cchExt] != '\0' && ext[cchExt] != ';') ++cchExt;
  if (cchExt >= sizeof(acExt)) return;  // refused: no extension is better than a cut one
  // An extension with a wildcard ("*.*") could never name a file: the name
  // is taken as it is, so that a file without an extension can be opened.
  for (size_t i = 0; i < cchExt; ++i)
    if (ext[i] == '*' || ext[i] == '?') return;
  std::memcpy(acExt, ext, cchExt);
  acExt[cchExt] = '\0';

  // Whether the name already has an extension is a question about its last
  // component: the dots of a relative prefix ("..\") or of a directory
  // ("SUB.D\FOO") do not count, nor the leading dots of the name itself.
  const size_t iSep = LastPathSeparator(pch);
  LPCSTR pName = iSep == std::string_view::npos ? pch : pch + iSep + 1;
  while (*pName == '.') ++pName;
  if (std::strchr(pName, '.') != nullptr) return;
  FAppend(pch, cchDlgName, acExt);  // refused when the name buffer cannot take it whole
}

LPSTR FillListBox(HWND hDlg, LPSTR pFile) {
  char ach[cchDlgPart];

  size_t iEnd = 0;
  while (pFile[iEnd] != '\0' && pFile[iEnd] != ';') ++iEnd;
  const BOOL fSeveral = pFile[iEnd] == ';';
  const size_t iLastSep = LastPathSeparator(std::string_view(pFile, iEnd));
  const BOOL fSep = iLastSep != std::string_view::npos;
  const size_t iSep = fSep ? iLastSep : iEnd;
  // The directory part: the text before the separator, or the root with its
  // separator ("\*.rvk", "C:\*.rvk").
  const size_t cchDir = fSep && FRootSeparator(pFile, iSep + 1) ? iSep + 1 : iSep;
  LPSTR pSpec = fSep ? pFile + iSep + 1 : pFile;

  // Refuse before anything changes: the directory part and each of several
  // specifications must fit ach; one of several must not name another
  // directory, since its files would be listed as if they were here.
  if (fSep && cchDir >= sizeof(ach)) return nullptr;
  if (fSeveral) {
    size_t cch;
    for (LPCSTR p = pSpec; (p = NextSpec(p, &cch)) != nullptr; p += cch) {
      if (cch >= sizeof(ach) || LastPathSeparator(std::string_view(p, cch)) != std::string_view::npos) return nullptr;
    }
  }

  // The directory part goes to the listing with its separator, so that it
  // is taken as a directory only: a folder that does not exist fails the
  // listing, which then changes neither the lists nor the current folder.
  char achDir[cchDlgPart + 1];
  if (fSep) {
    std::memcpy(achDir, pFile, iSep + 1);
    achDir[iSep + 1] = '\0';
  } else {
    std::strcpy(achDir, ".");
  }
  if (!DlgDirList(hDlg, achDir, idDirs, idPath, DDL_EXCLUSIVE | DDL_DRIVES | DDL_DIRECTORY)) return nullptr;
  if (fSep) pFile[iSep] = '\0';

  if (!fSeveral) {
    DlgDirList(hDlg, pSpec, idFiles, 0, DDL_READWRITE);
    return pSpec;
  }
  SendDlgItemMessage(hDlg, idFiles, LB_RESETCONTENT, 0, 0);
  SendDlgItemMessage(hDlg, idFiles, WM_SETREDRAW, FALSE, 0);
  size_t cch;
  for (LPCSTR p = pSpec; (p = NextSpec(p, &cch)) != nullptr; p += cch) {
    std::memcpy(ach, p, cch);
    ach[cch] = '\0';
    SendDlgItemMessage(hDlg, idFiles, LB_DIR, DDL_READWRITE, LParamText(ach));
  }
  SendDlgItemMessage(hDlg, idFiles, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(GetDlgItem(hDlg, idFiles), nullptr, TRUE);
  return pSpec;
}

BOOL CHDIR(LPCSTR path) {
  if (path[0] != '\0' && path[1] == ':') {
    // The drive letter in either case: the drive list's own entry gives
    // "c:", and choosing it must select the drive.
    const char chDrive = path[0] >= 'a' && path[0] <= 'z' ? static_cast<char>(path[0] - 'a' + 'A') : path[0];
    const BYTE bDrive = static_cast<BYTE>(chDrive - 'A');
    DosSelectDisk(bDrive);
    if (DosGetCurrentDisk() != bDrive) return 0;
    path += 2;
  }
  if (DosChangeDir(path)) return 0;
  return 1;
}

int16_t DlgOpenFile(HWND hwndParent, LPCSTR szTitleIn, DWORD flagsIn, LPCSTR szExtIn, int16_t cbFileNameMaxIn,
                    LPSTR szFileNameIn) {
  char achFile[cchDlgName];
  char achExt[cchDlgName];

  flags = flagsIn;
  // Typed text stays within the name buffer, and the limit is at least one
  // character (a limit of 0 would mean none).
  cbRootNameMax = static_cast<int16_t>(cbFileNameMaxIn - 7);
  if (cbRootNameMax > cchDlgName - 1) cbRootNameMax = cchDlgName - 1;
  if (cbRootNameMax < 1) cbRootNameMax = 1;
  cbCallerMax = cbFileNameMaxIn;

  // A first name or file specification too long for its buffer is not taken:
  // cut, it would name another file.
  FCopyWhole(achFile, sizeof(achFile), szFileNameIn);
  FCopyWhole(achExt, sizeof(achExt), szExtIn);
  szFileName = achFile;
  szExt = achExt;
  szTitle = szTitleIn;

  const HINSTANCE hInst = GetWindowWord(hwndParent, GWW_HINSTANCE);
  const FARPROC lpfn = MakeProcInstance(DlgfnOpen, hInst);
  const int nResult = DialogBox(hInst, "DlgOpenBox", hwndParent, lpfn);
  FreeProcInstance(lpfn);

  // The caller's buffer takes the name whole or, when it cannot, an empty
  // text (only a failed name can be too long: a chosen path was checked).
  if (nResult != 0 && szFileNameIn != nullptr && cbFileNameMaxIn > 0)
    FCopyWhole(szFileNameIn, static_cast<size_t>(cbFileNameMaxIn), szFileName);
  szFileName = nullptr;
  szExt = nullptr;
  szTitle = nullptr;
  return static_cast<int16_t>(nResult);
}
