// The manifest of an extracted movie: the movie's file object exactly as
// --json writes it, each entry with the file its chunk went into (its
// format, size and SHA-256) or why it was written raw, and for a salvaged
// movie the chunks found without the table of contents; and how it was
// made, and where in the movie each file's bytes come from.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dump/extract/chunks.h"
#include "dump/extract/provenance.h"

class ReportWriter;

// What became of one chunk.
struct CHUNKOUT {
  std::string strFile;  // the name in the movie's folder
  std::string strFormat;
  uint64_t cb = 0;
  std::string strSha256;
  std::string strRawReason;
  std::vector<std::pair<std::string, std::string>> rgNotes;
  uint64_t offSource = 0, cbSource = 0;  // the bytes of the movie it was made from: the chunk's data
};

struct MANIFEST {
  const CHUNKLIST* plist = nullptr;
  std::vector<CHUNKOUT> rgOut;  // by chunk of plist
  bool fSalvaged = false;
  PROVENANCE provenance;  // how it was made, which the file's members say
};

// A writer of the manifest: the JSON writer with the members of the
// extraction added to each entry and to the file. The manifest must outlive it.
std::unique_ptr<ReportWriter> MakeManifestWriter(const MANIFEST& manifest);
