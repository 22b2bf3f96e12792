// Reports still to come: until then these chunks get the unknown-chunk report.
#include "reports.h"

int16_t RptStyledText(HPBYTE hpFile, int16_t line) { return RptUnknown(hpFile, line); }
int16_t RptPicture(HPBYTE hpFile, int16_t line) { return RptUnknown(hpFile, line); }
int16_t RptScoreCastMember(HPBYTE hpFile, int16_t line) { return RptUnknown(hpFile, line); }
int16_t RptStringTable(HPBYTE hpFile, int16_t line) { return RptUnknown(hpFile, line); }
