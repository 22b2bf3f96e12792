// The window manager: windows made from dialog templates, their z-order,
// the focus, modal dialogs with their nested message loops, message boxes,
// the system menu's items and the small USER services around them.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/text.h"
#include "platform/ui/ui.h"

namespace ui {

namespace {

// Keeps windows in one table keyed by handle, so other code holds an HWND and looks the WND up
// again when it needs it. Creation enters the dialog and its controls here, puts the dialog on top
// of s_z, then sends WM_INITDIALOG. Modal calls build on that, pumping messages until the dialog
// is marked ended, and then destroy it. Destruction moves the WND to s_rgGrave instead of freeing
// it, so a pointer held across SendMessage lasts until FreeDestroyed or ResetWindows. The focus is
// stored per dialog, and the global focus is worked out from the topmost usable dialog.
std::unordered_map<HWND, std::unique_ptr<WND>> s_wnds;
// Destroyed windows, kept until no message handling can still hold them.
std::vector<std::unique_ptr<WND>> s_rgGrave;
// Dialog handles only, bottom to top: new ones are pushed at the back, and ActiveDialog searches
// from there.
std::vector<HWND> s_z;
HWND s_hwndNext = 1;

// Skips 0, which means no window, and handles still in the table, which matters once the counter
// has wrapped round.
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

// Gives null for 0 and for a handle no longer in the table, so callers use it as the test that a
// window still exists.
WND* Wnd(HWND hwnd) {
  if (hwnd == 0) return nullptr;
  auto it = s_wnds.find(hwnd);
  return it == s_wnds.end() ? nullptr : it->second.get();
}

WND* Dialog(HWND hwnd) {
  WND* w = Wnd(hwnd);
  return w != nullptr && w->kind == WK_DIALOG ? w : nullptr;
}

// A dialog gives itself, a control gives its parent dialog. This lets callers pass either one as
// an owner.
WND* DialogOf(HWND hwnd) {
  WND* w = Wnd(hwnd);
  if (w == nullptr) return nullptr;
  return w->kind == WK_DIALOG ? w : Dialog(w->hwndParent);
}

std::vector<HWND>& ZOrder() { return s_z; }

// Finds the topmost dialog that is both visible and enabled. RunModal disables the owner, so the
// search passes over it while the modal dialog is up.
HWND ActiveDialog() {
  for (auto it = s_z.rbegin(); it != s_z.rend(); ++it) {
    const WND* w = Dialog(*it);
    if (w != nullptr && w->fVisible && w->fEnabled) return *it;
  }
  return 0;
}

// The low four style bits hold the button type as a number, not as separate flags, so they are
// masked and compared whole.
bool IsButton(const WND* w) { return w->kind == WK_BUTTON && ((w->style & 0x0F) == BS_PUSHBUTTON || (w->style & 0x0F) == BS_DEFPUSHBUTTON); }
bool IsDefButton(const WND* w) { return w->kind == WK_BUTTON && (w->style & 0x0F) == BS_DEFPUSHBUTTON; }

bool IsFocusable(const WND* w) {
  if (w == nullptr || w->kind == WK_DIALOG || w->kind == WK_STATIC) return false;
  return w->fVisible && w->fEnabled;
}

HWND DefaultButton(WND* dlg) {
  for (HWND h : dlg->rgChildren)
    if (const WND* c = Wnd(h); c != nullptr && IsDefButton(c)) return h;
  return 0;
}

// The new focus is stored before either message goes out, so a handler that asks for the focus
// already sees the new control. Each handle is looked up just before its send, because the old
// control may be gone and the WM_KILLFOCUS handler may destroy the new one.
void SetFocusIn(WND* dlg, HWND hwnd) {
  const HWND hwndOld = dlg->hwndFocus;
  if (hwndOld == hwnd) return;
  dlg->hwndFocus = hwnd;
  if (Wnd(hwndOld) != nullptr) SendMessage(hwndOld, WM_KILLFOCUS, hwnd, 0);
  if (Wnd(hwnd) != nullptr) SendMessage(hwnd, WM_SETFOCUS, hwndOld, 0);
  Invalidate();
}

// Unlike SetFocus, this also selects the whole text of an edit control, even if that control
// already had the focus.
void DlgSetFocus(HWND hwnd) {
  WND* w = Wnd(hwnd);
  if (w == nullptr || w->kind == WK_DIALOG) return;
  WND* dlg = Dialog(w->hwndParent);
  if (dlg == nullptr) return;
  SetFocusIn(dlg, hwnd);
  if (w->kind == WK_EDIT) EditSelectAll(w);
}

// The control's id travels in wParam; lParam has its handle in the low word and the notification
// code in the high word.
void Notify(WND* ctl, WORD code) {
  SendMessage(ctl->hwndParent, WM_COMMAND, static_cast<WORD>(ctl->id), static_cast<LPARAM>(MAKELONG(ctl->hwnd, code)));
}

void PressButton(WND* btn) {
  if (btn->fEnabled) Notify(btn, BN_CLICKED);
}

// ---- creation and destruction -----------------------------------------------------------
namespace {

HWND CreateFromTemplate(const DLGTEMPLATE* t, HINSTANCE hInst, HWND hwndOwner, DLGPROC pfn, bool fModal, bool fCentred) {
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
  // The handle is copied out because dlg is emptied by the move below. The pointer d stays good,
  // since moving a unique_ptr does not move the WND itself.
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
    // A list box does not take the template's text; other kinds do when there is one.
    if (ctl->kind != WK_LISTBOX && it.szText != nullptr) ctl->text = it.szText;
    ctl->fEnabled = !(it.style & WS_DISABLED);
    ctl->fVisible = (it.style & WS_VISIBLE) != 0;
    ctl->hInst = hInst;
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
  // With no usable tab stop, any control that can take the focus will do. If there is none either,
  // hwndFirst stays 0 and no focus is set.
  if (hwndFirst == 0)
    for (HWND h : d->rgChildren)
      if (IsFocusable(Wnd(h))) {
        hwndFirst = h;
        break;
      }
  Invalidate();
  // The tree is complete by now, so the dialog procedure can reach its controls. It returns FALSE
  // to keep a focus it has set itself; without a procedure the default focus applies.
  const BOOL fFocus = pfn != nullptr ? static_cast<BOOL>(SendMessage(hDlg, WM_INITDIALOG, hwndFirst, 0)) : TRUE;
  // The WM_INITDIALOG handler may have destroyed the dialog, so it is looked up again, and 0
  // reports that it is gone.
  d = Dialog(hDlg);
  if (d == nullptr) return 0;
  if (fFocus && Wnd(hwndFirst) != nullptr) DlgSetFocus(hwndFirst);
  if (d->style & WS_VISIBLE) d->fVisible = true;
  return hDlg;
}

// Lays a message box out as a dialog: centred lines of text over an OK
// button, as wide as the text needs and the screen allows.
struct MSGBOXLAYOUT {
  // Owns the characters that rgItems points to, as t in turn points into rgItems. Each must be
  // complete before the next is built, and the layout must stay in place, uncopied, while the
  // template is in use.
  std::vector<std::string> rgLines;
  std::vector<DLGITEMTEMPLATE> rgItems;
  DLGTEMPLATE t{};
};

constexpr DWORD kSsNoPrefix = 0x0080;

void LayoutMessageBox(MSGBOXLAYOUT& m, const char* pszText, const char* pszCaption) {
  int cols = 0, rows = 0;
  Screen()->Size(&cols, &rows);
  // Wraps at eight columns less than the screen, held between 10 and 60: 80 columns give 60, 40
  // give 32, and 15 give 10.
  const int cchWrap = std::max(10, std::min(60, cols - 8));
  std::string_view text = pszText != nullptr ? pszText : "";
  // Split at line ends, then wrap long lines by their shown width.
  while (true) {
    const size_t n = text.find('\n');
    std::string_view line = text.substr(0, n);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The body runs at least once, so an empty line is kept as a blank row. Text ending in a line
    // feed therefore gets a blank last row.
    do {
      const auto cells = TextCells(line, false);
      if (static_cast<int>(cells.size()) <= cchWrap) {
        m.rgLines.emplace_back(line);
        break;
      }
      // Byte offset of the first cell that no longer fits; cells and bytes are counted separately.
      size_t cut = static_cast<size_t>(cells[static_cast<size_t>(cchWrap)].iByte);
      // Prefers to break just after the last space that fits, or cuts mid-word if there is none.
      // At a width of 10, "Hello brave world" becomes "Hello ", "brave " and "world". A space at
      // position 0 does not count, as it would leave a row with nothing but that space.
      const size_t space = line.substr(0, cut).rfind(' ');
      if (space != std::string_view::npos && space > 0) cut = space + 1;
      m.rgLines.emplace_back(line.substr(0, cut));
      line.remove_prefix(cut);
    } while (!line.empty());
    if (n == std::string_view::npos) break;
    text.remove_prefix(n + 1);
  }
  int cchMax = 0;
  for (const auto& line : m.rgLines) cchMax = std::max(cchMax, static_cast<int>(TextCells(line, false).size()));
  const int cchCaption = static_cast<int>(TextCells(pszCaption, false).size()) + 6;
  // Columns are 4 units wide and rows 8 high. A longest line of 20 cells under the caption "Error"
  // gives max(20, 11, 10) + 4 = 24 columns, with two columns free on each side of the text. The
  // 8-column button starts at column (24 - 8) / 2 = 8, which centres it.
  const int cw = std::max({cchMax, cchCaption, 10}) + 4;
  const int cLines = static_cast<int>(m.rgLines.size());
  for (int i = 0; i < cLines; ++i)
    m.rgItems.push_back(DLGITEMTEMPLATE{-1, DLGC_STATIC, WS_CHILD | WS_VISIBLE | SS_CENTER | kSsNoPrefix, 8, static_cast<int16_t>(8 * (1 + i)),
                                        static_cast<int16_t>(4 * (cw - 4)), 8, m.rgLines[static_cast<size_t>(i)].c_str()});
  m.rgItems.push_back(DLGITEMTEMPLATE{IDOK, DLGC_BUTTON, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON,
                                      static_cast<int16_t>(4 * ((cw - 8) / 2)), static_cast<int16_t>(8 * (cLines + 2)), 32, 8, "OK"});
  // Three lines of text sit at 8, 16 and 24, the button at 40, and the height is 56. WS_VISIBLE is
  // not needed, because RunModal shows the dialog itself.
  m.t = DLGTEMPLATE{"", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, static_cast<int16_t>(4 * cw),
                    static_cast<int16_t>(8 * (cLines + 4)), pszCaption, nullptr, 0, m.rgItems.data(), static_cast<int16_t>(m.rgItems.size())};
}

// Cancelling also ends with IDOK, so closing the box either way gives the same answer.
BOOL MessageBoxDlgProc(HWND hDlg, UINT msg, WORD wParam, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
    EndDialog(hDlg, IDOK);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

// The modal loop: the owner is disabled while it runs; it ends with
// EndDialog, with the dialog's destruction, or with the quit message, which
// it posts again so that the loops around it end as well.
int RunModal(const DLGTEMPLATE* t, HINSTANCE hInst, HWND hwndOwnerIn, DLGPROC pfn, bool fCentred) {
  WND* owner = DialogOf(hwndOwnerIn);
  const HWND hwndOwner = owner != nullptr ? owner->hwnd : 0;
  // Remembers whether this call is the one that disables the owner. An owner already disabled, say
  // by an outer modal dialog, is left that way at the end.
  const bool fDisabled = owner != nullptr && owner->fEnabled;
  if (fDisabled) EnableWindow(hwndOwner, FALSE);
  const HWND hDlg = CreateFromTemplate(t, hInst, hwndOwner, pfn, true, fCentred);
  // Stays -1 when no dialog came up, including one destroyed by its own WM_INITDIALOG handler.
  int nResult = -1;
  if (WND* d = Dialog(hDlg)) {
    d->fVisible = true;
    Invalidate();
    MSG msg;
    // The handle is looked up on every round because a dispatched message may destroy the dialog.
    // If EndDialog was called during WM_INITDIALOG, the loop does not run at all and the result
    // still counts.
    while (Dialog(hDlg) != nullptr && !Dialog(hDlg)->fEnded) {
      if (!GetMessage(&msg, 0, 0, 0)) {
        if (!QuitFromDryInput()) PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (!IsDialogMessage(hDlg, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
    d = Dialog(hDlg);
    // Only EndDialog supplies a result; a quit message or outright destruction gives 0.
    nResult = d != nullptr && d->fEnded ? d->nResult : 0;
  }
  // The owner is enabled before the dialog goes, so ActiveDialog can find it as soon as the dialog
  // has left the z-order.
  if (fDisabled && Dialog(hwndOwner) != nullptr) EnableWindow(hwndOwner, TRUE);
  if (Dialog(hDlg) != nullptr) DestroyWindow(hDlg);
  return nResult;
}

void ResetWindows() {
  // No WM_DESTROY is sent here. The windows are parked first and freed last, so they outlive the
  // resets of the menu, messages and grid.
  for (auto& [h, w] : s_wnds) s_rgGrave.push_back(std::move(w));
  s_wnds.clear();
  s_z.clear();
  Menu() = MENUSTATE{};
  ResetMessages();
  ResetGrid();
  s_rgGrave.clear();
}

// Call it only when no caller still holds a WND pointer across a message, as DlgSetFocus does.
void FreeDestroyed() { s_rgGrave.clear(); }

}  // namespace ui

using namespace ui;

// ---- dialogs --------------------------------------------------------------------------------
HWND CreateDialog(HINSTANCE hInst, LPCSTR lpTemplateName, HWND hwndOwner, DLGPROC lpDialogFunc) {
  const DLGTEMPLATE* t = FindDialogTemplate(hInst, lpTemplateName);
  if (t == nullptr) return 0;
  return ui::CreateFromTemplate(t, hInst, hwndOwner, lpDialogFunc, false, false);
}

int DialogBox(HINSTANCE hInst, LPCSTR lpTemplateName, HWND hwndOwner, DLGPROC lpDialogFunc) {
  const DLGTEMPLATE* t = FindDialogTemplate(hInst, lpTemplateName);
  // The same -1 that RunModal gives when the dialog cannot be created.
  if (t == nullptr) return -1;
  return RunModal(t, hInst, hwndOwner, lpDialogFunc, false);
}

HWND CreateDialogIndirect(HINSTANCE hInst, const DLGTEMPLATE* lpTemplate, HWND hwndOwner, DLGPROC lpDialogFunc) {
  if (lpTemplate == nullptr) return 0;
  return ui::CreateFromTemplate(lpTemplate, hInst, hwndOwner, lpDialogFunc, false, false);
}

int DialogBoxIndirect(HINSTANCE hInst, const DLGTEMPLATE* lpTemplate, HWND hwndOwner, DLGPROC lpDialogFunc) {
  if (lpTemplate == nullptr) return -1;
  return RunModal(lpTemplate, hInst, hwndOwner, lpDialogFunc, false);
}

// Only marks the dialog, so a handler can call it and carry on using the window. RunModal notices
// the mark and destroys a modal dialog; a modeless one is hidden but exists until DestroyWindow.
void EndDialog(HWND hDlg, int nResult) {
  WND* d = Dialog(hDlg);
  if (d == nullptr) return;
  d->fEnded = true;
  d->nResult = nResult;
  if (!d->fModal) d->fVisible = false;
  Invalidate();
}

BOOL DestroyWindow(HWND hwnd) {
  WND* w = Wnd(hwnd);
  if (w == nullptr) return FALSE;
  if (w->kind == WK_DIALOG) {
    // Owned dialogs go first, as on the platform.
    for (HWND h : std::vector<HWND>(s_z))
      if (const WND* o = Dialog(h); o != nullptr && o->hwndOwner == hwnd) DestroyWindow(h);
    if (Menu().hwnd == hwnd) Menu() = MENUSTATE{};
    // Sent while the dialog and its controls are still in the table, so the handler can read them
    // one last time. The handler may also destroy the dialog itself, hence the new lookup after
    // it.
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    w = Wnd(hwnd);
    if (w == nullptr) return TRUE;
    w->fEnded = true;
    // Controls go without a WM_DESTROY of their own.
    for (HWND h : w->rgChildren) {
      auto it = s_wnds.find(h);
      if (it == s_wnds.end()) continue;
      it->second->items.Clear();
      s_rgGrave.push_back(std::move(it->second));
      s_wnds.erase(it);
    }
    s_z.erase(std::remove(s_z.begin(), s_z.end(), hwnd), s_z.end());
  } else if (WND* d = Dialog(w->hwndParent)) {
    // A control destroyed alone must leave its dialog's list and focus, or the dialog would keep a
    // dead handle that could later be reused.
    d->rgChildren.erase(std::remove(d->rgChildren.begin(), d->rgChildren.end(), hwnd), d->rgChildren.end());
    if (d->hwndFocus == hwnd) d->hwndFocus = 0;
  }
  auto it = s_wnds.find(hwnd);
  s_rgGrave.push_back(std::move(it->second));
  s_wnds.erase(it);
  ReleaseCapture(hwnd);
  Invalidate();
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Wnd(hwnd) != nullptr; }

// Returns whether the window was visible before, not whether the call worked. Any command but
// SW_HIDE shows it.
BOOL ShowWindow(HWND hwnd, int nCmdShow) {
  WND* w = Wnd(hwnd);
  if (w == nullptr) return FALSE;
  const BOOL fWas = w->fVisible;
  w->fVisible = nCmdShow != SW_HIDE;
  Invalidate();
  return fWas;
}

// ---- windows and controls --------------------------------------------------------------------
HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
  const WND* d = Dialog(hDlg);
  if (d == nullptr) return 0;
  // Ids are compared as signed 16-bit values, so 65535 finds an id of -1. Where ids repeat, the
  // first in the list wins.
  for (HWND h : d->rgChildren)
    if (const WND* c = Wnd(h); c != nullptr && c->id == static_cast<int16_t>(nIDDlgItem)) return h;
  return 0;
}

int GetDlgCtrlID(HWND hwnd) {
  const WND* w = Wnd(hwnd);
  return w != nullptr && w->kind != WK_DIALOG ? w->id : 0;
}

void SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpString) { SetWindowText(GetDlgItem(hDlg, nIDDlgItem), lpString); }

// If the item is missing, the result is 0 and the buffer is left untouched.
int GetDlgItemText(HWND hDlg, int nIDDlgItem, LPSTR lpString, int nMaxCount) {
  return GetWindowText(GetDlgItem(hDlg, nIDDlgItem), lpString, nMaxCount);
}

void SetWindowText(HWND hwnd, LPCSTR lpString) {
  WND* w = Wnd(hwnd);
  if (w == nullptr) return;
  if (w->kind == WK_DIALOG) {
    w->text = lpString != nullptr ? lpString : "";
    Invalidate();
    return;
  }
  // Controls get their text by message so that their own procedure handles it; a dialog's caption
  // is stored directly above.
  SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString != nullptr ? lpString : ""));
}

int GetWindowText(HWND hwnd, LPSTR lpString, int nMaxCount) {
  WND* w = Wnd(hwnd);
  if (w == nullptr || lpString == nullptr || nMaxCount <= 0) return 0;
  // The size is passed in a WORD, so it is capped first: 70000 would otherwise arrive as 4464.
  const int cchMax = std::min(nMaxCount, 0xFFFF);
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WORD>(cchMax), reinterpret_cast<LPARAM>(lpString)));
}

BOOL EnableWindow(HWND hwnd, BOOL bEnable) {
  WND* w = Wnd(hwnd);
  if (w == nullptr) return FALSE;
  const BOOL fWasDisabled = !w->fEnabled;
  w->fEnabled = bEnable != FALSE;
  // Sends WM_ENABLE only on a real change. The two values are equal exactly then: disabled before
  // and enabled now, or enabled before and disabled now.
  if (fWasDisabled == (w->fEnabled ? TRUE : FALSE)) SendMessage(hwnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
  Invalidate();
  return fWasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  const WND* w = Wnd(hwnd);
  return w != nullptr && w->fEnabled;
}

HWND SetFocus(HWND hwnd) {
  const HWND hwndOld = GetFocus();
  WND* w = Wnd(hwnd);
  // A dialog keeps the focus on its control; statics never take it.
  if (w == nullptr || w->kind == WK_DIALOG || w->kind == WK_STATIC) return hwndOld;
  if (WND* d = Dialog(w->hwndParent)) ui::SetFocusIn(d, hwnd);
  return hwndOld;
}

// Falls back to the dialog itself when its stored focus is 0, destroyed, or not one of its own
// controls.
HWND GetFocus() {
  const WND* d = Dialog(ActiveDialog());
  if (d == nullptr) return 0;
  const WND* f = Wnd(d->hwndFocus);
  return f != nullptr && f->hwndParent == d->hwnd ? f->hwnd : d->hwnd;
}

WORD GetWindowWord(HWND hwnd, int nIndex) {
  const WND* w = Wnd(hwnd);
  if (w == nullptr || nIndex != GWW_HINSTANCE) return 0;
  return w->hInst;
}

// ---- message boxes ------------------------------------------------------------------------
int MessageBox(HWND hwndOwner, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  MSGBOXLAYOUT m;
  // The layout is a local that outlives RunModal, as its pointers require. The caption is replaced
  // here because LayoutMessageBox measures it without a null check.
  LayoutMessageBox(m, lpText, lpCaption != nullptr ? lpCaption : "Error");
  const WND* owner = DialogOf(hwndOwner);
  const int n = RunModal(&m.t, owner != nullptr ? owner->hInst : 0, hwndOwner, MessageBoxDlgProc, true);
  // Anything but IDOK, such as a box cut short by the quit message, becomes 0.
  return n == IDOK ? IDOK : 0;
}

void MessageBeep(UINT uType) { Screen()->Beep(); }

// ---- small services ---------------------------------------------------------------------
LPSTR AnsiUpper(LPSTR lpString) {
  if (lpString == nullptr) return lpString;
  // Works in place. The cast to BYTE keeps characters above 0x7F from turning negative where char
  // is signed: 0xE9 is passed as 233, not -23.
  for (char* pch = lpString; *pch != '\0'; ++pch) *pch = static_cast<char>(Cp1252Upper(static_cast<BYTE>(*pch)));
  return lpString;
}
