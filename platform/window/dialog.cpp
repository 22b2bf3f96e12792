// Dialogs from templates: modeless ones, and modal ones with their nested
// message loops; EndDialog.
#include "platform/window/ui.h"

namespace ui {

// The modal loop: the owner is disabled while it runs; it ends with
// EndDialog, with the dialog's destruction, or with the quit message, which
// it posts again so that the loops around it end as well.
int RunModal(const DLGTEMPLATE* t, HINSTANCE hInst, HWND hwndOwnerIn, DLGPROC pfn, bool fCentred) {
  WND* owner = DialogOf(hwndOwnerIn);
  const HWND hwndOwner = owner != nullptr ? owner->hwnd : 0;
  const bool fDisabled = owner != nullptr && owner->fEnabled;
  if (fDisabled) EnableWindow(hwndOwner, FALSE);
  const HWND hDlg = CreateFromTemplate(t, hInst, hwndOwner, pfn, true, fCentred);
  int nResult = -1;
  if (WND* d = Dialog(hDlg)) {
    d->fVisible = true;
    Invalidate();
    MSG msg;
    while (Dialog(hDlg) != nullptr && !Dialog(hDlg)->fEnded) {
      if (!GetMessage(&msg, 0, 0, 0)) {
        if (!QuitFromDryInput()) PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (!IsDialogMessage(hDlg, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
    d = Dialog(hDlg);
    nResult = d != nullptr && d->fEnded ? d->nResult : 0;
  }
  if (fDisabled && Dialog(hwndOwner) != nullptr) EnableWindow(hwndOwner, TRUE);
  if (Dialog(hDlg) != nullptr) DestroyWindow(hDlg);
  return nResult;
}

}  // namespace ui

using namespace ui;

HWND CreateDialog(HINSTANCE hInst, LPCSTR lpTemplateName, HWND hwndOwner, DLGPROC lpDialogFunc) {
  const DLGTEMPLATE* t = FindDialogTemplate(hInst, lpTemplateName);
  if (t == nullptr) return 0;
  return CreateFromTemplate(t, hInst, hwndOwner, lpDialogFunc, false, false);
}

int DialogBox(HINSTANCE hInst, LPCSTR lpTemplateName, HWND hwndOwner, DLGPROC lpDialogFunc) {
  const DLGTEMPLATE* t = FindDialogTemplate(hInst, lpTemplateName);
  if (t == nullptr) return -1;
  return RunModal(t, hInst, hwndOwner, lpDialogFunc, false);
}

HWND CreateDialogIndirect(HINSTANCE hInst, const DLGTEMPLATE* lpTemplate, HWND hwndOwner, DLGPROC lpDialogFunc) {
  if (lpTemplate == nullptr) return 0;
  return CreateFromTemplate(lpTemplate, hInst, hwndOwner, lpDialogFunc, false, false);
}

int DialogBoxIndirect(HINSTANCE hInst, const DLGTEMPLATE* lpTemplate, HWND hwndOwner, DLGPROC lpDialogFunc) {
  if (lpTemplate == nullptr) return -1;
  return RunModal(lpTemplate, hInst, hwndOwner, lpDialogFunc, false);
}

void EndDialog(HWND hDlg, int nResult) {
  WND* d = Dialog(hDlg);
  if (d == nullptr) return;
  d->fEnded = true;
  d->nResult = nResult;
  if (!d->fModal) d->fVisible = false;
  Invalidate();
}
