// Opening and closing screens: a screen starts with no windows, every
// window of the one before is forgotten, and the new one is painted afresh.
#include <algorithm>

#include "platform/window/headless.h"
#include "platform/window/ui.h"

namespace ui {

namespace {

void SetScreen(std::unique_ptr<DISPLAY> p) {
  ResetWindows();
  InstallScreen(std::move(p));
  Invalidate();
}

}  // namespace

}  // namespace ui

using namespace ui;

BOOL ScreenOpenTerminal() {
  std::unique_ptr<DISPLAY> p = OpenTerminalDisplay();
  if (!p) return FALSE;
  SetScreen(std::move(p));
  return TRUE;
}

void ScreenOpenHeadless(int cols, int rows) { SetScreen(NewHeadlessDisplay(std::max(1, cols), std::max(1, rows))); }

void ScreenClose() { SetScreen(nullptr); }
