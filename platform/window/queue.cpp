// The message queue: posted messages and the quit message, messages sent
// straight to a window's procedure, and GetMessage, which waits on the
// screen for input while the queue is empty.
#include <deque>

#include "platform/window/ui.h"

namespace ui {

namespace {

std::deque<MSG> s_queue;
bool s_fQuit = false;
int s_nQuit = 0;
bool s_fQuitDry = false;
// While this is above zero, window procedures further up the stack may still hold WND pointers, so
// GetMessage must not free destroyed windows.
int s_depth = 0;  // message handling under way (SendMessage nesting)

}  // namespace

// s_depth is left alone, because SendMessage calls still on the stack count it down themselves as
// they return.
void ResetMessages() {
  s_queue.clear();
  s_fQuit = false;
  s_nQuit = 0;
  s_fQuitDry = false;
  ResetCapture();
}

bool QuitFromDryInput() { return s_fQuitDry; }

}  // namespace ui

using namespace ui;

BOOL PostMessage(HWND hwnd, UINT msg, WORD wParam, LPARAM lParam) {
  // A message for window 0 is accepted: GetMessage returns it, but DispatchMessage sends it
  // nowhere.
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
  // Quitting is a flag and not a queue entry, so messages still waiting, even ones posted later,
  // are delivered first.
  s_fQuit = true;
  s_nQuit = nExitCode;
}

LONG SendMessage(HWND hwnd, UINT msg, WORD wParam, LPARAM lParam) {
  WND* w = Wnd(hwnd);
  if (w == nullptr) return 0;
  // Any message may change what a window shows, so the grid is marked for painting whatever the
  // message is.
  Invalidate();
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
      // The window may have been destroyed between posting and now, so it is checked a second
      // time.
      if (m.hwnd != 0 && !IsWindow(m.hwnd)) continue;  // its window is gone
      *lpMsg = m;
      s_fQuitDry = false;
      return m.message == WM_QUIT ? FALSE : TRUE;
    }
    if (s_fQuit) {
      // Clearing the flag makes each request to quit end just one message loop.
      s_fQuit = false;
      m = MSG{};
      m.message = WM_QUIT;
      m.wParam = static_cast<WORD>(s_nQuit);
      *lpMsg = m;
      s_fQuitDry = false;
      return FALSE;
    }
    Refresh();
    INPUT in;
    if (!Screen()->NextInput(&in)) {
      m = MSG{};
      m.message = WM_QUIT;
      *lpMsg = m;
      // This tells a quit caused by the end of input from one the program asked for. The next
      // message returned otherwise clears it.
      s_fQuitDry = true;
      return FALSE;
    }
    // Input is not returned directly; the loop goes round and takes whatever delivering it has put
    // in the queue.
    DeliverInput(in);
  }
}

LONG DispatchMessage(const MSG* lpMsg) {
  if (lpMsg == nullptr || lpMsg->hwnd == 0) return 0;
  return SendMessage(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}
