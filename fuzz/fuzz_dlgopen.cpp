// Feeds arbitrary text to the open-file dialog: to the OK command, as the
// text of the name field of a running dialog; to AddExt as a name and a
// file specification; and to FillListBox as a specification. The buffers must
// never be overrun, whatever the text.
//
// Everything happens in a scratch directory made at start and removed at
// exit; texts that could lead out of it (a "..", a path from the root) are
// kept away from the steps that change directory or open files, so no real
// file is ever touched. The input is the name, then a line feed and the
// file specification.
//
// A long run: scripts/fuzz.sh 3600 fuzz_dlgopen
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "dlgopen/dlgopen.h"
#include "platform/window/headless.h"

namespace {

std::string s_strScratch;
HWND s_hBox;            // a bare open-file box for FillListBox
std::string s_strName;  // the text for the OK command
int s_iStep;

void RemoveScratch() {
  std::error_code ec;
  if (!s_strScratch.empty()) std::filesystem::remove_all(s_strScratch, ec);
}

BOOL BareProc(HWND, UINT msg, WORD, LPARAM) { return msg == WM_INITDIALOG; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string strTemplate = (std::filesystem::temp_directory_path() / "zorvi-fuzz-dlgopen-XXXXXX").string();
  if (mkdtemp(strTemplate.data()) == nullptr) abort();
  s_strScratch = std::filesystem::canonical(strTemplate).string();
  atexit(RemoveScratch);
  for (const char* psz : {"a.rvk", "B.RVK", "foo.txt", "Twin.rvk", "twin.rvk", "caf\xC3\xA9.rvk", "\xE6\x97\xA5.rvk",
                          "x.a", "y.b", "sub/c.rvk", "sub/deeper/d.rvk", "dir.rvk/e.txt"}) {
    const std::filesystem::path p = std::filesystem::path(s_strScratch) / psz;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << "x";
  }
  if (chdir(s_strScratch.c_str()) != 0) abort();
  ScreenOpenHeadless(80, 24);
  s_hBox = CreateDialog(0, "DlgOpenBox", 0, BareProc);
  return 0;
}

namespace {

// Whether a text stays inside the scratch directory when used as a path.
bool FStaysInside(std::string_view sz) {
  if (sz.find("..") != std::string_view::npos) return false;
  std::string_view rest = sz;
  if (rest.size() >= 2 && rest[1] == ':') rest.remove_prefix(2);
  return rest.empty() || (rest[0] != '/' && rest[0] != '\\');
}

// The idle hook runs the dialog: the name into the field and Enter, then
// Escape in case the dialog is still open, then an end.
BOOL DriveDialog() {
  switch (s_iStep++) {
    case 0:
      SetWindowText(GetFocus(), s_strName.c_str());
      HeadlessKey(VK_RETURN);
      return TRUE;
    case 1: HeadlessKey(VK_ESCAPE); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb, size_t cb) {
  std::string_view text(reinterpret_cast<const char*>(pb), cb);
  text = text.substr(0, text.find('\0'));
  const size_t iLf = text.find('\n');
  const std::string_view name = text.substr(0, iLf);
  const std::string_view spec = iLf == std::string_view::npos ? std::string_view("*.rvk") : text.substr(iLf + 1);

  // AddExt on buffers of the dialog's size.
  char achName[cchDlgName];
  const size_t cchName = name.size() < sizeof(achName) ? name.size() : sizeof(achName) - 1;
  std::memcpy(achName, name.data(), cchName);
  achName[cchName] = '\0';
  std::string strSpec(spec.substr(0, cchDlgName - 1));
  AddExt(achName, strSpec.c_str());

  if (!FStaysInside(name)) return 0;
  // So must every ';'-separated part of the file specification.
  for (size_t i = 0; i <= spec.size();) {
    const size_t j = spec.find(';', i);
    const std::string_view part = spec.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i);
    size_t k = 0;
    while (k < part.size() && part[k] == ' ') ++k;
    if (!FStaysInside(part.substr(k))) return 0;
    if (j == std::string_view::npos) break;
    i = j + 1;
  }

  // FillListBox on a specification in a buffer of the dialog's size.
  if (chdir(s_strScratch.c_str()) != 0) abort();
  char achSpec[cchDlgName];
  std::memcpy(achSpec, strSpec.c_str(), strSpec.size() + 1);
  FillListBox(s_hBox, achSpec);

  // The OK command of a running dialog, on any length of name.
  if (chdir(s_strScratch.c_str()) != 0) abort();
  s_strName = std::string(name);
  s_iStep = 0;
  SetIdleHook(DriveDialog);
  char achCaller[128] = "";
  DlgOpenFile(0, "Fuzz", MAKELONG(OF_EXIST, DLGOPEN_BEEP_IF_MISSING), strSpec.c_str(), sizeof(achCaller), achCaller);
  SetIdleHook(nullptr);
  if (chdir(s_strScratch.c_str()) != 0) abort();
  return 0;
}
