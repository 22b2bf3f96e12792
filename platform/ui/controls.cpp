// The controls: static text, push buttons, the single-line edit and the list
// box, each a window procedure over its WND.
#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "platform/text.h"
#include "platform/ui/ui.h"

namespace ui {

namespace {

// An lParam of 0 stands for the empty text, so the messages that use this never read through a
// null pointer.
const char* TextParam(LPARAM lParam) { return lParam != 0 ? reinterpret_cast<const char*>(lParam) : ""; }

// WM_GETTEXT: at most cchMax - 1 characters and the terminator.
LONG CopyText(const std::string& s, WORD cchMax, LPARAM lParam) {
  char* buf = reinterpret_cast<char*>(lParam);
  if (buf == nullptr || cchMax == 0) return 0;
  // One byte is kept for the terminator: a cchMax of 5 and the text "Cancel" give 4, so "Canc" and
  // a 0 byte are stored. The test for 0 above has to come first, because this subtraction is
  // unsigned and would wrap.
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
    case WM_GETTEXT:
      *pl = CopyText(w->text, wParam, lParam);
      return true;
    case WM_GETTEXTLENGTH:
      *pl = static_cast<LONG>(w->text.size());
      return true;
    default:
      // *pl is left alone here, so callers set their result to 0 before the call.
      return false;
  }
}

// The position travels as two signed 16-bit halves. The cast through int16_t brings back negative
// values, which occur when the button is released left of or above the control: -1 is sent as
// 0xFFFF and reads as -1 again.
int MouseX(LPARAM l) { return static_cast<int16_t>(LOWORD(static_cast<DWORD>(l))); }
int MouseY(LPARAM l) { return static_cast<int16_t>(HIWORD(static_cast<DWORD>(l))); }
// Bit 24 is where KeyLParam in message.cpp puts the Shift key, so the two places have to agree.
bool KeyShift(LPARAM l) { return (l & (LPARAM{1} << 24)) != 0; }

}  // namespace

// ---- static text ----------------------------------------------------------------------
LONG StaticProc(WND* w, UINT msg, WORD wParam, LPARAM lParam) {
  LONG l = 0;
  // The returned flag is not needed: for any other message l keeps its 0.
  TextMessage(w, msg, wParam, lParam, &l);
  return l;
}

// ---- push buttons -------------------------------------------------------------------------
LONG ButtonProc(WND* w, UINT msg, WORD wParam, LPARAM lParam) {
  LONG l = 0;
  if (TextMessage(w, msg, wParam, lParam, &l)) return l;
  switch (msg) {
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) PressButton(w);
      return 0;
    case WM_LBUTTONDOWN:
    // The second press of a double click counts like a first one, so a quick double click can
    // press the button twice.
    case WM_LBUTTONDBLCLK:
      if (!w->fEnabled) return 0;
      SetFocusIn(Dialog(w->hwndParent), w->hwnd);
      w->fPressed = true;
      return 0;
    case WM_LBUTTONUP: {
      // A release counts only after a press that began on this button.
      if (!w->fPressed) return 0;
      // Cleared before the position is tested, so that a release outside the button cancels the
      // press and leaves no state behind.
      w->fPressed = false;
      const CELLRECT r = ControlRect(w);
      const int x = MouseX(lParam), y = MouseY(lParam);
      if (x >= 0 && x < r.w && y >= 0 && y < r.h) PressButton(w);  // released over the button
      return 0;
    }
    default:
      return 0;
  }
}

