// Shared pieces of the dialog-layer tests: a headless screen per test, a
// dialog procedure that records what reaches it, and a small test dialog.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/headless.h"
#include "platform/window/windows.h"

namespace uitest {

struct EVENT {
  UINT msg;
  WORD wParam;
  WORD code;  // HIWORD(lParam): the notification of a WM_COMMAND
  bool operator==(const EVENT&) const = default;
};

inline std::vector<EVENT>& Log() {
  static std::vector<EVENT> s_log;
  return s_log;
}

// Records commands, system commands, WM_CLOSE and WM_DESTROY; handles only
// WM_INITDIALOG, so the platform's default handling runs for the rest.
inline BOOL RecordingProc(HWND, UINT msg, WORD wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_CLOSE:
    case WM_DESTROY: Log().push_back(EVENT{msg, wParam, HIWORD(static_cast<DWORD>(lParam))}); return FALSE;
    default: return FALSE;
  }
}

inline std::vector<WORD> Commands() {
  std::vector<WORD> ids;
  for (const EVENT& e : Log())
    if (e.msg == WM_COMMAND) ids.push_back(e.wParam);
  return ids;
}

// Runs a modeless dialog's message loop until the queued input runs dry.
inline void Pump(HWND hDlg) {
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0)) {
    if (!IsDialogMessage(hDlg, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
}

// A dialog with a label, an edit, a list and four buttons in two groups.
constexpr int16_t ID_EDIT = 10, ID_LIST = 11, ID_APPLY = 12, ID_SKIP = 13;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
inline constexpr DLGITEMTEMPLATE rgTestItems[] = {
    {-1, DLGC_STATIC, kChild | SS_LEFT, 4, 4, 30, 8, "&Name:"},
    {ID_EDIT, DLGC_EDIT, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 40, 4, 80, 8, ""},
    {ID_LIST, DLGC_LISTBOX, kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_GROUP | LBS_NOTIFY, 4, 16, 60, 48, ""},
    {ID_APPLY, DLGC_BUTTON, kChild | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 80, 24, 40, 8, "&Apply"},
    {ID_SKIP, DLGC_BUTTON, kChild | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, 80, 32, 40, 8, "&Skip"},
    {IDOK, DLGC_BUTTON, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 80, 40, 40, 8, "OK"},
    {IDCANCEL, DLGC_BUTTON, kChild | WS_TABSTOP | BS_PUSHBUTTON, 80, 48, 40, 8, "Cancel"},
};
inline constexpr DLGTEMPLATE kTestDlg = {"Test",
                                         WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                                         4,
                                         8,
                                         140,
                                         72,
                                         "Test",
                                         nullptr,
                                         0,
                                         rgTestItems,
                                         static_cast<int16_t>(sizeof rgTestItems / sizeof rgTestItems[0])};

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScreenOpenHeadless(80, 24);
    SetIdleHook(nullptr);
    Log().clear();
  }
  void TearDown() override {
    SetIdleHook(nullptr);
    ScreenClose();
  }
  static std::string Screen() { return HeadlessScreenText(); }
  // The screen cell where a control's text starts.
  static bool Find(const std::string& text, int* pcol, int* prow) {
    const auto rows = HeadlessRows();
    for (size_t r = 0; r < rows.size(); ++r) {
      const size_t i = rows[r].find(text);
      if (i == std::string::npos) continue;
      // Columns count characters, not UTF-8 bytes.
      int col = 0;
      for (size_t k = 0; k < i; ++k)
        if ((static_cast<unsigned char>(rows[r][k]) & 0xC0) != 0x80) ++col;
      *pcol = col, *prow = static_cast<int>(r);
      return true;
    }
    return false;
  }
};

}  // namespace uitest
