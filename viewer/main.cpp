// zorvi: the viewer of converted movie files, in a terminal.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kernel/text.h"
#include "platform/kernel/version.h"
#include "platform/window/screen.h"
#include "viewer/viewer.h"

namespace {
constexpr HINSTANCE k_hInstance = 1;
constexpr HINSTANCE k_hRunning = 2;  // stands for the instance that runs already

constexpr char k_szUsage[] =
    "Usage: zorvi [FILE]\n"
    "View a converted movie file (.rvk) in the terminal: its chunks are listed\n"
    "and the selected one is reported. FILE is loaded at start, as if chosen\n"
    "with File...; without it, choose one with File... See zorvi(1).\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n";

// Writes the text and ends: 0 when it all reached the output, 1 when not,
// said on standard error (a full disk; a closed pipe without a word).
int AnswerAndEnd(const char* psz) {
  errno = 0;
  const bool fWritten = std::fputs(psz, stdout) >= 0 && std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (fWritten) return 0;
  if (errno != EPIPE) std::fprintf(stderr, "zorvi: cannot write the output: %s\n", std::strerror(errno ? errno : EIO));
  return 1;
}

// The one line of what is wrong, and where the help is.
int UsageError(const std::string& strWhy) {
  std::fprintf(stderr, "zorvi: %s\nTry 'zorvi --help'.\n", strWhy.c_str());
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  char* pszFile = nullptr;
  bool fOptionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    const char* pszArg = argv[i];
    if (!fOptionsEnd && pszArg[0] == '-' && pszArg[1] != '\0') {
      if (std::strcmp(pszArg, "--") == 0) {
        fOptionsEnd = true;
      } else if (std::strcmp(pszArg, "--help") == 0 || std::strcmp(pszArg, "-h") == 0) {
        return AnswerAndEnd(k_szUsage);
      } else if (std::strcmp(pszArg, "--version") == 0) {
        char szVersion[64];
        std::snprintf(szVersion, sizeof szVersion, "zorvi %s\n", szZorviVersion);
        return AnswerAndEnd(szVersion);
      } else {
        return UsageError("unknown option '" + VisibleDiskName(pszArg) + "'");
      }
      continue;
    }
    if (pszFile != nullptr) return UsageError("one movie file at most");
    pszFile = argv[i];
  }
  // The terminal first: a start without one says why it cannot run, whether
  // or not another viewer runs.
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("zorvi: needs a terminal on its standard input and output\n", stderr);
    return 1;
  }
  // A second start shows nothing and leaves the running viewer alone.
  long lPidRunning = 0;
  if (!AcquireInstanceLock(&lPidRunning)) {
    if (lPidRunning > 0)
      std::fprintf(stderr, "zorvi: a viewer already runs for this user (process %ld); nothing more to do\n",
                   lPidRunning);
    else
      std::fputs("zorvi: a viewer already runs for this user; nothing more to do\n", stderr);
    return WinMain(k_hInstance, k_hRunning, pszFile, SW_SHOWNORMAL);
  }
  if (!ScreenOpenTerminal()) {
    std::fputs("zorvi: cannot set up the terminal\n", stderr);
    return 1;
  }
  const int nExit = WinMain(k_hInstance, 0, pszFile, SW_SHOWNORMAL);
  ScreenClose();
  return nExit;
}
