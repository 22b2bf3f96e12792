// The rows of the catalog, written through one connection by one thread:
// a run's row, the files and their entries, in batches of one transaction
// each, and at the end the files gone.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dump/catalog/catalog.h"

// The columns of a file once it has been read.
struct FILEROW {
  std::string strPath;
  CATALOGSTAT st;
  bool fSize = false;  // the size known: of the image loaded, else that of st
  int64_t size = 0;
  std::string strSha256, strStatus, strReason, strErrno, strError;
  int64_t cEntries = 0;
  bool fBadFolder = false;  // a folder that could not be read: its files are not gone
};

// A file as the catalog holds it when the run begins.
struct STOREDFILE {
  int64_t id;
  std::string_view strPath;
  bool fStat;
  CATALOGSTAT st;
  std::string_view strStatus;
  bool fDigest;
};

class CatalogStore {
 public:
  CatalogStore();
  ~CatalogStore();
  CatalogStore(const CatalogStore&) = delete;
  CatalogStore& operator=(const CatalogStore&) = delete;

  // Opens the catalog at strPath, hands each file it holds to fnFile, and
  // makes ready the statements of a run and the copier of its WAL; false
  // with *pstrError.
  bool Load(const std::string& strPath, const std::function<void(const STOREDFILE&)>& fnFile, std::string* pstrError);
  // Once loaded: begins the run's row and its first batch; false with
  // *pstrError.
  bool Begin(const CATALOGOPTIONS& opt, std::string* pstrError);
  // The row of a file whose entries come in several pieces, "reading" until
  // EndFile; fKnown: the catalog held it, with entries to clear. Gives its id.
  int64_t BeginFile(const std::string& strPath, bool fKnown);
  void EndFile(int64_t id, const FILEROW& row);
  // The row of a file whole at once; gives its id.
  int64_t PutFile(const FILEROW& row, bool fKnown);
  void InsertEntries(int64_t idFile, std::string_view records);
  // Files unchanged: seen by this run.
  void Seen(std::vector<int64_t> rgid);
  // After a piece of work: the batch ends when it is full.
  void EndOfWork();
  bool Failed() const;
  // Marks gone the files under rgRoots that this run did not see, prunes
  // with opt.fPrune, ends the run's row and the last batch; gives the message
  // of a failed write, or "".
  std::string Finish(const std::vector<std::string>& rgRoots, int64_t cRead, int64_t cUnchanged);

 private:
  struct STATE;
  std::unique_ptr<STATE> m_pState;
};
