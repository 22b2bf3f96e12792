// zorvi-dump: the batch reporter.
#include "dump/cli/dump.h"

int main(int argc, char** argv) { return DumpMain(argc, argv); }
