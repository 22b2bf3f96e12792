// The single-line edit: a caret and a selection in its text, typing,
// deleting and scrolling the text through the field.
#include <algorithm>

#include "platform/kernel/text.h"
#include "platform/window/ui.h"

namespace ui {

namespace {

int TextLen(const WND* w) { return static_cast<int>(w->text.size()); }

// The selection is the half-open byte range from *pa to *pb. Caret and anchor may stand in either
// order, and equal ends mean nothing is selected.
void SelRange(const WND* w, int* pa, int* pb) {
  *pa = std::min(w->iCaret, w->iAnchor);
  *pb = std::max(w->iCaret, w->iAnchor);
}

// Keeps the caret inside the shown part of the field.
void ScrollToCaret(WND* w) {
  const CELLRECT r = ControlRect(w);
  // Caret and anchor count bytes but iScroll counts cells, so the caret is first turned into a
  // cell index; past the last cell it stays at the cell count.
  const auto cells = TextCells(w->text, false);
  int c = static_cast<int>(cells.size());
  for (size_t i = 0; i < cells.size(); ++i)
    if (cells[i].iByte >= w->iCaret) {
      c = static_cast<int>(i);
      break;
    }
  const int width = std::max(1, r.w);
  if (c < w->iScroll) w->iScroll = c;
  // Puts the caret in the last column: with width 10, iScroll 0 and c = 12, iScroll becomes 3 and
  // the caret shows in column 9.
  if (c >= w->iScroll + width) w->iScroll = c - width + 1;
  // Do not leave empty room on the right while text is hidden on the left.
  const int cMax = std::max(0, static_cast<int>(cells.size()) + 1 - width);
  // The extra cell in cMax is the caret's place after the last character. Text cut to 5 cells in a
  // field of 10 gives cMax 0, so an old scroll of 3 goes back to 0.
  w->iScroll = std::max(0, std::min(w->iScroll, cMax));
  Invalidate();
}

void Changed(WND* w) {
  ScrollToCaret(w);
  Notify(w, EN_CHANGE);
}

// False means nothing was selected, and Delete and Backspace then remove a single character. The
// caller must call Changed, so typing over a selection sends one EN_CHANGE, not two.
bool DeleteSel(WND* w) {
  int a, b;
  SelRange(w, &a, &b);
  if (a == b) return false;
  w->text.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
  w->iCaret = w->iAnchor = a;
  return true;
}

void TypeChar(WND* w, BYTE ch) {
  int a, b;
  SelRange(w, &a, &b);
  // Counts the selection as already gone: 10 characters with 3 selected make 8, so typing over a
  // selection works even at the limit.
  const int cchAfter = TextLen(w) - (b - a) + 1;
  if (cchAfter > w->cchLimit) return;  // the limit refuses the character
  if (!(w->style & ES_AUTOHSCROLL)) {
    // Without automatic scrolling the text must fit the field.
    std::string s = w->text;
    s.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), 1, static_cast<char>(ch));
    // Measured on a copy, so a refusal leaves text and selection alone. The >= keeps a cell free
    // for the caret: a field of 10 takes 9 cells.
    if (static_cast<int>(TextCells(s, false).size()) >= ControlRect(w).w) return;
  }
  DeleteSel(w);
  w->text.insert(w->text.begin() + w->iCaret, static_cast<char>(ch));
  w->iAnchor = ++w->iCaret;
  Changed(w);
}

// Clamps i, so the arrow keys can pass iCaret - 1 or iCaret + 1 at the ends. The anchor stays
// behind only when extending.
void MoveCaret(WND* w, int i, bool fExtend) {
  i = std::max(0, std::min(i, TextLen(w)));
  w->iCaret = i;
  if (!fExtend) w->iAnchor = i;
  ScrollToCaret(w);
}

int ByteAtCell(WND* w, int x) {
  const auto cells = TextCells(w->text, false);
  const int c = x + w->iScroll;
  if (c < 0) return 0;
  if (c >= static_cast<int>(cells.size())) return TextLen(w);
  return cells[static_cast<size_t>(c)].iByte;
}

}  // namespace

void EditSelectAll(WND* w) {
  w->iAnchor = 0;
  w->iCaret = TextLen(w);
  ScrollToCaret(w);
}

LONG EditProc(WND* w, UINT msg, WORD wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETTEXT:
      // The field's limit binds what is typed, not what the program sets.
      w->text = TextParam(lParam);
      // The old positions may lie beyond the new text, so they are reset before Changed scrolls
      // and notifies.
      w->iCaret = w->iAnchor = 0;
      w->iScroll = 0;
      Changed(w);
      return TRUE;
    case WM_GETTEXT: return CopyText(w->text, wParam, lParam);
    case WM_GETTEXTLENGTH: return TextLen(w);
    case EM_LIMITTEXT: w->cchLimit = wParam != 0 ? wParam : 0xFFFF; return 0;
    case EM_SETSEL: {
      // Read as signed words, so 0xFFFF is -1: an end of -1 means the end of the text, and a
      // negative start drops the selection and ignores end.
      const int start = static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam)));
      int end = static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam)));
      if (end < 0 || end > TextLen(w)) end = TextLen(w);
      if (start < 0) {
        w->iAnchor = w->iCaret;  // no selection
      } else {
        w->iAnchor = std::min(start, TextLen(w));
        w->iCaret = end;
      }
      ScrollToCaret(w);
      return TRUE;
    }
    case EM_GETSEL: {
      int a, b;
      SelRange(w, &a, &b);
      return static_cast<LONG>(MAKELONG(static_cast<WORD>(a), static_cast<WORD>(b)));
    }
    case WM_KEYDOWN: {
      if (!w->fEnabled) return 0;
      const bool fShift = KeyShifted(lParam);
      int a, b;
      SelRange(w, &a, &b);
      switch (wParam) {
        // Without Shift, an arrow key collapses a selection to its edge: with 2 to 5 selected,
        // Left goes to 2 and Right to 5.
        case VK_LEFT: MoveCaret(w, !fShift && a != b ? a : w->iCaret - 1, fShift); break;
        case VK_RIGHT: MoveCaret(w, !fShift && a != b ? b : w->iCaret + 1, fShift); break;
        case VK_HOME: MoveCaret(w, 0, fShift); break;
        case VK_END: MoveCaret(w, TextLen(w), fShift); break;
        case VK_DELETE:
          if (!DeleteSel(w)) {
            // At the end of the text there is nothing to delete, and leaving here skips Changed,
            // so no EN_CHANGE is sent.
            if (w->iCaret >= TextLen(w)) break;
            w->text.erase(static_cast<size_t>(w->iCaret), 1);
          }
          Changed(w);
          break;
        default: break;
      }
      return 0;
    }
    case WM_CHAR: {
      if (!w->fEnabled) return 0;
      const BYTE ch = static_cast<BYTE>(wParam);
      if (ch == 0x08) {
        if (!DeleteSel(w)) {
          if (w->iCaret == 0) return 0;
          w->text.erase(static_cast<size_t>(--w->iCaret), 1);
          w->iAnchor = w->iCaret;
        }
        Changed(w);
      } else if (ch >= 0x20 && ch != 0x7F) {
        TypeChar(w, ch);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!w->fEnabled) return 0;
      SetFocusIn(Dialog(w->hwndParent), w->hwnd);
      MoveCaret(w, ByteAtCell(w, MouseX(lParam)), false);
      return 0;
    default: return 0;
  }
}

}  // namespace ui
