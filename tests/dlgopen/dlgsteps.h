// Steps that drive the open-file dialog on the headless screen: each runs
// when the dialog waits for input and gets the active dialog; when they are
// used up the idle hook ends the modal loop, so a test never hangs.
#pragma once
#include <functional>
#include <vector>

#include "platform/window/headless.h"
#include "platform/window/ui.h"
#include "platform/window/windows.h"

inline std::vector<std::function<void(HWND)>> s_rgStep;
inline size_t s_iStep;

inline BOOL RunNextStep() {
  if (s_iStep >= s_rgStep.size()) return FALSE;
  s_rgStep[s_iStep++](ui::ActiveDialog());
  return TRUE;
}

inline void SelectAllName(HWND hDlg) { SendDlgItemMessage(hDlg, 101, EM_SETSEL, 0, MAKELONG(0, 0xFFFF)); }

// Replaces the name field's text by typing, as a user who selected it all.
inline void TypeName(HWND hDlg, const char* psz) {
  SetFocus(GetDlgItem(hDlg, 101));
  SelectAllName(hDlg);
  HeadlessKey(VK_DELETE);
  HeadlessType(psz);
}
