// The report lines of a run of contents entries of one file image, each
// entry written into the output by the run's writer as it is reported.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "movie/movie.h"

class EntrySelection;
class ReportWriter;
struct FILEREPORT;

class EntryReporter {
 public:
  // Reports the entries of file, whose image is hpFile, that psel chooses
  // (every entry without it).
  EntryReporter(const ReportWriter& writer, HPBYTE hpFile, const FILEREPORT& file,
                const EntrySelection* psel = nullptr);
  ~EntryReporter();
  EntryReporter(const EntryReporter&) = delete;
  EntryReporter& operator=(const EntryReporter&) = delete;

  // Appends the reports of the chosen entries of ndxFirst to ndxEnd - 1 to *ps, the
  // writer's separator between them; with fnPieceFull, calls it whenever *ps
  // has grown to a piece to hand on.
  void Report(DWORD ndxFirst, DWORD ndxEnd, std::string* ps, const std::function<void()>& fnPieceFull = {});

 private:
  struct CACHE;
  const ReportWriter& m_writer;
  HPBYTE m_hpFile;
  const FILEREPORT& m_file;
  const EntrySelection* m_psel;
  std::unique_ptr<CACHE> m_pCache;
};

// The output of a file is handed on in pieces of about this size, so that a
// movie with very many chunks never has its whole report in memory.
constexpr size_t CB_OUTPUT_PIECE = 256 * 1024;
