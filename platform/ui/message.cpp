// The message queue and the dialog manager: posted messages, input from the
// screen turned into keyboard and mouse messages, the keyboard rules of
// dialogs (tab stops, groups, default button, mnemonics), and the system
// menu's own loop.
#include <algorithm>
#include <cstring>
#include <deque>

#include "platform/text.h"
#include "platform/ui/ui.h"

namespace ui {

namespace {

// Posted messages in order. GetMessage empties this queue before it looks at the quit flag or asks
// the screen for input.
std::deque<MSG> s_queue;
// Kept apart from the queue, so that WM_QUIT comes only after the messages already posted.
bool s_fQuit = false;
int s_nQuit = 0;
// Tells a WM_QUIT caused by exhausted input from one asked for with PostQuitMessage. The next
// message that GetMessage returns otherwise clears it.
bool s_fQuitDry = false;
// The window that took the last press. The release goes to it wherever the pointer is by then,
// which lets a button notice a release outside itself.
HWND s_hwndCapture = 0;
int s_depth = 0;  // message handling under way (SendMessage nesting)

// Keyboard messages carry the typed character in bits 16-23 of lParam (where
// the platform has the scan code), the shift and control keys in bits 24 and
// 25, and the Alt key in bit 29, the platform's context code.
constexpr LPARAM kKeyShift = LPARAM{1} << 24;
constexpr LPARAM kKeyCtrl = LPARAM{1} << 25;
constexpr LPARAM kKeyAlt = LPARAM{1} << 29;

LPARAM KeyLParam(BYTE ch, UINT mods) {
  // The 1 is the repeat count in the low word. A capital A typed with Shift gives 0x01410001:
  // count 1, character 0x41, and bit 24.
  LPARAM l = 1 | (static_cast<LPARAM>(ch) << 16);
  if (mods & KM_SHIFT) l |= kKeyShift;
  if (mods & KM_CTRL) l |= kKeyCtrl;
  if (mods & KM_ALT) l |= kKeyAlt;
  return l;
}

bool Shifted(LPARAM l) { return (l & kKeyShift) != 0; }

// The character a key gives, when the input did not say.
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
    // Ctrl+A gives 1 and Ctrl+Z 26. These lie below 0x20, so an edit does not insert them, but
    // Ctrl+H gives 8 and so acts as Backspace.
    if (mods & KM_CTRL) return static_cast<BYTE>(vk - 'A' + 1);
    return static_cast<BYTE>((mods & KM_SHIFT) ? vk : vk - 'A' + 'a');
  }
  if (vk >= '0' && vk <= '9') return static_cast<BYTE>(vk);
  // 0 means that the key has no character, and TranslateMessage then posts none.
  return 0;
}

WORD KeyOfChar(BYTE ch) {
  const BYTE up = Cp1252Upper(ch);
  if ((up >= 'A' && up <= 'Z') || (up >= '0' && up <= '9') || up == ' ') return up;
  // The character's own value would be mistaken for a key: '.' is 0x2E, which is also VK_DELETE.
  return 0xFF;  // a character key without a key code of its own
}

}  // namespace

// s_depth is not reset, because SendMessage calls still under way count it down themselves.
void ResetMessages() {
  s_queue.clear();
  s_fQuit = false;
  s_nQuit = 0;
  s_fQuitDry = false;
  s_hwndCapture = 0;
}

bool QuitFromDryInput() { return s_fQuitDry; }

void ReleaseCapture(HWND hwnd) {
  if (s_hwndCapture == hwnd) s_hwndCapture = 0;
}

namespace {

// The window that keyboard input goes to: the focused control of the
// active dialog, or the dialog itself.
HWND KeyboardTarget() {
  WND* d = Dialog(ActiveDialog());
  if (d == nullptr) return 0;
  const WND* f = Wnd(d->hwndFocus);
  // The stored focus may be gone or belong elsewhere, so it counts only while its parent is this
  // dialog.
  return f != nullptr && f->hwndParent == d->hwnd ? f->hwnd : d->hwnd;
}

// The window under a cell and the cell's place in it. Only the active
// dialog takes the mouse; statics let clicks through to their dialog.
HWND HitTest(int col, int row, int* px, int* py) {
  // Runs from the back of the order. The first visible dialog that covers the cell decides: if it
  // is not the active one, the input is dropped and does not reach a dialog beneath.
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

void PostMouse(HWND hwnd, UINT msg, int x, int y) {
  PostMessage(hwnd, msg, 0, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y))));
}

