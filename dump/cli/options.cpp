// The command line of the batch reporter.
#include "dump/cli/options.h"

#include <cstring>
#include <span>
#include <string_view>
#include <thread>

#include "platform/kernel/text.h"

namespace {

// Turns the command line into a DUMPOPTIONS and makes the help text, both from the table
// k_rgOptions. ParseDumpArgs finds an option's row by its long or short name, works out the value
// and calls the row's pfnSet, a lambda without captures that writes into the options. ARGS_RUN
// from it means go on; another result ends the parsing at once, as --help does. Conflict looks at
// the combinations only after the whole line is read, so "--ext -r" is as good as "-r --ext".
// DumpUsage puts the rows, in table order, between the head and the tail.
constexpr std::string_view k_svUsageHead =
    "Usage: zorvi-dump [OPTION]... FILE...\n"
    "       zorvi-dump -r [OPTION]... FOLDER...\n"
    "       zorvi-dump [OPTION]... --files-from LIST\n"
    "       zorvi-dump [--json] --summary-of JSONL...\n"
    "       zorvi-dump --merge-catalog OUT SHARD...\n"
    "Load each movie file, check its table of contents and print the seven\n"
    "report lines of every chunk, as the Zorvi viewer shows them. FILE - is\n"
    "the movie on standard input.\n"
    "\n";

constexpr std::string_view k_svUsageTail =
    "\n"
    "Files are reported in the order given, those of the lists after the others;\n"
    "the movies found in a folder in the order of their paths.\n"
    "\n"
    "Exit status: 0 when every file loaded, 1 when any file was corrupt or could\n"
    "not be opened (or the output or an extracted file could not be written; a\n"
    "reader that went away ends the run without a word), 2 for a usage error.\n";

// Takes decimal digits alone, without sign or space; *pc is written only on success. Null, which
// stands for a missing value, and the empty string both fail.
bool ParseJobs(const char* psz, int* pc) {
  if (psz == nullptr || *psz == 0) return false;
  long n = 0;
  for (const char* pch = psz; *pch; ++pch) {
    if (*pch < '0' || *pch > '9') return false;
    n = n * 10 + (*pch - '0');
    // Tested after each digit, so n never goes past 256 * 10 + 9 = 2569 and a long row of digits
    // cannot overflow it.
    if (n > C_JOBS_MAX) return false;
  }
  if (n < 1) return false;
  *pc = static_cast<int>(n);
  return true;
}

// The combinations that make no sense; gives the reason, or "".
std::string Conflict(const DUMPOPTIONS& opt) {
  // Operands and lists share the one standard input, so "-" is counted over both: "--files-from -
  // -" gives 2 and is refused.
  size_t cStdin = 0;
  for (const std::string& s : opt.rgOperands) cStdin += s == "-";
  for (const std::string& s : opt.rgFilesFrom) cStdin += s == "-";
  if (cStdin > 1) return "standard input can be read only once";
  // --summary-of sets fSummary and fSummaryOnly as well, so this test and the next one cover it
  // too.
  if (opt.pfnMakeWriter == MakeCsvWriter && opt.fSummary) return "the CSV output has no summary";
  if (opt.fFilesOnly && opt.fSummaryOnly)
    return "--files-only reports files, --summary-only and --summary-of only sum them up";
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
  // Last, so that a wrong combination is named before the lack of input is. A list given by
  // --files-from counts as input even when there are no operands.
  if (opt.rgOperands.empty() && opt.rgFilesFrom.empty()) return opt.fRecursive ? "no folder given" : "no file given";
  return "";
}

// A size of at least one byte: digits, and a suffix K, M, G or T for
// powers of 1024.
bool ParseSize(const char* psz, uint64_t* pcb) {
  // The first character must be a digit, so "K" alone fails, and so does a missing value. *pcb is
  // written only when the whole text is good.
  if (psz == nullptr || *psz < '0' || *psz > '9') return false;
  uint64_t n = 0;
  const char* pch = psz;
  for (; *pch >= '0' && *pch <= '9'; ++pch) {
    const auto nDigit = static_cast<uint64_t>(*pch - '0');
    // Tests before multiplying that n * 10 + nDigit still fits. The largest value,
    // 18446744073709551615, passes; with a last digit of 6 the bound drops to 1844674407370955160,
    // one below n, and the text is refused.
    if (n > (UINT64_MAX - nDigit) / 10) return false;
    n = n * 10 + nDigit;
  }
  static constexpr std::string_view k_svSuffixes = "KMGT";
  if (*pch) {
    // Clearing bit 0x20 makes a small letter a capital: 'k', 0x6B, becomes 'K', 0x4B. The place in
    // the list then gives the shift, K at 0 shifting by 10 and T at 3 by 40.
    const size_t iSuffix = k_svSuffixes.find(static_cast<char>(*pch & ~0x20));
    // Nothing may follow the suffix, so "4KB" is refused.
    if (iSuffix == std::string_view::npos || pch[1] != 0) return false;
    const int cShift = 10 * static_cast<int>(iSuffix + 1);
    // Refuses a shift that would lose high bits: for T the bound is 16777215, so "16777216T",
    // which is 2 to the power 64, fails.
    if (n > (UINT64_MAX >> cShift)) return false;
    n <<= cShift;
  }
  if (n < 1) return false;
  *pcb = n;
  return true;
}
// An output format other than text, chosen once.
ARGSRESULT SetFormat(DUMPOPTIONS* pOpt, MakeWriterFn pfn, std::string* pstrError) {
  // MakeTextWriter, the default, stands for no format chosen yet. The same option given twice
  // passes; --json after --csv, or the other way round, does not.
  if (pOpt->pfnMakeWriter != MakeTextWriter && pOpt->pfnMakeWriter != pfn) {
    *pstrError = "--json and --csv cannot go together: choose one output";
    return ARGS_USAGE;
  }
  pOpt->pfnMakeWriter = pfn;
  return ARGS_RUN;
}

// The one catalog, to write or to merge into.
ARGSRESULT SetCatalog(DUMPOPTIONS* pOpt, const char* pszValue, bool fMerge, std::string_view svName,
                      std::string* pstrError) {
  if (pszValue == nullptr || *pszValue == 0) {
    *pstrError = std::string(svName) + " needs a database file";
    return ARGS_USAGE;
  }
  // --catalog and --merge-catalog store into the same strPath, so this refuses either one given
  // twice as well as the two together. fMerge tells afterwards which it was.
  if (!pOpt->catalog.strPath.empty()) {
    *pstrError = "give one catalog";
    return ARGS_USAGE;
  }
  pOpt->catalog.strPath = pszValue;
  pOpt->catalog.fMerge = fMerge;
  return ARGS_RUN;
}

// A value that must be there and not empty.
ARGSRESULT SetText(std::string* pstr, const char* pszValue, const char* pszWhy, std::string* pstrError) {
  // On failure *pstr keeps what it had. On success it is replaced, so the last of several
  // --extract options counts.
  if (pszValue == nullptr || *pszValue == 0) {
    *pstrError = pszWhy;
    return ARGS_USAGE;
  }
  *pstr = pszValue;
  return ARGS_RUN;
}

ARGSRESULT SetJobs(DUMPOPTIONS* pOpt, const char* pszValue, std::string* pstrError) {
  if (ParseJobs(pszValue, &pOpt->cJobs)) return ARGS_RUN;
  *pstrError = "the number of jobs must be a number from 1 to " + std::to_string(C_JOBS_MAX);
  return ARGS_USAGE;
}

using P = DUMPOPTIONS*;
using V = const char*;
using E = std::string*;

// Every option: its names, its value, what it sets and its lines of the
// usage text, in the order the usage gives them.
constexpr DUMPOPTION k_rgOptions[] = {
    {"--json", 0, VK_NONE, nullptr, false, [](P p, V, E e) { return SetFormat(p, MakeJsonWriter, e); },
     "print JSON Lines: one object per file"},
    {"--hash", 0, VK_NONE, nullptr, true, [](P p, V, E) { return p->fHash = true, ARGS_RUN; },
     "give the SHA-256 digest of each file; in the text output of\n"
     "--files-only, the lines of sha256sum, for sha256sum -c"},
    {"--files-only", 0, VK_NONE, nullptr, true, [](P p, V, E) { return p->fFilesOnly = true, ARGS_RUN; },
     "one line, object or row per file, without its entries: its\n"
     "status, reason, size, count of entries (and digest)"},
    {"--schema", 0, VK_WORD, "manifest", true,
     [](P p, V v, E e) {
       // Nothing or "manifest": any other word is no schema of ours.
       if (v != nullptr && std::string_view(v) != "manifest") {
         *e = "--schema takes nothing or 'manifest', not '" + VisibleDiskName(v) + "'";
         return ARGS_USAGE;
       }
       // The word's presence alone picks the schema, its spelling being checked above. ARGS_SCHEMA
       // stops the parser here, so later arguments are not read and Conflict does not run.
       return p->fManifestSchema = v != nullptr, ARGS_SCHEMA;
     },
     "print the JSON Schema of the --json output and exit;\n"
     "--schema manifest, that of the manifests of --extract"},
    {"--csv", 0, VK_NONE, nullptr, false, [](P p, V, E e) { return SetFormat(p, MakeCsvWriter, e); },
     "print CSV: a header row, then one row per entry"},
    {"--recursive", 'r', VK_NONE, nullptr, true, [](P p, V, E) { return p->fRecursive = true, ARGS_RUN; },
     "walk the folders named and report every movie found in\n"
     "them, known by its content (symbolic links are not followed)"},
    {"--ext", 0, VK_NONE, nullptr, true, [](P p, V, E) { return p->fExt = true, ARGS_RUN; },
     "with -r, take only names ending in .rvk (any case),\n"
     "whatever their content"},
    {"--summary", 0, VK_NONE, nullptr, true, [](P p, V, E) { return p->fSummary = true, ARGS_RUN; },
     "after the reports, sum up the files, chunks and largest movies"},
    {"--summary-only", 0, VK_NONE, nullptr, true,
     [](P p, V, E) { return p->fSummary = p->fSummaryOnly = true, ARGS_RUN; }, "print the summary alone"},
    {"--summary-of", 0, VK_NONE, nullptr, true,
     [](P p, V, E) { return p->fSummary = p->fSummaryOnly = p->fSummaryOf = true, ARGS_RUN; },
     "sum up the JSON Lines of earlier runs (- standard input)"},
    {"--id", 0, VK_REQUIRED, "ID,...", true,
     [](P p, V v, E e) {
       if (v == nullptr) return *e = "--id needs identifiers", ARGS_USAGE;
       return p->sel.AddIds(v, e) ? ARGS_RUN : ARGS_USAGE;
     },
     "report only the entries of these identifiers (snd,dib)"},
    {"--index", 0, VK_REQUIRED, "N[-M],...", true,
     [](P p, V v, E e) {
       if (v == nullptr) return *e = "--index needs indexes", ARGS_USAGE;
       return p->sel.AddIndexes(v, e) ? ARGS_RUN : ARGS_USAGE;
     },
     "report only the entries of these indexes"},
    {"--files-from", 0, VK_REQUIRED, "LIST", true,
     [](P p, V v, E e) {
       // Goes through a local string, so that a missing value adds no list. The option may be
       // repeated, and the lists keep their order.
       std::string str;
       const ARGSRESULT ar = SetText(&str, v, "--files-from needs a file", e);
       if (ar == ARGS_RUN) p->rgFilesFrom.push_back(std::move(str));
       return ar;
     },
     "also report the paths listed in LIST, one a line\n"
     "(- standard input); with -r its folders are walked\n"
     "and its files taken by content, as in a walk"},
    {"--null", '0', VK_NONE, nullptr, true, [](P p, V, E) { return p->fNulSeparated = true, ARGS_RUN; },
     "the paths in LIST end in NUL bytes (find -print0)"},
    {"--extract", 0, VK_REQUIRED, "DIR", true,
     [](P p, V v, E e) { return SetText(&p->extract.strDir, v, "--extract needs a folder", e); },
     "write each movie's chunks as files into DIR/MOVIE/, with\n"
     "manifest.json; sounds as WAV, bitmaps as BMP, pictures as\n"
     "PICT, palettes as GIMP palettes, texts as UTF-8"},
    {"--raw", 0, VK_NONE, nullptr, true, [](P p, V, E) { return p->extract.fRaw = true, ARGS_RUN; },
     "with --extract, every chunk's data as stored (.bin)"},
    {"--salvage", 0, VK_NONE, nullptr, true, [](P p, V, E) { return p->extract.fSalvage = true, ARGS_RUN; },
     "with --extract, the chunks of a corrupt movie too, found\n"
     "one after the other from offset 12"},
    {"--overwrite", 0, VK_NONE, nullptr, true, [](P p, V, E) { return p->extract.fOverwrite = true, ARGS_RUN; },
     "with --extract, replace files that exist"},
    {"--catalog", 0, VK_REQUIRED, "DB", true, [](P p, V v, E e) { return SetCatalog(p, v, false, "--catalog", e); },
     "also write the files and entries into the SQLite database\n"
     "DB, made when missing; a later run reads only the files\n"
     "that changed and marks gone those no longer found"},
    {"--rescan", 0, VK_NONE, nullptr, true, [](P p, V, E) { return p->catalog.fRescan = true, ARGS_RUN; },
     "with --catalog, read every file again"},
    {"--prune", 0, VK_NONE, nullptr, true, [](P p, V, E) { return p->catalog.fPrune = true, ARGS_RUN; },
     "with --catalog, delete the files found gone"},
    {"--merge-catalog", 0, VK_REQUIRED, "OUT", true,
     [](P p, V v, E e) { return SetCatalog(p, v, true, "--merge-catalog", e); },
     "put the catalogs given as operands into OUT"},
    {"--html", 0, VK_NONE, nullptr, true, [](P p, V, E) { return p->extract.fHtml = true, ARGS_RUN; },
     "with --extract, a page for each movie, DIR/MOVIE/index.html,\n"
     "with its chunks drawn and played, and DIR/index.html for all"},
    {"--jobs", 'j', VK_REQUIRED, "N", true, [](P p, V v, E e) { return SetJobs(p, v, e); },
     "use N workers (default: one per core); the output is the same"},
    {"--max-memory", 0, VK_REQUIRED, "SIZE", true,
     [](P p, V v, E e) {
       if (ParseSize(v, &p->cbMaxMemory)) return ARGS_RUN;
       *e = "the memory must be a size of at least 1 byte, with K, M, G or T for KiB, MiB, GiB, TiB";
       return ARGS_USAGE;
     },
     "hold at most SIZE bytes of files in memory at once\n"
     "(suffix K, M, G or T; default: a quarter of the memory)"},
    {"--quiet", 'q', VK_NONE, nullptr, true, [](P p, V, E) { return p->fQuiet = true, ARGS_RUN; },
     "no progress line on standard error"},
    {"--help", 'h', VK_NONE, nullptr, true, [](P, V, E) { return ARGS_HELP; }, "show this help and exit"},
    {"--version", 0, VK_NONE, nullptr, true, [](P, V, E) { return ARGS_VERSION; }, "show the version and exit"},
};

// The column where the usage text of each option begins.
constexpr size_t CCH_USAGE_NAMES = 20;

// `  -r, --recursive   walk ...`: the names, and the text in its column.
void AppendUsage(std::string* ps, const DUMPOPTION& o) {
  // Builds the names first, then pads to the text column. "  -r, --recursive" has 17 characters
  // and gets 3 spaces; "      --max-memory SIZE" has 23, past the column of 20, and gets 2, so its
  // first line of text starts further right than the lines after it.
  std::string str = "  ";
  if (o.chShort)
    str += std::string{'-', o.chShort, ',', ' '};
  else if (o.fIndented)
    str += "    ";
  str += o.svLong;
  // The word of VK_WORD is not shown here, being optional; the option's usage lines explain it.
  if (o.kind == VK_REQUIRED) str += std::string(" ") + o.pszValue;
  str.append(str.size() < CCH_USAGE_NAMES ? CCH_USAGE_NAMES - str.size() : 2, ' ');
  // Cuts the text at its newlines and indents the lines after the first. In the last piece find
  // gives npos, for which substr takes all that is left, and the loop ends.
  for (std::string_view sv = o.svUsage;;) {
    const size_t cch = sv.find('\n');
    str += sv.substr(0, cch);
    str += '\n';
    if (cch == std::string_view::npos) break;
    sv.remove_prefix(cch + 1);
    str.append(CCH_USAGE_NAMES, ' ');
  }
  *ps += str;
}

// Only the full name matches: "--rec" is not taken for --recursive.
const DUMPOPTION* LongOption(std::string_view svName) {
  for (const DUMPOPTION& o : k_rgOptions)
    if (o.svLong == svName) return &o;
  return nullptr;
}

const DUMPOPTION* ShortOption(char ch) {
  // Rows without a short name hold 0 and are passed over.
  for (const DUMPOPTION& o : k_rgOptions)
    if (o.chShort != 0 && o.chShort == ch) return &o;
  return nullptr;
}

// The value of the long option sv (its name, "=VALUE" after it or the next
// argument as its kind says), put by its row; ARGS_USAGE for an option that
// is not one.
ARGSRESULT ApplyLong(std::string_view sv, int argc, char** argv, int* pi, DUMPOPTIONS* pOpt, std::string* pstrError) {
  // Without '=' this is npos, and substr then gives the whole argument as the name.
  const size_t ichEquals = sv.find('=');
  const std::string_view svName = sv.substr(0, ichEquals);
  const DUMPOPTION* po = LongOption(svName);
  const char* pszValue = nullptr;
  if (po && ichEquals != std::string_view::npos) {
    // sv views a whole argument of argv, so the rest of it is a C string ending in NUL. "--jobs="
    // gives an empty value, not null, and the option's own function refuses it.
    pszValue = sv.data() + ichEquals + 1;
    // A value given to an option that takes none, as in "--json=x", is reported as an unknown
    // option with the whole argument in the message.
    if (po->kind == VK_NONE) po = nullptr;
  } else if (po && po->kind == VK_REQUIRED) {
    // Moving *pi makes the caller's loop skip the value. The next argument is taken whatever it
    // begins with, so that "--files-from -" works; with none left the value is null, and pfnSet
    // words the error.
    pszValue = *pi + 1 < argc ? argv[++*pi] : nullptr;
  } else if (po && po->kind == VK_WORD) {
    // The word, or whatever stands in its place: the option tells.
    if (*pi + 1 < argc) pszValue = argv[++*pi];
  }
  if (po == nullptr) {
    *pstrError = "unknown option '" + VisibleDiskName(sv) + "'";
    return ARGS_USAGE;
  }
  return po->pfnSet(pOpt, pszValue, pstrError);
}
}  // namespace

