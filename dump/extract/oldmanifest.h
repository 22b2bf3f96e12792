// The manifest an earlier run left in a movie's folder, read back: which
// movie it names (size and SHA-256), the choices its files were made by,
// and the files it lists. It is read whole by a bounded read, never mapped,
// so that a file cut short or grown while it is read is only a text that is
// no manifest.
#pragma once
#include <cstdint>
#include <set>
#include <string>

class FolderHandle;

// Past this size a file is not read as a manifest (one of many chunks is a
// few hundred bytes a chunk).
constexpr uint64_t CB_OLD_MANIFEST_MAX = 64ull * 1024 * 1024;

struct OLDMANIFEST {
  bool fThere = false;     // a file of that name is in the folder
  bool fManifest = false;  // and it reads as a manifest
  uint64_t cbMovie = 0;
  std::string strSha256;             // "" when it gives none
  std::string strChoices;            // as ExtractionChoices writes it
  std::set<std::string> setOutputs;  // the files of its entries and salvaged chunks
};

// Reads the file name in folder into *pold. Gives "" or, for a file that
// is there but too large to be read, or cannot be read, why.
std::string ReadOldManifest(const FolderHandle& folder, const std::string& name, OLDMANIFEST* pold);
