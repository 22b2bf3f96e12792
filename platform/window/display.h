// The screen interface inside the dialog layer: the cell grid that painting
// fills and a screen shows, the inputs a screen delivers, and the one open
// screen. The screens (terminal.cpp, headless.cpp) know this and nothing of
// windows.
#pragma once
#include <memory>
#include <vector>

#include "platform/window/keys.h"
#include "platform/window/screen.h"

namespace ui {

// ---- the cell grid ----------------------------------------------------------------
struct CELL {
  char32_t ch = U' ';
  CELLLOOK look = LOOK_DESKTOP;
  bool fUnderline = false;
};
struct GRID {
  int cols = 0, rows = 0;
  std::vector<CELL> cells;
  int xCursor = -1, yCursor = -1;
  CELL& At(int col, int row) { return cells[static_cast<size_t>(row) * cols + col]; }
};

// ---- input and screens ----------------------------------------------------------------
struct INPUT {
  enum KIND { NONE, KEY, CHAR, CLICK, RELEASE, DBLCLICK, WHEEL, RESIZE } kind = NONE;
  WORD vk = 0;
  BYTE ch = 0;  // CHAR: the typed Windows-1252 character
  UINT mods = 0;
  int col = 0, row = 0;
  int nLines = 0;  // WHEEL
};

struct DISPLAY {
  virtual ~DISPLAY() = default;
  virtual void Size(int* pcols, int* prows) = 0;
  // The next input. FALSE when there will be none (a headless screen whose
  // input ran dry): the caller then ends its loops.
  virtual bool NextInput(INPUT* pin) = 0;
  virtual void Present(GRID& g) = 0;  // show the painted grid
  virtual void Beep() = 0;
};

// The two kinds of screen. The terminal's is nullptr when standard input
// and output are no terminal or the terminal cannot be set up.
std::unique_ptr<DISPLAY> OpenTerminalDisplay();
std::unique_ptr<DISPLAY> NewHeadlessDisplay(int cols, int rows);

// The open screen; a headless 80 x 24 one when none was opened.
DISPLAY* Screen();
// Makes p the open screen (nullptr: none) and ends the one before.
void InstallScreen(std::unique_ptr<DISPLAY> p);

}  // namespace ui
