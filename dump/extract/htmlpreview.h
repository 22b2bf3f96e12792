// The previews of a movie's pages: for each bitmap and picture its pixels
// as a PNG file, for each sound its facts and its waveform as a PNG file,
// written into a folder below "previews" in the movie's folder, named as the
// chunk's own file with ".png" added.
#pragma once
#include <string>
#include <vector>

#include "decode/decode.h"
#include "dump/extract/manifest.h"
#include "dump/extract/safefs.h"

class WorkPool;

struct PREVIEW {
  std::string strImage;  // the PNG's name; empty: none
  std::string strUrl;    // its link from the movie's folder, percent-encoded
  uint32_t cx = 0, cy = 0;
  std::string strWhy;   // why a bitmap, picture or sound has none
  bool fSound = false;  // a sound the WAV converter converts: its facts
  convert::SOUNDMEDIA sound;
  bool fScore = false;  // a score that walks whole: its facts
  decode::SCOREFACTS score;
};

// The size of a waveform picture.
constexpr uint32_t CX_WAVEFORM = 600;
constexpr uint32_t CY_WAVEFORM = 80;
// The folder of the previews in the movie's folder, and in it the folders
// "0" to "7", each batch of chunks in the next: the workers making previews
// at once mostly make them in different folders, whose changes the kernel
// makes one at a time each, and none among the chunks' many files.
constexpr char SZ_PREVIEWS[] = "previews";
constexpr size_t C_PREVIEW_FOLDERS = 8;

// Makes and writes the previews of the chunks of manifest (by chunk of its
// list); gives why a file could not be written, or "".
std::string MakePreviews(WorkPool& pool, HPBYTE hpFile, const MANIFEST& manifest, const FolderHandle& folder,
                         bool fOverwrite, std::vector<PREVIEW>* prgPreviews);

// Writes bytes as the file name in folder; gives why it could not, or "".
std::string WriteSiteFile(const FolderHandle& folder, const std::string& name, std::string_view bytes, bool fOverwrite);
