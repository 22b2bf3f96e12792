// The headless screen, for tests: a grid of cells in memory that takes
// scripted keys and clicks, and shows what is painted on it as text and
// looks.
#pragma once
#include <string>
#include <vector>

#include "platform/window/screen.h"

// Opens a headless screen of cols x rows cells.
void ScreenOpenHeadless(int cols, int rows);

// ---- input: queued in order, taken by GetMessage --------------------------------
void HeadlessKey(WORD vk, UINT mods = 0);   // a key: VK_* or a character key
void HeadlessChar(char ch, UINT mods = 0);  // one typed character (Windows-1252)
void HeadlessType(const char* psz);         // each character of a text
// A click of the left button; with fDouble a whole double click (a click,
// then a second press reported as a double click).
void HeadlessClick(int col, int row, bool fDouble = false);
void HeadlessWheel(int col, int row, int nLines);  // positive: down
void HeadlessResize(int cols, int rows);

// Called when the headless input runs dry. It may read the screen and queue
// more input and returns TRUE to go on; when it returns FALSE (or none is
// set), GetMessage gives WM_QUIT, which ends every modal loop and the program's
// loop, so that a test never hangs.
typedef BOOL (*IDLEHOOK)();
void SetIdleHook(IDLEHOOK pfn);

// The beeps (MessageBeep) sounded since the headless screen was opened.
int HeadlessBeepCount();

// ---- what the screen shows, painted afresh ------------------------------------------
// The screen as text, one UTF-8 string a row.
std::vector<std::string> HeadlessRows();
std::string HeadlessScreenText();  // the rows joined with '\n'

// How a cell is shown, for tests of focus, selection and dimming.
struct CELLINFO {
  CELLLOOK look;
  bool fUnderline;  // a mnemonic letter
};
CELLINFO HeadlessCellInfo(int col, int row);
// Where the terminal's cursor stands (the caret of a focused edit), or
// {-1, -1} when it is hidden.
void HeadlessCursor(int* pcol, int* prow);