// ---- the single-line edit ----------------------------------------------------------------
namespace {

int TextLen(const WND* w) { return static_cast<int>(w->text.size()); }

// The caret may stand on either side of the anchor. The result is the ordered range from *pa up
// to, but not including, *pb: caret 5 and anchor 2 give 2 and 5. Equal values mean that nothing is
// selected.
void SelRange(const WND* w, int* pa, int* pb) {
  *pa = std::min(w->iCaret, w->iAnchor);
  *pb = std::max(w->iCaret, w->iAnchor);
}

// Keeps the caret inside the shown part of the field.
void ScrollToCaret(WND* w) {
  const CELLRECT r = ControlRect(w);
  const auto cells = TextCells(w->text, false);
  // c becomes the caret's cell. It starts as the cell count, which is the right answer when the
  // caret stands behind the last character and the loop finds no cell for it.
  int c = static_cast<int>(cells.size());
  for (size_t i = 0; i < cells.size(); ++i)
    if (cells[i].iByte >= w->iCaret) {
      c = static_cast<int>(i);
      break;
    }
  const int width = std::max(1, r.w);
  // Scrolls just far enough: with a width of 10 and iScroll 0, a caret in cell 12 gives 12 - 10 +
  // 1 = 3, which puts it in the last shown cell.
  if (c < w->iScroll) w->iScroll = c;
  if (c >= w->iScroll + width) w->iScroll = c - width + 1;
  // Do not leave empty room on the right while text is hidden on the left.
  const int cMax = std::max(0, static_cast<int>(cells.size()) + 1 - width);
  // cMax counts one cell more than the text, for a caret behind it: 12 cells in a width of 10
  // allow a scroll of 3. Lowering iScroll to cMax cannot hide the caret, since c is at most the
  // cell count.
  w->iScroll = std::max(0, std::min(w->iScroll, cMax));
  Invalidate();
}

// The common end of every change to the text. The scroll position is settled first, so that the
// state fits the new text when EN_CHANGE goes out.
void Changed(WND* w) {
  ScrollToCaret(w);
  Notify(w, EN_CHANGE);
}

// Removes the selection and joins caret and anchor at its start; with no selection it changes
// nothing and returns false. It does not call Changed, so the caller does that once, after its
// whole edit.
bool DeleteSel(WND* w) {
  int a, b;
  SelRange(w, &a, &b);
  if (a == b) return false;
  w->text.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
  w->iCaret = w->iAnchor = a;
  return true;
}

// Puts one character in place of the selection, or at the caret if there is none. Both tests run
// before anything is altered, so a refused character leaves text and selection as they were.
void TypeChar(WND* w, BYTE ch) {
  int a, b;
  SelRange(w, &a, &b);
  // The selected characters count as gone: 10 characters with 3 selected give 10 - 3 + 1 = 8, so
  // typing over a selection still works in a field that is full at a limit of 10.
  const int cchAfter = TextLen(w) - (b - a) + 1;
  if (cchAfter > w->cchLimit) return;  // the limit refuses the character
  if (!(w->style & ES_AUTOHSCROLL)) {
    // Without automatic scrolling the text must fit the field.
    std::string s = w->text;
    s.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), 1, static_cast<char>(ch));
    // The comparison includes equality to keep one cell for the caret: a field 10 cells wide takes
    // at most 9 cells of text.
    if (static_cast<int>(TextCells(s, false).size()) >= ControlRect(w).w) return;
  }
  DeleteSel(w);
  // DeleteSel has moved the caret to the start of the removed range, so iCaret is the right place
  // even if the caret stood at the selection's end.
  w->text.insert(w->text.begin() + w->iCaret, static_cast<char>(ch));
  w->iAnchor = ++w->iCaret;
  Changed(w);
}

// Clamps i, so callers may pass one step beyond either end. With fExtend the anchor stays put, and
// the selection runs from it to the new caret.
void MoveCaret(WND* w, int i, bool fExtend) {
  i = std::max(0, std::min(i, TextLen(w)));
  w->iCaret = i;
  if (!fExtend) w->iAnchor = i;
  ScrollToCaret(w);
}

// Turns a cell counted from the field's left edge into a byte index: x 4 with iScroll 3 is cell 7
// of the text. A place behind the text gives the text's end, one before it gives 0.
int ByteAtCell(WND* w, int x) {
  const auto cells = TextCells(w->text, false);
  const int c = x + w->iScroll;
  if (c < 0) return 0;
  if (c >= static_cast<int>(cells.size())) return TextLen(w);
  return cells[static_cast<size_t>(c)].iByte;
}

}  // namespace

