// zorvi: the viewer of converted movie files, in a terminal.
#include <cstdio>
#include <cstring>

#include "platform/screen.h"
#include "viewer.h"

namespace {
constexpr HINSTANCE k_hInstance = 1;
constexpr HINSTANCE k_hRunning = 2;  // stands for the instance that runs already
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (std::strcmp(argv[1], "--version") == 0) {
      std::puts("zorvi 0.01");
      return 0;
    }
    const bool fHelp = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    std::fputs("usage: zorvi\n"
               "Views converted movie files (.rvk) in the terminal: choose one with File...\n"
               "and select a chunk to see its report. See zorvi(1).\n",
               fHelp ? stdout : stderr);
    return fHelp ? 0 : 2;
  }
  // A second start shows nothing and leaves the running viewer alone.
  if (!AcquireInstanceLock()) return WinMain(k_hInstance, k_hRunning, nullptr, SW_SHOWNORMAL);
  if (!ScreenOpenTerminal()) {
    std::fputs("zorvi: needs a terminal on its standard input and output\n", stderr);
    return 1;
  }
  const int nExit = WinMain(k_hInstance, 0, nullptr, SW_SHOWNORMAL);
  ScreenClose();
  return nExit;
}
