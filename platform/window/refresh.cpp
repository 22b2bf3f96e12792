// The painted grid: painted again when something changed and presented on
// the screen before every wait for input; and painted afresh for tests that
// read what the screen shows.
#include "platform/kernel/text.h"
#include "platform/window/headless.h"
#include "platform/window/ui.h"

namespace ui {

namespace {

bool s_fDirty = true;
GRID s_grid;

// The grid painted afresh, whatever changed.
GRID& Repainted() {
  Invalidate();
  PaintAll(s_grid);
  return s_grid;
}

}  // namespace

void Invalidate() { s_fDirty = true; }

void Refresh() {
  if (s_fDirty) {
    s_fDirty = false;
    PaintAll(s_grid);
  }
  Screen()->Present(s_grid);
}

void ResetGrid() {
  s_fDirty = true;
  s_grid = GRID{};
}

}  // namespace ui

using namespace ui;

void InvalidateRect(HWND hwnd, LPCRECT lpRect, BOOL bErase) { Invalidate(); }

void UpdateWindow(HWND hwnd) {
  Invalidate();
  Refresh();
}

std::vector<std::string> HeadlessRows() {
  GRID& g = Repainted();
  std::vector<std::string> rows;
  for (int row = 0; row < g.rows; ++row) {
    std::string s;
    for (int col = 0; col < g.cols; ++col) AppendUtf8(s, g.At(col, row).ch);
    rows.push_back(std::move(s));
  }
  return rows;
}

std::string HeadlessScreenText() {
  std::string s;
  for (const auto& row : HeadlessRows()) {
    if (!s.empty()) s += '\n';
    s += row;
  }
  return s;
}

CELLINFO HeadlessCellInfo(int col, int row) {
  GRID& g = Repainted();
  if (col < 0 || row < 0 || col >= g.cols || row >= g.rows) return CELLINFO{LOOK_DESKTOP, false};
  const CELL& c = g.At(col, row);
  return CELLINFO{c.look, c.fUnderline};
}

void HeadlessCursor(int* pcol, int* prow) {
  const GRID& g = Repainted();
  *pcol = g.xCursor;
  *prow = g.yCursor;
}
