// zorvi-dump --extract: for each movie loaded (or, with salvage, found
// corrupt), a folder named as the movie file inside the folder of the
// extraction, holding one file per chunk and manifest.json. The converters
// make the bytes; this writes them, where it is told and nowhere else.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "../movie/movie.h"
#include "result.h"

struct DUMPITEM;
struct DUMPSUMMARY;
class WorkPool;

struct EXTRACTOPTIONS {
  std::string strDir;      // the folder of the extraction; none when empty
  bool fRaw = false;       // every chunk's data as stored
  bool fSalvage = false;   // the chunks of a corrupt movie, found one after the other
  bool fOverwrite = false; // files of the same name are replaced
  bool fHtml = false;      // a page for each movie and one for the run (htmlmovie.h, htmlsite.h)
};

class Extractor {
 public:
  Extractor(const EXTRACTOPTIONS& opt, const std::vector<DUMPITEM>& rgItems);
  ~Extractor();
  Extractor(const Extractor&) = delete;
  Extractor& operator=(const Extractor&) = delete;

  // Opens (or makes) the folder of the extraction; false, with a message,
  // when it cannot.
  bool Open(std::string* pstrError);
  // Extracts item iItem, whose image is hpFile; the spare workers of the
  // pool help with a movie of many chunks.
  void Extract(WorkPool& pool, size_t iItem, HPBYTE hpFile, const FILERESULT& res);
  // The messages of the movies that could not be extracted whole, in the
  // order of the items; empty when every one was.
  std::string Errors() const;
  // With fHtml, after every item: the collection page, from the results
  // of the run and its summary; gives a message when it cannot be written.
  std::string WriteSite(const std::vector<FILERESULT>& rgResults, const DUMPSUMMARY& sum);

 private:
  struct STATE;
  std::unique_ptr<STATE> m_pState;
};
