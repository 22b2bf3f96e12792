// What a manifest says of the run that made it: the program, its version,
// the time and the options of the run, and the choices that decide which
// files a movie's folder holds (--raw, --id, --index), which a later run
// compares to know a folder that is whole.
#pragma once
#include <ctime>
#include <string>
#include <vector>

class EntrySelection;

// The choices as the manifest writes them: the value of "raw", '|', the
// value of "selection" (null for every entry).
std::string ExtractionChoices(bool fRaw, const EntrySelection* psel);
// `, "raw": ..., "selection": ..., "provenance": {...}`: the members of a
// manifest's file object that say how it was made, at time t.
std::string ProvenanceMembers(bool fRaw, const EntrySelection* psel, const std::vector<std::string>& rgOptions,
                              std::time_t t);
