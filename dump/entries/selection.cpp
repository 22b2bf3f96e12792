// Choosing entries by identifier and by index.
#include "dump/entries/selection.h"

#include <algorithm>

#include "movie/movie.h"
#include "platform/kernel/text.h"

namespace {
// The items of a comma-separated list, empty ones included.
std::vector<std::string_view> SplitCommas(std::string_view sv) {
  std::vector<std::string_view> rg;
  // Only the item with no comma after it ends the loop, so "a,,b" gives "a", "" and "b", and an
  // empty list gives one empty item, which both callers refuse.
  for (size_t i = 0;;) {
    const size_t j = sv.find(',', i);
    rg.push_back(sv.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i));
    if (j == std::string_view::npos) return rg;
    i = j + 1;
  }
}

// An index: decimal digits, at most 4294967295.
bool ParseIndex(std::string_view sv, DWORD* pndx) {
  // Ten digits at most keep n below 10^10, so the 64-bit sum cannot overflow before the range
  // check below.
  if (sv.empty() || sv.size() > 10) return false;
  uint64_t n = 0;
  for (char ch : sv) {
    if (ch < '0' || ch > '9') return false;
    n = n * 10 + static_cast<uint64_t>(ch - '0');
  }
  if (n > 0xFFFFFFFFu) return false;
  *pndx = static_cast<DWORD>(n);
  return true;
}
}  // namespace

bool EntrySelection::AddIds(std::string_view svList, std::string* pstrError) {
  for (std::string_view sv : SplitCommas(svList)) {
    if (sv.empty() || sv.size() > 4) {
      *pstrError = "an identifier has one to four characters, not '" + VisibleDiskName(sv) + "'";
      return false;
    }
    char rgch[4] = {' ', ' ', ' ', ' '};
    std::copy(sv.begin(), sv.end(), rgch);
    // Report normalises an entry's identifier with the same function before it calls Selects,
    // which compares for plain equality. Items added before a refused one stay in the list.
    m_rgckid.push_back(tolowerCKID(MAKECKID(rgch[0], rgch[1], rgch[2], rgch[3])));
  }
  return true;
}

bool EntrySelection::AddIndexes(std::string_view svList, std::string* pstrError) {
  for (std::string_view sv : SplitCommas(svList)) {
    // The first dash splits the item: "5-7-9" leaves "7-9" as its end, which ParseIndex refuses,
    // as it does the empty half of "5-". A lone "3" becomes the range 3 to 3.
    const size_t iDash = sv.find('-');
    DWORD ndxFirst = 0, ndxLast = 0;
    const bool fOk = iDash == std::string_view::npos
                         ? ParseIndex(sv, &ndxFirst) && ParseIndex(sv, &ndxLast)
                         : ParseIndex(sv.substr(0, iDash), &ndxFirst) && ParseIndex(sv.substr(iDash + 1), &ndxLast);
    if (!fOk || ndxLast < ndxFirst) {
      *pstrError = "an index is N or N-M (N up to M), not '" + VisibleDiskName(sv) + "'";
      return false;
    }
    m_rgRanges.emplace_back(ndxFirst, ndxLast);
  }
  return true;
}

bool EntrySelection::Selects(DWORD ndx, DWORD ckid) const {
  if (!m_rgckid.empty() && std::find(m_rgckid.begin(), m_rgckid.end(), ckid) == m_rgckid.end()) return false;
  if (m_rgRanges.empty()) return true;
  // Ranges may overlap or repeat, since one that holds ndx is enough.
  return std::any_of(m_rgRanges.begin(), m_rgRanges.end(),
                     [ndx](const auto& range) { return ndx >= range.first && ndx <= range.second; });
}
