// The records of the catalog's entries: each column a 32-bit length and its
// bytes, numbers as 32-bit values, in the order of ENTRYROW.
#include "dump/catalog/catalog_rows.h"

#include <array>
#include <atomic>
#include <cstring>
#include <string>

#include "dump/digest/sha256.h"
#include "dump/formats/fields_json.h"
#include "dump/formats/media_json.h"
#include "dump/formats/writer.h"
#include "platform/kernel/text.h"
#include "reports/reports.h"

namespace {
// The bytes go in the machine's own order, without padding: on a little-endian machine 5 becomes
// 05 00 00 00.
void PutU32(std::string* ps, DWORD n) { ps->append(reinterpret_cast<const char*>(&n), sizeof n); }
// An empty column still writes its length of 0, which keeps the reader in step with the columns
// after it.
void PutBytes(std::string* ps, std::string_view sv) {
  PutU32(ps, static_cast<DWORD>(sv.size()));
  ps->append(sv);
}

// Reads what PutU32 and PutBytes wrote, in turn.
struct RECORDREADER {
  std::string_view sv;
  // A number may follow text of any length, so it can lie unaligned; memcpy reads it where a cast
  // pointer could not. At least four bytes must be left.
  DWORD U32() {
    DWORD n;
    std::memcpy(&n, sv.data(), sizeof n);
    sv.remove_prefix(sizeof n);
    return n;
  }
  std::string_view Bytes() {
    const DWORD cb = U32();
    const std::string_view svBytes = sv.substr(0, cb);
    sv.remove_prefix(cb);
    return svBytes;
  }
};

// The digests of the chunks digested last by this thread, by image and
// position: a damaged table may list one chunk very many times.
struct DIGESTSLOT {
  // 0 marks a slot not yet used, as the images' numbers start at 1.
  uint64_t idImage = 0;
  DWORD dwPos = 0;
  std::string strDigest;
};
constexpr size_t C_DIGEST_SLOTS = 16;
thread_local std::array<DIGESTSLOT, C_DIGEST_SLOTS> t_rgDigests;
std::atomic<uint64_t> g_idImageNext{1};

class CatalogRowWriter final : public ReportWriter {
 public:
  // A number of its own for each writer, since a later image may be loaded at the same address and
  // must not match digests kept from an earlier one.
  explicit CatalogRowWriter(HPBYTE hpFile) : m_hpFile(hpFile), m_idImage(g_idImageNext++) {}

  // These add nothing, because any byte between records would be read back as part of one.
  void FileStart(std::string*, const FILEREPORT&) const override {}
  void FileEnd(std::string*, const FILEREPORT&) const override {}
  std::string_view EntrySeparator() const override { return {}; }
  bool ShowsFields() const override { return true; }
  void Summary(std::string*, const DUMPSUMMARY&) const override {}

  // The columns carry no names, so the order here must stay that of the reads in ForEachEntryRow.
  void Entry(std::string* ps, const ENTRYREPORT& entry) const override {
    PutU32(ps, entry.ndx);
    std::string str;
    for (char ch : entry.id) AppendUtf8(str, Cp1252CodePoint(static_cast<BYTE>(ch)));
    PutBytes(ps, str);
    char szckID[5];
    CkidToText(entry.ckidListed, szckID);
    PutBytes(ps, std::string_view(szckID, 4));
    PutBytes(ps, ReportKind(entry.ckid));
    PutU32(ps, entry.cbLength);
    PutU32(ps, entry.dwPosition);
    str.clear();
    JsonAppendLines(&str, entry.rgLines);
    PutBytes(ps, str);
    str.clear();
    if (entry.psink) JsonAppendFields(&str, *entry.psink);
    PutBytes(ps, str);
    str.clear();
    if (entry.psink) JsonAppendProblems(&str, *entry.psink);
    PutBytes(ps, str);
    str.clear();
    JsonAppendMedia(&str, entry.ckid, entry.hpChunk);
    PutBytes(ps, str);
    PutBytes(ps, Digest(entry.dwPosition));
  }

 private:
  // The reference holds only until this thread puts another digest in the slot; Entry copies it at
  // once.
  const std::string& Digest(DWORD dwPos) const {
    // The product wraps at 32 bits. Positions 12 and 28 both land in slot 12, so the slot's own
    // position must be compared too.
    DIGESTSLOT& slot = t_rgDigests[(dwPos * 2654435761u) % C_DIGEST_SLOTS];
    if (slot.idImage != m_idImage || slot.dwPos != dwPos) {
      // The digest comes before its keys: should hashing throw, the slot still pairs the old keys
      // with the old digest.
      slot.strDigest = ChunkSha256(m_hpFile, dwPos);
      slot.idImage = m_idImage;
      slot.dwPos = dwPos;
    }
    return slot.strDigest;
  }

  HPBYTE m_hpFile;
  uint64_t m_idImage;  // tells this image from every other in the digests kept
};
}  // namespace

std::string ChunkSha256(HPBYTE hpFile, DWORD dwPosition) {
  const HPBYTE hpChunk = hpFile + dwPosition;
  // For a chunk at 100 whose size field, at 104, says 6, the bytes hashed are 108 to 113.
  return Sha256Hex({HpSpan(hpChunk + 8, HpDword(hpChunk, 4))});
}

std::unique_ptr<ReportWriter> MakeCatalogRowWriter(HPBYTE hpFile) { return std::make_unique<CatalogRowWriter>(hpFile); }

// The texts in a row are views into records, so fn must copy what it keeps beyond the life of that
// buffer.
void ForEachEntryRow(std::string_view records, const std::function<void(const ENTRYROW&)>& fn) {
  RECORDREADER rd{records};
  while (!rd.sv.empty()) {
    ENTRYROW row;
    row.ndx = rd.U32();
    row.id = rd.Bytes();
    row.idBytes = rd.Bytes();
    row.kind = rd.Bytes();
    row.cbLength = rd.U32();
    row.dwPosition = rd.U32();
    row.lines = rd.Bytes();
    row.fields = rd.Bytes();
    row.problems = rd.Bytes();
    row.media = rd.Bytes();
    row.chunkSha256 = rd.Bytes();
    fn(row);
  }
}
