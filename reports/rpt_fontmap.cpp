// Reports still to come: until then these chunks get the unknown-chunk report.
#include "reports.h"

int16_t RptFontMap(HPBYTE hpFile, int16_t line) { return RptUnknown(hpFile, line); }
int16_t RptTiles(HPBYTE hpFile, int16_t line) { return RptUnknown(hpFile, line); }
