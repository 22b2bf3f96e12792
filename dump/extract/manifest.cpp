// The manifest writer is the JSON writer with a hook, so the file object and
// its entries have every member --json gives them; the hook adds the
// manifest's own members before the brace that closes each.
#include "dump/extract/manifest.h"

#include "dump/formats/jsonemit.h"
#include "dump/formats/jsonout.h"
#include "dump/formats/writer.h"

namespace {

// `"outputs": [...]` (each file with the range of the movie it was made
// from) and, when there are any, the reason and the notes.
void PutChunkOut(JsonEmitter* pj, const CHUNKOUT& out) {
  pj->Key("outputs").BeginArray();
  pj->BeginObject();
  pj->Key("file").DiskName(out.strFile);
  pj->Key("format").DiskName(out.strFormat);
  pj->Key("size").Number(out.cb);
  pj->Key("sha256").DiskName(out.strSha256);
  pj->Key("source").BeginObject();
  pj->Key("offset").Number(out.offSource);
  pj->Key("length").Number(out.cbSource);
  pj->EndObject();
  pj->EndObject();
  pj->EndArray();
  if (!out.strRawReason.empty()) pj->Key("raw_reason").DiskName(out.strRawReason);
  if (!out.rgNotes.empty()) {
    pj->Key("notes").BeginObject();
    for (const auto& [strName, strNote] : out.rgNotes) pj->KeyDiskName(strName).DiskName(strNote);
    pj->EndObject();
  }
}

class ManifestMembers final : public JsonMembers {
 public:
  explicit ManifestMembers(const MANIFEST& manifest) : m_manifest(manifest) {}

  void Entry(JsonEmitter* pj, const ENTRYREPORT& entry) const override {
    const std::vector<uint32_t>& rgEntryChunk = m_manifest.plist->rgEntryChunk;
    if (entry.ndx < rgEntryChunk.size()) PutChunkOut(pj, m_manifest.rgOut[rgEntryChunk[entry.ndx]]);
  }

  // `"salvaged": B`, for a salvaged movie the chunks found, and how it was made.
  void File(JsonEmitter* pj, const FILEREPORT&) const override {
    pj->Key("salvaged").Bool(m_manifest.fSalvaged);
    if (m_manifest.fSalvaged) {
      pj->Key("salvaged_chunks").BeginArray();
      const std::vector<CHUNKREF>& rgChunks = m_manifest.plist->rgChunks;
      for (size_t i = 0; i < rgChunks.size(); ++i) {
        const CHUNKREF& ref = rgChunks[i];
        char szId[5];
        CkidToText(ref.ckid, szId);
        pj->BeginObject();
        pj->Key("index").Number(ref.ndx);
        pj->Key("id").Text(std::string_view(szId, 4));
        pj->Key("size").Number(ref.cbSize);
        pj->Key("position").Number(ref.dwPosition);
        PutChunkOut(pj, m_manifest.rgOut[i]);
        pj->EndObject();
      }
      pj->EndArray();
    }
    PutProvenanceMembers(pj, m_manifest.provenance);
  }

 private:
  const MANIFEST& m_manifest;
};

}  // namespace

std::unique_ptr<ReportWriter> MakeManifestWriter(const MANIFEST& manifest) {
  return MakeJsonWriterWith(std::make_unique<ManifestMembers>(manifest));
}
