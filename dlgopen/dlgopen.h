// The open-file dialog: a modal dialog in which the user picks an existing
// file by name, wildcard specification, directory list and drive.
#pragma once
#include "platform/window/windows.h"

// Options, in the high word of DlgOpenFile's flags (the low word is the
// OpenFile style, e.g. OF_EXIST).
constexpr WORD DLGOPEN_BEEP_IF_MISSING = 0x0001;  // a missing file beeps and the dialog stays
constexpr WORD DLGOPEN_EMPTY_NAME = 0x0002;       // the name field starts and is left empty
constexpr WORD DLGOPEN_SAVE_BUTTON = 0x0004;      // the OK button reads "&Save"
constexpr WORD DLGOPEN_OPEN_BUTTON = 0x0008;      // the OK button reads "&Open" (wins over Save)

// The name and file specification buffers of the dialog, and the one-part
// buffers of FillListBox and AddExt.
constexpr int cchDlgName = 128;
constexpr int cchDlgPart = 20;

// Runs the dialog. szFileNameIn (cbFileNameMaxIn bytes) gives the first
// name and, on any non-zero result, receives the dialog's name: after a
// success the full path of the file. Result: OpenFile's value for the
// chosen file; 0 when cancelled; -1 when the file cannot be opened (without
// DLGOPEN_BEEP_IF_MISSING) or the dialog cannot be created.
int16_t DlgOpenFile(HWND hwndParent, LPCSTR szTitleIn, DWORD flagsIn, LPCSTR szExtIn, int16_t cbFileNameMaxIn,
                    LPSTR szFileNameIn);

// The dialog's own steps, declared for the tests.
BOOL FSearchSpec(LPCSTR sz);
// pch is a name buffer of cchDlgName bytes.
void AddExt(LPSTR pch, LPCSTR ext);
// pFile is a specification in a buffer of cchDlgName bytes; it is cut at
// its directory separator. Gives the file specification part within pFile, or
// nullptr (nothing listed, nothing changed) when a directory part or one of
// several specifications does not fit cchDlgPart - 1 characters, one of
// several specifications names a directory, or the directory part names no
// folder.
LPSTR FillListBox(HWND hDlg, LPSTR pFile);
// Makes the drive (a leading "x:") and the folder of path the current ones;
// TRUE when both changed.
// A function, though named in capitals like a macro: the original program's name, kept on purpose.
BOOL CHDIR(LPCSTR path);
