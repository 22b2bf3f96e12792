// Push buttons: pressed by Space, by a click released over them, by Enter
// as the dialog's default or focused button, or by their mnemonic.
#include "platform/window/ui.h"

namespace ui {

bool IsButton(const WND* w) {
  return w->kind == WK_BUTTON && ((w->style & 0x0F) == BS_PUSHBUTTON || (w->style & 0x0F) == BS_DEFPUSHBUTTON);
}
bool IsDefButton(const WND* w) { return w->kind == WK_BUTTON && (w->style & 0x0F) == BS_DEFPUSHBUTTON; }

HWND DefaultButton(WND* dlg) {
  for (HWND h : dlg->rgChildren)
    if (const WND* c = Wnd(h); c != nullptr && IsDefButton(c)) return h;
  return 0;
}

void PressButton(WND* btn) {
  if (btn->fEnabled) Notify(btn, BN_CLICKED);
}

LONG ButtonProc(WND* w, UINT msg, WORD wParam, LPARAM lParam) {
  LONG l = 0;
  if (TextMessage(w, msg, wParam, lParam, &l)) return l;
  switch (msg) {
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) PressButton(w);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!w->fEnabled) return 0;
      SetFocusIn(Dialog(w->hwndParent), w->hwnd);
      w->fPressed = true;
      return 0;
    case WM_LBUTTONUP: {
      if (!w->fPressed) return 0;
      w->fPressed = false;
      const CELLRECT r = ControlRect(w);
      const int x = MouseX(lParam), y = MouseY(lParam);
      if (x >= 0 && x < r.w && y >= 0 && y < r.h) PressButton(w);  // released over the button
      return 0;
    }
    default: return 0;
  }
}

}  // namespace ui
