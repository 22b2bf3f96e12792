// What a movie's folder holds besides the files of its new manifest: the
// files its previous manifest listed, temporary files that interrupted runs
// left, and files of the user's.
#pragma once
#include <set>
#include <string>
#include <vector>

class FolderHandle;

// Takes out of folder every entry not in setKeep that setListed, the
// outputs its previous manifest listed (none to take out: empty), holds,
// and every temporary file a run left there (the caller's own writes into
// folder being done); adds the names of the others, left alone, to
// *prgLeft in byte order. Gives errno of the first removal that failed,
// its name in *pstrFailed (left empty when the folder itself could not be
// read), or 0.
int RemoveLeftovers(const FolderHandle& folder, const std::set<std::string>& setKeep,
                    const std::set<std::string>& setListed, std::vector<std::string>* prgLeft, std::string* pstrFailed);
