// The window table: every window by its handle, the dialogs' z-order,
// dialogs and their controls made from templates, and their destruction
// (a destroyed window is kept until no message handling can still hold it).
#include <algorithm>
#include <unordered_map>

#include "platform/window/ui.h"

namespace ui {

namespace {

// Owns each live window. The objects are held by pointer, so a WND* stays valid when the table
// grows or when its owner moves to s_rgGrave.
std::unordered_map<HWND, std::unique_ptr<WND>> s_wnds;
// Destroyed windows, kept until no message handling can still hold them.
std::vector<std::unique_ptr<WND>> s_rgGrave;
// Dialogs only, the topmost at the back.
std::vector<HWND> s_z;
HWND s_hwndNext = 1;

// Skips 0, which stands for no window, and any handle still in the table once the counter has
// wrapped.
HWND NewHandle() {
  while (s_hwndNext == 0 || s_wnds.count(s_hwndNext)) ++s_hwndNext;
  return s_hwndNext++;
}

WNDKIND KindOf(DLGCLASS cls) {
  switch (cls) {
    case DLGC_BUTTON: return WK_BUTTON;
    case DLGC_EDIT: return WK_EDIT;
    case DLGC_STATIC: return WK_STATIC;
    case DLGC_LISTBOX: return WK_LISTBOX;
  }
  return WK_STATIC;
}

}  // namespace

WND* Wnd(HWND hwnd) {
  if (hwnd == 0) return nullptr;
  auto it = s_wnds.find(hwnd);
  return it == s_wnds.end() ? nullptr : it->second.get();
}

WND* Dialog(HWND hwnd) {
  WND* w = Wnd(hwnd);
  return w != nullptr && w->kind == WK_DIALOG ? w : nullptr;
}

// A dialog answers for itself, a control through its parent.
WND* DialogOf(HWND hwnd) {
  WND* w = Wnd(hwnd);
  if (w == nullptr) return nullptr;
  return w->kind == WK_DIALOG ? w : Dialog(w->hwndParent);
}

std::vector<HWND>& ZOrder() { return s_z; }

// Walks down from the top of the z-order, passing over hidden and disabled dialogs; 0 when none is
// left.
HWND ActiveDialog() {
  for (auto it = s_z.rbegin(); it != s_z.rend(); ++it) {
    const WND* w = Dialog(*it);
    if (w != nullptr && w->fVisible && w->fEnabled) return *it;
  }
  return 0;
}

// ---- creation and destruction -----------------------------------------------------------
HWND CreateFromTemplate(const DLGTEMPLATE* t, HINSTANCE hInst, HWND hwndOwner, DLGPROC pfn, bool fModal,
                        bool fCentred) {
  Screen();  // a dialog needs a screen to lay it out on
  auto dlg = std::make_unique<WND>();
  WND* d = dlg.get();
  d->hwnd = NewHandle();
  d->kind = WK_DIALOG;
  const WND* owner = DialogOf(hwndOwner);  // a control's dialog owns for it
  d->hwndOwner = owner != nullptr ? owner->hwnd : 0;
  d->style = t->style;
  d->x = t->x, d->y = t->y, d->cx = t->cx, d->cy = t->cy;
  d->text = t->szCaption != nullptr ? t->szCaption : "";
  d->hInst = hInst;
  d->pfnDlg = pfn;
  d->fModal = fModal;
  d->fCentred = fCentred;
  const HWND hDlg = d->hwnd;
  s_wnds.emplace(hDlg, std::move(dlg));
  for (int i = 0; i < t->cItems; ++i) {
    const DLGITEMTEMPLATE& it = t->rgItems[i];
    auto ctl = std::make_unique<WND>();
    ctl->hwnd = NewHandle();
    ctl->kind = KindOf(it.cls);
    ctl->hwndParent = hDlg;
    ctl->id = it.id;
    ctl->style = it.style;
    ctl->x = it.x, ctl->y = it.y, ctl->cx = it.cx, ctl->cy = it.cy;
    // A list box ignores its template text.
    if (ctl->kind != WK_LISTBOX && it.szText != nullptr) ctl->text = it.szText;
    ctl->fEnabled = !(it.style & WS_DISABLED);
    ctl->fVisible = (it.style & WS_VISIBLE) != 0;
    ctl->hInst = hInst;
    // The order of the template becomes the order of rgChildren, which decides both the first
    // focus and which control GetDlgItem finds.
    d->rgChildren.push_back(ctl->hwnd);
    s_wnds.emplace(ctl->hwnd, std::move(ctl));
  }
  s_z.push_back(hDlg);
  // The first focus: the first tab stop that is shown and enabled.
  HWND hwndFirst = 0;
  for (HWND h : d->rgChildren) {
    const WND* c = Wnd(h);
    if ((c->style & WS_TABSTOP) && IsFocusable(c)) {
      hwndFirst = h;
      break;
    }
  }
  // With no usable tab stop, the first control that can take the focus at all is chosen; hwndFirst
  // stays 0 if there is none.
  if (hwndFirst == 0)
    for (HWND h : d->rgChildren)
      if (IsFocusable(Wnd(h))) {
        hwndFirst = h;
        break;
      }
  Invalidate();
  // A FALSE answer to WM_INITDIALOG leaves the focus as the procedure set it. Without a procedure
  // the default focus applies.
  const BOOL fFocus = pfn != nullptr ? static_cast<BOOL>(SendMessage(hDlg, WM_INITDIALOG, hwndFirst, 0)) : TRUE;
  // The procedure may have destroyed the dialog while handling the message, so the old pointer is
  // not used again; the handle is looked up afresh and 0 reports the loss.
  d = Dialog(hDlg);
  if (d == nullptr) return 0;
  // The chosen control may also have gone during WM_INITDIALOG; the same test covers a hwndFirst
  // of 0.
  if (fFocus && Wnd(hwndFirst) != nullptr) DlgSetFocus(hwndFirst);
  // WS_VISIBLE takes effect only now, after the procedure has filled in the controls.
  if (d->style & WS_VISIBLE) d->fVisible = true;
  return hDlg;
}

// Drops all windows without sending WM_DESTROY. They are parked in s_rgGrave while the menu,
// message and grid state is reset, and freed last, so a pointer held there stays valid until its
// holder is cleared.
void ResetWindows() {
  for (auto& [h, w] : s_wnds) s_rgGrave.push_back(std::move(w));
  s_wnds.clear();
  s_z.clear();
  Menu() = MENUSTATE{};
  ResetMessages();
  ResetGrid();
  s_rgGrave.clear();
}

// Any WND* to a destroyed window dangles after this call, so it must not run while a message
// handler further up the stack may still use one.
void FreeDestroyed() { s_rgGrave.clear(); }

}  // namespace ui

