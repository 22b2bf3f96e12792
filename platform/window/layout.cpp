// Layout: where dialogs and controls stand on the cell grid, from the
// dialog units of their templates.
#include <algorithm>
#include <cmath>

#include "platform/window/ui.h"

namespace ui {

// Four dialog units make a column and eight a row; where the screen is wider
// than 80 columns, columns grow with it, so that wide text shows more.
namespace {

double ColumnScale() {
  int cols = 0, rows = 0;
  Screen()->Size(&cols, &rows);
  return std::max(1.0, cols / 80.0);
}
int UnitsToCols(int u) { return static_cast<int>(std::floor(u * ColumnScale() / 4.0 + 0.5)); }
int UnitsToRows(int u) { return static_cast<int>(std::floor(u / 8.0 + 0.5)); }

}  // namespace

CELLRECT DialogRect(const WND* dlg) {
  int cols = 0, rows = 0;
  Screen()->Size(&cols, &rows);
  CELLRECT r;
  r.w = std::max(1, UnitsToCols(dlg->cx)) + 2;
  r.h = std::max(1, UnitsToRows(dlg->cy)) + 2;
  if (dlg->fCentred) {
    r.x = (cols - r.w) / 2;
    r.y = (rows - r.h) / 2;
  } else if (const WND* owner = Dialog(dlg->hwndOwner)) {
    const CELLRECT rc = ClientRect(owner);
    r.x = rc.x + UnitsToCols(dlg->x);
    r.y = rc.y + UnitsToRows(dlg->y);
  } else {
    r.x = UnitsToCols(dlg->x);
    r.y = UnitsToRows(dlg->y);
  }
  // Keep the dialog on the screen as far as it fits.
  r.x = std::max(0, std::min(r.x, cols - r.w));
  r.y = std::max(0, std::min(r.y, rows - r.h));
  return r;
}

CELLRECT ClientRect(const WND* dlg) {
  CELLRECT r = DialogRect(dlg);
  return CELLRECT{r.x + 1, r.y + 1, r.w - 2, r.h - 2};
}

CELLRECT ControlRect(const WND* ctl) {
  const WND* dlg = Dialog(ctl->hwndParent);
  if (dlg == nullptr) return {};
  const CELLRECT rc = ClientRect(dlg);
  const int left = UnitsToCols(ctl->x), right = UnitsToCols(ctl->x + ctl->cx);
  const int top = UnitsToRows(ctl->y), bottom = UnitsToRows(ctl->y + ctl->cy);
  return CELLRECT{rc.x + left, rc.y + top, std::max(1, right - left), std::max(1, bottom - top)};
}

LISTGEOM ListGeometry(const WND* w) {
  LISTGEOM g;
  CELLRECT r = ControlRect(w);
  if ((w->style & WS_BORDER) && r.w >= 3 && r.h >= 3) r = CELLRECT{r.x + 1, r.y + 1, r.w - 2, r.h - 2};
  g.items = r;
  if ((w->style & WS_VSCROLL) && static_cast<long>(w->items.Size()) > r.h && r.w >= 2) {
    g.fScroll = true;
    g.xScroll = r.x + r.w - 1;
    g.items.w -= 1;
  }
  return g;
}

int ListRows(const WND* w) { return std::max(1, ListGeometry(w).items.h); }

}  // namespace ui
