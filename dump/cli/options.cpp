// The command line of the batch reporter.
#include "dump/cli/options.h"

#include <cstring>
#include <string_view>

#include "platform/kernel/text.h"


const char szDumpUsage[] =
    "Usage: zorvi-dump [OPTION]... FILE...\n"
    "       zorvi-dump -r [OPTION]... FOLDER...\n"
    "       zorvi-dump [OPTION]... --files-from LIST\n"
    "       zorvi-dump [--json] --summary-of JSONL...\n"
    "       zorvi-dump --merge-catalog OUT SHARD...\n"
    "Load each movie file, check its table of contents and print the seven\n"
    "report lines of every chunk, as the Zorvi viewer shows them. FILE - is\n"
    "the movie on standard input.\n"
    "\n"
    "  --json            print JSON Lines: one object per file\n"
    "      --hash        give the SHA-256 digest of each file; in the text output of\n"
    "                    --files-only, the lines of sha256sum, for sha256sum -c\n"
    "      --files-only  one line, object or row per file, without its entries: its\n"
    "                    status, reason, size, count of entries (and digest)\n"
    "      --schema      print the JSON Schema of the --json output and exit;\n"
    "                    --schema manifest, that of the manifests of --extract\n"
    "  --csv             print CSV: a header row, then one row per entry\n"
    "  -r, --recursive   walk the folders named and report every movie found in\n"
    "                    them, known by its content (symbolic links are not followed)\n"
    "      --ext         with -r, take only names ending in .rvk (any case),\n"
    "                    whatever their content\n"
    "      --summary     after the reports, sum up the files, chunks and largest movies\n"
    "      --summary-only  print the summary alone\n"
    "      --summary-of  sum up the JSON Lines of earlier runs (- standard input)\n"
    "      --id ID,...   report only the entries of these identifiers (snd,dib)\n"
    "      --index N[-M],...  report only the entries of these indexes\n"
    "      --files-from LIST  also report the paths listed in LIST, one a line\n"
    "                    (- standard input); with -r its folders are walked\n"
    "                    and its files taken by content, as in a walk\n"
    "  -0, --null        the paths in LIST end in NUL bytes (find -print0)\n"
    "      --extract DIR write each movie's chunks as files into DIR/MOVIE/, with\n"
    "                    manifest.json; sounds as WAV, bitmaps as BMP, pictures as\n"
    "                    PICT, palettes as GIMP palettes, texts as UTF-8\n"
    "      --raw         with --extract, every chunk's data as stored (.bin)\n"
    "      --salvage     with --extract, the chunks of a corrupt movie too, found\n"
    "                    one after the other from offset 12\n"
    "      --overwrite   with --extract, replace files that exist\n"
    "      --catalog DB  also write the files and entries into the SQLite database\n"
    "                    DB, made when missing; a later run reads only the files\n"
    "                    that changed and marks gone those no longer found\n"
    "      --rescan      with --catalog, read every file again\n"
    "      --prune       with --catalog, delete the files found gone\n"
    "      --merge-catalog OUT  put the catalogs given as operands into OUT\n"
    "      --html        with --extract, a page for each movie, DIR/MOVIE/index.html,\n"
    "                    with its chunks drawn and played, and DIR/index.html for all\n"
    "  -j, --jobs N      use N workers (default: one per core); the output is the same\n"
    "      --max-memory SIZE  hold at most SIZE bytes of files in memory at once\n"
    "                    (suffix K, M, G or T; default: a quarter of the memory)\n"
    "  -q, --quiet       no progress line on standard error\n"
    "  -h, --help        show this help and exit\n"
    "      --version     show the version and exit\n"
    "\n"
    "Files are reported in the order given, those of the lists after the others;\n"
    "the movies found in a folder in the order of their paths.\n"
    "\n"
    "Exit status: 0 when every file loaded, 1 when any file was corrupt or could\n"
    "not be opened (or the output or an extracted file could not be written; a\n"
    "reader that went away ends the run without a word), 2 for a usage error.\n";