// Turns one input of the screen into messages in the queue.
void Deliver(const INPUT& in) {
  switch (in.kind) {
    case INPUT::KEY:
    case INPUT::CHAR: {
      const HWND hwnd = KeyboardTarget();
      if (hwnd == 0) return;
      // Each kind of input fills in what the other lacks: a character gets its key code, a key its
      // character. Both arrive as a key message, and the character message follows from
      // TranslateMessage.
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
      // Cleared at once, so a second release without a press finds no window and posts nothing.
      s_hwndCapture = 0;
      const WND* w = Wnd(hwnd);
      if (w == nullptr) return;
      const CELLRECT r = w->kind == WK_DIALOG ? DialogRect(w) : ControlRect(w);
      // The position is relative to the captured window and may be negative or beyond its size;
      // the receiver tests that.
      PostMouse(hwnd, WM_LBUTTONUP, in.col - r.x, in.row - r.y);
      return;
    }
    case INPUT::WHEEL: {
      int x = 0, y = 0;
      const HWND hwnd = HitTest(in.col, in.row, &x, &y);
      if (hwnd == 0) return;
      // The platform's wheel delta: 120 a notch, positive away from the user.
      PostMessage(hwnd, WM_MOUSEWHEEL, static_cast<WORD>(static_cast<int16_t>(-in.nLines * 120)),
                  static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y))));
      return;
    }
    case INPUT::RESIZE:
      Invalidate();
      return;
    case INPUT::NONE:
      return;
  }
}

// ---- the dialog manager ---------------------------------------------------------------

int IndexOf(const WND* dlg, HWND hwnd) {
  auto it = std::find(dlg->rgChildren.begin(), dlg->rgChildren.end(), hwnd);
  return it == dlg->rgChildren.end() ? -1 : static_cast<int>(it - dlg->rgChildren.begin());
}

HWND NextTabStop(const WND* dlg, HWND hwndFrom, bool fPrev) {
  const int n = static_cast<int>(dlg->rgChildren.size());
  if (n == 0) return 0;
  int i = IndexOf(dlg, hwndFrom);
  // With no known start, i is chosen so that the first candidate is the last child going back and
  // the first child going forward.
  if (i < 0) i = fPrev ? 0 : n - 1;
  for (int k = 1; k <= n; ++k) {
    // A remainder can be negative in C++, so n is added and the remainder taken again: with n 5, i
    // 1 and k 3, going back gives -2 and then 3. k runs up to n, so the start itself is tried
    // last.
    const int j = ((fPrev ? i - k : i + k) % n + n) % n;
    const WND* c = Wnd(dlg->rgChildren[static_cast<size_t>(j)]);
    if ((c->style & WS_TABSTOP) && IsFocusable(c)) return c->hwnd;
  }
  return 0;
}

// The next control of the focused control's group: a group runs from a
// control with WS_GROUP up to the next one.
HWND NextGroupItem(const WND* dlg, HWND hwndFrom, bool fPrev) {
  const int n = static_cast<int>(dlg->rgChildren.size());
  const int i = IndexOf(dlg, hwndFrom);
  if (i < 0) return 0;
  // first moves back to the child with WS_GROUP, or to child 0 if none has it; last ends one past
  // the group.
  int first = i;
  while (first > 0 && !(Wnd(dlg->rgChildren[static_cast<size_t>(first)])->style & WS_GROUP)) --first;
  int last = i + 1;
  while (last < n && !(Wnd(dlg->rgChildren[static_cast<size_t>(last)])->style & WS_GROUP)) ++last;
  const int cGroup = last - first;
  for (int k = 1; k < cGroup; ++k) {
    // The same wrapping inside the group: with first 2, cGroup 3 and i 4, one step forward gives
    // (5 - 2) % 3 = 0, so j is 2.
    const int j = first + (((fPrev ? i - k : i + k) - first) % cGroup + cGroup) % cGroup;
    const WND* c = Wnd(dlg->rgChildren[static_cast<size_t>(j)]);
    if (IsFocusable(c)) return c->hwnd;
  }
  return 0;
}

void SendCommand(WND* dlg, int id) {
  const HWND hwndCtl = GetDlgItem(dlg->hwnd, id);
  // A missing control is no obstacle: the command then goes out without a disabled test, so Escape
  // works in a dialog that has no Cancel button.
  if (const WND* c = Wnd(hwndCtl); c != nullptr && !c->fEnabled) return;  // a disabled button does nothing
  SendMessage(dlg->hwnd, WM_COMMAND, static_cast<WORD>(id), static_cast<LPARAM>(MAKELONG(hwndCtl, BN_CLICKED)));
}

