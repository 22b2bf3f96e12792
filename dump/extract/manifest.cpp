// The manifest writer wraps the JSON writer, so the file object and its
// entries have every member --json gives them; it adds its own members
// before the brace that closes each.
#include "dump/extract/manifest.h"

#include "dump/formats/jsontext.h"
#include "dump/formats/writer.h"

namespace {

void AppendString(std::string* ps, std::string_view str) {
  *ps += '"';
  JsonAppendDiskName(ps, str);
  *ps += '"';
}

// `, "outputs": [...]` (each file with the range of the movie it was made
// from) and, when there are any, the reason and the notes.
void AppendChunkOut(std::string* ps, const CHUNKOUT& out) {
  *ps += ", \"outputs\": [{\"file\": ";
  AppendString(ps, out.strFile);
  *ps += ", \"format\": ";
  AppendString(ps, out.strFormat);
  *ps += ", \"size\": " + std::to_string(out.cb) + ", \"sha256\": ";
  AppendString(ps, out.strSha256);
  *ps += ", \"source\": {\"offset\": " + std::to_string(out.offSource) + ", \"length\": " + std::to_string(out.cbSource) + "}";
  *ps += "}]";
  if (!out.strRawReason.empty()) {
    *ps += ", \"raw_reason\": ";
    AppendString(ps, out.strRawReason);
  }
  if (!out.rgNotes.empty()) {
    *ps += ", \"notes\": {";
    for (size_t i = 0; i < out.rgNotes.size(); ++i) {
      if (i) *ps += ", ";
      AppendString(ps, out.rgNotes[i].first);
      *ps += ": ";
      AppendString(ps, out.rgNotes[i].second);
    }
    *ps += '}';
  }
}

// Puts what fnAppend appends before the last '}' of *ps.
template <class FN>
void InsertBeforeClose(std::string* ps, FN fnAppend) {
  const size_t at = ps->rfind('}');
  if (at == std::string::npos) return;
  std::string strTail = ps->substr(at);
  ps->resize(at);
  fnAppend(ps);
  *ps += strTail;
}

class ManifestWriter final : public ReportWriter {
 public:
  ManifestWriter(const ReportWriter& json, const MANIFEST& manifest) : m_json(json), m_manifest(manifest) {}

  void FileStart(std::string* ps, const FILEREPORT& file) const override { m_json.FileStart(ps, file); }

  void Entry(std::string* ps, const ENTRYREPORT& entry) const override {
    m_json.Entry(ps, entry);
    const std::vector<uint32_t>& rgEntryChunk = m_manifest.plist->rgEntryChunk;
    if (entry.ndx >= rgEntryChunk.size()) return;
    InsertBeforeClose(ps, [&](std::string* p) { AppendChunkOut(p, m_manifest.rgOut[rgEntryChunk[entry.ndx]]); });
  }

  std::string_view EntrySeparator() const override { return m_json.EntrySeparator(); }
  // The file object as --json gives it, its fields and digest included.
  bool ShowsFields() const override { return m_json.ShowsFields(); }
  bool ShowsDigest() const override { return m_json.ShowsDigest(); }

  void FileEnd(std::string* ps, const FILEREPORT& file) const override {
    m_json.FileEnd(ps, file);
    InsertBeforeClose(ps, [&](std::string* p) { AppendFileMembers(p); });
    InsertBeforeClose(ps, [&](std::string* p) { *p += m_manifest.strProvenance; });
  }

  void Summary(std::string*, const DUMPSUMMARY&) const override {}

 private:
  // `, "salvaged": B`, and for a salvaged movie the chunks found.
  void AppendFileMembers(std::string* ps) const {
    *ps += m_manifest.fSalvaged ? ", \"salvaged\": true" : ", \"salvaged\": false";
    if (!m_manifest.fSalvaged) return;
    *ps += ", \"salvaged_chunks\": [";
    const std::vector<CHUNKREF>& rgChunks = m_manifest.plist->rgChunks;
    for (size_t i = 0; i < rgChunks.size(); ++i) {
      const CHUNKREF& ref = rgChunks[i];
      char szId[5];
      CkidToText(ref.ckid, szId);
      *ps += i ? ", {\"index\": " : "{\"index\": ";
      *ps += std::to_string(ref.ndx) + ", \"id\": \"";
      JsonAppendCp1252(ps, std::string_view(szId, 4));
      *ps += "\", \"size\": " + std::to_string(ref.cbSize) + ", \"position\": " + std::to_string(ref.dwPosition);
      AppendChunkOut(ps, m_manifest.rgOut[i]);
      *ps += '}';
    }
    *ps += ']';
  }

  const ReportWriter& m_json;
  const MANIFEST& m_manifest;
};

}  // namespace

std::unique_ptr<ReportWriter> MakeManifestWriter(const ReportWriter& json, const MANIFEST& manifest) {
  return std::make_unique<ManifestWriter>(json, manifest);
}
