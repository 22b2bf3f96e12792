// The command line of the batch reporter.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats.h"

struct DUMPOPTIONS {
  MakeWriterFn pfnMakeWriter = MakeTextWriter;  // the output format
  bool fRecursive = false;
  bool fExt = false;          // in folders, only names ending in ".rvk", whatever their content
  bool fSummary = false;
  bool fSummaryOnly = false;  // the summary alone, no reports
  bool fQuiet = false;        // no progress line
  int cJobs = 0;              // workers; 0 = one per core
  uint64_t cbMaxMemory = 0;   // the bytes of file images held at once; 0 = the default
  std::vector<std::string> rgOperands;
  // Bounds of the output held back while earlier files are still being
  // reported: per file in progress, and for finished files waiting their turn.
  size_t cbHoldPerFile = 0;   // 0 = the default
  size_t cbHoldFinished = 0;  // 0 = the default
};

enum ARGSRESULT { ARGS_RUN, ARGS_HELP, ARGS_VERSION, ARGS_USAGE };
// Reads the command line into *pOpt; on ARGS_USAGE *pstrError says why.
ARGSRESULT ParseDumpArgs(int argc, char** argv, DUMPOPTIONS* pOpt, std::string* pstrError);
extern const char szDumpUsage[];
constexpr int C_JOBS_MAX = 256;
