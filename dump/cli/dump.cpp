// The entry of the batch reporter: the command line, then the run.
#include "dump/cli/dump.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "dump/catalog/catalog.h"
#include "dump/cli/catalog_merge.h"
#include "dump/cli/options.h"
#include "dump/cli/run.h"
#include "dump/cli/scan.h"
#include "dump/cli/schema.h"
#include "dump/cli/summaryof.h"
#include "dump/extract/safefs.h"
#include "dump/file/stdinput.h"
#include "dump/formats/jsontext.h"
#include "dump/parallel/output.h"
#include "dump/parallel/pool.h"
#include "platform/kernel/version.h"

namespace {
// The answer to --help, --version or --schema: a text that cannot be
// written (a full disk, a closed pipe) is a failure, told as a run tells it.
int Answer(int fdOut, int fdErr, std::string_view str) {
  if (WriteText(fdOut, str)) return EXIT_ALL_LOADED;
  WriteText(fdErr, OutputWriteFailure(errno));
  return EXIT_SOME_BAD;
}

// A program started with standard input, output or error closed would get
// those numbers for the movie files it opens: a file on descriptor 0 is no
// file handle at all to the loader, and one on 1 or 2 would take the output.
// Each closed one is held by /dev/null, opened for reading only, so that
// output sent there fails as a write error does, and "-" says that
// standard input is closed.
void HoldStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == 0) NoteStandardInputClosed();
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
    case ARGS_HELP: return Answer(fdOut, fdErr, DumpUsage());
    case ARGS_VERSION: return Answer(fdOut, fdErr, std::string("zorvi-dump ") + szZorviVersion + "\n");
    case ARGS_SCHEMA: return Answer(fdOut, fdErr, opt.fManifestSchema ? szManifestSchema : szDumpSchema);
    case ARGS_USAGE:
      // The one line that says what is wrong, not the whole help over it.
      WriteText(fdErr, "zorvi-dump: " + strError + "\nTry 'zorvi-dump --help'.\n");
      return EXIT_USAGE;
    case ARGS_RUN: break;
  }
  if (opt.fSummaryOf) return RunSummaryOf(opt, fdOut, fdErr);
  opt.catalog.strOptions = CommandLineJson(argc, argv);
  if (opt.catalog.fMerge) return RunMergeCatalog(opt, fdOut, fdErr);
  // The catalog reads what it holds while the operands are scanned, but
  // when the walk may meet the files SQLite makes beside it.
  Catalog catalog;
  if (!opt.catalog.strPath.empty() && !ScanMayMeet(opt, opt.catalog.strPath)) catalog.Load(opt.catalog.strPath);
  std::vector<DUMPITEM> rgItems;
  std::string strDiag;
  SCANTALLY tally;
  // The run's workers: the walk of the folders borrows them, and makes them
  // as it needs them, so that the threads are made once.
  WorkPool pool(RunWorkers(opt));
  ScanOperands(opt, &rgItems, &strDiag, &tally, &pool);
  return RunDump(opt, rgItems, fdOut, fdErr, strDiag, tally, &catalog, &pool);
}

int DumpMain(int argc, char** argv) {
  HoldStandardDescriptors();
  // A reader that went away (zorvi-dump ... | head) is a failed write that
  // ends the run with status 1, no death by the signal mid-way through an
  // extraction.
  std::signal(SIGPIPE, SIG_IGN);
  // Likewise a file that grows past the limit of file sizes (ulimit -f):
  // its write fails with EFBIG, and the run goes on to the next movie.
  std::signal(SIGXFSZ, SIG_IGN);
  RemoveTemporariesOnSignals();
  return DumpToFds(argc, argv, 1, 2);
}
