// USER services of our platform layer: dialogs from templates, the message
// queue, controls, the system menu, message boxes, directory listing in list
// boxes and the open-file existence test; and the DOS drive and directory
// services. Numbers are the platform's own; the virtual keys are in keys.h.
// lParam is LPARAM (kernel.h): pointer-sized, so texts travel in it as
// themselves.
#pragma once
#include <cstdint>

#include "platform/kernel/kernel.h"
#include "platform/window/keys.h"

typedef uint16_t HMENU;

struct POINT {
  int16_t x, y;
};
struct RECT {
  int16_t left, top, right, bottom;
};
typedef const RECT* LPCRECT;

struct MSG {
  HWND hwnd;
  UINT message;
  WORD wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;

// ---- window messages ---------------------------------------------------------
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_USER = 0x0400;

// ---- system commands ---------------------------------------------------------
constexpr UINT SC_CLOSE = 0xF060;

// ---- window and control styles -----------------------------------------------
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD DS_SETFONT = 0x00000040;
constexpr DWORD DS_MODALFRAME = 0x00000080;

constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;

// ---- dialog templates (the data lives in resources/) ---------------------------
enum DLGCLASS { DLGC_BUTTON, DLGC_EDIT, DLGC_STATIC, DLGC_LISTBOX };

struct DLGITEMTEMPLATE {
  int16_t id;
  DLGCLASS cls;
  DWORD style;
  int16_t x, y, cx, cy;  // dialog units
  const char* szText;
};

struct DLGTEMPLATE {
  const char* szName;  // found by this name, case ignored ("MainDlg")
  DWORD style;
  int16_t x, y, cx, cy;   // dialog units
  const char* szCaption;  // nullptr: no caption
  const char* szFont;
  int16_t ptFont;
  const DLGITEMTEMPLATE* rgItems;
  int16_t cItems;
};

// The template of the given name among the program's resources, or nullptr.
const DLGTEMPLATE* FindDialogTemplate(HINSTANCE hInst, LPCSTR lpTemplateName);

// ---- dialogs -------------------------------------------------------------------
HWND CreateDialog(HINSTANCE hInst, LPCSTR lpTemplateName, HWND hwndOwner, DLGPROC lpDialogFunc);
// Modal: the owner is disabled and a nested message loop runs until EndDialog.
// Gives EndDialog's result, or -1 when the dialog cannot be created.
int DialogBox(HINSTANCE hInst, LPCSTR lpTemplateName, HWND hwndOwner, DLGPROC lpDialogFunc);
// The same from a template in memory rather than by name.
HWND CreateDialogIndirect(HINSTANCE hInst, const DLGTEMPLATE* lpTemplate, HWND hwndOwner, DLGPROC lpDialogFunc);
int DialogBoxIndirect(HINSTANCE hInst, const DLGTEMPLATE* lpTemplate, HWND hwndOwner, DLGPROC lpDialogFunc);
void EndDialog(HWND hDlg, int nResult);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
BOOL ShowWindow(HWND hwnd, int nCmdShow);

// ---- messages --------------------------------------------------------------------
BOOL GetMessage(LPMSG lpMsg, HWND hwnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
BOOL PostMessage(HWND hwnd, UINT msg, WORD wParam, LPARAM lParam);
LONG SendMessage(HWND hwnd, UINT msg, WORD wParam, LPARAM lParam);
LONG SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT msg, WORD wParam, LPARAM lParam);
BOOL TranslateMessage(const MSG* lpMsg);
LONG DispatchMessage(const MSG* lpMsg);
BOOL IsDialogMessage(HWND hDlg, LPMSG lpMsg);
void PostQuitMessage(int nExitCode);

// ---- windows and controls ------------------------------------------------------------
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hwnd);
void SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
int GetDlgItemText(HWND hDlg, int nIDDlgItem, LPSTR lpString, int nMaxCount);
void SetWindowText(HWND hwnd, LPCSTR lpString);
int GetWindowText(HWND hwnd, LPSTR lpString, int nMaxCount);
BOOL EnableWindow(HWND hwnd, BOOL bEnable);
BOOL IsWindowEnabled(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
void InvalidateRect(HWND hwnd, LPCRECT lpRect, BOOL bErase);
void UpdateWindow(HWND hwnd);
constexpr int GWW_HINSTANCE = -6;
WORD GetWindowWord(HWND hwnd, int nIndex);

// ---- edit controls -------------------------------------------------------------------
// EM_GETSEL gives MAKELONG(start, end) of the selection, start <= end.
constexpr UINT EM_GETSEL = WM_USER + 0;
constexpr UINT EM_SETSEL = WM_USER + 1;
constexpr UINT EM_LIMITTEXT = WM_USER + 21;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD BN_CLICKED = 0;

// ---- list boxes ------------------------------------------------------------------------
constexpr UINT LB_ADDSTRING = 0x0401;
constexpr UINT LB_INSERTSTRING = 0x0402;
constexpr UINT LB_DELETESTRING = 0x0403;
constexpr UINT LB_RESETCONTENT = 0x0405;
constexpr UINT LB_SETCURSEL = 0x0407;
constexpr UINT LB_GETCURSEL = 0x0409;
constexpr UINT LB_GETTEXT = 0x040A;
constexpr UINT LB_GETTEXTLEN = 0x040B;
constexpr UINT LB_GETCOUNT = 0x040C;
constexpr UINT LB_SELECTSTRING = 0x040D;
constexpr UINT LB_DIR = 0x040E;
constexpr UINT LB_GETTOPINDEX = 0x040F;
constexpr UINT LB_FINDSTRING = 0x0410;
constexpr LONG LB_ERR = -1;
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;

// ---- system menu --------------------------------------------------------------------------
constexpr UINT MF_STRING = 0x0000;
HMENU GetSystemMenu(HWND hwnd, BOOL bRevert);
BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT uIDNewItem, LPCSTR lpNewItem);

