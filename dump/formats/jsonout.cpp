// JSON Lines: one object per file, and one for the summary. Report lines
// are bytes of the file, decoded as Windows-1252; paths are decoded as
// UTF-8, with their bytes in base64 beside them when they are not UTF-8.
// Every control character is escaped, C1 included, so the output is safe on
// a terminal. The members added since the first version of the output come
// after those it had ("file_bytes" after "file"), so that what read the
// output before reads it still; docs/zorvi-dump.schema.json describes them.
#include "platform/kernel/text.h"
#include "dump/formats/fields_json.h"
#include "dump/formats/formats.h"
#include "dump/formats/jsontext.h"
#include "dump/formats/media_json.h"
#include "dump/summary/summary.h"
#include "dump/formats/writer.h"

namespace {

// The version of the output that "schema_version" names: it grows when a
// member changes its meaning or goes, not when one is added.
constexpr int SCHEMA_VERSION = 1;

// `"file": "..."` for a path, and when the path is not UTF-8, after it,
// `"file_bytes": "..."`, its bytes in base64.
void AppendFile(std::string* ps, std::string_view strPath) {
  *ps += "\"file\": \"";
  JsonAppendDiskName(ps, strPath);
  *ps += '"';
  if (IsUtf8(strPath)) return;
  *ps += ", \"file_bytes\": \"";
  JsonAppendBase64(ps, strPath);
  *ps += '"';
}

// `, "name": "text"` for a text of the program's or the system's own, ASCII
// but for the bytes of identifiers.
void AppendTextMember(std::string* ps, std::string_view strName, std::string_view str) {
  *ps += ", \"";
  *ps += strName;
  *ps += "\": \"";
  JsonAppendCp1252(ps, str);
  *ps += '"';
}

// Why a bad file failed: `"reason"` for a corrupt one, `"errno"` and
// `"error"` for one that could not be opened; nothing when it is not known.
void AppendReasonMembers(std::string* ps, FILESTATUS status, std::string_view strReason,
                         std::string_view strErrno) {
  if (strReason.empty()) return;
  if (status == FILE_CORRUPT) AppendTextMember(ps, "reason", strReason);
  if (status == FILE_CANNOT_OPEN) {
    if (strErrno.empty()) *ps += ", \"errno\": null";
    else AppendTextMember(ps, "errno", strErrno);
    AppendTextMember(ps, "error", strReason);
  }
}

// The members of a file object before its entries: `{"file": ..., "status": ..., "message": ...`.
void AppendFileHead(std::string* ps, const FILEREPORT& file) {
  *ps += '{';
  AppendFile(ps, file.strPath);
  *ps += ", \"status\": \"";
  *ps += StatusText(file.status);
  *ps += "\", \"message\": \"";
  JsonAppendDiskName(ps, FileMessage(file.strPath, file.status));
  *ps += file.fFolder ? "\", \"folder\": true" : "\"";
}

// The members after its entries, and the end of the line.
void AppendFileTail(std::string* ps, const FILEREPORT& file) {
  if (const FILERESULT* pres = file.pres) {
    // The size of a file never read is not known.
    *ps += ", \"size\": ";
    *ps += file.status == FILE_CANNOT_OPEN ? "null" : std::to_string(pres->cbFile);
    if (!pres->strSha256.empty()) AppendTextMember(ps, "sha256", pres->strSha256);
    AppendReasonMembers(ps, file.status, pres->strReason, pres->strErrno);
  }
  *ps += ", \"schema_version\": " + std::to_string(SCHEMA_VERSION) + "}\n";
}

class JsonWriter final : public ReportWriter {
 public:
  void FileStart(std::string* ps, const FILEREPORT& file) const override {
    AppendFileHead(ps, file);
    *ps += ", \"entries\": [";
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
    *ps += ", \"lines\": ";
    JsonAppendLines(ps, entry.rgLines);
    *ps += ", \"id_bytes\": \"";
    char szckID[5];
    CkidToText(entry.ckidListed, szckID);
    JsonAppendHex(ps, std::string_view(szckID, 4));
    *ps += '"';
    if (entry.psink) {
      *ps += ", ";
      JsonAppendFieldMembers(ps, entry.ckid, *entry.psink);
      JsonAppendMediaMember(ps, entry.ckid, entry.hpChunk);
    }
    *ps += '}';
  }