using namespace ui;

BOOL DestroyWindow(HWND hwnd) {
  WND* w = Wnd(hwnd);
  if (w == nullptr) return FALSE;
  // The loop below runs over a copy of s_z because each recursive call erases from the real one.
  // Looking each handle up again skips dialogs that an earlier call already took away.
  if (w->kind == WK_DIALOG) {
    // Owned dialogs go first, as on the platform.
    for (HWND h : std::vector<HWND>(s_z))
      if (const WND* o = Dialog(h); o != nullptr && o->hwndOwner == hwnd) DestroyWindow(h);
    if (Menu().hwnd == hwnd) Menu() = MENUSTATE{};
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    // The WM_DESTROY handler may itself have destroyed this window; the work is then already done.
    w = Wnd(hwnd);
    if (w == nullptr) return TRUE;
    // The object outlives its handle in s_rgGrave, so code still holding the pointer can read this
    // flag.
    w->fEnded = true;
    // Controls leave the table with their dialog and get no WM_DESTROY of their own.
    for (HWND h : w->rgChildren) {
      auto it = s_wnds.find(h);
      if (it == s_wnds.end()) continue;
      it->second->items.Clear();
      s_rgGrave.push_back(std::move(it->second));
      s_wnds.erase(it);
    }
    s_z.erase(std::remove(s_z.begin(), s_z.end(), hwnd), s_z.end());
  } else if (WND* d = Dialog(w->hwndParent)) {
    // A control destroyed on its own must leave its dialog's list and give up the focus, or the
    // dialog would keep a dead handle.
    d->rgChildren.erase(std::remove(d->rgChildren.begin(), d->rgChildren.end(), hwnd), d->rgChildren.end());
    if (d->hwndFocus == hwnd) d->hwndFocus = 0;
  }
  // No message is sent since the last lookup of hwnd, so its entry is still there.
  auto it = s_wnds.find(hwnd);
  s_rgGrave.push_back(std::move(it->second));
  s_wnds.erase(it);
  ReleaseCapture(hwnd);
  Invalidate();
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Wnd(hwnd) != nullptr; }

BOOL ShowWindow(HWND hwnd, int nCmdShow) {
  WND* w = Wnd(hwnd);
  if (w == nullptr) return FALSE;
  const BOOL fWas = w->fVisible;
  w->fVisible = nCmdShow != SW_HIDE;
  Invalidate();
  return fWas;
}