// Enter: the focused push button, else the default push button, else IDOK.
void PressDefault(WND* dlg) {
  WND* f = Wnd(dlg->hwndFocus);
  if (f != nullptr && f->hwndParent == dlg->hwnd && IsButton(f)) {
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
    // An iFocus of -1 starts at child 0. The focused control comes last, so repeating a letter
    // reaches the next control that shares it.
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
      // The letter counts as used even if no control can take the focus.
      return true;
    }
    // A disabled button is passed over, so another control with the same letter may still answer.
    if (!c->fEnabled) continue;
    DlgSetFocus(c->hwnd);
    PressButton(c);
    return true;
  }
  return false;
}

// Edits and lists use the arrow keys themselves, so IsDialogMessage passes those keys on to them
// instead of moving the focus.
bool WantsArrows(const WND* w) { return w != nullptr && (w->kind == WK_EDIT || w->kind == WK_LISTBOX); }

}  // namespace

// ---- the system menu's loop ----------------------------------------------------------------
void TrackSystemMenu(HWND hDlg) {
  WND* d = Dialog(hDlg);
  if (d == nullptr || !(d->style & WS_SYSMENU)) return;
  Menu() = MENUSTATE{hDlg, 0};
  Invalidate();
  UINT idChosen = 0;
  bool fDone = false;
  // This loop reads the screen directly, so posted messages wait in the queue until the menu is
  // closed.
  while (!fDone) {
    // The dialog is looked up again each round, and the loop ends if it has gone meanwhile.
    d = Dialog(hDlg);
    if (d == nullptr) break;
    const auto items = MenuItems(d);
    const int n = static_cast<int>(items.size());
    Refresh();
    INPUT in;
    if (!Screen()->NextInput(&in)) break;
    int& iSel = Menu().iSel;
    switch (in.kind) {
      case INPUT::KEY:
        // Adding n - 1 steps back without a negative remainder: from item 0 of 2 it goes to item
        // 1.
        if (in.vk == VK_UP) iSel = (iSel + n - 1) % n;
        else if (in.vk == VK_DOWN) iSel = (iSel + 1) % n;
        else if (in.vk == VK_HOME) iSel = 0;
        else if (in.vk == VK_END) iSel = n - 1;
        else if (in.vk == VK_RETURN) idChosen = items[static_cast<size_t>(iSel)].id, fDone = true;
        else if (in.vk == VK_ESCAPE || in.vk == VK_MENU || (in.vk == VK_F4 && (in.mods & KM_ALT))) {
          // Alt+F4 chooses the close command, while Escape and the Alt key leave idChosen at 0 and
          // only close the menu.
          if (in.vk == VK_F4) idChosen = SC_CLOSE;
          fDone = true;
        } else if (in.vk == VK_SPACE && (in.mods & KM_ALT)) {
          fDone = true;
        } else if (in.vk < 0x80 && CharOfKey(in.vk, 0) != 0) {
          // A key with a character is turned into a CHAR input and falls through to the next case;
          // the other keys stop at the break below.
          in.kind = INPUT::CHAR;
          in.ch = CharOfKey(in.vk, 0);
        }
        if (in.kind != INPUT::CHAR) break;
        [[fallthrough]];
      case INPUT::CHAR: {
        if ((in.mods & KM_ALT) && in.ch == ' ') {
          fDone = true;
          break;
        }
        // An item's mnemonic, or else its first letter.
        const BYTE up = Cp1252Upper(in.ch);
        for (int i = 0; i < n && !fDone; ++i) {
          const std::string& text = items[static_cast<size_t>(i)].text;
          const BYTE m = Mnemonic(text);
          const BYTE first = text.empty() ? 0 : Cp1252Upper(static_cast<BYTE>(text[0]));
          // An item with a mnemonic answers to that alone; the first letter counts only when it
          // has none. The first match sets fDone, which ends the search.
          if (up != 0 && (m != 0 ? m == up : first == up)) idChosen = items[static_cast<size_t>(i)].id, fDone = true;
        }
        break;
      }
      case INPUT::CLICK:
      case INPUT::DBLCLICK: {
        const CELLRECT r = MenuRect(d);
        // The items begin one row below the menu's top: with r.y 4, a click in row 5 is item 0.
        const int i = in.row - r.y - 1;
        if (r.Contains(in.col, in.row) && i >= 0 && i < n) idChosen = items[static_cast<size_t>(i)].id;
        // A click inside the menu that hits no item keeps it open; one outside closes it without a
        // choice.
        if (!r.Contains(in.col, in.row) || (i >= 0 && i < n)) fDone = true;
        break;
      }
      default:
        break;
    }
    Invalidate();
  }
  // The menu state is cleared before the command is sent, so whatever handles the command finds no
  // menu open.
  Menu() = MENUSTATE{};
  Invalidate();
  if (idChosen != 0 && Dialog(hDlg) != nullptr) SendMessage(hDlg, WM_SYSCOMMAND, static_cast<WORD>(idChosen), 0);
}