  std::string_view EntrySeparator() const override { return ", "; }

  void FileEnd(std::string* ps, const FILEREPORT& file) const override {
    *ps += ']';
    AppendFileTail(ps, file);
  }

  // The object without "entries": their count in "entry_count".
  void FileOnly(std::string* ps, const FILEREPORT& file) const override {
    AppendFileHead(ps, file);
    *ps += ", \"entry_count\": " + std::to_string(file.cEntries);
    AppendFileTail(ps, file);
  }

  bool ShowsFields() const override { return true; }
  bool ShowsDigest() const override { return true; }

  void Summary(std::string* ps, const DUMPSUMMARY& sum) const override {
    const uint64_t cFiles = sum.rgcFiles[FILE_LOADED] + sum.rgcFiles[FILE_CORRUPT] + sum.rgcFiles[FILE_CANNOT_OPEN];
    *ps += "{\"summary\": {\"files\": " + std::to_string(cFiles);
    *ps += ", \"loaded\": " + std::to_string(sum.rgcFiles[FILE_LOADED]);
    *ps += ", \"corrupt\": " + std::to_string(sum.rgcFiles[FILE_CORRUPT]);
    *ps += ", \"cannot open\": " + std::to_string(sum.rgcFiles[FILE_CANNOT_OPEN]);
    *ps += ", \"not movies\": " + std::to_string(sum.cNotMovies);
    *ps += ", \"not regular\": " + std::to_string(sum.cNotRegular);
    *ps += ", \"bad folders\": " + std::to_string(sum.cBadFolders);
    if (sum.cUnchanged) *ps += ", \"unchanged\": " + std::to_string(sum.cUnchanged);
    *ps += ", \"bytes\": " + std::to_string(sum.cbLoaded);
    if (sum.cExtractedBefore >= 0) *ps += ", \"extracted before\": " + std::to_string(sum.cExtractedBefore);
    *ps += ", \"bad\": [";
    bool fFirst = true;
    for (const SUMMARYFILE& file : sum.rgBad) {
      *ps += fFirst ? "{" : ", {";
      fFirst = false;
      AppendFile(ps, file.strPath);
      *ps += ", \"status\": \"";
      *ps += StatusText(file.status);
      *ps += '"';
      AppendReasonMembers(ps, file.status, file.strReason, file.strErrno);
      *ps += '}';
    }
    *ps += "], \"chunks\": [";
    fFirst = true;
    char szckID[5];
    for (const auto& [ckid, c] : sum.rgChunks) {
      *ps += fFirst ? "{\"id\": \"" : ", {\"id\": \"";
      fFirst = false;
      CkidToText(ckid, szckID);
      JsonAppendCp1252(ps, std::string_view(szckID, 4));
      *ps += "\", \"count\": " + std::to_string(c) + "}";
    }
    *ps += "], \"largest\": [";
    fFirst = true;
    for (const SUMMARYFILE& file : sum.rgLargest) {
      *ps += fFirst ? "{" : ", {";
      fFirst = false;
      AppendFile(ps, file.strPath);
      *ps += ", \"size\": " + std::to_string(file.cbFile) + "}";
    }
    *ps += "], \"passed over\": [";
    fFirst = true;
    for (const PASSEDFILE& file : sum.rgPassed) {
      *ps += fFirst ? "{" : ", {";
      fFirst = false;
      AppendFile(ps, file.strPath);
      AppendTextMember(ps, "why", PassedKindText(file.kind));
      *ps += "}";
    }
    *ps += "]}}\n";
  }
};

}  // namespace

std::unique_ptr<ReportWriter> MakeJsonWriter() { return std::make_unique<JsonWriter>(); }