// The caret ends up behind the last character, so a text wider than the field is scrolled to its
// end.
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
      // The old positions may lie beyond the new text, so they are reset before Changed uses them.
      // Text set by the program raises EN_CHANGE as typing does.
      w->iCaret = w->iAnchor = 0;
      w->iScroll = 0;
      Changed(w);
      return TRUE;
    case WM_GETTEXT:
      return CopyText(w->text, wParam, lParam);
    case WM_GETTEXTLENGTH:
      return TextLen(w);
    case EM_LIMITTEXT:
      // A wParam of 0 lifts the limit to 65535. Text that is already longer is not cut; the limit
      // is applied in TypeChar.
      w->cchLimit = wParam != 0 ? wParam : 0xFFFF;
      return 0;
    case EM_SETSEL: {
      const int start = static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam)));
      int end = static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam)));
      // An end of -1, or one past the text, means the end of the text, so start 0 with end -1
      // selects everything.
      if (end < 0 || end > TextLen(w)) end = TextLen(w);
      if (start < 0) {
        // A negative start drops the selection and leaves the caret where it is, whatever the end
        // says.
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
      // The start is in the low word and the end in the high word: a selection from 2 to 5 gives
      // 0x00050002.
      return static_cast<LONG>(MAKELONG(static_cast<WORD>(a), static_cast<WORD>(b)));
    }
    case WM_KEYDOWN: {
      if (!w->fEnabled) return 0;
      const bool fShift = KeyShift(lParam);
      int a, b;
      SelRange(w, &a, &b);
      switch (wParam) {
        case VK_LEFT:
          // Without Shift, an arrow key over a selection only collapses it to the side of the
          // arrow: with 2 to 5 selected, Left goes to 2 and Right to 5.
          MoveCaret(w, !fShift && a != b ? a : w->iCaret - 1, fShift);
          break;
        case VK_RIGHT:
          MoveCaret(w, !fShift && a != b ? b : w->iCaret + 1, fShift);
          break;
        case VK_HOME:
          MoveCaret(w, 0, fShift);
          break;
        case VK_END:
          MoveCaret(w, TextLen(w), fShift);
          break;
        case VK_DELETE:
          if (!DeleteSel(w)) {
            // Nothing stands right of the caret, so the text is unchanged and no EN_CHANGE is
            // sent.
            if (w->iCaret >= TextLen(w)) break;
            w->text.erase(static_cast<size_t>(w->iCaret), 1);
          }
          Changed(w);
          break;
        default:
          break;
      }
      return 0;
    }
    case WM_CHAR: {
      if (!w->fEnabled) return 0;
      const BYTE ch = static_cast<BYTE>(wParam);
      // Backspace is handled as a character, while Delete gives no character and is handled as a
      // key above.
      if (ch == 0x08) {
        if (!DeleteSel(w)) {
          if (w->iCaret == 0) return 0;
          // The decrement comes first, so the byte left of the caret goes: caret 3 erases index 2
          // and becomes 2.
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
      // Placed after the focus change, so that the click decides the caret and leaves no
      // selection, whatever the focus change did to them.
      MoveCaret(w, ByteAtCell(w, MouseX(lParam)), false);
      return 0;
    default:
      return 0;
  }
}

// ---- the list box ----------------------------------------------------------------------------
namespace {

// Signed, so that a difference such as Count(w) - rows can fall below 0 and then be clamped.
long Count(const WND* w) { return static_cast<long>(w->items.Size()); }

// A list index in wParam: 0xFFFF is -1.
constexpr LONG kLbErrSpace = -2;  // no room for another item

// Each message gives -1 its own meaning: LB_INSERTSTRING appends, LB_SETCURSEL clears the
// selection, and a search begins at item 0.
long IndexParam(WORD wParam) { return wParam == 0xFFFF ? -1 : static_cast<long>(wParam); }

void ClampTop(WND* w) {
  const long rows = ListRows(w);
  // 25 items in 10 rows allow an iTop of at most 15. The outer max serves lists shorter than their
  // box: 3 items in 10 rows give -7, which becomes 0.
  w->iTop = std::max(0L, std::min(w->iTop, Count(w) - rows));
}

// Scrolls as little as possible: an item above the view becomes its top row, one below it the
// bottom row. With 10 rows and iTop 0, item 12 gives iTop 3.
void ShowItem(WND* w, long i) {
  const long rows = ListRows(w);
  if (i < w->iTop) w->iTop = i;
  if (i >= w->iTop + rows) w->iTop = i - rows + 1;
  ClampTop(w);
}

// Ignores an index out of range, so callers that want the nearest item clamp first. The
// notification comes last, when selection and scroll position are settled, and choosing the
// selected item again sends none.
void Select(WND* w, long i, bool fNotify) {
  if (i < 0 || i >= Count(w)) return;
  const bool fChanged = i != w->iSel;
  w->iSel = i;
  ShowItem(w, i);
  Invalidate();
  if (fNotify && fChanged && (w->style & LBS_NOTIFY)) Notify(w, LBN_SELCHANGE);
}

// The first item after iStart (wrapping) that begins with the text.
long FindPrefix(const WND* w, long iStart, std::string_view prefix) {
  const long n = Count(w);
  if (n == 0) return LB_ERR;
  if (iStart < -1 || iStart >= n) iStart = -1;
  for (long k = 1; k <= n; ++k) {
    // The start item is tried last: with 5 items and iStart 3 the order is 4, 0, 1, 2, 3. An
    // iStart of -1 begins at item 0.
    const long i = (iStart + k) % n;
    const std::string_view item = w->items.At(static_cast<size_t>(i));
    if (item.size() >= prefix.size() && CompareItems(item.substr(0, prefix.size()), prefix) == 0) return i;
  }
  return LB_ERR;
}

LONG Insert(WND* w, long i, std::string_view s) {
  if (i < 0 || i > Count(w)) i = Count(w);
  if (!w->items.Insert(static_cast<size_t>(i), s)) return kLbErrSpace;
  // The selection stays with its item: inserting at 2 while item 4 is selected makes iSel 5. An
  // iSel of -1 is not touched, since i is at least 0 here.
  if (w->iSel >= i) ++w->iSel;
  Invalidate();
  return static_cast<LONG>(i);
}

}  // namespace

LONG ListProc(WND* w, UINT msg, WORD wParam, LPARAM lParam) {
  switch (msg) {
    case LB_ADDSTRING: {
      const std::string_view s = TextParam(lParam);
      return Insert(w, (w->style & LBS_SORT) ? static_cast<long>(w->items.UpperBound(s)) : Count(w), s);
    }
    case LB_INSERTSTRING: {
      const long i = IndexParam(wParam);
      // An index equal to the count is allowed and appends. A larger one is refused here, because
      // Insert would append it too.
      if (i > Count(w)) return LB_ERR;
      return Insert(w, i, TextParam(lParam));
    }
    case LB_DELETESTRING: {
      const long i = IndexParam(wParam);
      if (i < 0 || i >= Count(w)) return LB_ERR;
      w->items.Erase(static_cast<size_t>(i));
      // Deleting the selected item leaves no selection. Deleting one above it lowers the index, so
      // that the same item stays selected.
      if (w->iSel == i) w->iSel = -1;
      else if (w->iSel > i) --w->iSel;
      // The list is shorter now, and the old iTop could leave empty rows at the bottom.
      ClampTop(w);
      Invalidate();
      return static_cast<LONG>(Count(w));
    }
    case LB_RESETCONTENT:
      w->items.Clear();
      w->iSel = -1;
      w->iTop = 0;
      Invalidate();
      return 0;
    case LB_SETCURSEL: {
      // Selecting by the program sends no notification.
      const long i = IndexParam(wParam);
      // An index of -1 is the way to clear the selection, and it too returns LB_ERR.
      if (i < 0 || i >= Count(w)) {
        w->iSel = -1;
        Invalidate();
        return LB_ERR;
      }
      Select(w, i, false);
      return static_cast<LONG>(i);
    }
    case LB_GETCURSEL:
      return w->iSel >= 0 ? static_cast<LONG>(w->iSel) : LB_ERR;
    case LB_GETTEXT: {
      const long i = IndexParam(wParam);
      char* buf = reinterpret_cast<char*>(lParam);
      if (i < 0 || i >= Count(w) || buf == nullptr) return LB_ERR;
      const std::string_view s = w->items.At(static_cast<size_t>(i));
      // The message carries no buffer size, so the caller must provide the item's length, as
      // LB_GETTEXTLEN gives it, plus one byte for the terminator.
      std::memcpy(buf, s.data(), s.size());
      buf[s.size()] = '\0';
      return static_cast<LONG>(s.size());
    }
    case LB_GETTEXTLEN: {
      const long i = IndexParam(wParam);
      if (i < 0 || i >= Count(w)) return LB_ERR;
      return static_cast<LONG>(w->items.At(static_cast<size_t>(i)).size());
    }
    case LB_GETCOUNT:
      return static_cast<LONG>(Count(w));
    case LB_SELECTSTRING: {
      const long i = FindPrefix(w, IndexParam(wParam), TextParam(lParam));
      if (i != LB_ERR) Select(w, i, false);
      return static_cast<LONG>(i);
    }
    case LB_FINDSTRING:
      return static_cast<LONG>(FindPrefix(w, IndexParam(wParam), TextParam(lParam)));
    case LB_DIR:
      return DirAddEntries(w->hwnd, TextParam(lParam), wParam);
    case LB_GETTOPINDEX:
      return static_cast<LONG>(w->iTop);
    case WM_SETREDRAW:
      w->fRedraw = wParam != 0;
      Invalidate();
      return 0;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      LONG l = 0;
      TextMessage(w, msg, wParam, lParam, &l);
      return l;
    }
    case WM_KEYDOWN: {
      if (!w->fEnabled || Count(w) == 0) return 0;
      const long rows = ListRows(w);
      // With nothing selected, the arrow and page keys pick the top shown item instead of moving
      // from one.
      const long iFrom = w->iSel >= 0 ? w->iSel : -1;
      long i = iFrom;
      switch (wParam) {
        case VK_UP:
        case VK_LEFT: i = iFrom < 0 ? w->iTop : iFrom - 1; break;
        case VK_DOWN:
        case VK_RIGHT: i = iFrom < 0 ? w->iTop : iFrom + 1; break;
        // A page is one row less than the box shows, so one item stays in sight: with 10 rows,
        // Page Down from item 4 goes to 13.
        case VK_PRIOR: i = iFrom < 0 ? w->iTop : iFrom - (rows - 1); break;
        case VK_NEXT: i = iFrom < 0 ? w->iTop : iFrom + (rows - 1); break;
        case VK_HOME: i = 0; break;
        case VK_END: i = Count(w) - 1; break;
        default: return 0;
      }
      // Clamped because Select ignores a bad index: Page Down near the end then goes to the last
      // item instead of doing nothing.
      Select(w, std::max(0L, std::min(i, Count(w) - 1)), true);
      return 0;
    }
    case WM_CHAR: {
      // A typed letter selects the next item that begins with it.
      const BYTE ch = static_cast<BYTE>(wParam);
      if (!w->fEnabled || ch < 0x20 || ch == 0x7F) return 0;
      const char c = static_cast<char>(ch);
      // The search starts after the selected item, so typing the same letter again steps through
      // the items that begin with it.
      const long i = FindPrefix(w, w->iSel, std::string_view(&c, 1));
      if (i != LB_ERR) Select(w, i, true);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!w->fEnabled) return 0;
      SetFocusIn(Dialog(w->hwndParent), w->hwnd);
      const LISTGEOM g = ListGeometry(w);
      const CELLRECT r = ControlRect(w);
      // The mouse position is relative to the control, while the list geometry is compared in
      // screen cells.
      const int col = r.x + MouseX(lParam), row = r.y + MouseY(lParam);
      const long rows = ListRows(w);
      if (g.fScroll && col == g.xScroll && row >= g.items.y && row < g.items.y + g.items.h) {
        // The scroll bar: its arrows go a line, its track a page.
        const int yThumb = g.items.h >= 3 ? 1 : 0;
        // At least 1, because it is the divisor for the thumb's place.
        const long cMaxTop = std::max(1L, Count(w) - rows);
        // From a height of 3 on, the first and last rows are arrows and the track lies between
        // them.
        const int hTrack = g.items.h >= 3 ? g.items.h - 2 : g.items.h;
        // For a bar of 10 rows at y 5 and 30 items, hTrack is 8 and cMaxTop 20, so iTop 10 puts
        // the thumb at 5 + 1 + 70 / 20 = 9. A click above it pages up, one below pages down, and
        // one on it does nothing.
        const int yAt = g.items.y + yThumb + static_cast<int>((static_cast<long long>(std::max(0, hTrack - 1)) * w->iTop) / cMaxTop);
        if (g.items.h >= 3 && row == g.items.y) w->iTop -= 1;
        else if (g.items.h >= 3 && row == g.items.y + g.items.h - 1) w->iTop += 1;
        else if (row < yAt) w->iTop -= rows;
        else if (row > yAt) w->iTop += rows;
        ClampTop(w);
        Invalidate();
        return 0;
      }
      if (!g.items.Contains(col, row)) return 0;
      const long i = w->iTop + (row - g.items.y);
      // The rows below the last item hold nothing, so a click there keeps the selection.
      if (i >= Count(w)) return 0;
      Select(w, i, true);
      // Select may already have sent LBN_SELCHANGE, and the program's answer may have destroyed
      // the list, so the handle is looked up again.
      if (msg == WM_LBUTTONDBLCLK && (w->style & LBS_NOTIFY) && Wnd(w->hwnd) != nullptr) Notify(w, LBN_DBLCLK);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // Deliver sends 120 a line with the sign turned: 3 lines down arrive as -360, and iTop grows
      // by 3. The selection does not move.
      const int delta = static_cast<int16_t>(wParam);
      w->iTop -= delta / 120;
      ClampTop(w);
      Invalidate();
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace ui
