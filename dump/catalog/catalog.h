// The catalog: the files and entries of runs in a SQLite database that
// later runs bring up to date. A file whose device, inode, size and
// modification time are those the catalog holds is not read again; a file
// no longer found under a folder walked is marked gone. The workers record
// their files as they finish them, one at a time, and the records go in
// in batches, each one transaction.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dump/item/item.h"
#include "movie/image.h"

struct FILEREPORT;
class WorkPool;

struct CATALOGOPTIONS {
  std::string strPath;     // --catalog DB, or with --merge-catalog the catalog made
  bool fRescan = false;    // read every file again
  bool fPrune = false;     // delete the files found gone, and their entries
  bool fMerge = false;     // --merge-catalog: the operands are shards to put into strPath
  std::string strOptions;  // the command line, as a JSON array of strings, for the runs table
};

// A file as it is on the disk before it is read, as the catalog holds it.
using CATALOGSTAT = FILELOOK;

class Catalog {
 public:
  Catalog();
  ~Catalog();
  Catalog(const Catalog&) = delete;
  Catalog& operator=(const Catalog&) = delete;

  // Begins to open the catalog at strPath on a thread of its own, which
  // reads what the catalog holds while the operands are scanned.
  void Load(const std::string& strPath);
  // Opens the catalog (or waits for Load to) and begins a run in it; fHash:
  // the run gives digests of the files, so a file recorded without one is
  // read again. False with *pstrError.
  bool Open(const CATALOGOPTIONS& opt, bool fHash, std::string* pstrError);
  // Before the items are read: tells by the scan's look at each the items
  // the catalog holds as they are, sets (*pfUnchanged)[i] for those, and
  // records them seen by the run, all at once. An item the scan did not
  // look at is left to Unchanged.
  void FindUnchanged(const std::vector<DUMPITEM>& rgItems, std::vector<bool>* pfUnchanged);
  // Before item is read: its look from the scan, else one of its own, into
  // *pst; true when the catalog holds it as it is, so that it is counted
  // unchanged and not read.
  bool Unchanged(const DUMPITEM& item, CATALOGSTAT* pst);
  // Records a file once loaded (its image hpFile, empty unless it loaded or
  // was corrupt), found no movie (status skipped) or not opened: the file
  // and, for a movie loaded, all its entries.
  void Record(WorkPool& pool, const DUMPITEM& item, const CATALOGSTAT& st, HPBYTE hpFile, const FILEREPORT& file);
  // True once a write failed: nothing more is worth reading.
  bool Failed() const;
  // Ends the run: the files under the folders walked, rgRoots, that it did
  // not see are marked gone, and with fPrune the gone files go. Gives the
  // message of a failed write, or "".
  std::string Finish(const std::vector<std::string>& rgRoots);

 private:
  struct STATE;
  std::unique_ptr<STATE> m_pState;
};

// The path range of the files under a folder: the bytes that begin with
// the folder and a '/', as [*pstrFirst, *pstrEnd).
void FolderPathRange(const std::string& strFolder, std::string* pstrFirst, std::string* pstrEnd);
