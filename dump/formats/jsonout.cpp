// JSON Lines: one object per file, and one for the summary. Report lines
// are bytes of the file, decoded as Windows-1252; paths are decoded as
// UTF-8, with their bytes in base64 beside them when they are not UTF-8.
// Every control character is escaped, C1 included, so the output is safe on
// a terminal. The members added since the first version of the output come
// after those it had ("file_bytes" after "file"), so that what read the
// output before reads it still; docs/zorvi-dump.schema.json describes them.
#include "dump/formats/jsonout.h"

#include "dump/formats/fields_json.h"
#include "dump/formats/formats.h"
#include "dump/formats/jsonemit.h"
#include "dump/formats/jsontext.h"
#include "dump/formats/media_json.h"
#include "dump/formats/writer.h"
#include "dump/summary/summary.h"
#include "platform/kernel/text.h"

namespace {

// The version of the output that "schema_version" names: it grows when a
// member changes its meaning or goes, not when one is added.
constexpr int SCHEMA_VERSION = 1;

// `"file": "..."` for a path, and when the path is not UTF-8, after it,
// `"file_bytes": "..."`, its bytes in base64.
void PutFile(JsonEmitter* pj, std::string_view strPath) {
  pj->Key("file").DiskName(strPath);
  if (!IsUtf8(strPath)) pj->Key("file_bytes").Base64(strPath);
}

// Why a bad file failed: `"reason"` for a corrupt one, `"errno"` and
// `"error"` for one that could not be opened; nothing when it is not known.
void PutReasonMembers(JsonEmitter* pj, FILESTATUS status, std::string_view strReason, std::string_view strErrno) {
  if (strReason.empty()) return;
  if (status == FILE_CORRUPT) pj->Key("reason").Text(strReason);
  if (status == FILE_CANNOT_OPEN) {
    if (strErrno.empty())
      pj->Key("errno").Null();
    else
      pj->Key("errno").Text(strErrno);
    pj->Key("error").Text(strReason);
  }
}

// The members of a file object before its entries: `{"file": ..., "status": ..., "message": ...`.
void PutFileHead(JsonEmitter* pj, const FILEREPORT& file) {
  pj->BeginObject();
  PutFile(pj, file.strPath);
  pj->Key("status").Text(StatusText(file.status));
  pj->Key("message").DiskName(FileMessage(file.strPath, file.status));
  if (file.fFolder) pj->Key("folder").Bool(true);
}

// A list of the summary: `"name": [{...}, ...]`, each object's members put by fnPut.
template <class T, class FN>
void PutObjects(JsonEmitter* pj, std::string_view svName, const T& rg, FN fnPut) {
  pj->Key(svName).BeginArray();
  for (const auto& item : rg) {
    pj->BeginObject();
    fnPut(item);
    pj->EndObject();
  }
  pj->EndArray();
}

class JsonWriter final : public ReportWriter {
 public:
  explicit JsonWriter(std::unique_ptr<const JsonMembers> pmembers) : m_pmembers(std::move(pmembers)) {}

  void FileStart(std::string* ps, const FILEREPORT& file) const override {
    JsonEmitter j(ps);
    PutFileHead(&j, file);
    j.Key("entries").BeginArray();
  }

  void Entry(std::string* ps, const ENTRYREPORT& entry) const override {
    JsonEmitter j(ps);
    j.BeginObject();
    j.Key("index").Number(entry.ndx);
    j.Key("id").Text(entry.id);
    j.Key("length").Number(entry.cbLength);
    j.Key("position").Number(entry.dwPosition);
    j.Key("lines");
    JsonPutLines(&j, entry.rgLines);
    char szckID[5];
    CkidToText(entry.ckidListed, szckID);
    j.Key("id_bytes").Hex(std::string_view(szckID, 4));
    if (entry.psink) {
      JsonPutFieldMembers(&j, entry.ckid, *entry.psink);
      JsonPutMediaMember(&j, entry.ckid, entry.hpChunk);
    }
    if (m_pmembers) m_pmembers->Entry(&j, entry);
    j.EndObject();
  }

