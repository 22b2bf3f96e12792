// The command line of the batch reporter.
#include "options.h"

#include <cstring>
#include <string_view>

#include "../platform/text.h"


// Turns the command line into a DUMPOPTIONS in one pass from left to right, then checks what
// depends on the whole line. Long options are compared one by one, short ones are read letter by
// letter, and whatever is no option becomes an operand. Help and version end the pass at once, so
// mistakes after them are not reported. The usage text is written by hand apart from the parser,
// so a new option has to be added to both.
const char szDumpUsage[] =
    "Usage: zorvi-dump [OPTION]... FILE...\n"
    "       zorvi-dump -r [OPTION]... FOLDER...\n"
    "Load each movie file, check its table of contents and print the seven\n"
    "report lines of every chunk, as the Zorvi viewer shows them.\n"
    "\n"
    "  --json            print JSON Lines: one object per file\n"
    "  -r, --recursive   walk the folders named and report every movie found in\n"
    "                    them, known by its content (symbolic links are not followed)\n"
    "      --ext         in folders, take only names ending in .rvk (any case),\n"
    "                    whatever their content\n"
    "      --summary     after the reports, sum up the files, chunks and largest movies\n"
    "      --summary-only  print the summary alone\n"
    "      --extract DIR write each movie's chunks as files into DIR/MOVIE/, with\n"
    "                    manifest.json; sounds as WAV, bitmaps as BMP, pictures as\n"
    "                    PICT, palettes as GIMP palettes, texts as UTF-8\n"
    "      --raw         with --extract, every chunk's data as stored (.bin)\n"
    "      --salvage     with --extract, the chunks of a corrupt movie too, found\n"
    "                    one after the other from offset 12\n"
    "      --overwrite   with --extract, replace files that exist\n"
    "  -j, --jobs N      use N workers (default: one per core); the output is the same\n"
    "  -q, --quiet       no progress line on standard error\n"
    "  -h, --help        show this help and exit\n"
    "      --version     show the version and exit\n"
    "\n"
    "Files are reported in the order given; the movies found in a folder in the\n"
    "order of their paths.\n"
    "\n"
    "Exit status: 0 when every file loaded, 1 when any file was corrupt or could\n"
    "not be opened (or the output or an extracted file could not be written), 2\n"
    "for a usage error.\n";

namespace {
// The options that choose an output format other than text.
constexpr struct {
  std::string_view svOption;
  MakeWriterFn pfnMakeWriter;
} k_rgFormatOptions[] = {
    {"--json", MakeJsonWriter},
};

// Gives nullptr for anything that is not a format option, which lets ParseDumpArgs go on to its
// other comparisons.
MakeWriterFn FormatOption(std::string_view sv) {
  for (const auto& fo : k_rgFormatOptions)
    if (sv == fo.svOption) return fo.pfnMakeWriter;
  return nullptr;
}

// Takes plain digits only, so a sign or a blank fails; "007" gives 7. *pc is written on success
// alone.
bool ParseJobs(const char* psz, int* pc) {
  if (psz == nullptr || *psz == 0) return false;
  long n = 0;
  for (const char* pch = psz; *pch; ++pch) {
    if (*pch < '0' || *pch > '9') return false;
    n = n * 10 + (*pch - '0');
    // Tested after each digit so that n cannot overflow: "99999999" already stops at 999, its
    // third digit.
    if (n > C_JOBS_MAX) return false;
  }
  // Catches "0" and "000", which pass the digit loop.
  if (n < 1) return false;
  *pc = static_cast<int>(n);
  return true;
}
}  // namespace

