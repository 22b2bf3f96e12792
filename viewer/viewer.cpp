// The main dialog and the about box.
#include "viewer/viewer.h"

#include "dlgopen/dlgopen.h"
#include "platform/window/files/files.h"
#include "reports/reports.h"

HINSTANCE vhInst;
HGLOBAL ghFile;
LONG ndx = -1;
char szBuf[128];
char szckID[5] = "RIFF";
LPCSTR vlpszCmdFile;

void ResetViewerState() {
  ReleaseFileImage(&ghFile);
  ndx = -1;
  szBuf[0] = 0;
  vlpszCmdFile = nullptr;
  CkidToText(MAKECKID('R', 'I', 'F', 'F'), szckID);
  for (auto& sz : szLine) sz[0] = 0;
}

namespace {

void ShowReport(HWND hDlg) {
  for (int i = 0; i < C_REPORT_LINES; ++i) SetDlgItemText(hDlg, IDC_LINE0 + i, szLine[i]);
}

// The image as a bounded huge pointer, locked once more.
HPBYTE LockImage() { return HpImage(GlobalLock(ghFile), GlobalSize(ghFile)); }

// A selection in the list: the seven lines of the selected entry.
void SelectionReport(HWND hDlg) {
  if (ghFile == 0) return;
  ndx = SendDlgItemMessage(hDlg, IDC_LIST, LB_GETCURSEL, 0, 0);
  if (ndx < 0) {
    // An empty table of contents: no item is selected, so no entry is read
    // and all seven lines show empty.
    for (auto& sz : szLine) sz[0] = 0;
    ShowReport(hDlg);
    return;
  }
  const HPBYTE hpStart = LockImage();
  ReportEntry(hpStart, static_cast<DWORD>(ndx), szckID);
  ShowReport(hDlg);
  GlobalUnlock(ghFile);
}

void FailedLoad(HWND hDlg, LPCSTR lpText, LPCSTR lpCaption) {
  MessageBox(hDlg, lpText, lpCaption, MB_OK);
  SetWindowText(hDlg, "No File Loaded");
}

// Loads the movie whose full path name stands in szBuf: reads it whole,
// checks it and lists its chunks, or says why it cannot.
void LoadMovie(HWND hDlg) {
  const HFILE fh = _lopen(szBuf, READ);
  if (fh == HFILE_ERROR) {
    FailedLoad(hDlg, "Cannot Open filename", "Error");  // the image loaded before stays
    return;
  }
  const HWND hList = GetDlgItem(hDlg, IDC_LIST);
  if (ghFile) {
    GlobalFree(ghFile);
    ghFile = 0;
    SendMessage(hList, LB_RESETCONTENT, 0, 0);
  }
  HPBYTE hpFile;
  switch (LoadFileImage(fh, &ghFile, &hpFile)) {
    case LOAD_CANNOT_OPEN:
      // No size, no memory, or a read that failed or came up short: nothing
      // was loaded, and the earlier image is gone already.
      FailedLoad(hDlg, "Cannot Open filename", "Error");
      return;
    case LOAD_CORRUPT:
      FailedLoad(hDlg, "Reconvert the Movie", "Corrupt File");
      GlobalUnlock(ghFile);
      GlobalFree(ghFile);
      ghFile = 0;
      return;
    case LOAD_LOADED: break;
  }
  SetWindowText(hDlg, szBuf);
  SendMessage(hList, WM_SETREDRAW, FALSE, 0);
  SendMessage(hList, LB_RESETCONTENT, 0, 0);
  for (HPBYTE hpEntry = EntryAt(hpFile, 0); !IsEndMarker(hpEntry); hpEntry += CB_ENTRY) {
    CkidToText(tolowerCKID(EntryCkid(hpEntry)), szckID);
    SendMessage(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(szckID));
  }
  SendMessage(hList, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(hList, nullptr, TRUE);
  UpdateWindow(hList);
  SendMessage(hList, LB_SETCURSEL, 0, 0);
  SendMessage(hDlg, WM_COMMAND, IDC_LIST, 0x00010000);
  GlobalUnlock(ghFile);
}

// "File...": choose a movie file and load it.
void FileCommand(HWND hDlg) {
  if (DlgOpenFile(hDlg, "Open Animation File", 0x00094000, "*.rvk", 127, szBuf) <= 0) return;
  LoadMovie(hDlg);
}

// The movie named on the command line: its folder becomes the current one,
// as the open-file dialog would leave it, and the movie is loaded as if it
// had been chosen there. A name that cannot be found is a file that cannot
// be opened.
void CommandLineFile(HWND hDlg) {
  if (vlpszCmdFile == nullptr) return;
  if (!CommandLinePathName(vlpszCmdFile, szBuf, sizeof szBuf)) {
    FailedLoad(hDlg, "Cannot Open filename", "Error");
    return;
  }
  LoadMovie(hDlg);
}

void AboutBox(HWND hDlg) {
  const FARPROC lpProc = MakeProcInstance(AboutDlgProc, vhInst);
  DialogBox(vhInst, "AboutDlg", hDlg, lpProc);
  FreeProcInstance(lpProc);
}

}  // namespace

BOOL MainDlgProc(HWND hDlg, UINT msg, WORD wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      EnableWindow(GetDlgItem(hDlg, IDC_MORE), FALSE);
      AppendMenu(GetSystemMenu(hDlg, FALSE), MF_STRING, IDM_ABOUT, "About...");
      return TRUE;
    case WM_CLOSE: DestroyWindow(hDlg); return TRUE;
    case WM_DESTROY:
      if (ghFile) GlobalFree(ghFile);
      ghFile = 0;
      PostQuitMessage(0);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDOK: PostMessage(hDlg, WM_CLOSE, 0, 0); break;
        case IDC_LIST:
          if (HIWORD(static_cast<DWORD>(lParam)) == LBN_SELCHANGE) SelectionReport(hDlg);
          break;
        case IDC_FILE: FileCommand(hDlg); break;
        case IDM_LOADCMDFILE: CommandLineFile(hDlg); break;
        default:  // "More..." and the cancel command do nothing
          break;
      }
      return FALSE;
    case WM_SYSCOMMAND:
      if (wParam == IDM_ABOUT) AboutBox(hDlg);
      return FALSE;
    default: return FALSE;
  }
}

BOOL AboutDlgProc(HWND hDlg, UINT msg, WORD wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK || wParam == IDCANCEL) {
        EndDialog(hDlg, TRUE);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

int WinMain(HINSTANCE hInst, HINSTANCE hPrevInst, LPSTR lpCmd, int nCmdShow) {
  if (hPrevInst != 0) return 0;
  vhInst = hInst;
  const FARPROC lpProc = MakeProcInstance(MainDlgProc, hInst);
  const HWND hDlg = CreateDialog(vhInst, "MainDlg", 0, lpProc);
  if (hDlg == 0) {
    // Without its window the program has nothing to show: the loop never runs.
    FreeProcInstance(lpProc);
    return 1;
  }
  ShowWindow(hDlg, nCmdShow);
  // An empty name is a name too: no file has it, so it cannot be opened.
  if (lpCmd != nullptr) {
    vlpszCmdFile = lpCmd;
    PostMessage(hDlg, WM_COMMAND, IDM_LOADCMDFILE, 0);
  }
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0)) {
    if (IsWindow(hDlg) && IsDialogMessage(hDlg, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  FreeProcInstance(lpProc);
  return msg.wParam;
}
