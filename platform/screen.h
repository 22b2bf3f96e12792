// The screens our dialog layer paints on: a real terminal (ncursesw) or, for
// tests, a headless grid in memory that takes scripted keys and clicks.
#pragma once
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
