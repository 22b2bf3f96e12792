// A run of the batch reporter over the items found: the workers report
// them, the output goes out in their order, the summary after them.
#pragma once
#include <string>
#include <vector>

#include "dump/item/item.h"

class Catalog;
class OrderedOutput;
class WorkPool;
struct DUMPOPTIONS;

// Reports the items and writes everything, the scan's diagnostics first;
// gives the exit status. After a failed write of the output no more files
// are reported: the run ends with its message. With --catalog, pcatalog is
// the catalog whose Load began before the scan, or null for one of its own;
// ppool the run's workers, some of them lent to the scan, or null for a pool
// of its own.
int RunDump(const DUMPOPTIONS& opt, const std::vector<DUMPITEM>& rgItems, int fdOut, int fdErr,
            const std::string& strScanDiag, const SCANTALLY& tally = {}, Catalog* pcatalog = nullptr,
            WorkPool* ppool = nullptr);

// The end of a run's output: the message for a failed write, and the exit
// status, EXIT_SOME_BAD for it, fSomeBad or not.
int EndOfOutput(OrderedOutput* pout, bool fSomeBad);