std::span<const DUMPOPTION> DumpOptions() { return k_rgOptions; }

const std::string& DumpUsage() {
  // Built on the first call and kept until the program ends, so the reference returned stays good.
  static const std::string strUsage = [] {
    std::string str(k_svUsageHead);
    for (const DUMPOPTION& o : k_rgOptions) AppendUsage(&str, o);
    return str + std::string(k_svUsageTail);
  }();
  return strUsage;
}

// Options and operands may be mixed until "--". *pOpt is filled as the arguments are read, so
// after a result other than ARGS_RUN it holds only what came before that point.
ARGSRESULT ParseDumpArgs(int argc, char** argv, DUMPOPTIONS* pOpt, std::string* pstrError) {
  bool fOptionsEnd = false;
  // One mark per argument, set for the operands; the pass at the end copies the unmarked ones.
  std::vector<char> rgfOperand(static_cast<size_t>(argc > 0 ? argc : 0));
  for (int i = 1; i < argc; ++i) {
    const char* pszArg = argv[i];
    // A lone "-" is an operand, standard input, and so is an empty argument, whose first character
    // is the NUL. After "--" even "-r" is a file name.
    if (fOptionsEnd || pszArg[0] != '-' || pszArg[1] == 0) {
      pOpt->rgOperands.emplace_back(pszArg);
      rgfOperand[static_cast<size_t>(i)] = 1;
      continue;
    }
    if (pszArg[1] == '-') {
      const std::string_view sv(pszArg);
      if (sv == "--") {
        fOptionsEnd = true;
        continue;
      }
      // i is passed by address, since a value in the next argument uses that one up too.
      if (const ARGSRESULT ar = ApplyLong(sv, argc, argv, &i, pOpt, pstrError); ar != ARGS_RUN) return ar;
      continue;
    }
    // Short options, which may stand together: -rq, -j4, -j 4.
    for (const char* pch = pszArg + 1; *pch; ++pch) {
      const DUMPOPTION* po = ShortOption(*pch);
      if (po == nullptr) {
        *pstrError = "unknown option '-" + VisibleDiskName(std::string_view(pch, 1)) + "'";
        return ARGS_USAGE;
      }
      // A value is the rest of the argument, or the next argument.
      const char* pszValue = nullptr;
      // In "-j4" the value is "4", the rest of the argument; in "-rj 4" nothing follows the j, so
      // the next argument is taken, or null when there is none.
      if (po->kind == VK_REQUIRED) pszValue = pch[1] ? pch + 1 : (i + 1 < argc ? argv[++i] : nullptr);
      if (const ARGSRESULT ar = po->pfnSet(pOpt, pszValue, pstrError); ar != ARGS_RUN) return ar;
      // The rest of the argument was the value; going on would read the 4 of "-j4" as an option.
      if (po->kind == VK_REQUIRED) break;
    }
  }
  // Collects the options with their values as given: "-r a --jobs 4 b" leaves "-r", "--jobs" and
  // "4" here, while a and b are operands. A "--" is kept here too.
  for (int i = 1; i < argc; ++i)
    if (!rgfOperand[static_cast<size_t>(i)]) pOpt->rgOptionArgs.emplace_back(argv[i]);
  *pstrError = Conflict(*pOpt);
  return pstrError->empty() ? ARGS_RUN : ARGS_USAGE;
}

size_t RunWorkers(const DUMPOPTIONS& opt) {
  // hardware_concurrency may give 0 when the count is not known, so the result is raised to at
  // least 1.
  return opt.cJobs > 0 ? static_cast<size_t>(opt.cJobs) : std::max(1u, std::thread::hardware_concurrency());
}
