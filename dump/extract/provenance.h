// What a manifest says of the run that made it: the program, its version,
// the time and the options of the run, and the choices that decide which
// files a movie's folder holds (--raw, --id, --index), which a later run
// compares to know a folder that is whole.
#pragma once
#include <ctime>
#include <string>
#include <vector>

class EntrySelection;
class JsonEmitter;

// The choices as the manifest writes them: the value of "raw", '|', the
// value of "selection" (null for every entry).
std::string ExtractionChoices(bool fRaw, const EntrySelection* psel);
// What a manifest says of the run that made it, at time t.
struct PROVENANCE {
  bool fRaw = false;
  const EntrySelection* psel = nullptr;
  const std::vector<std::string>* prgOptions = nullptr;  // the options of the run, as given
  std::time_t t = 0;
};
// `"raw": ..., "selection": ..., "provenance": {...}`: the members of a
// manifest's file object that say how it was made, in the object open in *pj.
void PutProvenanceMembers(JsonEmitter* pj, const PROVENANCE& prov);
