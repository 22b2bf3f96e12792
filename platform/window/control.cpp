// What every control shares: the messages that set and read its text, and
// its notifications to its dialog; and the static text control, which
// answers nothing more.
#include <algorithm>
#include <cstring>

#include "platform/window/ui.h"

namespace ui {

const char* TextParam(LPARAM lParam) { return lParam != 0 ? reinterpret_cast<const char*>(lParam) : ""; }

// WM_GETTEXT: at most cchMax - 1 characters and the terminator.
LONG CopyText(const std::string& s, WORD cchMax, LPARAM lParam) {
  char* buf = reinterpret_cast<char*>(lParam);
  if (buf == nullptr || cchMax == 0) return 0;
  const size_t cch = std::min(s.size(), static_cast<size_t>(cchMax) - 1);
  std::memcpy(buf, s.data(), cch);
  buf[cch] = '\0';
  return static_cast<LONG>(cch);
}

// The text messages every control answers alike.
bool TextMessage(WND* w, UINT msg, WORD wParam, LPARAM lParam, LONG* pl) {
  switch (msg) {
    case WM_SETTEXT:
      w->text = TextParam(lParam);
      Invalidate();
      *pl = TRUE;
      return true;
    case WM_GETTEXT: *pl = CopyText(w->text, wParam, lParam); return true;
    case WM_GETTEXTLENGTH: *pl = static_cast<LONG>(w->text.size()); return true;
    default: return false;
  }
}

void Notify(WND* ctl, WORD code) {
  SendMessage(ctl->hwndParent, WM_COMMAND, static_cast<WORD>(ctl->id), static_cast<LPARAM>(MAKELONG(ctl->hwnd, code)));
}

// ---- static text ----------------------------------------------------------------------
LONG StaticProc(WND* w, UINT msg, WORD wParam, LPARAM lParam) {
  LONG l = 0;
  TextMessage(w, msg, wParam, lParam, &l);
  return l;
}

}  // namespace ui
