// The list box: items kept in order (sorted with LBS_SORT), a selection,
// a top item and a scroll bar; keys, typed letters, clicks and the wheel.
#include <algorithm>
#include <cstring>

#include "platform/window/files/files.h"
#include "platform/window/ui.h"

namespace ui {

namespace {

// Runs a list box as a message handler over three pieces of state in its WND: the item store, the
// selection iSel (-1 for none) and the top item iTop. ListProc turns each message into an index; a
// valid selection then goes through Select, which scrolls the item into view, asks for a repaint
// and, for user input only, tells the parent. Code that changes the item count or moves iTop must
// finish with ClampTop wherever the old top could now lie past the end. Rows come from the layout
// on each call, so they follow the screen size.
long Count(const WND* w) { return static_cast<long>(w->items.Size()); }

// A list index in wParam: 0xFFFF is -1.
constexpr LONG kLbErrSpace = -2;  // no room for another item

long IndexParam(WORD wParam) { return wParam == 0xFFFF ? -1 : static_cast<long>(wParam); }

// The outer max matters for short lists: with 3 items in 4 rows the inner result is -1 and becomes
// 0. With 10 items in 4 rows, a top of 8 becomes 6, which leaves no blank rows at the end.
void ClampTop(WND* w) {
  const long rows = ListRows(w);
  w->iTop = std::max(0L, std::min(w->iTop, Count(w) - rows));
}

// Scrolls no further than needed: with 4 rows and top 0, item 5 gives top 2, so it lands on the
// last row.
void ShowItem(WND* w, long i) {
  const long rows = ListRows(w);
  if (i < w->iTop) w->iTop = i;
  if (i >= w->iTop + rows) w->iTop = i - rows + 1;
  ClampTop(w);
}

void Select(WND* w, long i, bool fNotify) {
  if (i < 0 || i >= Count(w)) return;
  const bool fChanged = i != w->iSel;
  w->iSel = i;
  ShowItem(w, i);
  Invalidate();
  // Comes last, so that the parent finds the new selection in place; choosing the selected item
  // again scrolls to it but sends nothing.
  if (fNotify && fChanged && (w->style & LBS_NOTIFY)) Notify(w, LBN_SELCHANGE);
}

// The first item after iStart (wrapping) that begins with the text.
long FindPrefix(const WND* w, long iStart, std::string_view prefix) {
  const long n = Count(w);
  if (n == 0) return LB_ERR;
  if (iStart < -1 || iStart >= n) iStart = -1;
  for (long k = 1; k <= n; ++k) {
    // With 5 items and a start of 3 the order is 4, 0, 1, 2, 3: the start itself is tried last. A
    // start of -1 begins at item 0.
    const long i = (iStart + k) % n;
    const std::string_view item = w->items.At(static_cast<size_t>(i));
    if (item.size() >= prefix.size() && CompareItems(item.substr(0, prefix.size()), prefix) == 0) return i;
  }
  return LB_ERR;
}

LONG Insert(WND* w, long i, std::string_view s) {
  if (i < 0 || i > Count(w)) i = Count(w);
  if (!w->items.Insert(static_cast<size_t>(i), s)) return kLbErrSpace;
  // Keeps the same item selected: with item 2 selected, an insertion at 1 or 2 makes it 3. No
  // selection (-1) stays as it is, since i is never negative here.
  if (w->iSel >= i) ++w->iSel;
  Invalidate();
  return static_cast<LONG>(i);
}

}  // namespace

LONG ListProc(WND* w, UINT msg, WORD wParam, LPARAM lParam) {
  switch (msg) {
    case LB_ADDSTRING: {
      const std::string_view s = TextParam(lParam);
      // UpperBound puts a new item after its equals; its binary search relies on the items being
      // in order already.
      return Insert(w, (w->style & LBS_SORT) ? static_cast<long>(w->items.UpperBound(s)) : Count(w), s);
    }
    case LB_INSERTSTRING: {
      const long i = IndexParam(wParam);
      if (i > Count(w)) return LB_ERR;
      // An index of -1 passes the test above and makes Insert append; this message does not sort,
      // even with LBS_SORT.
      return Insert(w, i, TextParam(lParam));
    }
    case LB_DELETESTRING: {
      const long i = IndexParam(wParam);
      if (i < 0 || i >= Count(w)) return LB_ERR;
      w->items.Erase(static_cast<size_t>(i));
      if (w->iSel == i)
        w->iSel = -1;
      else if (w->iSel > i)
        --w->iSel;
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
      // An index of -1 is how a program clears the selection, and it too gets LB_ERR.
      if (i < 0 || i >= Count(w)) {
        w->iSel = -1;
        Invalidate();
        return LB_ERR;
      }
      Select(w, i, false);
      return static_cast<LONG>(i);
    }
    case LB_GETCURSEL: return w->iSel >= 0 ? static_cast<LONG>(w->iSel) : LB_ERR;
    case LB_GETTEXT: {
      const long i = IndexParam(wParam);
      char* buf = reinterpret_cast<char*>(lParam);
      if (i < 0 || i >= Count(w) || buf == nullptr) return LB_ERR;
      const std::string_view s = w->items.At(static_cast<size_t>(i));
      // The caller's buffer must hold the text's length plus one byte for the terminator, which
      // the store does not keep.
      std::memcpy(buf, s.data(), s.size());
      buf[s.size()] = '\0';
      return static_cast<LONG>(s.size());
    }
    case LB_GETTEXTLEN: {
      const long i = IndexParam(wParam);
      if (i < 0 || i >= Count(w)) return LB_ERR;
      return static_cast<LONG>(w->items.At(static_cast<size_t>(i)).size());
    }
    case LB_GETCOUNT: return static_cast<LONG>(Count(w));
    case LB_SELECTSTRING: {
      const long i = FindPrefix(w, IndexParam(wParam), TextParam(lParam));
      if (i != LB_ERR) Select(w, i, false);
      return static_cast<LONG>(i);
    }
    case LB_FINDSTRING: return static_cast<LONG>(FindPrefix(w, IndexParam(wParam), TextParam(lParam)));
    case LB_DIR: return DirAddEntries(w->hwnd, TextParam(lParam), wParam);
    case LB_GETTOPINDEX: return static_cast<LONG>(w->iTop);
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
      const long iFrom = w->iSel >= 0 ? w->iSel : -1;
      long i = iFrom;
      switch (wParam) {
        case VK_UP:
        // With nothing selected, an arrow or page key picks the top visible item instead of
        // moving.
        case VK_LEFT: i = iFrom < 0 ? w->iTop : iFrom - 1; break;
        case VK_DOWN:
        case VK_RIGHT: i = iFrom < 0 ? w->iTop : iFrom + 1; break;
        // A page keeps one row in common: with 10 rows, item 20 goes to 11.
        case VK_PRIOR: i = iFrom < 0 ? w->iTop : iFrom - (rows - 1); break;
        case VK_NEXT: i = iFrom < 0 ? w->iTop : iFrom + (rows - 1); break;
        case VK_HOME: i = 0; break;
        case VK_END: i = Count(w) - 1; break;
        default: return 0;
      }
      Select(w, std::max(0L, std::min(i, Count(w) - 1)), true);
      return 0;
    }
    case WM_CHAR: {
      // A typed letter selects the next item that begins with it.
      const BYTE ch = static_cast<BYTE>(wParam);
      if (!w->fEnabled || ch < 0x20 || ch == 0x7F) return 0;
      const char c = static_cast<char>(ch);
      // Starting after the selection lets a repeated letter step through the matching items and
      // wrap round.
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
      // The message's position is relative to the control, while the rectangles are in screen
      // cells.
      const int col = r.x + MouseX(lParam), row = r.y + MouseY(lParam);
      const long rows = ListRows(w);
      if (g.fScroll && col == g.xScroll && row >= g.items.y && row < g.items.y + g.items.h) {
        // The scroll bar: its arrows go a line, its track a page.
        const int yThumb = g.items.h >= 3 ? 1 : 0;
        // Kept at 1 or more because it divides below.
        const long cMaxTop = std::max(1L, Count(w) - rows);
        const int hTrack = g.items.h >= 3 ? g.items.h - 2 : g.items.h;
        // The thumb's row, in proportion to iTop: with 25 items in 10 rows the track is 8 high and
        // the last top 15, so a top of 7 gives 7 * 7 / 15 = 3 rows down the track. A click on the
        // thumb itself scrolls nothing.
        const int yAt = g.items.y + yThumb +
                        static_cast<int>((static_cast<long long>(std::max(0, hTrack - 1)) * w->iTop) / cMaxTop);
        if (g.items.h >= 3 && row == g.items.y)
          w->iTop -= 1;
        else if (g.items.h >= 3 && row == g.items.y + g.items.h - 1)
          w->iTop += 1;
        else if (row < yAt)
          w->iTop -= rows;
        else if (row > yAt)
          w->iTop += rows;
        ClampTop(w);
        Invalidate();
        return 0;
      }
      if (!g.items.Contains(col, row)) return 0;
      const long i = w->iTop + (row - g.items.y);
      // A click on the blank rows below the last item leaves the selection alone.
      if (i >= Count(w)) return 0;
      Select(w, i, true);
      if (msg == WM_LBUTTONDBLCLK && (w->style & LBS_NOTIFY) && Wnd(w->hwnd) != nullptr) Notify(w, LBN_DBLCLK);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      const int delta = static_cast<int16_t>(wParam);
      // A delta of -360, three notches towards the user, moves the top down 3 items; the selection
      // stays, even if it scrolls out of view.
      w->iTop -= delta / 120;
      ClampTop(w);
      Invalidate();
      return 0;
    }
    default: return 0;
  }
}

}  // namespace ui
