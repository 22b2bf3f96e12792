// Reporting contents entries. A table may list one chunk many times (a
// damaged table often does), and a report walks its whole chunk, or for
// "cftc" the whole table: without the lines kept of the entries reported
// last, such a movie would cost its entries times its size.
#include "entries.h"

#include <cstring>
#include <vector>

#include "../reports/reports.h"
#include "selection.h"
#include "writer.h"

// Lines 1 to 6 of the entries reported last, by chunk position and
// normalised identifier, on which alone they depend.
struct EntryReporter::CACHE {
  static constexpr size_t C_SLOTS = 64;
  struct SLOT {
    bool fUsed = false;
    DWORD dwPos = 0, ckid = 0;
    char rgLines[C_REPORT_LINES - 1][CB_REPORT_LINE];
  };
  std::vector<SLOT> rgSlots = std::vector<SLOT>(C_SLOTS);

  // Fills the seven report lines of entry ndx.
  void ReportEntry(HPBYTE hpFile, DWORD ndx, char* szckID) {
    const DWORD ckid = ReportEntryLineZero(hpFile, ndx, szckID);
    const DWORD dwPos = EntryPosition(EntryAt(hpFile, ndx));
    SLOT& slot = rgSlots[(dwPos * 2654435761u ^ ckid) % C_SLOTS];
    if (slot.fUsed && slot.dwPos == dwPos && slot.ckid == ckid) {
      std::memcpy(szLine[1], slot.rgLines, sizeof slot.rgLines);
      return;
    }
    chunkData(hpFile + dwPos, ckid);
    slot.fUsed = true;
    slot.dwPos = dwPos;
    slot.ckid = ckid;
    std::memcpy(slot.rgLines, szLine[1], sizeof slot.rgLines);
  }
};

EntryReporter::EntryReporter(const ReportWriter& writer, HPBYTE hpFile, const FILEREPORT& file,
                             const EntrySelection* psel)
    : m_writer(writer), m_hpFile(hpFile), m_file(file), m_psel(psel), m_pCache(std::make_unique<CACHE>()) {}

EntryReporter::~EntryReporter() = default;

void EntryReporter::Report(DWORD ndxFirst, DWORD ndxEnd, std::string* ps, const std::function<void()>& fnPieceFull) {
  char szckID[5];
  bool fWritten = false;  // an entry was written before this one
  for (DWORD ndx = ndxFirst; ndx < ndxEnd; ++ndx) {
    const HPBYTE hpEntry = EntryAt(m_hpFile, ndx);
    if (m_psel && !m_psel->Selects(ndx, tolowerCKID(EntryCkid(hpEntry)))) continue;
    m_pCache->ReportEntry(m_hpFile, ndx, szckID);
    ENTRYREPORT entry{&m_file, ndx, std::string_view(szckID, 4), EntryLength(hpEntry), EntryPosition(hpEntry), {}};
    for (int i = 0; i < C_REPORT_LINES; ++i)
      entry.rgLines[i] = std::string_view(szLine[i], strnlen(szLine[i], CB_REPORT_LINE));
    if (fWritten) *ps += m_writer.EntrySeparator();
    m_writer.Entry(ps, entry);
    fWritten = true;
    if (fnPieceFull && ps->size() >= CB_OUTPUT_PIECE) fnPieceFull();
  }
}
