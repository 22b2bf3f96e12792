// Reporting contents entries. A table may list one chunk many times (a
// damaged table often does), and a report walks its whole chunk, or for
// "cftc" the whole table: without the lines kept of the entries reported
// last, such a movie would cost its entries times its size.
#include "dump/entries/entries.h"

#include <cstring>
#include <vector>

#include "dump/entries/selection.h"
#include "dump/formats/writer.h"
#include "reports/reports.h"

// Lines 1 to 6 of the entries reported last, by chunk position and
// normalised identifier, on which alone they depend; and, when the writer
// shows them, the fields and findings of their chunks, which depend on the
// same.
struct EntryReporter::CACHE {
  static constexpr size_t C_SLOTS = 64;
  struct SLOT {
    bool fUsed = false;
    DWORD dwPos = 0, ckid = 0;
    char rgLines[C_REPORT_LINES - 1][CB_REPORT_LINE];
    std::vector<FIELD> rgField;
    std::string strBytes;
  };
  std::vector<SLOT> rgSlots = std::vector<SLOT>(C_SLOTS);
  FIELDSINK sink;  // this reporter's, the thread's sink while it reports with fields

  // Fills the seven report lines of entry ndx, and with fFields the sink;
  // gives the normalised identifier.
  DWORD ReportEntry(HPBYTE hpFile, DWORD ndx, char* szckID, bool fFields) {
    if (fFields) FieldsClear(&sink);
    const DWORD ckid = ReportEntryLineZero(hpFile, ndx, szckID);
    const DWORD dwPos = EntryPosition(EntryAt(hpFile, ndx));
    SLOT& slot = rgSlots[(dwPos * 2654435761u ^ ckid) % C_SLOTS];
    if (slot.fUsed && slot.dwPos == dwPos && slot.ckid == ckid) {
      std::memcpy(szLine[1], slot.rgLines, sizeof slot.rgLines);
      if (fFields) {
        sink.rgField = slot.rgField;
        sink.strBytes = slot.strBytes;
      }
    } else {
      chunkData(hpFile + dwPos, ckid);
      slot.fUsed = true;
      slot.dwPos = dwPos;
      slot.ckid = ckid;
      std::memcpy(slot.rgLines, szLine[1], sizeof slot.rgLines);
      if (fFields) {
        slot.rgField = sink.rgField;
        slot.strBytes = sink.strBytes;
      }
    }
    // The findings about the entry itself come after its chunk's, and are
    // not kept: entries that share a chunk may list different lengths.
    if (fFields) EntryProblems(hpFile, ndx);
    return ckid;
  }
};

EntryReporter::EntryReporter(const ReportWriter& writer, HPBYTE hpFile, const FILEREPORT& file,
                             const EntrySelection* psel)
    : m_writer(writer), m_hpFile(hpFile), m_file(file), m_psel(psel), m_pCache(std::make_unique<CACHE>()) {}

EntryReporter::~EntryReporter() = default;

void EntryReporter::Report(DWORD ndxFirst, DWORD ndxEnd, std::string* ps, const std::function<void()>& fnPieceFull) {
  // The fields are recorded only for a writer that shows them, and only
  // while this thread reports: the sink is the thread's until Report returns.
  const bool fFields = m_writer.ShowsFields();
  FIELDSINK* const psinkBefore = fFields ? SetFieldSink(&m_pCache->sink) : nullptr;
  char szckID[5];
  bool fWritten = false;  // an entry was written before this one
  for (DWORD ndx = ndxFirst; ndx < ndxEnd; ++ndx) {
    const HPBYTE hpEntry = EntryAt(m_hpFile, ndx);
    if (m_psel && !m_psel->Selects(ndx, tolowerCKID(EntryCkid(hpEntry)))) continue;
    const DWORD ckid = m_pCache->ReportEntry(m_hpFile, ndx, szckID, fFields);
    ENTRYREPORT entry{&m_file, ndx, std::string_view(szckID, 4), EntryLength(hpEntry), EntryPosition(hpEntry), {}};
    for (int i = 0; i < C_REPORT_LINES; ++i)
      entry.rgLines[i] = std::string_view(szLine[i], strnlen(szLine[i], CB_REPORT_LINE));
    entry.ckidListed = EntryCkid(hpEntry);
    entry.ckid = ckid;
    if (fFields) entry.psink = &m_pCache->sink;
    entry.hpChunk = m_hpFile + entry.dwPosition;
    if (fWritten) *ps += m_writer.EntrySeparator();
    m_writer.Entry(ps, entry);
    fWritten = true;
    if (fnPieceFull && ps->size() >= CB_OUTPUT_PIECE) fnPieceFull();
  }
  if (fFields) SetFieldSink(psinkBefore);
}
