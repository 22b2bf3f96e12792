// The batch reporter zorvi-dump: the reports of every chunk of many movie
// files, for people or as JSON Lines, over files named one by one or whole
// folders, in parallel, with a summary and a progress line. Its entry
// points and exit statuses.
#pragma once

int DumpMain(int argc, char** argv);
// DumpMain with its output and diagnostics going to the given descriptors.
int DumpToFds(int argc, char** argv, int fdOut, int fdErr);

constexpr int EXIT_ALL_LOADED = 0;
constexpr int EXIT_SOME_BAD = 1;  // a file corrupt or unreadable, or the output failed
constexpr int EXIT_USAGE = 2;