// ---- message boxes -----------------------------------------------------------------------
constexpr UINT MB_OK = 0x0000;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
int MessageBox(HWND hwndOwner, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
void MessageBeep(UINT uType);

// Test seam: while set, MessageBox calls this with its arguments before it
// shows the box, so that tests can see which box was asked for, by whom and
// with which buttons; the box then runs as always.
typedef void (*MESSAGEBOXHOOK)(HWND hwndOwner, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
void SetMessageBoxHook(MESSAGEBOXHOOK pfn);

// Windows-1252 upper-casing in place; gives its argument.
LPSTR AnsiUpper(LPSTR lpString);

// ---- directory listing in list boxes ---------------------------------------------------------
constexpr UINT DDL_READWRITE = 0x0000;
constexpr UINT DDL_DIRECTORY = 0x0010;
constexpr UINT DDL_DRIVES = 0x4000;
constexpr UINT DDL_EXCLUSIVE = 0x8000;
int DlgDirList(HWND hDlg, LPSTR lpPathSpec, int nIDListBox, int nIDStaticPath, UINT uFileType);
BOOL DlgDirSelect(HWND hDlg, LPSTR lpString, int nIDListBox);

// ---- the open-file existence test --------------------------------------------------------------
struct OFSTRUCT {
  BYTE cBytes;
  BYTE fFixedDisk;
  WORD nErrCode;
  BYTE reserved[4];
  char szPathName[128];
};
typedef OFSTRUCT* LPOFSTRUCT;
constexpr UINT OF_READ = 0x0000;
constexpr UINT OF_EXIST = 0x4000;
HFILE OpenFile(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff, UINT uStyle);

// ---- DOS services: drives and directories (one drive, C:) ----------------------------------------
// Function 0Eh: select the current drive (0 = A); gives the number of drives.
BYTE DosSelectDisk(BYTE bDrive);
// Function 19h: the current drive (0 = A).
BYTE DosGetCurrentDisk();
// Function 3Bh: change the current directory; TRUE (carry set) on error.
BOOL DosChangeDir(LPCSTR lpPath);
