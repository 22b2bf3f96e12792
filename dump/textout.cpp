// The output for people: each file's path and outcome, then for each
// contents entry its seven report lines, numbered, so that every line keeps
// its place; then the summary. File text and names are shown through the
// visible forms, so no control character reaches the terminal.
#include <cinttypes>
#include <cstdio>

#include "../platform/text.h"
#include "formats.h"
#include "summary.h"
#include "writer.h"

namespace {

std::string Number(uint64_t n, int cchWidth) {
  char sz[32];
  std::snprintf(sz, sizeof sz, "%*" PRIu64, cchWidth, n);
  return sz;
}

class TextWriter final : public ReportWriter {
 public:
  void FileStart(std::string* ps, const FILEREPORT& file) const override {
    *ps += VisibleDiskName(file.strPath);
    *ps += ": ";
    *ps += StatusText(file.status);
    if (file.status == FILE_LOADED) {
      *ps += ", ";
      *ps += std::to_string(file.cEntries);
      *ps += file.cEntries == 1 ? " entry" : " entries";
    } else if (file.status == FILE_CORRUPT) {
      *ps += " (";
      *ps += FileMessage(file.strPath, file.status);
      *ps += ")";
    }
    *ps += '\n';
  }

  void Entry(std::string* ps, const ENTRYREPORT& entry) const override {
    *ps += "  [";
    *ps += std::to_string(entry.ndx);
    *ps += "] \"";
    *ps += VisibleText(entry.id);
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
        *ps += VisibleText(entry.rgLines[i]);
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
    *ps += "Summary: " + std::to_string(cFiles) + " files, " + std::to_string(sum.cbLoaded) + " bytes loaded\n";
    *ps += "  loaded      " + Number(sum.rgcFiles[FILE_LOADED], 10) + "\n";
    *ps += "  corrupt     " + Number(sum.rgcFiles[FILE_CORRUPT], 10) + "\n";
    *ps += "  cannot open " + Number(sum.rgcFiles[FILE_CANNOT_OPEN], 10) + "\n";
    *ps += "  not movies  " + Number(sum.cNotMovies, 10) + "\n";
    *ps += "  not regular " + Number(sum.cNotRegular, 10) + "\n";
    *ps += "  bad folders " + Number(sum.cBadFolders, 10) + "\n";
    if (sum.cUnchanged) *ps += "  unchanged   " + Number(sum.cUnchanged, 10) + "\n";
    if (!sum.rgBad.empty()) {
      *ps += "Corrupt or unreadable:\n";
      for (const SUMMARYFILE& file : sum.rgBad) {
        const std::string strStatus = StatusText(file.status);
        *ps += "  " + strStatus + std::string(13 - strStatus.size(), ' ') + VisibleDiskName(file.strPath) + "\n";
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
  }
};

}  // namespace

std::unique_ptr<ReportWriter> MakeTextWriter() { return std::make_unique<TextWriter>(); }
