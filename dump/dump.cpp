// The entry of the batch reporter: the command line, then the run.
#include "dump.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "catalog_merge.h"
#include "jsontext.h"
#include "options.h"
#include "dump/schema.h"
#include "output.h"
#include "platform/version.h"
#include "run.h"
#include "scan.h"
#include "summaryof.h"

namespace {
// The answer to --help or --version: a text that cannot be written (a full
// disk, a closed pipe) is a failure, not a success.
int Answer(int fd, std::string_view str) { return WriteText(fd, str) ? EXIT_ALL_LOADED : EXIT_SOME_BAD; }

// A program started with standard input, output or error closed would get
// those numbers for the movie files it opens: a file on descriptor 0 is no
// file handle at all to the loader, and one on 1 or 2 would take the output.
// Each closed one is held by /dev/null, opened for reading only, so that
// output sent there fails as a write error does.
void HoldStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is fd itself, those below it being open.
    const int fdNull = open("/dev/null", O_RDONLY);
    if (fdNull >= 0 && fdNull != fd) close(fdNull);
  }
}

// The arguments after the program's name as a JSON array of strings, for
// the catalog's record of the run.
std::string CommandLineJson(int argc, char** argv) {
  std::string str = "[";
  for (int i = 1; i < argc; ++i) {
    str += i > 1 ? ", \"" : "\"";
    JsonAppendDiskName(&str, argv[i]);
    str += '"';
  }
  return str + "]";
}
}  // namespace

int DumpToFds(int argc, char** argv, int fdOut, int fdErr) {
  DUMPOPTIONS opt;
  std::string strError;
  switch (ParseDumpArgs(argc, argv, &opt, &strError)) {
    case ARGS_HELP:
      return Answer(fdOut, szDumpUsage);
    case ARGS_VERSION:
      return Answer(fdOut, std::string("zorvi-dump ") + szZorviVersion + "\n");
    case ARGS_SCHEMA:
      return Answer(fdOut, szDumpSchema);
    case ARGS_USAGE:
      WriteText(fdErr, "zorvi-dump: " + strError + "\n" + szDumpUsage);
      return EXIT_USAGE;
    case ARGS_RUN:
      break;
  }
  if (opt.fSummaryOf) return RunSummaryOf(opt, fdOut, fdErr);
  opt.catalog.strOptions = CommandLineJson(argc, argv);
  if (opt.catalog.fMerge) return RunMergeCatalog(opt, fdOut, fdErr);
  std::vector<DUMPITEM> rgItems;
  std::string strDiag;
  SCANTALLY tally;
  ScanOperands(opt, &rgItems, &strDiag, &tally);
  return RunDump(opt, rgItems, fdOut, fdErr, strDiag, tally);
}

int DumpMain(int argc, char** argv) {
  HoldStandardDescriptors();
  // A reader that went away (zorvi-dump ... | head) is a failed write with
  // its message and status, not a death without a word.
  std::signal(SIGPIPE, SIG_IGN);
  return DumpToFds(argc, argv, 1, 2);
}
