// Input from the screen as keyboard and mouse messages: keys go to the
// focused control of the active dialog, clicks and the wheel to the window
// under them, and a release to the window that took the press. And
// TranslateMessage, which makes a key message the character it types.
#include "platform/kernel/text.h"
#include "platform/window/ui.h"

namespace ui {

namespace {

HWND s_hwndCapture = 0;

LPARAM KeyLParam(BYTE ch, UINT mods) {
  LPARAM l = 1 | (static_cast<LPARAM>(ch) << 16);
  if (mods & KM_SHIFT) l |= kKeyShift;
  if (mods & KM_CTRL) l |= kKeyCtrl;
  if (mods & KM_ALT) l |= kKeyAlt;
  return l;
}

WORD KeyOfChar(BYTE ch) {
  const BYTE up = Cp1252Upper(ch);
  if ((up >= 'A' && up <= 'Z') || (up >= '0' && up <= '9') || up == ' ') return up;
  return 0xFF;  // a character key without a key code of its own
}

// The window under a cell and the cell's place in it. Only the active
// dialog takes the mouse; statics let clicks through to their dialog.
HWND HitTest(int col, int row, int* px, int* py) {
  for (auto it = ZOrder().rbegin(); it != ZOrder().rend(); ++it) {
    WND* d = Dialog(*it);
    if (d == nullptr || !d->fVisible) continue;
    const CELLRECT r = DialogRect(d);
    if (!r.Contains(col, row)) continue;
    if (*it != ActiveDialog()) return 0;
    for (HWND h : d->rgChildren) {
      const WND* c = Wnd(h);
      if (c == nullptr || !c->fVisible || c->kind == WK_STATIC) continue;
      const CELLRECT rc = ControlRect(c);
      if (rc.Contains(col, row)) {
        *px = col - rc.x, *py = row - rc.y;
        return h;
      }
    }
    *px = col - r.x, *py = row - r.y;
    return *it;
  }
  return 0;
}

LPARAM MouseLParam(int x, int y) { return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y))); }

void PostMouse(HWND hwnd, UINT msg, int x, int y) { PostMessage(hwnd, msg, 0, MouseLParam(x, y)); }

}  // namespace

BYTE CharOfKey(WORD vk, UINT mods) {
  switch (vk) {
    case VK_BACK: return 0x08;
    case VK_TAB: return 0x09;
    case VK_RETURN: return 0x0D;
    case VK_ESCAPE: return 0x1B;
    case VK_SPACE: return ' ';
    default: break;
  }
  if (vk >= 'A' && vk <= 'Z') {
    if (mods & KM_CTRL) return static_cast<BYTE>(vk - 'A' + 1);
    return static_cast<BYTE>((mods & KM_SHIFT) ? vk : vk - 'A' + 'a');
  }
  if (vk >= '0' && vk <= '9') return static_cast<BYTE>(vk);
  return 0;
}

void ReleaseCapture(HWND hwnd) {
  if (s_hwndCapture == hwnd) s_hwndCapture = 0;
}

void ResetCapture() { s_hwndCapture = 0; }

void DeliverInput(const INPUT& in) {
  switch (in.kind) {
    case INPUT::KEY:
    case INPUT::CHAR: {
      // To the focused control of the active dialog, or the dialog itself.
      const HWND hwnd = GetFocus();
      if (hwnd == 0) return;
      const WORD vk = in.kind == INPUT::KEY ? in.vk : KeyOfChar(in.ch);
      const BYTE ch = in.kind == INPUT::CHAR ? in.ch : CharOfKey(in.vk, in.mods);
      PostMessage(hwnd, (in.mods & KM_ALT) ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, KeyLParam(ch, in.mods));
      return;
    }
    case INPUT::CLICK:
    case INPUT::DBLCLICK: {
      int x = 0, y = 0;
      const HWND hwnd = HitTest(in.col, in.row, &x, &y);
      if (hwnd == 0) return;
      s_hwndCapture = hwnd;
      PostMouse(hwnd, in.kind == INPUT::CLICK ? WM_LBUTTONDOWN : WM_LBUTTONDBLCLK, x, y);
      return;
    }
    case INPUT::RELEASE: {
      const HWND hwnd = s_hwndCapture;
      s_hwndCapture = 0;
      const WND* w = Wnd(hwnd);
      if (w == nullptr) return;
      const CELLRECT r = w->kind == WK_DIALOG ? DialogRect(w) : ControlRect(w);
      PostMouse(hwnd, WM_LBUTTONUP, in.col - r.x, in.row - r.y);
      return;
    }
    case INPUT::WHEEL: {
      int x = 0, y = 0;
      const HWND hwnd = HitTest(in.col, in.row, &x, &y);
      if (hwnd == 0) return;
      // The platform's wheel delta: 120 a notch, positive away from the user.
      PostMessage(hwnd, WM_MOUSEWHEEL, static_cast<WORD>(static_cast<int16_t>(-in.nLines * 120)), MouseLParam(x, y));
      return;
    }
    case INPUT::RESIZE: Invalidate(); return;
    case INPUT::NONE: return;
  }
}

}  // namespace ui

using namespace ui;

BOOL TranslateMessage(const MSG* lpMsg) {
  if (lpMsg == nullptr || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)) return FALSE;
  const BYTE ch = static_cast<BYTE>((static_cast<uint64_t>(lpMsg->lParam) >> 16) & 0xFF);
  if (ch == 0) return FALSE;
  return PostMessage(lpMsg->hwnd, lpMsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch, lpMsg->lParam);
}