namespace {
// The options that choose an output format other than text.
constexpr struct {
  std::string_view svOption;
  MakeWriterFn pfnMakeWriter;
} k_rgFormatOptions[] = {
    {"--json", MakeJsonWriter},
    {"--csv", MakeCsvWriter},
};

MakeWriterFn FormatOption(std::string_view sv) {
  for (const auto& fo : k_rgFormatOptions)
    if (sv == fo.svOption) return fo.pfnMakeWriter;
  return nullptr;
}

bool ParseJobs(const char* psz, int* pc) {
  if (psz == nullptr || *psz == 0) return false;
  long n = 0;
  for (const char* pch = psz; *pch; ++pch) {
    if (*pch < '0' || *pch > '9') return false;
    n = n * 10 + (*pch - '0');
    if (n > C_JOBS_MAX) return false;
  }
  if (n < 1) return false;
  *pc = static_cast<int>(n);
  return true;
}

// The value of a long option that takes one, "--name VALUE" or
// "--name=VALUE": false when sv is not that option; *ppszValue is null when
// the value is missing.
bool LongValue(std::string_view sv, std::string_view svName, int argc, char** argv, int* pi, const char** ppszValue) {
  if (sv == svName) {
    *ppszValue = *pi + 1 < argc ? argv[++*pi] : nullptr;
    return true;
  }
  if (sv.size() > svName.size() && sv.starts_with(svName) && sv[svName.size()] == '=') {
    *ppszValue = sv.data() + svName.size() + 1;
    return true;
  }
  return false;
}

// The combinations that make no sense; gives the reason, or "".
std::string Conflict(const DUMPOPTIONS& opt) {
  size_t cStdin = 0;
  for (const std::string& s : opt.rgOperands) cStdin += s == "-";
  for (const std::string& s : opt.rgFilesFrom) cStdin += s == "-";
  if (cStdin > 1) return "standard input can be read only once";
  if (opt.pfnMakeWriter == MakeCsvWriter && opt.fSummary) return "the CSV output has no summary";
  if (opt.fFilesOnly && opt.fSummaryOnly) return "--files-only reports files, --summary-only and --summary-of only sum them up";
  if (opt.fExt && !opt.fRecursive) return "--ext chooses files in folders: it goes with -r";
  if (opt.fSummaryOf && (opt.fRecursive || !opt.sel.All()))
    return "--summary-of sums up earlier runs: give -r, --id and --index to them";
  const EXTRACTOPTIONS& ex = opt.extract;
  if (ex.strDir.empty() && (ex.fRaw || ex.fSalvage || ex.fOverwrite))
    return "--raw, --salvage and --overwrite go with --extract";
  const CATALOGOPTIONS& cat = opt.catalog;
  if (cat.strPath.empty() && (cat.fRescan || cat.fPrune)) return "--rescan and --prune go with --catalog";
  if (!cat.strPath.empty() && opt.fSummaryOf) return "--summary-of reads no movies to catalog";
  if (cat.fMerge && (opt.fRecursive || !opt.rgFilesFrom.empty() || cat.fRescan || cat.fPrune))
    return "--merge-catalog takes the catalogs to merge as operands, and no other input";
  if (ex.strDir.empty() && ex.fHtml) return "--html goes with --extract";
  if (opt.rgOperands.empty() && opt.rgFilesFrom.empty()) return opt.fRecursive ? "no folder given" : "no file given";
  return "";
}

// A size of at least one byte: digits, and a suffix K, M, G or T for
// powers of 1024.
bool ParseSize(const char* psz, uint64_t* pcb) {
  if (psz == nullptr || *psz < '0' || *psz > '9') return false;
  uint64_t n = 0;
  const char* pch = psz;
  for (; *pch >= '0' && *pch <= '9'; ++pch) {
    const auto nDigit = static_cast<uint64_t>(*pch - '0');
    if (n > (UINT64_MAX - nDigit) / 10) return false;
    n = n * 10 + nDigit;
  }
  static constexpr std::string_view k_svSuffixes = "KMGT";
  if (*pch) {
    const size_t iSuffix = k_svSuffixes.find(static_cast<char>(*pch & ~0x20));
    if (iSuffix == std::string_view::npos || pch[1] != 0) return false;
    const int cShift = 10 * static_cast<int>(iSuffix + 1);
    if (n > (UINT64_MAX >> cShift)) return false;
    n <<= cShift;
  }
  if (n < 1) return false;
  *pcb = n;
  return true;
}
}  // namespace

