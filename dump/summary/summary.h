// The summary of a run: files loaded, corrupt and unreadable with the paths
// of the bad ones, what was passed over, entries by normalised identifier
// across the collection, and the largest movies. A run feeds it file by
// file, as does the summing up of the JSON Lines of earlier runs, so that
// both give the same figures for the same files.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dump/item/result.h"
#include "platform/kernel/kernel.h"

struct DUMPITEM;
struct SCANTALLY;

// Entries by normalised identifier; each worker counts its own files.
using CHUNKCOUNTS = std::map<DWORD, uint64_t>;

constexpr size_t C_LARGEST = 10;

struct SUMMARYFILE {
  std::string strPath;  // as given or found, any bytes
  FILESTATUS status;
  uint64_t cbFile;
  // A bad one: why, as FILERESULT gives it (the check's test, or the
  // error's text and its name).
  std::string strReason = {};
  std::string strErrno = {};
};
// A path passed over in folders walked: a file whose content is no movie,
// or an entry that is neither folder nor regular file.
enum PASSEDKIND { PASSED_NOT_MOVIE, PASSED_NOT_REGULAR };
struct PASSEDFILE {
  std::string strPath;  // as found, any bytes
  PASSEDKIND kind;
};
// The name of a kind as the summary shows it: "not a movie", "not regular".
const char* PassedKindText(PASSEDKIND kind);

struct DUMPSUMMARY {
  uint64_t rgcFiles[C_FILESTATUS] = {};  // by FILESTATUS; the skipped ones not counted, nor the folders
  uint64_t cNotMovies = 0;               // files found in folders that are no movies by their content
  uint64_t cNotRegular = 0;              // entries of folders passed over as neither folder nor regular file
  uint64_t cBadFolders = 0;              // folders that could not be read
  uint64_t cUnchanged = 0;               // with --catalog: files as the catalog holds them, not read
  uint64_t cbLoaded = 0;                 // bytes of the files loaded or corrupt
  std::vector<SUMMARYFILE> rgBad;        // the files corrupt or unreadable and the folders unreadable, in order
  std::vector<std::pair<DWORD, uint64_t>> rgChunks;  // the most frequent first, then by identifier
  std::vector<SUMMARYFILE> rgLargest;  // at most C_LARGEST, largest first; of equal sizes the earlier first
  std::vector<PASSEDFILE> rgPassed;    // the paths counted in cNotMovies and cNotRegular, in the walk's order
  int64_t cExtractedBefore = -1;       // with --extract: the movies whose folders were whole before, passed over
};

// Gathers the summary from the files in their order.
class SummaryBuilder {
 public:
  // A file, with its size when its image was loaded (0 otherwise), and for
  // a bad one why it failed; a file skipped is counted and listed as no
  // movie.
  void AddFile(std::string_view strPath, FILESTATUS status, uint64_t cbFile, std::string_view strReason = {},
               std::string_view strErrno = {});
  void AddBadFolder(std::string_view strPath, std::string_view strReason = {}, std::string_view strErrno = {});
  void AddUnchanged() { ++m_sum.cUnchanged; }
  void AddPassedOver(uint64_t cNotMovies, uint64_t cNotRegular);
  // Lists a path passed over, which AddPassedOver or AddFile counts.
  void AddPassedOverPath(std::string_view strPath, PASSEDKIND kind);
  void AddChunks(DWORD ckid, uint64_t c);
  // True when adding cbFile bytes read and the counts passed over keeps
  // every sum below 2^64.
  bool Holds(uint64_t cbFile, uint64_t cNotMovies, uint64_t cNotRegular) const;
  DUMPSUMMARY Finish();

 private:
  DUMPSUMMARY m_sum;
  CHUNKCOUNTS m_mapChunks;
};

// The summary of a run over rgItems.
DUMPSUMMARY MakeSummary(const std::vector<DUMPITEM>& rgItems, const std::vector<FILERESULT>& rgResults,
                        const std::vector<CHUNKCOUNTS>& rgCounts, const SCANTALLY& tally);
