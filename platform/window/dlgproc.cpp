// The dialog's own window procedure: what a dialog does with the messages
// its dialog procedure leaves to it.
#include "platform/window/ui.h"

namespace ui {

LONG DialogProc(WND* w, UINT msg, WORD wParam, LPARAM lParam) {
  const HWND hwnd = w->hwnd;
  const BOOL f = w->pfnDlg != nullptr ? w->pfnDlg(hwnd, msg, wParam, lParam) : FALSE;
  w = Dialog(hwnd);
  if (f || w == nullptr) return f;
  if (LONG l = 0; TextMessage(w, msg, wParam, lParam, &l)) return l;
  switch (msg) {
    case WM_CLOSE: {
      // Closing a dialog means its cancel command, unless Cancel is disabled.
      const HWND hwndCancel = GetDlgItem(hwnd, IDCANCEL);
      if (const WND* c = Wnd(hwndCancel); c != nullptr && !c->fEnabled) {
        MessageBeep(0);
        return 0;
      }
      PostMessage(hwnd, WM_COMMAND, IDCANCEL, static_cast<LPARAM>(MAKELONG(hwndCancel, BN_CLICKED)));
      return 0;
    }
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) PostMessage(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // The system-menu box at the caption's left.
      const int x = MouseX(lParam), y = MouseY(lParam);
      if ((w->style & WS_CAPTION) == WS_CAPTION && (w->style & WS_SYSMENU) && y == 0 && x >= 0 && x < 3)
        TrackSystemMenu(hwnd);
      return 0;
    }
    case WM_NEXTDLGCTL:
      if (LOWORD(static_cast<DWORD>(lParam)) != 0) {
        DlgSetFocus(wParam);
      } else if (const HWND h = NextTabStop(w, w->hwndFocus, wParam != 0)) {
        DlgSetFocus(h);
      }
      return 0;
    default: return 0;
  }
}

}  // namespace ui
