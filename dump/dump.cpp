// Placeholder until the batch reporter is written.
#include "dump.h"

int DumpMain(int, char**) { return 2; }
