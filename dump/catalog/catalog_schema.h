// The tables of the catalog, its version, and the catalog database opened
// for one run that writes it: the path checked first, so that a folder, a
// file that cannot be written or a file that is no SQLite database is
// refused untouched, and one writer at a time.
#pragma once
#include <string>

#include "dump/catalog/sqlite.h"

// PRAGMA user_version of a catalog: it grows when a table or column
// changes its meaning or goes.
constexpr int CATALOG_VERSION = 1;
// PRAGMA application_id of a catalog: "ZRVI".
constexpr int CATALOG_APPLICATION_ID = 0x5A525649;
// How long a run waits for another run that writes the same catalog.
constexpr int C_CATALOG_WAIT_MS = 5000;

// A catalog open for writing, and the lock that keeps other writers out
// while it is held.
class CatalogDb {
 public:
  CatalogDb() = default;
  ~CatalogDb();
  CatalogDb(const CatalogDb&) = delete;
  CatalogDb& operator=(const CatalogDb&) = delete;

  // Opens the catalog at strPath, made when missing, in WAL mode; false
  // with *pstrError, a message naming the path.
  bool Open(const std::string& strPath, std::string* pstrError);
  SqlDb& Db() { return m_db; }

 private:
  SqlDb m_db;
  int m_fdLock = -1;
};

// Makes the indexes of the entries where they are missing, or with fDrop
// drops them; gives the result code.
int CatalogEntryIndexes(SqlDb& db, bool fDrop);

// True when strPath begins as a SQLite database does; false with *pstrError.
bool IsSqliteFile(const std::string& strPath, std::string* pstrError);

// A path in a message: quoted, its bytes shown visibly.
std::string QuotedPath(const std::string& strPath);

// Checks that the database attached as strSchema ("main" or a shard's name)
// is a catalog of this version; false with *pstrError naming strPath.
bool CheckCatalogVersion(SqlDb& db, const char* pszSchema, const std::string& strPath, std::string* pstrError);
