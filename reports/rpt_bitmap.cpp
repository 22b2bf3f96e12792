// Reports still to come: until then these chunks get the unknown-chunk report.
#include "reports.h"

int16_t RptBitmap(HPBYTE hpFile, int16_t line) { return RptUnknown(hpFile, line); }
int16_t RptColorTable(HPBYTE hpFile, int16_t line) { return RptUnknown(hpFile, line); }