// ---- the dialog's window procedure ------------------------------------------------------
LONG DialogProc(WND* w, UINT msg, WORD wParam, LPARAM lParam) {
  const HWND hwnd = w->hwnd;
  const BOOL f = w->pfnDlg != nullptr ? w->pfnDlg(hwnd, msg, wParam, lParam) : FALSE;
  // If pfnDlg ended the dialog, this lookup fails and none of the defaults below is run on it.
  w = Dialog(hwnd);
  if (f || w == nullptr) return f;
  switch (msg) {
    case WM_CLOSE: {
      // Closing a dialog means its cancel command, unless Cancel is disabled.
      const HWND hwndCancel = GetDlgItem(hwnd, IDCANCEL);
      if (const WND* c = Wnd(hwndCancel); c != nullptr && !c->fEnabled) {
        MessageBeep(0);
        // The close is refused with a beep, and no command is posted.
        return 0;
      }
      PostMessage(hwnd, WM_COMMAND, IDCANCEL, static_cast<LPARAM>(MAKELONG(hwndCancel, BN_CLICKED)));
      return 0;
    }
    case WM_SYSCOMMAND:
      // The low four bits of a system command are not part of its number, so they are masked off
      // before the comparison.
      if ((wParam & 0xFFF0) == SC_CLOSE) PostMessage(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // The system-menu box at the caption's left.
      const int x = static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam)));
      const int y = static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam)));
      // The menu runs its own loop inside this call, so the message is not finished until the menu
      // has closed.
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
      if (LOWORD(static_cast<DWORD>(lParam)) != 0) {
        DlgSetFocus(wParam);
      } else if (const HWND h = NextTabStop(w, w->hwndFocus, wParam != 0)) {
        // With no tab stop to go to, NextTabStop gives 0 and the focus stays where it is.
        DlgSetFocus(h);
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace ui

using namespace ui;

// ---- the queue ---------------------------------------------------------------------------------
BOOL PostMessage(HWND hwnd, UINT msg, WORD wParam, LPARAM lParam) {
  // An hwnd of 0 is accepted: such a message reaches the caller of GetMessage, but DispatchMessage
  // sends it to no window.
  if (hwnd != 0 && !IsWindow(hwnd)) return FALSE;
  MSG m{};
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  s_queue.push_back(m);
  return TRUE;
}

void PostQuitMessage(int nExitCode) {
  s_fQuit = true;
  s_nQuit = nExitCode;
}

LONG SendMessage(HWND hwnd, UINT msg, WORD wParam, LPARAM lParam) {
  WND* w = Wnd(hwnd);
  if (w == nullptr) return 0;
  Invalidate();
  // A handler may run GetMessage itself. It then sees a depth above 0 and skips FreeDestroyed,
  // because callers further up still hold WND pointers.
  ++s_depth;
  LONG l = 0;
  switch (w->kind) {
    case WK_DIALOG: l = DialogProc(w, msg, wParam, lParam); break;
    case WK_BUTTON: l = ButtonProc(w, msg, wParam, lParam); break;
    case WK_EDIT: l = EditProc(w, msg, wParam, lParam); break;
    case WK_STATIC: l = StaticProc(w, msg, wParam, lParam); break;
    case WK_LISTBOX: l = ListProc(w, msg, wParam, lParam); break;
  }
  --s_depth;
  return l;
}

LONG SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT msg, WORD wParam, LPARAM lParam) {
  return SendMessage(GetDlgItem(hDlg, nIDDlgItem), msg, wParam, lParam);
}

