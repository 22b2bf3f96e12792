// The viewer: program start, the main dialog with its list of chunks and the
// seven report lines, and the about box.
#pragma once
#include "platform/window/windows.h"

// The program's state.
extern HINSTANCE vhInst;  // the instance the dialogs are made from
extern HGLOBAL ghFile;    // the file image, or 0

// The main dialog's state, kept from one message to the next.
// The list item selected at the last selection report. Wider than the
// 16 bits of the original, whose lists held fewer items: a movie may list
// more than 32,767 chunks, and item 40,000 must report entry 40,000.
extern LONG ndx;         // the entry reported last; the original program's one-word name, kept on purpose
extern char szBuf[128];  // the movie file's full path name; the original program's name, kept on purpose
extern char szckID[5];   // the identifier listed or reported; the original program's name, kept on purpose

constexpr int IDC_LIST = 101;
constexpr int IDC_FILE = 102;
constexpr int IDC_MORE = 103;
constexpr int IDC_LINE0 = 110;
constexpr int IDC_HEADING = 117;
constexpr UINT IDM_ABOUT = 256;

int WinMain(HINSTANCE hInst, HINSTANCE hPrevInst, LPSTR lpCmd, int nCmdShow);
BOOL MainDlgProc(HWND hDlg, UINT msg, WORD wParam, LPARAM lParam);
BOOL AboutDlgProc(HWND hDlg, UINT msg, WORD wParam, LPARAM lParam);

// Puts the main dialog's state back as at the program's start (for tests
// that run the program more than once in one process).
void ResetViewerState();

// The program start: another Zorvi of the same user already runs when this
// fails, and *plPidRunning then gives its process (0 when unknown). The lock
// is a kernel record lock on $XDG_RUNTIME_DIR/zorvi.lock (without that
// folder, /tmp/zorvi-UID.lock), released however the holder ends.
bool AcquireInstanceLock(long* plPidRunning);

// The movie named on the command line (a disk path), or nullptr: WinMain
// keeps its command line here, and the main dialog loads that movie once it
// is shown, as if it had been chosen with "File...".
extern LPCSTR vlpszCmdFile;
constexpr WORD IDM_LOADCMDFILE = 257;
