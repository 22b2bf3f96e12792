// The inside of the dialog layer: windows and controls, the list-box item
// store, layout and painting on the cell grid, the queue and the system menu.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/display.h"
#include "platform/window/user.h"

namespace ui {

// ---- list-box items (items.cpp) ----------------------------------------------------
// Items live in one text arena; their order is kept in blocks of arena
// offsets, so that an insert in the middle of a long sorted list moves at
// most one block, and the index of a block is found from running counts.
class ItemList {
 public:
  size_t Size() const { return m_cItems; }
  std::string_view At(size_t i) const;
  bool Insert(size_t i, std::string_view s);  // false when the store is full
  void Erase(size_t i);
  void Clear();
  // The index after the last item not greater than s (items are in order).
  size_t UpperBound(std::string_view s) const;

 private:
  static constexpr size_t kBlockMax = 1024;
  void Locate(size_t i, size_t* piBlock, size_t* piInBlock) const;
  void Invalidate(size_t iBlock) const;
  std::string_view Text(uint32_t off) const;

  std::string m_arena;
  std::vector<std::vector<uint32_t>> m_blocks;
  mutable std::vector<size_t> m_starts;  // index of each block's first item
  mutable size_t m_cValid = 0;           // m_starts[0, m_cValid) are right
  size_t m_cItems = 0;
};

// Case-insensitive order of list items, as the platform sorts them.
int CompareItems(std::string_view a, std::string_view b);

// ---- windows (window.cpp) --------------------------------------------------------
enum WNDKIND : uint8_t { WK_DIALOG, WK_BUTTON, WK_EDIT, WK_STATIC, WK_LISTBOX };

struct SYSMENUITEM {
  UINT id;
  std::string text;
};

struct WND {
  HWND hwnd = 0;
  WNDKIND kind = WK_DIALOG;
  HWND hwndParent = 0;  // a control's dialog
  HWND hwndOwner = 0;   // a dialog's owner
  int16_t id = 0;
  DWORD style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::string text;                      // caption or control text
  bool fEnabled = true;
  bool fVisible = false;
  bool fRedraw = true;
  HINSTANCE hInst = 0;

  // dialogs
  DLGPROC pfnDlg = nullptr;
  std::vector<HWND> rgChildren;
  HWND hwndFocus = 0;  // the control that has or had the focus
  bool fModal = false;
  bool fEnded = false;
  int nResult = 0;
  bool fCentred = false;  // placed in the middle of the screen (message boxes)
  std::vector<SYSMENUITEM> rgSysMenu;

  // push buttons
  bool fPressed = false;

  // edits: byte positions in text
  int iCaret = 0, iAnchor = 0;
  int cchLimit = 30000;
  int iScroll = 0;  // first cell shown

