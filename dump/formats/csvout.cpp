// CSV (RFC 4180): a header row, then one row per reported entry, the file
// and its status repeated on each; a file without entries reported, a bad
// one, one whose table of contents is empty or one that --id or --index
// leaves no entry, has one row of its own with the entry's columns empty
// and its reason.
// Rows end in CR LF. Text is shown as in the output for people (UTF-8, each
// control character \xNN, a backslash "\\"), so no field holds a line
// break or reaches a terminal raw; a field with a comma, a quote or a blank
// at either end is quoted, its quotes doubled.
#include <string>
#include <string_view>

#include "dump/formats/formats.h"
#include "dump/formats/writer.h"
#include "movie/movie.h"
#include "platform/kernel/text.h"

namespace {

constexpr std::string_view k_svHeader =
    "file,status,index,id,kind,length,position,line0,line1,line2,line3,line4,line5,line6,reason\r\n";
// With --files-only, one row per file.
constexpr std::string_view k_svFilesHeader = "file,status,entries,size,reason\r\n";

void AppendField(std::string* ps, std::string_view sv) {
  const bool fQuote =
      sv.find_first_of(",\"\r\n") != std::string_view::npos || (!sv.empty() && (sv.front() == ' ' || sv.back() == ' '));
  if (!fQuote) {
    ps->append(sv);
    return;
  }
  *ps += '"';
  for (char ch : sv) {
    if (ch == '"') *ps += '"';
    *ps += ch;
  }
  *ps += '"';
}

// Why a file has no entries: the first test of the check that failed, or
// the system's error with its name ("ENOENT: No such file or directory");
// "" for a movie whose table lists nothing. Bytes of the file in it (an
// identifier) stay bytes until the field shows them.
std::string Reason(const FILEREPORT& file) {
  if (file.pres == nullptr) return "";
  if (file.status == FILE_CANNOT_OPEN && !file.pres->strErrno.empty())
    return file.pres->strErrno + ": " + file.pres->strReason;
  return file.pres->strReason;
}

void AppendFileColumns(std::string* ps, const FILEREPORT& file) {
  AppendField(ps, VisibleDiskName(file.strPath));
  *ps += ',';
  AppendField(ps, StatusText(file.status));
}

class CsvWriter final : public ReportWriter {
 public:
  void RunStart(std::string* ps) const override {
    ps->append(Mode().fFilesOnly ? k_svFilesHeader : k_svHeader);
    if (Mode().fHash) ps->insert(ps->size() - 2, ",sha256");
  }

  void FileStart(std::string*, const FILEREPORT&) const override {}

  void Entry(std::string* ps, const ENTRYREPORT& entry) const override {
    AppendFileColumns(ps, *entry.pfile);
    *ps += ',';
    *ps += std::to_string(entry.ndx);
    *ps += ',';
    AppendField(ps, VisibleText(entry.id));
    *ps += ',';
    const DWORD ckid = MAKECKID(entry.id[0], entry.id[1], entry.id[2], entry.id[3]);
    *ps += ReportKind(ckid);
    *ps += ',';
    *ps += std::to_string(entry.cbLength);
    *ps += ',';
    *ps += std::to_string(entry.dwPosition);
    for (const std::string_view svLine : entry.rgLines) {
      *ps += ',';
      AppendField(ps, VisibleText(svLine));
    }
    *ps += ',';  // no reason: the entry was reported
    RowEnd(ps, *entry.pfile);
  }

  std::string_view EntrySeparator() const override { return {}; }

  // The row of a file without entries reported: the entry's columns empty.
  void FileEnd(std::string* ps, const FILEREPORT& file) const override {
    if (file.cEntries && !file.fNoneSelected) return;
    AppendFileColumns(ps, file);
    *ps += ",,,,,,,,,,,,";
    *ps += ',';
    AppendField(ps, VisibleText(Reason(file)));
    RowEnd(ps, file);
  }

  void Summary(std::string*, const DUMPSUMMARY&) const override {}

  bool ShowsDigest() const override { return true; }

  // The row of a file alone: its entries counted, its size (none for a
  // file never read), its reason.
  void FileOnly(std::string* ps, const FILEREPORT& file) const override {
    AppendFileColumns(ps, file);
    *ps += ',' + std::to_string(file.cEntries) + ',';
    if (file.pres && file.status != FILE_CANNOT_OPEN) *ps += std::to_string(file.pres->cbFile);
    *ps += ',';
    AppendField(ps, VisibleText(Reason(file)));
    RowEnd(ps, file);
  }

 private:
  // The end of a row: with --hash, the file's digest (empty for a file
  // never read), then CR LF.
  void RowEnd(std::string* ps, const FILEREPORT& file) const {
    if (Mode().fHash) *ps += ',' + (file.pres ? file.pres->strSha256 : std::string());
    *ps += "\r\n";
  }
};

}  // namespace

std::unique_ptr<ReportWriter> MakeCsvWriter() { return std::make_unique<CsvWriter>(); }
