// The screens our dialog layer paints on: a real terminal (ncursesw) or, for
// tests, a headless grid in memory that takes scripted keys and clicks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "kernel.h"

// Opens the terminal screen; FALSE when standard input/output is no terminal.
// The terminal is restored on every exit, signals included.
BOOL ScreenOpenTerminal();
// Opens a headless screen of cols x rows cells.
void ScreenOpenHeadless(int cols, int rows);
void ScreenClose();

// ---- headless input: queued in order, taken by GetMessage ------------------------
constexpr UINT KM_SHIFT = 1, KM_CTRL = 2, KM_ALT = 4;
void HeadlessKey(WORD vk, UINT mods = 0);       // a key: VK_* or a character key
void HeadlessChar(char ch, UINT mods = 0);      // one typed character (Windows-1252)
void HeadlessType(const char* psz);             // each character of a text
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

// The headless screen as text, one UTF-8 string a row.
std::vector<std::string> HeadlessRows();
std::string HeadlessScreenText();  // the rows joined with '\n'

// The beeps (MessageBeep) sounded since the headless screen was opened.
int HeadlessBeepCount();

// How a headless cell is shown, for tests of focus, selection and dimming.
enum CELLLOOK : uint8_t {
  LOOK_NORMAL,     // dialog face, static text
  LOOK_FRAME,      // frame lines
  LOOK_CAPTION,    // caption bar of the active dialog
  LOOK_CAPTION_INACTIVE,
  LOOK_DESKTOP,    // no dialog here
  LOOK_BUTTON,
  LOOK_BUTTON_FOCUS,
  LOOK_DISABLED,   // dimmed text of a disabled control
  LOOK_EDIT,
  LOOK_EDIT_SELECTED,
  LOOK_LIST,
  LOOK_LIST_SELECTED,          // the selected item of a focused list
  LOOK_LIST_SELECTED_NOFOCUS,  // the selected item of a list without focus
  LOOK_SCROLLBAR,
  LOOK_MENU,
  LOOK_MENU_SELECTED,
};
struct CELLINFO {
  CELLLOOK look;
  bool fUnderline;  // a mnemonic letter
};
CELLINFO HeadlessCellInfo(int col, int row);
// Where the terminal's cursor stands (the caret of a focused edit), or
// {-1, -1} when it is hidden.
void HeadlessCursor(int* pcol, int* prow);
