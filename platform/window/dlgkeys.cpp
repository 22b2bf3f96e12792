// The dialog manager's keys: Tab and Shift+Tab between tab stops, the
// arrow keys within a group, Enter for the default button, Esc for Cancel,
// mnemonics, Alt+F4 and Alt+Space; all else goes on to the focused control.
#include <algorithm>

#include "platform/kernel/text.h"
#include "platform/window/ui.h"

namespace ui {

namespace {

int IndexOf(const WND* dlg, HWND hwnd) {
  auto it = std::find(dlg->rgChildren.begin(), dlg->rgChildren.end(), hwnd);
  return it == dlg->rgChildren.end() ? -1 : static_cast<int>(it - dlg->rgChildren.begin());
}

}  // namespace

HWND NextTabStop(const WND* dlg, HWND hwndFrom, bool fPrev) {
  const int n = static_cast<int>(dlg->rgChildren.size());
  if (n == 0) return 0;
  int i = IndexOf(dlg, hwndFrom);
  if (i < 0) i = fPrev ? 0 : n - 1;
  for (int k = 1; k <= n; ++k) {
    const int j = ((fPrev ? i - k : i + k) % n + n) % n;
    const WND* c = Wnd(dlg->rgChildren[static_cast<size_t>(j)]);
    if ((c->style & WS_TABSTOP) && IsFocusable(c)) return c->hwnd;
  }
  return 0;
}

namespace {

// The next control of the focused control's group: a group runs from a
// control with WS_GROUP up to the next one.
HWND NextGroupItem(const WND* dlg, HWND hwndFrom, bool fPrev) {
  const int n = static_cast<int>(dlg->rgChildren.size());
  const int i = IndexOf(dlg, hwndFrom);
  if (i < 0) return 0;
  int first = i;
  while (first > 0 && !(Wnd(dlg->rgChildren[static_cast<size_t>(first)])->style & WS_GROUP)) --first;
  int last = i + 1;
  while (last < n && !(Wnd(dlg->rgChildren[static_cast<size_t>(last)])->style & WS_GROUP)) ++last;
  const int cGroup = last - first;
  for (int k = 1; k < cGroup; ++k) {
    const int j = first + (((fPrev ? i - k : i + k) - first) % cGroup + cGroup) % cGroup;
    const WND* c = Wnd(dlg->rgChildren[static_cast<size_t>(j)]);
    if (IsFocusable(c)) return c->hwnd;
  }
  return 0;
}

void SendCommand(WND* dlg, int id) {
  const HWND hwndCtl = GetDlgItem(dlg->hwnd, id);
  if (const WND* c = Wnd(hwndCtl); c != nullptr && !c->fEnabled) return;  // a disabled button does nothing
  SendMessage(dlg->hwnd, WM_COMMAND, static_cast<WORD>(id), static_cast<LPARAM>(MAKELONG(hwndCtl, BN_CLICKED)));
}

// Enter: the focused push button, else the default push button, else IDOK.
void PressDefault(WND* dlg) {
  WND* f = FocusedControl(dlg);
  if (f != nullptr && IsButton(f)) {
    PressButton(f);
    return;
  }
  if (WND* def = Wnd(DefaultButton(dlg))) {
    PressButton(def);
    return;
  }
  SendCommand(dlg, IDOK);
}

// A mnemonic: the control whose text holds "&x", searched from the one after
// the focus. A static's mnemonic moves to the control after it.
bool DoMnemonic(WND* dlg, BYTE ch) {
  const BYTE up = Cp1252Upper(ch);
  const int n = static_cast<int>(dlg->rgChildren.size());
  const int iFocus = IndexOf(dlg, dlg->hwndFocus);
  for (int k = 1; k <= n; ++k) {
    const int i = ((iFocus + k) % n + n) % n;
    WND* c = Wnd(dlg->rgChildren[static_cast<size_t>(i)]);
    if (!c->fVisible || (c->kind != WK_STATIC && c->kind != WK_BUTTON) || Mnemonic(c->text) != up) continue;
    if (c->kind == WK_STATIC) {
      for (int m = 1; m < n; ++m) {
        WND* next = Wnd(dlg->rgChildren[static_cast<size_t>((i + m) % n)]);
        if (IsFocusable(next)) {
          DlgSetFocus(next->hwnd);
          return true;
        }
      }
      return true;
    }
    if (!c->fEnabled) continue;
    DlgSetFocus(c->hwnd);
    PressButton(c);
    return true;
  }
  return false;
}

bool WantsArrows(const WND* w) { return w != nullptr && (w->kind == WK_EDIT || w->kind == WK_LISTBOX); }

}  // namespace

}  // namespace ui

using namespace ui;

BOOL IsDialogMessage(HWND hDlg, LPMSG lpMsg) {
  WND* d = Dialog(hDlg);
  if (d == nullptr || lpMsg == nullptr) return FALSE;
  if (lpMsg->hwnd != hDlg && DialogOf(lpMsg->hwnd) != d) return FALSE;
  WND* focus = FocusedControl(d);
  switch (lpMsg->message) {
    case WM_KEYDOWN:
      switch (lpMsg->wParam) {
        case VK_TAB:
          if (const HWND h = NextTabStop(d, d->hwndFocus, KeyShifted(lpMsg->lParam))) DlgSetFocus(h);
          return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
          if (WantsArrows(focus)) break;
          if (const HWND h = NextGroupItem(d, d->hwndFocus, lpMsg->wParam == VK_LEFT || lpMsg->wParam == VK_UP))
            DlgSetFocus(h);
          return TRUE;
        case VK_RETURN: PressDefault(d); return TRUE;
        case VK_ESCAPE: SendCommand(d, IDCANCEL); return TRUE;
        default: break;
      }
      break;
    case WM_CHAR:
      // Over a button, a plain letter acts as a mnemonic.
      if (focus != nullptr && focus->kind == WK_BUTTON && lpMsg->wParam > ' ') {
        DoMnemonic(d, static_cast<BYTE>(lpMsg->wParam));
        return TRUE;
      }
      break;
    case WM_SYSKEYDOWN:
      if (lpMsg->wParam == VK_F4) {
        SendMessage(hDlg, WM_SYSCOMMAND, SC_CLOSE, 0);
        return TRUE;
      }
      break;
    case WM_SYSCHAR:
      if (lpMsg->wParam == ' ') {
        TrackSystemMenu(hDlg);
      } else {
        DoMnemonic(d, static_cast<BYTE>(lpMsg->wParam));
      }
      return TRUE;
    default: break;
  }
  TranslateMessage(lpMsg);
  DispatchMessage(lpMsg);
  return TRUE;
}
