// zorvi-dump: the batch reporter.
#include "dump.h"

int main(int argc, char** argv) { return DumpMain(argc, argv); }
