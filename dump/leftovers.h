// What a movie's folder holds besides the files of its new manifest: the
// files its previous manifest listed, temporary files that interrupted runs
// left, and files of the user's.
#pragma once
#include <set>
#include <string>
#include <vector>

class FolderHandle;

// Takes out of folder every entry not in setKeep that its previous
// manifest, the file strManifest ("" for none), lists as an output, and
// every temporary file a run left there (the caller's own writes into
// folder being done); adds the names of the others, left alone, to
// *prgLeft in byte order. Gives errno of the first removal that failed,
// its name in *pstrFailed (left empty when the folder itself could not be
// read), or 0.
int RemoveLeftovers(const FolderHandle& folder, const std::set<std::string>& setKeep, const std::string& strManifest,
                    std::vector<std::string>* prgLeft, std::string* pstrFailed);
