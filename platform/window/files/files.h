// Directory and file services behind the list boxes and the open-file test:
// the one drive C: whose root is the filesystem's root, DOS-style wildcards,
// and the conversion of names between the disk (UTF-8) and the program
// (Windows-1252).
#pragma once
#include "platform/kernel/kernel.h"

// What LB_DIR does for a list box: adds the entries of the current
// directory that match the DOS-style file specification lpSpec (a directory
// part may come first) and the attributes uFileType (DDL_*): ordinary files
// (not hidden dot-files), "[name]" for directories, "[-c-]" for the drive.
// Items go in with LB_ADDSTRING, so a sorted list sorts them. Gives the
// index of the last item added, or LB_ERR.
LONG DirAddEntries(HWND hwndList, LPCSTR lpSpec, UINT uFileType);

// The full path name, in the program's characters, of the file that a disk
// path from the command line names: the file's folder becomes the current
// one (the place the open-file dialog then starts in), and the file is
// found there as the dialog's existence test finds a typed name. False, and
// an empty text, when the folder cannot be entered, the name is not one the
// program can hold, no such file exists, or the full path does not fit the
// cb bytes of lpszPath.
BOOL CommandLinePathName(const char* pszDiskPath, LPSTR lpszPath, int cb);
