// The previews of a movie's pages: for each bitmap and picture its pixels
// as a PNG file, for each sound its facts and its waveform as a PNG file,
// written beside the chunk's own file in the movie's folder.
#pragma once
#include <string>
#include <vector>

#include "../decode/decode.h"
#include "manifest.h"
#include "safefs.h"

class WorkPool;

struct PREVIEW {
  std::string strImage;  // the PNG's name in the movie's folder; empty: none
  uint32_t cx = 0, cy = 0;
  std::string strWhy;    // why a bitmap, picture or sound has none
  bool fSound = false;   // a sound the WAV converter converts: its facts
  decode::SOUNDFACTS sound;
};

// The size of a waveform picture.
constexpr uint32_t CX_WAVEFORM = 600;
constexpr uint32_t CY_WAVEFORM = 80;

// Makes and writes the previews of the chunks of manifest (by chunk of its
// list); gives why a file could not be written, or "".
std::string MakePreviews(WorkPool& pool, HPBYTE hpFile, const MANIFEST& manifest, const FolderHandle& folder,
                         bool fOverwrite, std::vector<PREVIEW>* prgPreviews);

// Writes bytes as the file name in folder; gives why it could not, or "".
std::string WriteSiteFile(const FolderHandle& folder, const std::string& name, std::string_view bytes, bool fOverwrite);