  std::string_view EntrySeparator() const override { return ", "; }

  void FileEnd(std::string* ps, const FILEREPORT& file) const override {
    JsonEmitter j(ps, "{[");
    j.EndArray();
    PutFileTail(&j, file);
  }

  // The object without "entries": their count in "entry_count".
  void FileOnly(std::string* ps, const FILEREPORT& file) const override {
    JsonEmitter j(ps);
    PutFileHead(&j, file);
    j.Key("entry_count").Number(file.cEntries);
    PutFileTail(&j, file);
  }

  bool ShowsFields() const override { return true; }
  bool ShowsDigest() const override { return true; }

  void Summary(std::string* ps, const DUMPSUMMARY& sum) const override {
    const uint64_t cFiles = sum.rgcFiles[FILE_LOADED] + sum.rgcFiles[FILE_CORRUPT] + sum.rgcFiles[FILE_CANNOT_OPEN];
    JsonEmitter j(ps);
    j.BeginObject();
    j.Key("summary").BeginObject();
    j.Key("files").Number(cFiles);
    j.Key("loaded").Number(sum.rgcFiles[FILE_LOADED]);
    j.Key("corrupt").Number(sum.rgcFiles[FILE_CORRUPT]);
    j.Key("cannot open").Number(sum.rgcFiles[FILE_CANNOT_OPEN]);
    j.Key("not movies").Number(sum.cNotMovies);
    j.Key("not regular").Number(sum.cNotRegular);
    j.Key("bad folders").Number(sum.cBadFolders);
    if (sum.cUnchanged) j.Key("unchanged").Number(sum.cUnchanged);
    j.Key("bytes").Number(sum.cbLoaded);
    if (sum.cExtractedBefore >= 0) j.Key("extracted before").Number(sum.cExtractedBefore);
    PutObjects(&j, "bad", sum.rgBad, [&](const SUMMARYFILE& file) {
      PutFile(&j, file.strPath);
      j.Key("status").Text(StatusText(file.status));
      PutReasonMembers(&j, file.status, file.strReason, file.strErrno);
    });
    PutObjects(&j, "chunks", sum.rgChunks, [&](const auto& chunk) {
      char szckID[5];
      CkidToText(chunk.first, szckID);
      j.Key("id").Text(std::string_view(szckID, 4));
      j.Key("count").Number(chunk.second);
    });
    PutObjects(&j, "largest", sum.rgLargest, [&](const SUMMARYFILE& file) {
      PutFile(&j, file.strPath);
      j.Key("size").Number(file.cbFile);
    });
    PutObjects(&j, "passed over", sum.rgPassed, [&](const PASSEDFILE& file) {
      PutFile(&j, file.strPath);
      j.Key("why").Text(PassedKindText(file.kind));
    });
    j.EndObject();
    j.EndObject();
    *ps += '\n';
  }

 private:
  // The members after its entries, and the end of the line.
  void PutFileTail(JsonEmitter* pj, const FILEREPORT& file) const {
    if (const FILERESULT* pres = file.pres) {
      // The size of a file never read is not known.
      pj->Key("size");
      if (file.status == FILE_CANNOT_OPEN)
        pj->Null();
      else
        pj->Number(pres->cbFile);
      if (!pres->strSha256.empty()) pj->Key("sha256").Text(pres->strSha256);
      PutReasonMembers(pj, file.status, pres->strReason, pres->strErrno);
    }
    pj->Key("schema_version").Number(SCHEMA_VERSION);
    if (m_pmembers) m_pmembers->File(pj, file);
    pj->EndObject();
    *pj->Output() += '\n';
  }

  std::unique_ptr<const JsonMembers> m_pmembers;
};

}  // namespace

std::unique_ptr<ReportWriter> MakeJsonWriter() { return std::make_unique<JsonWriter>(nullptr); }

std::unique_ptr<ReportWriter> MakeJsonWriterWith(std::unique_ptr<const JsonMembers> pmembers) {
  return std::make_unique<JsonWriter>(std::move(pmembers));
}
