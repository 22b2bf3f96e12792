// A window's text, id, instance and enabled state through the USER
// services; texts go through the window's procedure.
#include <algorithm>

#include "platform/window/ui.h"

using namespace ui;

// Children are searched in creation order, so when ids repeat the first control made wins. The id
// asked for is cut to signed 16 bits first: 0xFFFF finds a control whose id is -1.
HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
  const WND* d = Dialog(hDlg);
  if (d == nullptr) return 0;
  for (HWND h : d->rgChildren)
    if (const WND* c = Wnd(h); c != nullptr && c->id == static_cast<int16_t>(nIDDlgItem)) return h;
  return 0;
}

int GetDlgCtrlID(HWND hwnd) {
  const WND* w = Wnd(hwnd);
  return w != nullptr && w->kind != WK_DIALOG ? w->id : 0;
}

void SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
  SetWindowText(GetDlgItem(hDlg, nIDDlgItem), lpString);
}

int GetDlgItemText(HWND hDlg, int nIDDlgItem, LPSTR lpString, int nMaxCount) {
  return GetWindowText(GetDlgItem(hDlg, nIDDlgItem), lpString, nMaxCount);
}

void SetWindowText(HWND hwnd, LPCSTR lpString) {
  WND* w = Wnd(hwnd);
  if (w == nullptr) return;
  // A dialog's text is stored directly, so its procedure sees no WM_SETTEXT; a control gets the
  // message instead.
  if (w->kind == WK_DIALOG) {
    w->text = lpString != nullptr ? lpString : "";
    Invalidate();
    return;
  }
  SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString != nullptr ? lpString : ""));
}

int GetWindowText(HWND hwnd, LPSTR lpString, int nMaxCount) {
  WND* w = Wnd(hwnd);
  if (w == nullptr || lpString == nullptr || nMaxCount <= 0) return 0;
  // The count travels in a 16-bit parameter. Without the cap, 0x10000 would be cut to 0.
  const int cchMax = std::min(nMaxCount, 0xFFFF);
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WORD>(cchMax), reinterpret_cast<LPARAM>(lpString)));
}

BOOL EnableWindow(HWND hwnd, BOOL bEnable) {
  WND* w = Wnd(hwnd);
  if (w == nullptr) return FALSE;
  const BOOL fWasDisabled = !w->fEnabled;
  w->fEnabled = bEnable != FALSE;
  // The old disabled state equals the new enabled state only when the state changed. Enabling a
  // disabled window compares TRUE with TRUE and sends WM_ENABLE; enabling it again compares FALSE
  // with TRUE and sends nothing.
  if (fWasDisabled == (w->fEnabled ? TRUE : FALSE)) SendMessage(hwnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
  Invalidate();
  return fWasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  const WND* w = Wnd(hwnd);
  return w != nullptr && w->fEnabled;
}

WORD GetWindowWord(HWND hwnd, int nIndex) {
  const WND* w = Wnd(hwnd);
  if (w == nullptr || nIndex != GWW_HINSTANCE) return 0;
  return w->hInst;
}
