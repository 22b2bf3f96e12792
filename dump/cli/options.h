// The command line of the batch reporter.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dump/catalog/catalog.h"
#include "dump/extract/extract.h"
#include "dump/formats/formats.h"
#include "dump/entries/selection.h"

struct DUMPOPTIONS {
  MakeWriterFn pfnMakeWriter = MakeTextWriter;  // the output format
  bool fRecursive = false;
  bool fExt = false;          // in folders, only names ending in ".rvk", whatever their content
  bool fSummary = false;
  bool fSummaryOnly = false;  // the summary alone, no reports
  bool fQuiet = false;        // no progress line
  bool fHash = false;         // the SHA-256 digest of each file, where the output shows it
  bool fFilesOnly = false;    // one line, object or row per file, without its entries
  int cJobs = 0;              // workers; 0 = one per core
  EXTRACTOPTIONS extract;    // --extract DIR and the options that go with it
  CATALOGOPTIONS catalog;    // --catalog DB, --merge-catalog OUT and the options that go with them
  uint64_t cbMaxMemory = 0;   // the bytes of file images held at once; 0 = the default
  std::vector<std::string> rgOperands;
  std::vector<std::string> rgOptionArgs;  // the arguments but the operands, as given: the options of the run
  bool fManifestSchema = false;          // --schema manifest: the schema of the manifests
  std::vector<std::string> rgFilesFrom;  // lists of paths to report after the operands, "-" standard input
  bool fNulSeparated = false;            // the lists' paths end in NUL bytes, not in newlines
  EntrySelection sel;                    // the entries reported and counted
  bool fSummaryOf = false;               // the operands are JSON Lines of earlier runs, to sum up
  // Bounds of the output held back while earlier files are still being
  // reported: per file in progress, and for finished files waiting their turn.
  size_t cbHoldPerFile = 0;   // 0 = the default
  size_t cbHoldFinished = 0;  // 0 = the default
};

enum ARGSRESULT { ARGS_RUN, ARGS_HELP, ARGS_VERSION, ARGS_SCHEMA, ARGS_USAGE };
// Reads the command line into *pOpt; on ARGS_USAGE *pstrError says why.
ARGSRESULT ParseDumpArgs(int argc, char** argv, DUMPOPTIONS* pOpt, std::string* pstrError);
extern const char szDumpUsage[];
constexpr int C_JOBS_MAX = 256;
