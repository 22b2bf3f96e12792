// An output format: what a run writes for each file, for each of its
// contents entries and for the summary, appended to a string. The writer
// is chosen once, at the start, and given the run's mode; the workers share
// it, so it keeps no state of its own. A new format is one class
// implementing this in a file of its own, its maker named in formats.h, and
// the option that chooses it in options.cpp.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "dump/item/result.h"
#include "reports/reports.h"

struct DUMPSUMMARY;

// A file, as its report begins and ends.
struct FILEREPORT {
  std::string_view strPath;  // as given or found, any bytes
  FILESTATUS status;
  DWORD cEntries;                    // its contents entries (0 unless it loaded)
  const FILERESULT* pres = nullptr;  // its size, why it failed, its digest
  bool fFolder = false;              // a folder that could not be read, reported as a file that cannot be opened
  bool fNoneSelected = false;        // it has entries, but --id or --index reports none of them
};

// One contents entry and its report.
struct ENTRYREPORT {
  const FILEREPORT* pfile;  // the file it belongs to
  DWORD ndx;
  std::string_view id;  // the normalised identifier: four bytes of the file
  DWORD cbLength;       // the length and the position the entry lists
  DWORD dwPosition;
  std::array<std::string_view, C_REPORT_LINES> rgLines;  // bytes of the file, each up to its 0 byte
  DWORD ckidListed = 0;                                  // the identifier as the entry lists it
  DWORD ckid = 0;                                        // the normalised identifier, as one value
  const FIELDSINK* psink = nullptr;                      // its fields and findings, when the writer shows them
  HPBYTE hpChunk{};  // its chunk in the file image, for what a converter reads of it
};

// What a run asks of every format, fixed before any output is made.
struct WRITERMODE {
  bool fFilesOnly = false;  // each file alone (FileOnly), without its entries
  bool fHash = false;       // each file's digest, where its image was loaded
  bool fTerminal = false;   // the output is a terminal
};

class ReportWriter {
 public:
  virtual ~ReportWriter() = default;
  void SetMode(const WRITERMODE& mode) { m_mode = mode; }
  const WRITERMODE& Mode() const { return m_mode; }
  // What comes before every file (a header row, say).
  virtual void RunStart(std::string* /*ps*/) const {}
  virtual void FileStart(std::string* ps, const FILEREPORT& file) const = 0;
  virtual void Entry(std::string* ps, const ENTRYREPORT& entry) const = 0;
  // What stands between two entries of a file.
  virtual std::string_view EntrySeparator() const = 0;
  virtual void FileEnd(std::string* ps, const FILEREPORT& file) const = 0;
  // True when Entry shows the fields of the reports, and when FileEnd shows
  // a file's digest (FILERESULT::strSha256): only then are they made.
  virtual bool ShowsFields() const { return false; }
  virtual bool ShowsDigest() const { return false; }
  // The summary, after every file.
  virtual void Summary(std::string* ps, const DUMPSUMMARY& sum) const = 0;
  // With fFilesOnly, in place of FileStart, the entries and FileEnd: the
  // file alone, its path, status, reason, size, entry count and digest. A
  // format without a form of its own gives its start and end.
  virtual void FileOnly(std::string* ps, const FILEREPORT& file) const {
    FileStart(ps, file);
    FileEnd(ps, file);
  }
  // What the output leaves out about a file and standard error tells; "" for none.
  virtual std::string FileDiagnostic(const FILEREPORT& /*file*/) const { return {}; }

 private:
  WRITERMODE m_mode;
};
