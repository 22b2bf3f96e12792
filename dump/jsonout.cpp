// JSON Lines: one object per file, and one for the summary. Report lines
// are bytes of the file, decoded as Windows-1252; paths are decoded as
// UTF-8. Every control character is escaped, C1 included, so the output is
// safe on a terminal.
#include "../platform/text.h"
#include "formats.h"
#include "jsontext.h"
#include "summary.h"
#include "writer.h"

namespace {

// Writes each file as a single JSON object spread over several calls: FileStart leaves the object
// and its "entries" array open, Entry adds one complete object, the caller puts EntrySeparator
// between two of them, and FileEnd closes both and ends the line. The output parses only when the
// calls come in that order. Summary stands alone and writes a whole line at once. No state is kept
// between calls, so the commas between entries are left to the caller.
class JsonWriter final : public ReportWriter {
 public:
  void FileStart(std::string* ps, const FILEREPORT& file) const override {
    *ps += "{\"file\": \"";
    JsonAppendDiskName(ps, file.strPath);
    *ps += "\", \"status\": \"";
    *ps += StatusText(file.status);
    *ps += "\", \"message\": \"";
    // The message may contain the path, as in "Cannot Open" and the name, so it is decoded in the
    // same way as the path itself.
    JsonAppendDiskName(ps, FileMessage(file.strPath, file.status));
    *ps += file.fFolder ? "\", \"folder\": true, \"entries\": [" : "\", \"entries\": [";
  }

  void Entry(std::string* ps, const ENTRYREPORT& entry) const override {
    *ps += "{\"index\": ";
    *ps += std::to_string(entry.ndx);
    *ps += ", \"id\": \"";
    JsonAppendCp1252(ps, entry.id);
    *ps += "\", \"length\": ";
    *ps += std::to_string(entry.cbLength);
    *ps += ", \"position\": ";
    *ps += std::to_string(entry.dwPosition);
    *ps += ", \"lines\": [";
    // The array has C_REPORT_LINES elements for every entry; an empty line is kept as "", so a
    // line's place in the array stays fixed.
    for (int i = 0; i < C_REPORT_LINES; ++i) {
      if (i) *ps += ", ";
      *ps += '"';
      JsonAppendCp1252(ps, entry.rgLines[i]);
      *ps += '"';
    }
    *ps += "]}";
  }

  std::string_view EntrySeparator() const override { return ", "; }

  void FileEnd(std::string* ps, const FILEREPORT&) const override { *ps += "]}\n"; }

  void Summary(std::string* ps, const DUMPSUMMARY& sum) const override {
    // Skipped files are left out of the total: 5 loaded, 1 corrupt and 1 that cannot be opened
    // give 7, whatever cNotMovies is.
    const uint64_t cFiles = sum.rgcFiles[FILE_LOADED] + sum.rgcFiles[FILE_CORRUPT] + sum.rgcFiles[FILE_CANNOT_OPEN];
    *ps += "{\"summary\": {\"files\": " + std::to_string(cFiles);
    *ps += ", \"loaded\": " + std::to_string(sum.rgcFiles[FILE_LOADED]);
    *ps += ", \"corrupt\": " + std::to_string(sum.rgcFiles[FILE_CORRUPT]);
    *ps += ", \"cannot open\": " + std::to_string(sum.rgcFiles[FILE_CANNOT_OPEN]);
    *ps += ", \"not movies\": " + std::to_string(sum.cNotMovies);
    *ps += ", \"not regular\": " + std::to_string(sum.cNotRegular);
    *ps += ", \"bad folders\": " + std::to_string(sum.cBadFolders);
    *ps += ", \"bytes\": " + std::to_string(sum.cbLoaded);
    *ps += ", \"bad\": [";
    // One flag serves the three lists below and is set again before each; otherwise the next list
    // would begin with a comma.
    bool fFirst = true;
    for (const SUMMARYFILE& file : sum.rgBad) {
      *ps += fFirst ? "{\"file\": \"" : ", {\"file\": \"";
      fFirst = false;
      JsonAppendDiskName(ps, file.strPath);
      *ps += "\", \"status\": \"";
      *ps += StatusText(file.status);
      *ps += "\"}";
    }
    *ps += "], \"chunks\": [";
    fFirst = true;
    char szckID[5];
    for (const auto& [ckid, c] : sum.rgChunks) {
      *ps += fFirst ? "{\"id\": \"" : ", {\"id\": \"";
      fFirst = false;
      CkidToText(ckid, szckID);
      // The length is given outright, so an identifier with a 0 byte in it still comes out with
      // all four bytes.
      JsonAppendCp1252(ps, std::string_view(szckID, 4));
      *ps += "\", \"count\": " + std::to_string(c) + "}";
    }
    *ps += "], \"largest\": [";
    fFirst = true;
    for (const SUMMARYFILE& file : sum.rgLargest) {
      *ps += fFirst ? "{\"file\": \"" : ", {\"file\": \"";
      fFirst = false;
      JsonAppendDiskName(ps, file.strPath);
      *ps += "\", \"size\": " + std::to_string(file.cbFile) + "}";
    }
    *ps += "]}}\n";
  }
};

}  // namespace

std::unique_ptr<ReportWriter> MakeJsonWriter() { return std::make_unique<JsonWriter>(); }
