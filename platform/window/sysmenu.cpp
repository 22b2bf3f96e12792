// The system menu: its items, and its own loop, which takes the screen's
// input until an item is chosen or the menu is closed.
#include <algorithm>

#include "platform/kernel/text.h"
#include "platform/window/ui.h"

namespace ui {

namespace {
MENUSTATE s_menu;
}  // namespace

MENUSTATE& Menu() { return s_menu; }

// "Close" and then the items the program appended.
std::vector<SYSMENUITEM> MenuItems(const WND* dlg) {
  std::vector<SYSMENUITEM> items;
  // Close is at index 0 and the program's items follow from 1. Painting, sizing and the loop all
  // use this list, so their indexes agree.
  items.push_back(SYSMENUITEM{SC_CLOSE, "&Close"});
  items.insert(items.end(), dlg->rgSysMenu.begin(), dlg->rgSysMenu.end());
  return items;
}

// Below the caption's left end, as wide as the longest item.
CELLRECT MenuRect(const WND* dlg) {
  const CELLRECT rd = DialogRect(dlg);
  size_t cchMax = 0;
  for (const auto& item : MenuItems(dlg)) {
    size_t cch = TextCells(item.text, true).size();
    if (item.id == SC_CLOSE) cch += 8;  // room for "Alt+F4"
    cchMax = std::max(cchMax, cch);
  }
  // The 4 extra columns are the two frame lines and a blank beside each; the 2 extra rows are the
  // frame. With two appended items the menu is 5 rows high.
  return CELLRECT{rd.x, rd.y + 1, static_cast<int>(cchMax) + 4, static_cast<int>(MenuItems(dlg).size()) + 2};
}

// ---- the system menu's loop ----------------------------------------------------------------
void TrackSystemMenu(HWND hDlg) {
  WND* d = Dialog(hDlg);
  if (d == nullptr || !(d->style & WS_SYSMENU)) return;
  Menu() = MENUSTATE{hDlg, 0};
  Invalidate();
  UINT idChosen = 0;
  bool fDone = false;
  while (!fDone) {
    // The dialog is looked up again in each round rather than keeping the pointer, and the menu
    // ends if it is gone.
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
        // Up and Down wrap round: with 3 items, Up from 0 gives (0 + 3 - 1) % 3 = 2. Close is in
        // the list, so n is at least 1.
        if (in.vk == VK_UP)
          iSel = (iSel + n - 1) % n;
        else if (in.vk == VK_DOWN)
          iSel = (iSel + 1) % n;
        else if (in.vk == VK_HOME)
          iSel = 0;
        else if (in.vk == VK_END)
          iSel = n - 1;
        else if (in.vk == VK_RETURN)
          idChosen = items[static_cast<size_t>(iSel)].id, fDone = true;
        else if (in.vk == VK_ESCAPE || in.vk == VK_MENU || (in.vk == VK_F4 && (in.mods & KM_ALT))) {
          // Alt+F4 chooses Close, while Escape and Alt alone leave without choosing anything.
          if (in.vk == VK_F4) idChosen = SC_CLOSE;
          fDone = true;
        } else if (in.vk == VK_SPACE && (in.mods & KM_ALT)) {
          fDone = true;
        } else if (in.vk < 0x80 && CharOfKey(in.vk, 0) != 0) {
          // A key that stands for a character is handled as that character, so it falls through to
          // the mnemonic search below.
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
        // The first match wins. An item with a mnemonic answers to that alone, not to its first
        // letter. A character of 0 matches nothing, which keeps it from choosing an item with
        // empty text.
        for (int i = 0; i < n && !fDone; ++i) {
          const std::string& text = items[static_cast<size_t>(i)].text;
          const BYTE m = Mnemonic(text);
          const BYTE first = text.empty() ? 0 : Cp1252Upper(static_cast<BYTE>(text[0]));
          if (up != 0 && (m != 0 ? m == up : first == up)) idChosen = items[static_cast<size_t>(i)].id, fDone = true;
        }
        break;
      }
      case INPUT::CLICK:
      case INPUT::DBLCLICK: {
        const CELLRECT r = MenuRect(d);
        // The frame's top row is taken off: with the menu at row 5, a click on row 6 is item 0.
        const int i = in.row - r.y - 1;
        if (r.Contains(in.col, in.row) && i >= 0 && i < n) idChosen = items[static_cast<size_t>(i)].id;
        // A click outside closes the menu without a choice, and one on the top or bottom frame row
        // leaves it open.
        if (!r.Contains(in.col, in.row) || (i >= 0 && i < n)) fDone = true;
        break;
      }
      default: break;
    }
    Invalidate();
  }
  // The menu is cleared before the command is sent, as the handler may run a message loop of its
  // own, which would otherwise still paint the menu.
  Menu() = MENUSTATE{};
  Invalidate();
  if (idChosen != 0 && Dialog(hDlg) != nullptr) SendMessage(hDlg, WM_SYSCOMMAND, static_cast<WORD>(idChosen), 0);
}

}  // namespace ui

using namespace ui;

// ---- the program's items ---------------------------------------------------------------------
HMENU GetSystemMenu(HWND hwnd, BOOL bRevert) {
  WND* d = Dialog(hwnd);
  if (d == nullptr || !(d->style & WS_SYSMENU)) return 0;
  // Reverting drops the program's items, leaving Close, and returns no handle.
  if (bRevert) {
    d->rgSysMenu.clear();
    return 0;
  }
  // The menu's handle is the dialog's own handle, which AppendMenu turns back into the dialog.
  return static_cast<HMENU>(hwnd);
}

BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT uIDNewItem, LPCSTR lpNewItem) {
  WND* d = Dialog(static_cast<HWND>(hMenu));
  if (d == nullptr || !(d->style & WS_SYSMENU) || uFlags != MF_STRING || lpNewItem == nullptr) return FALSE;
  d->rgSysMenu.push_back(SYSMENUITEM{uIDNewItem, lpNewItem});
  return TRUE;
}
