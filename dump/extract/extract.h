// zorvi-dump --extract: for each movie loaded (or, with salvage, found
// corrupt), a folder of its own named as the movie file inside the folder
// of the extraction, holding one file per chunk and manifest.json, and
// nothing else of the run's. The converters make the bytes; this writes
// them, where it is told and nowhere else. A folder whose manifest names
// the same movie is whole and passed over; one without a manifest is an
// extraction that was interrupted, which the run completes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dump/item/result.h"
#include "movie/movie.h"

struct DUMPITEM;
struct DUMPSUMMARY;
class EntrySelection;
class WorkPool;

struct EXTRACTOPTIONS {
  std::string strDir;                     // the folder of the extraction; none when empty
  bool fRaw = false;                      // every chunk's data as stored
  bool fSalvage = false;                  // the chunks of a corrupt movie, found one after the other
  bool fOverwrite = false;                // files of the same name are replaced
  bool fHtml = false;                     // a page for each movie and one for the run (htmlmovie.h, htmlsite.h)
  const EntrySelection* psel = nullptr;   // the chunks of the entries chosen by --id and --index; null: all
  std::vector<std::string> rgRunOptions;  // the options of the run, for the manifests
};

class Extractor {
 public:
  // cWalkedFolders: the folders the scan walked, which decides whether a
  // walk's folders are led by the name of the folder walked.
  Extractor(const EXTRACTOPTIONS& opt, const std::vector<DUMPITEM>& rgItems, size_t cWalkedFolders);
  ~Extractor();
  Extractor(const Extractor&) = delete;
  Extractor& operator=(const Extractor&) = delete;

  // Opens (or makes) the folder of the extraction and decides the folder of
  // every item; false, with a message, when it cannot.
  bool Open(std::string* pstrError);
  // Extracts item iItem, whose image is hpFile; the spare workers of the
  // pool help with a movie of many chunks.
  void Extract(WorkPool& pool, size_t iItem, HPBYTE hpFile, const FILERESULT& res);
  // The messages of the extraction in the order of the items: why a movie
  // could not be extracted whole, and the warnings about files of others
  // left in a movie's folder; empty when there are none.
  std::string Messages() const;
  // True when a movie could not be extracted whole.
  bool Failed() const;
  // The movies passed over because their folder was whole already: its
  // manifest names the same movie (size and SHA-256) and the same choices.
  uint64_t WholeBefore() const;
  // With fHtml, after every item: the collection page, from the results
  // of the run and its summary; gives a message when it cannot be written.
  std::string WriteSite(const std::vector<FILERESULT>& rgResults, const DUMPSUMMARY& sum);

 private:
  struct STATE;
  std::unique_ptr<STATE> m_pState;
};
