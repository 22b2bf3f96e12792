// zorvi-dump --html: a movie's page, MOVIE/index.html beside its extracted
// files, with the file, the stage, and every chunk in the order of the table
// of contents; a movie of many entries has them on pages of their own,
// C_ENTRIES_A_PAGE each, so that no page grows without bound.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "dump/extract/manifest.h"
#include "dump/extract/safefs.h"
#include "dump/item/result.h"

struct DUMPITEM;
class WorkPool;

constexpr size_t C_ENTRIES_A_PAGE = 1000;

// What the collection page shows of a movie whose folder was written.
struct MOVIEROW {
  bool fPage = false;        // its page was written
  std::string strFolderUrl;  // its folder below the folder of the extraction, percent-encoded, ending in '/'
  std::string strThumbUrl;   // the preview of its first bitmap, from the folder of the extraction; or empty
  uint32_t cxThumb = 0, cyThumb = 0;
  std::map<DWORD, uint64_t> mapKinds;  // entries by normalised identifier
  uint64_t cRaw = 0;                   // chunks of a kind with a conversion written raw
  bool fStage = false;
  int32_t cxStage = 0, cyStage = 0;
};

struct MOVIEPAGE {
  const DUMPITEM* pitem;
  const std::vector<std::string>* prgFolder;  // the movie's folder's names below the folder of the extraction
  HPBYTE hpFile;
  const FILERESULT* pres;
  const MANIFEST* pmanifest;
  const FolderHandle* pfolder;
  bool fOverwrite;
};

// Writes the previews and the pages of a movie that was extracted; gives
// why a file could not be written, or "".
std::string WriteMoviePages(WorkPool& pool, const MOVIEPAGE& page, MOVIEROW* prow);
