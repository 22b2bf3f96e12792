// The entries a run reports: every entry, or only those of the identifiers
// and the index ranges the command line names. With both, an entry must
// match both. The summary counts the same entries as the reports show.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/kernel/kernel.h"

class EntrySelection {
 public:
  // Adds identifiers, "snd,DIB,STR#": each one to four characters, filled
  // out with blanks and normalised as the table of contents lists them.
  // Gives false, *pstrError saying why, for an empty or longer one.
  bool AddIds(std::string_view svList, std::string* pstrError);
  // Adds indexes and ranges of them, "3" or "10-20" or "0,5-7".
  bool AddIndexes(std::string_view svList, std::string* pstrError);

  bool All() const { return m_rgckid.empty() && m_rgRanges.empty(); }
  // Whether entry ndx, of normalised identifier ckid, is reported.
  bool Selects(DWORD ndx, DWORD ckid) const;
  // The identifiers and ranges, as given (for the manifest).
  const std::vector<DWORD>& Ids() const { return m_rgckid; }
  const std::vector<std::pair<DWORD, DWORD>>& Ranges() const { return m_rgRanges; }

 private:
  std::vector<DWORD> m_rgckid;                      // normalised
  std::vector<std::pair<DWORD, DWORD>> m_rgRanges;  // first and last index, both included
};
