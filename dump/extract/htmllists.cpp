// The entry table after the chunk name: a count, count + 1 entries of a
// prefix and a text offset, then the texts, entry k's from its offset to
// entry k + 1's. Only texts inside the chunk are shown, and no more than
// CB_TEXTS_MAX bytes of them in all, since offsets that overlap could name
// the same bytes many times over.
#include "dump/extract/htmllists.h"

#include <cinttypes>

#include "dump/extract/htmltext.h"

namespace {
constexpr uint64_t CB_TEXTS_MAX = 4 * 1024 * 1024;
}  // namespace

void HtmlAppendEntryTable(std::string* ps, const convert::ChunkView& chunk, bool fCommands) {
  const uint64_t offCount = chunk.NameEnd();
  if (!chunk.Holds(offCount, 2)) return;
  const uint64_t cEntries = convert::BE16(chunk, offCount);
  const uint64_t offTable = offCount + 2, offTexts = offTable + 4 * (cEntries + 1);
  *ps += "<table class=\"entries\"><caption>All " + std::to_string(cEntries) + (fCommands ? " commands" : " labels") +
         "</caption><thead><tr><th scope=\"col\" class=\"n\">Entry</th><th scope=\"col\">" +
         (fCommands ? "Bytes" : "Value") + "</th><th scope=\"col\">Text</th></tr></thead><tbody>\n";
  uint64_t cbShown = 0;
  for (uint64_t k = 0; k < cEntries; ++k) {
    const uint64_t offEntry = offTable + 4 * k;
    if (!chunk.Holds(offEntry, 8)) {
      *ps += "<tr><td colspan=\"3\" class=\"bad\">Entries " + std::to_string(k) +
             " on lie past the chunk's end</td></tr>\n";
      break;
    }
    const HPBYTE hpEntry = chunk.hp + static_cast<DWORD>(offEntry);
    const std::string strPrefix = fCommands
                                      ? std::to_string(HpByte(hpEntry, 0)) + ", " + std::to_string(HpByte(hpEntry, 1))
                                      : std::to_string(static_cast<int16_t>(convert::BE16(chunk, offEntry)));
    const uint64_t offStart = convert::BE16(chunk, offEntry + 2), offEnd = convert::BE16(chunk, offEntry + 6);
    *ps += "<tr><td class=\"n\">" + std::to_string(k) + "</td><td>" + strPrefix + "</td><td>";
    if (offEnd < offStart) {
      *ps += "<span class=\"bad\">its end lies before its start</span>";
    } else if (!chunk.Holds(offTexts + offStart, offEnd - offStart)) {
      *ps += "<span class=\"bad\">its text lies past the chunk's end</span>";
    } else if (cbShown + (offEnd - offStart) > CB_TEXTS_MAX) {
      *ps += "<span class=\"bad\">not shown: the texts shown so far are " + std::to_string(cbShown) + " bytes</span>";
    } else {
      cbShown += offEnd - offStart;
      const std::span<const BYTE> text =
          HpSpan(chunk.hp + static_cast<DWORD>(offTexts + offStart), static_cast<DWORD>(offEnd - offStart));
      HtmlAppendCp1252(ps, std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    }
    *ps += "</td></tr>\n";
  }
  *ps += "</tbody></table>\n";
}
