// Painting dialogs, their controls and the open system menu into the cell
// grid. Every text is shown through TextCells, which makes control bytes
// visible as VisibleText does, so no control byte of a caption, a file name
// or a list item reaches a screen.
#include <algorithm>

#include "platform/window/ui.h"

namespace ui {

namespace {

// Cells outside the clip or the grid are dropped here, so the painters can pass positions that run
// off an edge without checking them first.
void Put(GRID& g, const CELLRECT& clip, int col, int row, char32_t ch, CELLLOOK look, bool fUnderline = false) {
  if (!clip.Contains(col, row) || col < 0 || row < 0 || col >= g.cols || row >= g.rows) return;
  g.At(col, row) = CELL{ch, look, fUnderline};
}

void Fill(GRID& g, const CELLRECT& r, CELLLOOK look) {
  for (int row = r.y; row < r.y + r.h; ++row)
    for (int col = r.x; col < r.x + r.w; ++col) Put(g, r, col, row, U' ', look);
}

void Box(GRID& g, const CELLRECT& r, CELLLOOK look) {
  // Below two columns or rows the opposite edges would fall on the same cells, so no frame is
  // drawn.
  if (r.w < 2 || r.h < 2) return;
  const int x2 = r.x + r.w - 1, y2 = r.y + r.h - 1;
  for (int col = r.x + 1; col < x2; ++col) {
    Put(g, r, col, r.y, U'─', look);
    Put(g, r, col, y2, U'─', look);
  }
  for (int row = r.y + 1; row < y2; ++row) {
    Put(g, r, r.x, row, U'│', look);
    Put(g, r, x2, row, U'│', look);
  }
  Put(g, r, r.x, r.y, U'┌', look);
  Put(g, r, x2, r.y, U'┐', look);
  Put(g, r, r.x, y2, U'└', look);
  Put(g, r, x2, y2, U'┘', look);
}

// Draws cells of text from column col, skipping the first iSkip cells.
void Text(GRID& g, const CELLRECT& clip, int col, int row, const std::vector<TEXTCELL>& rg, CELLLOOK look,
          size_t iSkip = 0) {
  for (size_t i = iSkip; i < rg.size(); ++i, ++col) Put(g, clip, col, row, rg[i].ch, look, rg[i].fUnderline);
}

// Text wider than its room gets 0, so it starts at the left edge and is clipped on the right. A
// width of 10 gives 3 for 4 cells and 0 for 12.
int Centre(int width, size_t cch) { return std::max(0, (width - static_cast<int>(cch)) / 2); }

void PaintStatic(GRID& g, const WND* w) {
  const CELLRECT r = ControlRect(w);
  const CELLLOOK look = w->fEnabled ? LOOK_NORMAL : LOOK_DISABLED;
  Fill(g, r, LOOK_NORMAL);
  const auto rg = TextCells(w->text, !(w->style & kSsNoPrefix));
  // The static's type is a number in the low four bits of the style, not a flag, so it is masked
  // out and compared whole.
  const int col = (w->style & 0x0F) == SS_CENTER ? r.x + Centre(r.w, rg.size()) : r.x;
  Text(g, r, col, r.y, rg, look);
}

void PaintButton(GRID& g, const WND* w, HWND hwndFocus) {
  const CELLRECT r = ControlRect(w);
  Fill(g, r, LOOK_NORMAL);
  // While the focus is on something other than a button, or nowhere, IsDefButton decides which
  // button is marked.
  const WND* focus = Wnd(hwndFocus);
  // The focused push button acts as the default one while it has the focus.
  const bool fDefault = focus != nullptr && IsButton(focus) ? focus == w : IsDefButton(w);
  const CELLLOOK look = !w->fEnabled ? LOOK_DISABLED : (w->hwnd == hwndFocus ? LOOK_BUTTON_FOCUS : LOOK_BUTTON);
  // Text goes on the middle row, or the upper of the two middle rows when the height is even: row
  // 1 for heights 3 and 4.
  const int row = r.y + (r.h - 1) / 2;
  const CELLRECT line{r.x, row, r.w, 1};
  Fill(g, line, look);
  const auto rg = TextCells(w->text, true);
  // Brackets mark the button ('<' '>' the default one) where the text
  // leaves room for them.
  CELLRECT inner = line;
  // Two cells must be free for the brackets, and the text is then centred between them. "OK" on a
  // button 8 wide has 6 cells inside and starts 2 in, giving "[  OK  ]".
  if (static_cast<int>(rg.size()) <= r.w - 2) {
    Put(g, line, r.x, row, fDefault ? U'<' : U'[', look);
    Put(g, line, r.x + r.w - 1, row, fDefault ? U'>' : U']', look);
    inner = CELLRECT{r.x + 1, row, r.w - 2, 1};
  }
  Text(g, inner, inner.x + Centre(inner.w, rg.size()), row, rg, look);
}

// Turns a byte offset in the text into a cell index by taking the first cell at or after that
// byte. An offset at the end of the text gives the index just past the last cell.
int CaretCell(const std::vector<TEXTCELL>& rg, int iByte) {
  for (size_t i = 0; i < rg.size(); ++i)
    if (rg[i].iByte >= iByte) return static_cast<int>(i);
  return static_cast<int>(rg.size());
}

void PaintEdit(GRID& g, WND* w, bool fFocus) {
  const CELLRECT r = ControlRect(w);
  Fill(g, r, LOOK_NORMAL);
  const int row = r.y + (r.h - 1) / 2;
  const CELLRECT line{r.x, row, r.w, 1};
  const CELLLOOK look = w->fEnabled ? LOOK_EDIT : LOOK_DISABLED;
  Fill(g, line, look);
  const auto rg = TextCells(w->text, false);
  // The caret may lie on either side of the anchor, so the two are sorted. The selection includes
  // the lower offset but not the upper one, and is empty when they are equal.
  const int iSelMin = std::min(w->iCaret, w->iAnchor), iSelMax = std::max(w->iCaret, w->iAnchor);
  int col = r.x;
  // iScroll counts cells, not bytes, as it indexes rg directly.
  for (size_t i = static_cast<size_t>(std::max(0, w->iScroll)); i < rg.size(); ++i, ++col) {
    const bool fSel = fFocus && rg[i].iByte >= iSelMin && rg[i].iByte < iSelMax;
    Put(g, line, col, row, rg[i].ch, fSel ? LOOK_EDIT_SELECTED : look);
  }
  if (fFocus) {
    const int xCaret = r.x + CaretCell(rg, w->iCaret) - w->iScroll;
    // A caret scrolled out of view sets no cursor, and the -1 that PaintAll stored then stands.
    // With iScroll 5, a caret at cell 7 shows in the third column.
    if (line.Contains(xCaret, row)) g.xCursor = xCaret, g.yCursor = row;
  }
}

void PaintList(GRID& g, WND* w, bool fFocus) {
  const CELLRECT r = ControlRect(w);
  Fill(g, r, LOOK_LIST);
  if (w->style & WS_BORDER) Box(g, r, LOOK_FRAME);
  const LISTGEOM geom = ListGeometry(w);
  const long cItems = static_cast<long>(w->items.Size());
  const long rows = std::max(1, geom.items.h);
  // Painting also corrects the stored scroll position, so a list that has shrunk does not show
  // empty rows below its end. With 20 items and 5 rows iTop is at most 15; with 3 items it becomes
  // 0.
  w->iTop = std::max(0L, std::min(w->iTop, cItems - rows));
  for (long k = 0; k < geom.items.h; ++k) {
    const long i = w->iTop + k;
    if (i >= cItems) break;
    CELLLOOK look = LOOK_LIST;
    // Being disabled wins over being selected, so a disabled list does not show its selection.
    if (!w->fEnabled)
      look = LOOK_DISABLED;
    else if (i == w->iSel)
      look = fFocus ? LOOK_LIST_SELECTED : LOOK_LIST_SELECTED_NOFOCUS;
    const int row = geom.items.y + static_cast<int>(k);
    const CELLRECT line{geom.items.x, row, geom.items.w, 1};
    Fill(g, line, look);
    Text(g, line, line.x, row, TextCells(w->items.At(static_cast<size_t>(i)), false), look);
  }
  if (geom.fScroll) {
    const CELLRECT bar{geom.xScroll, geom.items.y, 1, geom.items.h};
    for (int row = bar.y; row < bar.y + bar.h; ++row) Put(g, bar, bar.x, row, U'░', LOOK_SCROLLBAR);
    int yTrack = bar.y, hTrack = bar.h;
    // The arrows need two rows and the thumb at least one more. A shorter bar is all track.
    if (bar.h >= 3) {
      Put(g, bar, bar.x, bar.y, U'▲', LOOK_SCROLLBAR);
      Put(g, bar, bar.x, bar.y + bar.h - 1, U'▼', LOOK_SCROLLBAR);
      yTrack += 1, hTrack -= 2;
    }
    if (hTrack > 0) {
      // At least 1, because it is the divisor for the thumb's place.
      const long cMaxTop = std::max(1L, cItems - rows);
      // The thumb moves over hTrack - 1 steps as iTop goes from 0 to cMaxTop. With a track of 8
      // rows and cMaxTop 10, iTop 5 gives 7 * 5 / 10 = 3, and iTop 10 gives 7, the last row.
      const int yThumb = yTrack + static_cast<int>((static_cast<long long>(hTrack - 1) * w->iTop) / cMaxTop);
      Put(g, bar, bar.x, yThumb, U'█', LOOK_SCROLLBAR);
    }
  }
}

void PaintDialog(GRID& g, const GRID& prev, const WND* dlg, bool fActive) {
  const CELLRECT r = DialogRect(dlg);
  Fill(g, r, LOOK_NORMAL);
  Box(g, r, LOOK_FRAME);
  // WS_CAPTION is made of more than one bit, so all of them must be set; a plain border alone does
  // not count. The bar is painted over the frame's top line.
  if ((dlg->style & WS_CAPTION) == WS_CAPTION) {
    const CELLLOOK look = fActive ? LOOK_CAPTION : LOOK_CAPTION_INACTIVE;
    const CELLRECT bar{r.x, r.y, r.w, 1};
    Fill(g, bar, look);
    int x = r.x;
    if (dlg->style & WS_SYSMENU) {
      Put(g, bar, x, r.y, U'[', look);
      Put(g, bar, x + 1, r.y, U'-', look);
      Put(g, bar, x + 2, r.y, U']', look);
      x += 3;
    }
    const auto rg = TextCells(dlg->text, false);
    // One blank cell is kept on either side of the caption text. In a dialog 24 wide with the menu
    // box, the room starts at column 4 and is 19 cells wide.
    const CELLRECT room{x + 1, r.y, std::max(0, r.x + r.w - x - 2), 1};
    Text(g, room, room.x + Centre(room.w, rg.size()), r.y, rg, look);
  }
  // In an inactive dialog no control counts as focused, so none shows focus colours or places the
  // cursor.
  const WND* focus = fActive ? FocusedControl(dlg) : nullptr;
  const HWND hwndFocus = focus != nullptr ? focus->hwnd : 0;
  for (HWND h : dlg->rgChildren) {
    WND* c = Wnd(h);
    if (c == nullptr || !c->fVisible) continue;
    switch (c->kind) {
      case WK_STATIC: PaintStatic(g, c); break;
      case WK_BUTTON: PaintButton(g, c, hwndFocus); break;
      case WK_EDIT: PaintEdit(g, c, h == hwndFocus); break;
      case WK_LISTBOX: PaintList(g, c, h == hwndFocus); break;
      case WK_DIALOG: break;
    }
  }
  // A control whose redrawing is turned off keeps what it showed.
  if (prev.cols == g.cols && prev.rows == g.rows) {
    // This runs after the controls are painted, so the old cells replace the new ones. After a
    // change of screen size the old grid no longer lines up, and the fresh painting stands.
    for (HWND h : dlg->rgChildren) {
      const WND* c = Wnd(h);
      if (c == nullptr || c->fRedraw || !c->fVisible) continue;
      const CELLRECT rc = ControlRect(c);
      // These cells are written without Put, so the rectangle is cut to the grid here.
      for (int row = std::max(0, rc.y); row < std::min(g.rows, rc.y + rc.h); ++row)
        for (int col = std::max(0, rc.x); col < std::min(g.cols, rc.x + rc.w); ++col)
          g.At(col, row) = prev.cells[static_cast<size_t>(row) * prev.cols + col];
    }
  }
}

void PaintMenu(GRID& g, const WND* dlg) {
  const CELLRECT r = MenuRect(dlg);
  Fill(g, r, LOOK_MENU);
  Box(g, r, LOOK_MENU);
  const auto items = MenuItems(dlg);
  for (size_t i = 0; i < items.size(); ++i) {
    // Item i lies i + 1 rows below the menu's top, and TrackSystemMenu relies on the same rule to
    // find the item under a click.
    const int row = r.y + 1 + static_cast<int>(i);
    const CELLLOOK look = static_cast<int>(i) == Menu().iSel ? LOOK_MENU_SELECTED : LOOK_MENU;
    const CELLRECT line{r.x + 1, row, r.w - 2, 1};
    Fill(g, line, look);
    Text(g, line, line.x + 1, row, TextCells(items[i].text, true), look);
    if (items[i].id == SC_CLOSE) {
      static const std::vector<TEXTCELL> s_rgHint = TextCells("Alt+F4", false);
      // The hint ends one cell before the right edge of the line. MenuRect allows 8 cells for it,
      // which leaves a gap of at least two after the item's text.
      Text(g, line, line.x + line.w - 1 - static_cast<int>(s_rgHint.size()), row, s_rgHint, look);
    }
  }
}

}  // namespace

void PaintAll(GRID& g) {
  int cols = 0, rows = 0;
  Screen()->Size(&cols, &rows);
  // The old grid is copied before it is resized and cleared, because PaintDialog takes the cells
  // of controls with redrawing off from it.
  const GRID prev = g;
  g.cols = cols, g.rows = rows;
  g.cells.assign(static_cast<size_t>(cols) * rows, CELL{});
  g.xCursor = g.yCursor = -1;
  const HWND hwndActive = ActiveDialog();
  // Later dialogs paint over earlier ones, so the order of this list decides which one appears on
  // top.
  for (HWND h : ZOrder()) {
    const WND* dlg = Dialog(h);
    if (dlg != nullptr && dlg->fVisible) PaintDialog(g, prev, dlg, h == hwndActive);
  }
  // The menu goes last so that it covers the dialogs, and it takes back any cursor that a focused
  // edit field has set.
  if (const WND* dlg = Dialog(Menu().hwnd)) {
    PaintMenu(g, dlg);
    g.xCursor = g.yCursor = -1;
  }
}

}  // namespace ui
