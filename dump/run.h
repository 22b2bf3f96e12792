// A run of the batch reporter over the items found: the workers report
// them, the output goes out in their order, the summary after them.
#pragma once
#include <string>
#include <vector>

struct DUMPITEM;
struct DUMPOPTIONS;

// Reports the items and writes everything, the scan's diagnostics first;
// gives the exit status.
int RunDump(const DUMPOPTIONS& opt, const std::vector<DUMPITEM>& rgItems, int fdOut, int fdErr,
            const std::string& strScanDiag);
