// The batch reporter: the reports of every chunk of many movie files, for
// people or as JSON Lines.
#pragma once

int DumpMain(int argc, char** argv);
