// The batch reporter: the reports of every chunk of many movie files, for
// people or as JSON Lines, over files named one by one or whole folders,
// in parallel, with a summary and a progress line.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "../platform/text.h"
#include "../reports/reports.h"

int DumpMain(int argc, char** argv);
// DumpMain with its output and diagnostics going to the given descriptors.
int DumpToFds(int argc, char** argv, int fdOut, int fdErr);

constexpr int EXIT_ALL_LOADED = 0;
constexpr int EXIT_SOME_BAD = 1;   // a file corrupt or unreadable, or the output failed
constexpr int EXIT_USAGE = 2;

// ---- options (options.cpp) -------------------------------------------------------------
struct DUMPOPTIONS {
  bool fJson = false;
  bool fRecursive = false;
  bool fExt = false;          // in folders, only names ending in ".rvk", whatever their content
  bool fSummary = false;
  bool fSummaryOnly = false;  // the summary alone, no reports
  bool fQuiet = false;        // no progress line
  int cJobs = 0;              // workers; 0 = one per core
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
extern const char szDumpVersion[];
constexpr int C_JOBS_MAX = 256;

// ---- what is to be reported (scan.cpp) -------------------------------------------------------
enum ITEMKIND {
  ITEM_FILE,       // named on the command line: reported whatever it holds
  ITEM_FOUND,      // found in a folder: reported when its content is a movie
  ITEM_FOUND_EXT,  // found in a folder by its ".rvk" name: reported whatever it holds
  ITEM_BAD_FOLDER  // a folder that could not be read: reported as unreadable
};
struct DUMPITEM {
  std::string strPath;  // as given or found, any bytes
  ITEMKIND kind = ITEM_FILE;
  uint64_t cbSize = 0;  // the size the scan saw, for the progress line
};

// Sorts paths folder by folder: '/' orders before every other byte, so the
// files of a folder come together, before those of a folder named longer.
bool PathLess(std::string_view a, std::string_view b);
// True for a name ending in ".rvk", letter case ignored.
bool HasMovieExtension(std::string_view strPath);
// True when the first 16 bytes of a file are those of a movie: the RIFF
// header with the table of contents, "cftc", at offset 12.
bool IsMovieHeader(const BYTE* pb, size_t cb);
constexpr size_t CB_MOVIE_SNIFF = 16;

// Appends the items of the operands: files as given; with fRecursive, the
// files under each folder operand, sorted by path. A folder that cannot be
// read is an ITEM_BAD_FOLDER item, and a diagnostic is added to *pstrDiag.
void ScanOperands(const DUMPOPTIONS& opt, std::vector<DUMPITEM>* prgItems, std::string* pstrDiag);

// ---- one file (process.cpp) ---------------------------------------------------------------------
enum FILESTATUS { FILE_SKIPPED, FILE_LOADED, FILE_CORRUPT, FILE_CANNOT_OPEN };
extern const char* const rgszStatus[];  // the status texts of the output, by FILESTATUS

// What the summary keeps of one file.
struct FILERESULT {
  FILESTATUS status = FILE_SKIPPED;
  uint64_t cbFile = 0;    // the file's size, when it was loaded
};

// The totals of a run, gathered by each worker and merged at the end.
struct DUMPTOTALS {
  uint64_t rgcFiles[4] = {};                // by FILESTATUS
  uint64_t cbLoaded = 0;                    // bytes of the files loaded or corrupt
  std::map<DWORD, uint64_t> mapChunks;      // normalised identifier -> entries
};

struct DUMPRUN;
// The output of one file while it is made; handed on in pieces.
struct DUMPJOB {
  DUMPRUN* prun;
  size_t iItem;
  std::string strOut;
};
// Reports one item into its job's output; gives what the summary keeps.
FILERESULT ProcessItem(DUMPJOB* pjob, DUMPTOTALS* ptot);

// ---- output formats (text.cpp, json.cpp) ------------------------------------------------------
// The text of report line iLine, up to its 0 byte.
std::string_view ReportLineText(int iLine);

void TextFileStart(std::string* ps, std::string_view strPath, FILESTATUS status, DWORD cEntries);
void TextEntry(std::string* ps, DWORD ndx, const char* szckID);
void TextFileEnd(std::string* ps, DWORD cEntries);

// JSON text: code points as a string's content, with '"' and '\' escaped and
// every control character (C0, DEL, C1) as \u00XX.
void JsonAppendCodePoint(std::string* ps, char32_t c);
void JsonAppendCp1252(std::string* ps, std::string_view cp1252);    // report bytes
void JsonAppendDiskName(std::string* ps, std::string_view bytes);   // a path, as UTF-8
// The viewer's message for a file: "", "Reconvert the Movie" or "Cannot Open <path>".
std::string FileMessage(std::string_view strPath, FILESTATUS status);
void JsonFileStart(std::string* ps, std::string_view strPath, FILESTATUS status);
void JsonEntry(std::string* ps, DWORD ndx, const char* szckID, DWORD cbLength, DWORD dwPosition, bool fFirst);
void JsonFileEnd(std::string* ps);

// ---- the summary (summary.cpp) -------------------------------------------------------------------
constexpr size_t C_LARGEST = 10;
struct DUMPSUMMARY {
  DUMPTOTALS tot;
  std::vector<size_t> rgiBad;                       // items corrupt or unreadable, in order
  std::vector<std::pair<uint64_t, size_t>> rgLargest;  // (size, item), largest first
};
void MergeTotals(DUMPTOTALS* pInto, const DUMPTOTALS& from);
void MakeSummary(const std::vector<DUMPITEM>& rgItems, const std::vector<FILERESULT>& rgResults,
                 const DUMPTOTALS& tot, DUMPSUMMARY* psum);
// Chunk counts, the most frequent first, then by identifier.
std::vector<std::pair<DWORD, uint64_t>> SortedChunkCounts(const DUMPTOTALS& tot);
void TextSummary(std::string* ps, const std::vector<DUMPITEM>& rgItems,
                 const std::vector<FILERESULT>& rgResults, const DUMPSUMMARY& sum);
void JsonSummary(std::string* ps, const std::vector<DUMPITEM>& rgItems,
                 const std::vector<FILERESULT>& rgResults, const DUMPSUMMARY& sum);

// ---- the run (run.cpp) -------------------------------------------------------------------------------
class WorkPool;
struct DUMPRUN {
  const DUMPOPTIONS* popt = nullptr;
  WorkPool* ppool = nullptr;
  const std::vector<DUMPITEM>* prgItems = nullptr;
  int fdOut = 1;
  int fdErr = 2;
  bool fOutIsTerminal = false;          // the output and the progress line may share a screen
  size_t cbHoldPerFile = 0;
  size_t cbHoldFinished = 0;

