// The dialog's own window procedure: what a dialog does with the messages
// its dialog procedure leaves to it.
#include <algorithm>
#include <cstring>

#include "platform/ui/ui.h"

namespace ui {

// The program's pfnDlg sees each message first. A nonzero answer ends the handling and is returned
// as it is; otherwise the defaults below apply.
LONG DialogProc(WND* w, UINT msg, WORD wParam, LPARAM lParam) {
  const HWND hwnd = w->hwnd;
  const BOOL f = w->pfnDlg != nullptr ? w->pfnDlg(hwnd, msg, wParam, lParam) : FALSE;
  // pfnDlg may have ended the dialog, so the old pointer is replaced by a fresh lookup of the
  // handle.
  w = Dialog(hwnd);
  if (f || w == nullptr) return f;
  switch (msg) {
    case WM_CLOSE: {
      // Closing a dialog means its cancel command, unless Cancel is disabled.
      const HWND hwndCancel = GetDlgItem(hwnd, IDCANCEL);
      if (const WND* c = Wnd(hwndCancel); c != nullptr && !c->fEnabled) {
        MessageBeep(0);
        return 0;
      }
      // Posted rather than sent, so the command runs after the current message is finished. A
      // dialog without a Cancel control gets it too.
      PostMessage(hwnd, WM_COMMAND, IDCANCEL, static_cast<LPARAM>(MAKELONG(hwndCancel, BN_CLICKED)));
      return 0;
    }
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) PostMessage(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // The system-menu box at the caption's left.
      const int x = static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam)));
      const int y = static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam)));
      // WS_CAPTION is made of two style bits, so both are compared. The box covers columns 0 to 2
      // of the top row.
      if ((w->style & WS_CAPTION) == WS_CAPTION && (w->style & WS_SYSMENU) && y == 0 && x >= 0 && x < 3) TrackSystemMenu(hwnd);
      return 0;
    }
    case WM_SETTEXT:
      w->text = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
      Invalidate();
      return TRUE;
    case WM_GETTEXT: {
      char* buf = reinterpret_cast<char*>(lParam);
      if (buf == nullptr || wParam == 0) return 0;
      const size_t cch = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
      std::memcpy(buf, w->text.data(), cch);
      buf[cch] = '\0';
      return static_cast<LONG>(cch);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LONG>(w->text.size());
    case WM_NEXTDLGCTL:
      // A nonzero low word means that wParam is the window to focus; otherwise wParam gives the
      // direction, nonzero for backwards.
      if (LOWORD(static_cast<DWORD>(lParam)) != 0) {
        DlgSetFocus(wParam);
      } else if (const HWND h = NextTabStop(w, w->hwndFocus, wParam != 0)) {
        DlgSetFocus(h);
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace ui