  // list boxes
  ItemList items;
  long iSel = -1;
  long iTop = 0;
};

WND* Wnd(HWND hwnd);
WND* Dialog(HWND hwnd);       // the dialog, or nullptr when hwnd is none
WND* DialogOf(HWND hwnd);     // the dialog itself or a control's dialog
std::vector<HWND>& ZOrder();  // dialogs from the bottom to the top
HWND ActiveDialog();          // the topmost shown, enabled dialog
// A dialog and its controls from a template, sent WM_INITDIALOG and given
// its first focus; 0 when the dialog destroyed itself meanwhile.
HWND CreateFromTemplate(const DLGTEMPLATE* t, HINSTANCE hInst, HWND hwndOwner, DLGPROC pfn, bool fModal, bool fCentred);
// Forgets every window, every queued message and what was painted.
void ResetWindows();
void FreeDestroyed();  // frees destroyed windows once nothing holds them

// ---- the focus (focus.cpp) ----------------------------------------------------------
bool IsFocusable(const WND* w);       // a control that can take the focus now
WND* FocusedControl(const WND* dlg);  // the control of dlg that has the focus, or nullptr
// Moves the focus to a control as the dialog manager does: an edit gets its
// whole text selected.
void DlgSetFocus(HWND hwnd);
void SetFocusIn(WND* dlg, HWND hwnd);  // the focus to a control, nothing selected

// ---- modal dialogs (dialog.cpp) ---------------------------------------------------------
// Runs a modal dialog from a template; gives EndDialog's result, 0 when the
// quit message ended it, -1 when it could not be made.
int RunModal(const DLGTEMPLATE* t, HINSTANCE hInst, HWND hwndOwner, DLGPROC pfn, bool fCentred);

// ---- window procedures ---------------------------------------------------------------
// The controls' (control.cpp, button.cpp, edit.cpp, listbox.cpp) and the
// dialog's own (dlgproc.cpp).
LONG StaticProc(WND* w, UINT msg, WORD wParam, LPARAM lParam);
LONG ButtonProc(WND* w, UINT msg, WORD wParam, LPARAM lParam);
LONG EditProc(WND* w, UINT msg, WORD wParam, LPARAM lParam);
LONG ListProc(WND* w, UINT msg, WORD wParam, LPARAM lParam);
LONG DialogProc(WND* w, UINT msg, WORD wParam, LPARAM lParam);

// ---- what controls share (control.cpp) -------------------------------------------------
// A static whose text shows '&' as itself rather than marking a mnemonic.
constexpr DWORD kSsNoPrefix = 0x0080;
const char* TextParam(LPARAM lParam);  // the text an lParam carries; "" for none
// WM_GETTEXT: at most cchMax - 1 characters and the terminator.
LONG CopyText(const std::string& s, WORD cchMax, LPARAM lParam);
// The text messages every control answers alike: true, with the result in
// *pl, when msg is one of them.
bool TextMessage(WND* w, UINT msg, WORD wParam, LPARAM lParam, LONG* pl);
void Notify(WND* ctl, WORD code);  // WM_COMMAND to the control's dialog

// ---- push buttons (button.cpp) and edits (edit.cpp) ------------------------------------
bool IsButton(const WND* w);     // a push button
bool IsDefButton(const WND* w);  // a default push button (by style)
HWND DefaultButton(WND* dlg);
void PressButton(WND* btn);  // the button's command
void EditSelectAll(WND* w);

// ---- the dialog manager (dlgkeys.cpp) ----------------------------------------------------
// The next control with WS_TABSTOP that can take the focus, after (or
// with fPrev before) hwndFrom, going round; 0 when there is none.
HWND NextTabStop(const WND* dlg, HWND hwndFrom, bool fPrev);

// ---- the queue (queue.cpp) --------------------------------------------------------------
void ResetMessages();     // no message queued, no quit pending, no capture
bool QuitFromDryInput();  // the last quit message came from input that ran dry

// ---- keyboard and mouse messages (input.cpp) --------------------------------------------
// Keyboard messages carry the typed character in bits 16-23 of lParam (where
// the platform has the scan code), the shift and control keys in bits 24 and
// 25, and the Alt key in bit 29, the platform's context code.
constexpr LPARAM kKeyShift = LPARAM{1} << 24;
constexpr LPARAM kKeyCtrl = LPARAM{1} << 25;
constexpr LPARAM kKeyAlt = LPARAM{1} << 29;
inline bool KeyShifted(LPARAM l) { return (l & kKeyShift) != 0; }
// Mouse messages carry the cell in the window: the column in the low word
// of lParam, the row in the high word.
inline int MouseX(LPARAM l) { return static_cast<int16_t>(LOWORD(static_cast<DWORD>(l))); }
inline int MouseY(LPARAM l) { return static_cast<int16_t>(HIWORD(static_cast<DWORD>(l))); }
// The character a key gives, when the input did not say.
BYTE CharOfKey(WORD vk, UINT mods);
// Turns one input of the screen into messages in the queue.
void DeliverInput(const INPUT& in);
void ReleaseCapture(HWND hwnd);  // a destroyed window no longer holds the mouse
void ResetCapture();             // no window holds the mouse

// ---- layout: dialog units to cells (layout.cpp) ------------------------------------
struct CELLRECT {
  int x = 0, y = 0, w = 0, h = 0;
  bool Contains(int col, int row) const { return col >= x && col < x + w && row >= y && row < y + h; }
};
CELLRECT DialogRect(const WND* dlg);   // the whole dialog, frame included
CELLRECT ClientRect(const WND* dlg);   // inside the frame
CELLRECT ControlRect(const WND* ctl);  // a control on the screen
// Inside a list box's border: the item rows and whether a scroll bar shows.
struct LISTGEOM {
  CELLRECT items;
  bool fScroll = false;
  int xScroll = 0;
};
LISTGEOM ListGeometry(const WND* w);
int ListRows(const WND* w);

// ---- text as cells (textcells.cpp) ------------------------------------------------
struct TEXTCELL {
  char32_t ch;
  bool fUnderline;
  int iByte;  // the byte of the text it shows
};
// Windows-1252 text as the cells that show it, every control character made
// visible; with fPrefix, '&' marks the next character as a mnemonic and
// "&&" shows one '&'.
std::vector<TEXTCELL> TextCells(std::string_view cp1252, bool fPrefix);
// The mnemonic letter of a text, upper-cased, or 0.
BYTE Mnemonic(std::string_view cp1252);

// ---- painting (paint.cpp) and the painted grid (refresh.cpp) ---------------------------
// Paints every shown dialog, and the open menu, into the grid.
void PaintAll(GRID& g);
void Invalidate();  // something changed: paint before the next wait
// Paints, when something changed, and presents the grid.
void Refresh();
void ResetGrid();  // nothing painted yet

// ---- the system menu (sysmenu.cpp) ------------------------------------------------------
struct MENUSTATE {
  HWND hwnd = 0;  // the dialog whose menu is open, or 0
  int iSel = 0;
};
MENUSTATE& Menu();  // the open menu
CELLRECT MenuRect(const WND* dlg);
std::vector<SYSMENUITEM> MenuItems(const WND* dlg);
// Runs the system menu of a dialog until an item is chosen or it is closed.
void TrackSystemMenu(HWND hDlg);

}  // namespace ui