ARGSRESULT ParseDumpArgs(int argc, char** argv, DUMPOPTIONS* pOpt, std::string* pstrError) {
  const std::string strBadJobs = "the number of jobs must be a number from 1 to " + std::to_string(C_JOBS_MAX);
  bool fOptionsEnd = false;
  std::vector<char> rgfOperand(static_cast<size_t>(argc > 0 ? argc : 0));
  for (int i = 1; i < argc; ++i) {
    const char* pszArg = argv[i];
    if (fOptionsEnd || pszArg[0] != '-' || pszArg[1] == 0) {
      pOpt->rgOperands.emplace_back(pszArg);
      rgfOperand[static_cast<size_t>(i)] = 1;
      continue;
    }
    if (pszArg[1] == '-') {
      const std::string_view sv(pszArg);
      if (sv == "--") { fOptionsEnd = true; continue; }
      if (sv == "--help") return ARGS_HELP;
      if (sv == "--version") return ARGS_VERSION;
      const char* pszSchema = nullptr;
      if (LongValue(sv, "--schema", argc, argv, &i, &pszSchema)) {
        // Nothing or "manifest": any other word is no schema of ours.
        if (pszSchema != nullptr && std::string_view(pszSchema) != "manifest") {
          *pstrError = "--schema takes nothing or 'manifest', not '" + VisibleDiskName(pszSchema) + "'";
          return ARGS_USAGE;
        }
        pOpt->fManifestSchema = pszSchema != nullptr;
        return ARGS_SCHEMA;
      }
      if (sv == "--hash") { pOpt->fHash = true; continue; }
      if (sv == "--files-only") { pOpt->fFilesOnly = true; continue; }
      if (const MakeWriterFn pfn = FormatOption(sv)) {
        if (pOpt->pfnMakeWriter != MakeTextWriter && pOpt->pfnMakeWriter != pfn) {
          *pstrError = "--json and --csv cannot go together: choose one output";
          return ARGS_USAGE;
        }
        pOpt->pfnMakeWriter = pfn;
        continue;
      }
      if (sv == "--recursive") { pOpt->fRecursive = true; continue; }
      if (sv == "--ext") { pOpt->fExt = true; continue; }
      if (sv == "--summary") { pOpt->fSummary = true; continue; }
      if (sv == "--summary-only") { pOpt->fSummary = pOpt->fSummaryOnly = true; continue; }
      if (sv == "--summary-of") { pOpt->fSummary = pOpt->fSummaryOnly = pOpt->fSummaryOf = true; continue; }
      if (sv == "--null") { pOpt->fNulSeparated = true; continue; }
      const char* pszOptValue = nullptr;
      if (LongValue(sv, "--files-from", argc, argv, &i, &pszOptValue)) {
        if (pszOptValue == nullptr || *pszOptValue == 0) { *pstrError = "--files-from needs a file"; return ARGS_USAGE; }
        pOpt->rgFilesFrom.emplace_back(pszOptValue);
        continue;
      }
      if (LongValue(sv, "--id", argc, argv, &i, &pszOptValue)) {
        if (pszOptValue == nullptr) { *pstrError = "--id needs identifiers"; return ARGS_USAGE; }
        if (!pOpt->sel.AddIds(pszOptValue, pstrError)) return ARGS_USAGE;
        continue;
      }
      if (LongValue(sv, "--index", argc, argv, &i, &pszOptValue)) {
        if (pszOptValue == nullptr) { *pstrError = "--index needs indexes"; return ARGS_USAGE; }
        if (!pOpt->sel.AddIndexes(pszOptValue, pstrError)) return ARGS_USAGE;
        continue;
      }
      if (sv == "--quiet") { pOpt->fQuiet = true; continue; }
      if (sv == "--rescan") { pOpt->catalog.fRescan = true; continue; }
      if (sv == "--prune") { pOpt->catalog.fPrune = true; continue; }
      if (LongValue(sv, "--catalog", argc, argv, &i, &pszOptValue) ||
          LongValue(sv, "--merge-catalog", argc, argv, &i, &pszOptValue)) {
        if (pszOptValue == nullptr || *pszOptValue == 0) {
          *pstrError = std::string(sv.substr(0, sv.find('='))) + " needs a database file";
          return ARGS_USAGE;
        }
        if (!pOpt->catalog.strPath.empty()) { *pstrError = "give one catalog"; return ARGS_USAGE; }
        pOpt->catalog.strPath = pszOptValue;
        pOpt->catalog.fMerge = sv.starts_with("--merge-catalog");
        continue;
      }
      if (sv == "--raw") { pOpt->extract.fRaw = true; continue; }
      if (sv == "--salvage") { pOpt->extract.fSalvage = true; continue; }
      if (sv == "--overwrite") { pOpt->extract.fOverwrite = true; continue; }
      if (sv == "--html") { pOpt->extract.fHtml = true; continue; }
      if (sv == "--extract" || sv.starts_with("--extract=")) {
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
      if (sv == "--max-memory" || sv.starts_with("--max-memory=")) {
        const char* pszValue = sv == "--max-memory" ? (i + 1 < argc ? argv[++i] : nullptr) : pszArg + 13;
        if (!ParseSize(pszValue, &pOpt->cbMaxMemory)) {
          *pstrError = "the memory must be a size of at least 1 byte, with K, M, G or T for KiB, MiB, GiB, TiB";
          return ARGS_USAGE;
        }
        continue;
      }
      *pstrError = "unknown option '" + VisibleDiskName(sv) + "'";
      return ARGS_USAGE;
    }
    // Short options, which may stand together: -rq, -j4, -j 4.
    for (const char* pch = pszArg + 1; *pch; ++pch) {
      if (*pch == 'h') return ARGS_HELP;
      if (*pch == 'r') { pOpt->fRecursive = true; continue; }
      if (*pch == 'q') { pOpt->fQuiet = true; continue; }
      if (*pch == '0') { pOpt->fNulSeparated = true; continue; }
      if (*pch == 'j') {
        // The number is the rest of the argument, or the next argument.
        const char* pszValue = pch[1] ? pch + 1 : (i + 1 < argc ? argv[++i] : nullptr);
        if (!ParseJobs(pszValue, &pOpt->cJobs)) { *pstrError = strBadJobs; return ARGS_USAGE; }
        break;
      }
      *pstrError = "unknown option '-" + VisibleDiskName(std::string_view(pch, 1)) + "'";
      return ARGS_USAGE;
    }
  }
  for (int i = 1; i < argc; ++i)
    if (!rgfOperand[static_cast<size_t>(i)]) pOpt->rgOptionArgs.emplace_back(argv[i]);
  *pstrError = Conflict(*pOpt);
  return pstrError->empty() ? ARGS_RUN : ARGS_USAGE;
}