ARGSRESULT ParseDumpArgs(int argc, char** argv, DUMPOPTIONS* pOpt, std::string* pstrError) {
  const std::string strBadJobs = "the number of jobs must be a number from 1 to " + std::to_string(C_JOBS_MAX);
  bool fOptionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    const char* pszArg = argv[i];
    // A lone "-" is an operand, and so is an empty argument. After the first "--" everything is,
    // even a second "--".
    if (fOptionsEnd || pszArg[0] != '-' || pszArg[1] == 0) {
      pOpt->rgOperands.emplace_back(pszArg);
      continue;
    }
    if (pszArg[1] == '-') {
      const std::string_view sv(pszArg);
      if (sv == "--") { fOptionsEnd = true; continue; }
      if (sv == "--help") return ARGS_HELP;
      if (sv == "--version") return ARGS_VERSION;
      // When several format options are given, the last one wins.
      if (const MakeWriterFn pfn = FormatOption(sv)) { pOpt->pfnMakeWriter = pfn; continue; }
      if (sv == "--recursive") { pOpt->fRecursive = true; continue; }
      if (sv == "--ext") { pOpt->fExt = true; continue; }
      if (sv == "--summary") { pOpt->fSummary = true; continue; }
      if (sv == "--summary-only") { pOpt->fSummary = pOpt->fSummaryOnly = true; continue; }
      if (sv == "--quiet") { pOpt->fQuiet = true; continue; }
      if (sv == "--raw") { pOpt->extract.fRaw = true; continue; }
      if (sv == "--salvage") { pOpt->extract.fSalvage = true; continue; }
      if (sv == "--overwrite") { pOpt->extract.fOverwrite = true; continue; }
      if (sv == "--extract" || sv.starts_with("--extract=")) {
        // The 10 skips "--extract=". In the two-word form the next argument is taken whatever it
        // looks like, so "--extract --raw" names a folder "--raw".
        const char* pszValue = sv == "--extract" ? (i + 1 < argc ? argv[++i] : nullptr) : pszArg + 10;
        if (pszValue == nullptr || *pszValue == 0) { *pstrError = "--extract needs a folder"; return ARGS_USAGE; }
        pOpt->extract.strDir = pszValue;
        continue;
      }
      if (sv == "--jobs" || sv.starts_with("--jobs=")) {
        const char* pszValue = sv == "--jobs" ? (i + 1 < argc ? argv[++i] : nullptr) : pszArg + 7;
        if (!ParseJobs(pszValue, &pOpt->cJobs)) { *pstrError = strBadJobs; return ARGS_USAGE; }
        continue;
      }
      *pstrError = "unknown option '" + VisibleDiskName(sv) + "'";
      return ARGS_USAGE;
    }
    // Short options, which may stand together: -rq, -j4, -j 4.
    for (const char* pch = pszArg + 1; *pch; ++pch) {
      // Letters before this one have already been applied, but the caller gets ARGS_HELP whatever
      // they set.
      if (*pch == 'h') return ARGS_HELP;
      if (*pch == 'r') { pOpt->fRecursive = true; continue; }
      if (*pch == 'q') { pOpt->fQuiet = true; continue; }
      if (*pch == 'j') {
        // The number is the rest of the argument, or the next argument.
        const char* pszValue = pch[1] ? pch + 1 : (i + 1 < argc ? argv[++i] : nullptr);
        if (!ParseJobs(pszValue, &pOpt->cJobs)) { *pstrError = strBadJobs; return ARGS_USAGE; }
        // The number used up the rest of the argument: "-rj4" sets fRecursive, then 4 jobs, while
        // "-jr" fails because "r" is no number.
        break;
      }
      *pstrError = "unknown option '-" + VisibleDiskName(std::string_view(pch, 1)) + "'";
      return ARGS_USAGE;
    }
  }
  const EXTRACTOPTIONS& ex = pOpt->extract;
  // Checked after the loop so that the order is free: "--raw --extract out" is accepted. An empty
  // strDir can stand for no --extract, as an empty value was refused above.
  if (ex.strDir.empty() && (ex.fRaw || ex.fSalvage || ex.fOverwrite)) {
    *pstrError = "--raw, --salvage and --overwrite go with --extract";
    return ARGS_USAGE;
  }
  // Also reached when options took the last words: "-j 4" alone leaves no operand. The message
  // follows the final fRecursive, wherever -r stood.
  if (pOpt->rgOperands.empty()) {
    *pstrError = pOpt->fRecursive ? "no folder given" : "no file given";
    return ARGS_USAGE;
  }
  return ARGS_RUN;
}