  std::atomic<uint64_t> cItemsDone{0};  // for the progress line
  std::atomic<uint64_t> cbDone{0};

  std::mutex mtx;                       // guards everything below
  std::condition_variable cv;           // the head moved on
  size_t iHead = 0;                     // the item whose output goes out next
  std::map<size_t, std::string> mapFinished;  // outputs of finished items waiting for their turn
  size_t cbFinished = 0;
  std::string strPending;               // output gathered for one write
  bool fWriteFailed = false;
  int iWriteError = 0;                  // errno of the failed write
  bool fProgressShown = false;
};

// Hands on the output made so far for a job: written when its item is the
// head, otherwise held back until it is, once it passes its bound.
void JobOutput(DUMPJOB* pjob);
// Ends a job: its output goes out in its turn.
void JobDone(DUMPJOB* pjob);
// Writes a diagnostic to standard error (clearing the progress line first).
void Diagnostic(DUMPRUN* prun, std::string_view str);
// Runs the items on the workers and writes everything; gives the exit status.
int RunDump(const DUMPOPTIONS& opt, const std::vector<DUMPITEM>& rgItems, int fdOut, int fdErr,
            const std::string& strScanDiag);

// ---- progress (progress.cpp) ------------------------------------------------------------------------
// The progress line: files and bytes done of the total, the rate and the
// time left.
std::string ProgressLine(uint64_t cDone, uint64_t cTotal, uint64_t cbDone, uint64_t cbTotal, double dSeconds);
// Draws the progress line on standard error until the pool's work ends,
// then clears it.
void ProgressLoop(DUMPRUN* prun, WorkPool* ppool, uint64_t cbTotal);
// Erases the progress line if it is shown (the caller holds prun->mtx).
void ClearProgressLocked(DUMPRUN* prun);
