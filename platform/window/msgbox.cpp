// Message boxes: lines of text over an OK button, centred on the screen,
// modal to their owner; and the beep.
#include <algorithm>

#include "platform/window/ui.h"

namespace ui {

namespace {

// Lays a message box out as a dialog: centred lines of text over an OK
// button, as wide as the text needs and the screen allows.
struct MSGBOXLAYOUT {
  // The items in rgItems point into the strings of rgLines, and t points at rgItems, so the whole
  // struct has to stay in place, unchanged, until the dialog has been run.
  std::vector<std::string> rgLines;
  std::vector<DLGITEMTEMPLATE> rgItems;
  DLGTEMPLATE t{};
};

void LayoutMessageBox(MSGBOXLAYOUT& m, const char* pszText, const char* pszCaption) {
  int cols = 0, rows = 0;
  Screen()->Size(&cols, &rows);
  // The wrap width leaves 8 columns of the screen free and stays within 10 to 60: 80 columns give
  // 60, 40 give 32, and 15 give the floor of 10.
  const int cchWrap = std::max(10, std::min(60, cols - 8));
  std::string_view text = pszText != nullptr ? pszText : "";
  // Split at line ends, then wrap long lines by their shown width.
  while (true) {
    const size_t n = text.find('\n');
    std::string_view line = text.substr(0, n);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The body runs once even for an empty line, so blank lines in the text, and a null text,
    // still yield a row.
    do {
      const auto cells = TextCells(line, false);
      if (static_cast<int>(cells.size()) <= cchWrap) {
        m.rgLines.emplace_back(line);
        break;
      }
      // This is the byte offset of the first cell that does not fit, since one byte may be shown
      // as several cells and the two counts can differ.
      size_t cut = static_cast<size_t>(cells[static_cast<size_t>(cchWrap)].iByte);
      const size_t space = line.substr(0, cut).rfind(' ');
      // The break goes after the last space that fits, which stays on the upper line. At width 10,
      // "hello brave world" becomes "hello ", "brave " and "world". A word with no such space is
      // cut at the width.
      if (space != std::string_view::npos && space > 0) cut = space + 1;
      m.rgLines.emplace_back(line.substr(0, cut));
      line.remove_prefix(cut);
    } while (!line.empty());
    if (n == std::string_view::npos) break;
    text.remove_prefix(n + 1);
  }
  int cchMax = 0;
  for (const auto& line : m.rgLines) cchMax = std::max(cchMax, static_cast<int>(TextCells(line, false).size()));
  const int cchCaption = static_cast<int>(TextCells(pszCaption, false).size()) + 6;
  const int cw = std::max({cchMax, cchCaption, 10}) + 4;
  const int cLines = static_cast<int>(m.rgLines.size());
  // Items are made once rgLines is complete, because adding a line could move the strings and
  // leave earlier c_str() pointers dangling. Positions count 4 units to a column and 8 to a row.
  for (int i = 0; i < cLines; ++i)
    m.rgItems.push_back(DLGITEMTEMPLATE{-1, DLGC_STATIC, WS_CHILD | WS_VISIBLE | SS_CENTER | kSsNoPrefix, 8,
                                        static_cast<int16_t>(8 * (1 + i)), static_cast<int16_t>(4 * (cw - 4)), 8,
                                        m.rgLines[static_cast<size_t>(i)].c_str()});
  // The button is 8 columns wide, with a blank row between it and the text. In a box 24 columns
  // wide it starts at column 8, which is 32 units.
  m.rgItems.push_back(
      DLGITEMTEMPLATE{IDOK, DLGC_BUTTON, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON,
                      static_cast<int16_t>(4 * ((cw - 8) / 2)), static_cast<int16_t>(8 * (cLines + 2)), 32, 8, "OK"});
  m.t = DLGTEMPLATE{"",
                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                    0,
                    0,
                    static_cast<int16_t>(4 * cw),
                    static_cast<int16_t>(8 * (cLines + 4)),
                    pszCaption,
                    nullptr,
                    0,
                    m.rgItems.data(),
                    static_cast<int16_t>(m.rgItems.size())};
}

BOOL MessageBoxDlgProc(HWND hDlg, UINT msg, WORD wParam, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  // Cancelling ends the box with IDOK as well, since there is no other answer to give.
  if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
    EndDialog(hDlg, IDOK);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

}  // namespace ui

using namespace ui;

namespace {
MESSAGEBOXHOOK s_pfnMessageBoxHook = nullptr;
}  // namespace

void SetMessageBoxHook(MESSAGEBOXHOOK pfn) { s_pfnMessageBoxHook = pfn; }

int MessageBox(HWND hwndOwner, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  // The hook sees the caller's own arguments, before a null caption is replaced, and the box is
  // still shown afterwards.
  if (s_pfnMessageBoxHook) s_pfnMessageBoxHook(hwndOwner, lpText, lpCaption, uType);
  MSGBOXLAYOUT m;
  LayoutMessageBox(m, lpText, lpCaption != nullptr ? lpCaption : "Error");
  const WND* owner = DialogOf(hwndOwner);
  const int n = RunModal(&m.t, owner != nullptr ? owner->hInst : 0, hwndOwner, MessageBoxDlgProc, true);
  return n == IDOK ? IDOK : 0;
}

void MessageBeep(UINT uType) { Screen()->Beep(); }
