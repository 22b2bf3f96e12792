// Reports still to come: until then these chunks get the unknown-chunk report.
#include "reports.h"

int16_t RptCastRecords(HPBYTE hpFile, int16_t line) { return RptUnknown(hpFile, line); }
