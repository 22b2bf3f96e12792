// The output for people: each file's path and outcome (for a bad file, why,
// as the JSON output gives it), then for each
// contents entry its seven report lines, numbered, so that every line keeps
// its place; then the summary. File text and names are shown through the
// visible forms, so no control character reaches the terminal.
#include <cinttypes>
#include <cstdio>

#include "dump/formats/formats.h"
#include "dump/formats/writer.h"
#include "dump/summary/summary.h"
#include "platform/kernel/text.h"

namespace {

std::string Number(uint64_t n, int cchWidth) {
  char sz[32];
  std::snprintf(sz, sizeof sz, "%*" PRIu64, cchWidth, n);
  return sz;
}

// "HASH  NAME" as sha256sum prints it: a name with a backslash, a line feed
// or a carriage return escaped, the line then led by a backslash, so that
// sha256sum -c reads the name back; on a terminal, a name with any control
// character shown through the visible forms instead.
void AppendSumLine(std::string* ps, std::string_view strHash, std::string_view strPath, bool fTerminal) {
  std::string strName;
  if (fTerminal) {
    strName = VisibleDiskName(strPath);
  } else {
    for (const char ch : strPath) {
      if (ch == '\\')
        strName += "\\\\";
      else if (ch == '\n')
        strName += "\\n";
      else if (ch == '\r')
        strName += "\\r";
      else
        strName += ch;
    }
  }
  if (strName != strPath) *ps += '\\';
  *ps += strHash;
  *ps += "  ";
  *ps += strName;
  *ps += '\n';
}

// What became of a file: "loaded, 20 entries" (with fSize ", 7226 bytes"
// after it, for a file that was read), or for a bad one its status and why,
// "corrupt: entry 4 at 0x58: ...".
std::string Outcome(const FILEREPORT& file, bool fSize) {
  std::string str = StatusText(file.status);
  if (file.status == FILE_LOADED)
    str += ", " + std::to_string(file.cEntries) + (file.cEntries == 1 ? " entry" : " entries");
  if (fSize && file.pres && file.status != FILE_CANNOT_OPEN) str += ", " + std::to_string(file.pres->cbFile) + " bytes";
  if (file.status != FILE_LOADED && file.pres && !file.pres->strReason.empty())
    str += ": " + VisibleText(file.pres->strReason);
  return str;
}

class TextWriter final : public ReportWriter {
 public:
  void FileStart(std::string* ps, const FILEREPORT& file) const override {
    *ps += VisibleDiskName(file.strPath) + ": " + Outcome(file, false);
    *ps += '\n';
    if (!file.pres || file.pres->strSha256.empty()) return;
    *ps += "  sha256 " + file.pres->strSha256 + "\n";
  }

  void Entry(std::string* ps, const ENTRYREPORT& entry) const override {
    *ps += "  [";
    *ps += std::to_string(entry.ndx);
    *ps += "] \"";
    AppendVisibleText(*ps, entry.id);
    *ps += "\"\n";
    // Lines after the last one written stay out; an empty line between
    // written ones shows as its number alone.
    int iLast = 0;
    for (int i = 0; i < C_REPORT_LINES; ++i)
      if (!entry.rgLines[i].empty()) iLast = i;
    for (int i = 0; i <= iLast; ++i) {
      *ps += "      ";
      *ps += static_cast<char>('0' + i);
      if (!entry.rgLines[i].empty()) {
        *ps += "  ";
        AppendVisibleText(*ps, entry.rgLines[i]);
      }
      *ps += '\n';
    }
  }

  std::string_view EntrySeparator() const override { return {}; }

  void FileEnd(std::string* ps, const FILEREPORT& file) const override {
    if (file.cEntries) *ps += '\n';
  }

  void Summary(std::string* ps, const DUMPSUMMARY& sum) const override {
    const uint64_t cFiles = sum.rgcFiles[FILE_LOADED] + sum.rgcFiles[FILE_CORRUPT] + sum.rgcFiles[FILE_CANNOT_OPEN];
    *ps += "Summary: " + std::to_string(cFiles) + " files, " + std::to_string(sum.cbLoaded) + " bytes read\n";
    *ps += "  loaded      " + Number(sum.rgcFiles[FILE_LOADED], 10) + "\n";
    *ps += "  corrupt     " + Number(sum.rgcFiles[FILE_CORRUPT], 10) + "\n";
    *ps += "  cannot open " + Number(sum.rgcFiles[FILE_CANNOT_OPEN], 10) + "\n";
    *ps += "  not movies  " + Number(sum.cNotMovies, 10) + "\n";
    *ps += "  not regular " + Number(sum.cNotRegular, 10) + "\n";
    *ps += "  bad folders " + Number(sum.cBadFolders, 10) + "\n";
    if (sum.cExtractedBefore >= 0)
      *ps += "  extracted before" + Number(static_cast<uint64_t>(sum.cExtractedBefore), 6) + "\n";
    if (sum.cUnchanged) *ps += "  unchanged   " + Number(sum.cUnchanged, 10) + "\n";
    if (!sum.rgBad.empty()) {
      *ps += "Corrupt or unreadable:\n";
      for (const SUMMARYFILE& file : sum.rgBad) {
        const std::string strStatus = StatusText(file.status);
        *ps += "  " + strStatus + std::string(13 - strStatus.size(), ' ') + VisibleDiskName(file.strPath);
        if (!file.strReason.empty()) *ps += ": " + VisibleText(file.strReason);
        *ps += "\n";
      }
    }
    if (!sum.rgChunks.empty()) {
      *ps += "Chunks by identifier:\n";
      char szckID[5];
      for (const auto& [ckid, c] : sum.rgChunks) {
        CkidToText(ckid, szckID);
        *ps += "  \"" + VisibleText(std::string_view(szckID, 4)) + "\" " + Number(c, 10) + "\n";
      }
    }
    if (!sum.rgLargest.empty()) {
      *ps += "Largest movies:\n";
      for (const SUMMARYFILE& file : sum.rgLargest)
        *ps += "  " + Number(file.cbFile, 12) + "  " + VisibleDiskName(file.strPath) + "\n";
    }
    if (!sum.rgPassed.empty()) {
      *ps += "Passed over:\n";
      for (const PASSEDFILE& file : sum.rgPassed)
        *ps += "  " + std::string(PassedKindText(file.kind)) + "  " + VisibleDiskName(file.strPath) + "\n";
    }
  }

  bool ShowsDigest() const override { return true; }

  // With the digest, the line sha256sum prints for the file; otherwise
  // "PATH: STATUS, N entries, SIZE bytes", a reason after a colon.
  void FileOnly(std::string* ps, const FILEREPORT& file) const override {
    if (Mode().fHash) {
      if (file.pres && !file.pres->strSha256.empty())
        AppendSumLine(ps, file.pres->strSha256, file.strPath, Mode().fTerminal);
      return;
    }
    *ps += VisibleDiskName(file.strPath) + ": " + Outcome(file, true) + "\n";
  }

  // A file that has no digest has no line of sha256sum's: it is told on
  // standard error, as sha256sum tells a file it cannot read.
  std::string FileDiagnostic(const FILEREPORT& file) const override {
    if (!Mode().fFilesOnly || !Mode().fHash || (file.pres && !file.pres->strSha256.empty())) return {};
    return "zorvi-dump: " + VisibleDiskName(file.strPath) + ": " + Outcome(file, false) + "\n";
  }
};

}  // namespace

std::unique_ptr<ReportWriter> MakeTextWriter() { return std::make_unique<TextWriter>(); }
