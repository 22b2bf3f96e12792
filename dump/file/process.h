// One item of a run: open the file, know it for a movie, load it into its
// file image, report every contents entry, release the image; the output
// goes on in pieces, in the item's turn.
#pragma once
#include <cstddef>

#include "dump/item/result.h"
#include "dump/summary/summary.h"

struct DUMPITEM;
class EntrySelection;
class Catalog;
class Extractor;
class MemoryBudget;
class OrderedOutput;
class ReportWriter;
class WorkPool;

// What every item of a run shares.
struct ITEMRUN {
  const ReportWriter* pwriter = nullptr;  // the output format
  bool fReports = true;                   // the reports of the entries; without, the summary alone
  bool fCountChunks = false;              // count the entries for the summary
  bool fHash = false;                     // the SHA-256 digest of each file whose image was loaded
  const EntrySelection* psel = nullptr;   // the entries reported and counted; null: all
  WorkPool* ppool = nullptr;              // its spare workers help with large movies
  OrderedOutput* pout = nullptr;
  Extractor* pextract = nullptr;    // with --extract: writes the chunks of each movie
  MemoryBudget* pbudget = nullptr;  // the bytes of file images held at once
  Catalog* pcatalog = nullptr;      // with --catalog: skips the files unchanged, records the others
};

// Reports item iItem, counting its entries into *pCounts; gives what the
// summary keeps of it.
FILERESULT ProcessItem(const ITEMRUN& run, const DUMPITEM& item, size_t iItem, CHUNKCOUNTS* pCounts);
