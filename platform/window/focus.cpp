// The focus: the control of each dialog that has or last had it, moved as
// the dialog manager moves it (an edit gets its text selected) or as the
// program sets it; the active dialog's focused control takes the keys.
#include "platform/window/ui.h"

namespace ui {

bool IsFocusable(const WND* w) {
  if (w == nullptr || w->kind == WK_DIALOG || w->kind == WK_STATIC) return false;
  return w->fVisible && w->fEnabled;
}

WND* FocusedControl(const WND* dlg) {
  WND* f = Wnd(dlg->hwndFocus);
  return f != nullptr && f->hwndParent == dlg->hwnd ? f : nullptr;
}

void SetFocusIn(WND* dlg, HWND hwnd) {
  const HWND hwndOld = dlg->hwndFocus;
  if (hwndOld == hwnd) return;
  dlg->hwndFocus = hwnd;
  if (Wnd(hwndOld) != nullptr) SendMessage(hwndOld, WM_KILLFOCUS, hwnd, 0);
  if (Wnd(hwnd) != nullptr) SendMessage(hwnd, WM_SETFOCUS, hwndOld, 0);
  Invalidate();
}

void DlgSetFocus(HWND hwnd) {
  WND* w = Wnd(hwnd);
  if (w == nullptr || w->kind == WK_DIALOG) return;
  WND* dlg = Dialog(w->hwndParent);
  if (dlg == nullptr) return;
  SetFocusIn(dlg, hwnd);
  if (w->kind == WK_EDIT) EditSelectAll(w);
}

}  // namespace ui

using namespace ui;

HWND SetFocus(HWND hwnd) {
  const HWND hwndOld = GetFocus();
  WND* w = Wnd(hwnd);
  // A dialog keeps the focus on its control; statics never take it.
  if (w == nullptr || w->kind == WK_DIALOG || w->kind == WK_STATIC) return hwndOld;
  if (WND* d = Dialog(w->hwndParent)) ui::SetFocusIn(d, hwnd);
  return hwndOld;
}

HWND GetFocus() {
  const WND* d = Dialog(ActiveDialog());
  if (d == nullptr) return 0;
  const WND* f = FocusedControl(d);
  return f != nullptr ? f->hwnd : d->hwnd;
}
