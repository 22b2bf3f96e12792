// The open screen: the one display that painting and input go through.
#include "platform/window/display.h"

namespace ui {

namespace {
std::unique_ptr<DISPLAY> s_screen;
}  // namespace

DISPLAY* Screen() {
  if (!s_screen) s_screen = NewHeadlessDisplay(80, 24);
  return s_screen.get();
}

void InstallScreen(std::unique_ptr<DISPLAY> p) { s_screen = std::move(p); }

}  // namespace ui
