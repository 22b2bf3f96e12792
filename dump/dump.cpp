// The entry of the batch reporter: the command line, then the run.
#include <unistd.h>

#include "dump.h"

namespace {
void WriteText(int fd, std::string_view str) {
  while (!str.empty()) {
    const ssize_t n = write(fd, str.data(), str.size());
    if (n <= 0) return;
    str.remove_prefix(static_cast<size_t>(n));
  }
}
}  // namespace

int DumpToFds(int argc, char** argv, int fdOut, int fdErr) {
  DUMPOPTIONS opt;
  std::string strError;
  switch (ParseDumpArgs(argc, argv, &opt, &strError)) {
    case ARGS_HELP:
      WriteText(fdOut, szDumpUsage);
      return EXIT_ALL_LOADED;
    case ARGS_VERSION:
      WriteText(fdOut, szDumpVersion);
      return EXIT_ALL_LOADED;
    case ARGS_USAGE:
      WriteText(fdErr, "zorvi-dump: " + strError + "\n" + szDumpUsage);
      return EXIT_USAGE;
    case ARGS_RUN:
      break;
  }
  std::vector<DUMPITEM> rgItems;
  std::string strDiag;
  ScanOperands(opt, &rgItems, &strDiag);
  return RunDump(opt, rgItems, fdOut, fdErr, strDiag);
}

int DumpMain(int argc, char** argv) { return DumpToFds(argc, argv, 1, 2); }
