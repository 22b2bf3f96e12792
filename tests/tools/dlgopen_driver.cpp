// A test-only program: runs the open-file dialog in the terminal it is
// started in, as the viewer calls it, and prints the result and the chosen
// name once the terminal is restored.
//   dlgopen_driver [SPEC [RESULT-FILE]]
// SPEC is the default specification ("*.rvk"); the line "result=N path=P"
// also goes to RESULT-FILE when one is given.
#include <cstdio>
#include <string>

#include "dlgopen/dlgopen.h"
#include "platform/kernel/text.h"
#include "platform/window/screen.h"

int main(int argc, char** argv) {
  const char* pszSpec = argc > 1 ? argv[1] : "*.rvk";
  if (!ScreenOpenTerminal()) {
    std::fprintf(stderr, "dlgopen_driver: standard input and output must be a terminal\n");
    return 2;
  }
  char szBuf[128] = "";
  const int16_t nResult = DlgOpenFile(0, "Open Animation File", 0x00094000, pszSpec, 127, szBuf);
  ScreenClose();

  const std::string strLine = "result=" + std::to_string(nResult) + " path=" + VisibleText(szBuf) + "\n";
  std::fputs(strLine.c_str(), stdout);
  if (argc > 2) {
    if (FILE* pf = std::fopen(argv[2], "w")) {
      std::fputs(strLine.c_str(), pf);
      std::fclose(pf);
    }
  }
  return 0;
}