BOOL GetMessage(LPMSG lpMsg, HWND hwnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  MSG m{};
  while (true) {
    if (s_depth == 0) FreeDestroyed();
    while (!s_queue.empty()) {
      m = s_queue.front();
      s_queue.pop_front();
      if (m.hwnd != 0 && !IsWindow(m.hwnd)) continue;  // its window is gone
      *lpMsg = m;
      s_fQuitDry = false;
      return m.message == WM_QUIT ? FALSE : TRUE;
    }
    if (s_fQuit) {
      // Cleared, so that one PostQuitMessage ends one loop.
      s_fQuit = false;
      m = MSG{};
      m.message = WM_QUIT;
      m.wParam = static_cast<WORD>(s_nQuit);
      *lpMsg = m;
      s_fQuitDry = false;
      return FALSE;
    }
    // The screen is refreshed only when no message is left, just before the next input is asked
    // for.
    Refresh();
    INPUT in;
    if (!Screen()->NextInput(&in)) {
      m = MSG{};
      m.message = WM_QUIT;
      *lpMsg = m;
      s_fQuitDry = true;
      return FALSE;
    }
    // An input may give no message, such as a click on the empty desktop, so the loop goes round
    // until something is queued.
    Deliver(in);
  }
}

BOOL TranslateMessage(const MSG* lpMsg) {
  if (lpMsg == nullptr || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)) return FALSE;
  const BYTE ch = static_cast<BYTE>((static_cast<uint64_t>(lpMsg->lParam) >> 16) & 0xFF);
  if (ch == 0) return FALSE;
  // Posted to the back of the queue with the same lParam, so the character message still carries
  // the Shift, Ctrl and Alt bits.
  return PostMessage(lpMsg->hwnd, lpMsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch, lpMsg->lParam);
}

LONG DispatchMessage(const MSG* lpMsg) {
  if (lpMsg == nullptr || lpMsg->hwnd == 0) return 0;
  return SendMessage(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

// TRUE means that the message is fully dealt with, dispatch included, so the caller's loop must
// not translate or dispatch it again.
BOOL IsDialogMessage(HWND hDlg, LPMSG lpMsg) {
  WND* d = Dialog(hDlg);
  if (d == nullptr || lpMsg == nullptr) return FALSE;
  if (lpMsg->hwnd != hDlg && DialogOf(lpMsg->hwnd) != d) return FALSE;
  WND* focus = Wnd(d->hwndFocus);
  if (focus != nullptr && focus->hwndParent != hDlg) focus = nullptr;
  switch (lpMsg->message) {
    case WM_KEYDOWN:
      switch (lpMsg->wParam) {
        case VK_TAB:
          if (const HWND h = NextTabStop(d, d->hwndFocus, Shifted(lpMsg->lParam))) DlgSetFocus(h);
          return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
          // Leaves the switch, so the key is translated and dispatched to the control as usual.
          if (WantsArrows(focus)) break;
          if (const HWND h = NextGroupItem(d, d->hwndFocus, lpMsg->wParam == VK_LEFT || lpMsg->wParam == VK_UP)) DlgSetFocus(h);
          return TRUE;
        case VK_RETURN:
          // Enter and Escape are used up on key down and not translated, so no character message
          // follows them.
          PressDefault(d);
          return TRUE;
        case VK_ESCAPE:
          SendCommand(d, IDCANCEL);
          return TRUE;
        default:
          break;
      }
      break;
    case WM_CHAR:
      // Over a button, a plain letter acts as a mnemonic.
      if (focus != nullptr && focus->kind == WK_BUTTON && lpMsg->wParam > ' ') {
        DoMnemonic(d, static_cast<BYTE>(lpMsg->wParam));
        // The letter is used up even if no control has it. A space is not treated as a mnemonic,
        // since its key down already presses the button in ButtonProc.
        return TRUE;
      }
      break;
    case WM_SYSKEYDOWN:
      if (lpMsg->wParam == VK_F4) {
        SendMessage(hDlg, WM_SYSCOMMAND, SC_CLOSE, 0);
        return TRUE;
      }
      // Other Alt keys go on to TranslateMessage, which posts the WM_SYSCHAR handled in the next
      // case.
      break;
    case WM_SYSCHAR:
      if (lpMsg->wParam == ' ') {
        TrackSystemMenu(hDlg);
      } else {
        DoMnemonic(d, static_cast<BYTE>(lpMsg->wParam));
      }
      return TRUE;
    default:
      break;
  }
  // Translation comes first but only queues the character, so the control sees the key down before
  // the WM_CHAR.
  TranslateMessage(lpMsg);
  DispatchMessage(lpMsg);
  return TRUE;
}
