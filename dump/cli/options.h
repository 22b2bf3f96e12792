// The command line of the batch reporter.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dump/catalog/catalog.h"
#include "dump/entries/selection.h"
#include "dump/extract/extract.h"
#include "dump/formats/formats.h"

struct DUMPOPTIONS {
  MakeWriterFn pfnMakeWriter = MakeTextWriter;  // the output format
  bool fRecursive = false;
  bool fExt = false;  // in folders, only names ending in ".rvk", whatever their content
  bool fSummary = false;
  bool fSummaryOnly = false;  // the summary alone, no reports
  bool fQuiet = false;        // no progress line
  bool fHash = false;         // the SHA-256 digest of each file, where the output shows it
  bool fFilesOnly = false;    // one line, object or row per file, without its entries
  int cJobs = 0;              // workers; 0 = one per core
  EXTRACTOPTIONS extract;     // --extract DIR and the options that go with it
  CATALOGOPTIONS catalog;     // --catalog DB, --merge-catalog OUT and the options that go with them
  uint64_t cbMaxMemory = 0;   // the bytes of file images held at once; 0 = the default
  std::vector<std::string> rgOperands;
  std::vector<std::string> rgOptionArgs;  // the arguments but the operands, as given: the options of the run
  bool fManifestSchema = false;           // --schema manifest: the schema of the manifests
  std::vector<std::string> rgFilesFrom;   // lists of paths to report after the operands, "-" standard input
  bool fNulSeparated = false;             // the lists' paths end in NUL bytes, not in newlines
  EntrySelection sel;                     // the entries reported and counted
  bool fSummaryOf = false;                // the operands are JSON Lines of earlier runs, to sum up
  // Bounds of the output held back while earlier files are still being
  // reported: per file in progress, and for finished files waiting their turn.
  size_t cbHoldPerFile = 0;   // 0 = the default
  size_t cbHoldFinished = 0;  // 0 = the default
};

enum ARGSRESULT { ARGS_RUN, ARGS_HELP, ARGS_VERSION, ARGS_SCHEMA, ARGS_USAGE };

// What follows an option's name: nothing; a value, "--name VALUE",
// "--name=VALUE" (or "-xVALUE", "-x VALUE"); or the one word pszValue or
// nothing: the next argument, when there is one, which the option checks.
enum VALUEKIND { VK_NONE, VK_REQUIRED, VK_WORD };

// One option of the command line: the parser and the usage text are made
// from the table of them (DumpOptions), the manual page and the README list
// every one.
struct DUMPOPTION {
  std::string_view svLong;  // "--recursive"
  char chShort;             // 'r', or 0 for none
  VALUEKIND kind;
  const char* pszValue;  // the value's name in the usage, or the word of VK_WORD
  bool fIndented;        // in the usage, its long name under those of the short options
  // Puts the value (null when it is missing) into the options; ARGS_RUN to
  // go on.
  ARGSRESULT (*pfnSet)(DUMPOPTIONS* pOpt, const char* pszValue, std::string* pstrError);
  std::string_view svUsage;  // its lines of the usage text, after the names
};

// Reads the command line into *pOpt; on ARGS_USAGE *pstrError says why.
ARGSRESULT ParseDumpArgs(int argc, char** argv, DUMPOPTIONS* pOpt, std::string* pstrError);
std::span<const DUMPOPTION> DumpOptions();
// The text of --help.
const std::string& DumpUsage();
constexpr int C_JOBS_MAX = 256;
// The workers of a run: --jobs, else one per core.
size_t RunWorkers(const DUMPOPTIONS& opt);
