// The tables and indexes of the catalog; docs/catalog.md describes every
// column. Paths are BLOBs of their exact bytes; texts of the files are
// UTF-8; the JSON columns are the text --json gives for the same entry.
#include "dump/catalog/catalog_schema.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "dump/item/item.h"
#include "platform/kernel/text.h"

namespace {
constexpr char k_szTables[] = R"sql(
CREATE TABLE runs (
  id INTEGER PRIMARY KEY,
  started TEXT NOT NULL,
  ended TEXT,
  version TEXT NOT NULL,
  options TEXT NOT NULL,
  files_read INTEGER NOT NULL DEFAULT 0,
  unchanged INTEGER NOT NULL DEFAULT 0,
  gone INTEGER NOT NULL DEFAULT 0,
  pruned INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE files (
  id INTEGER PRIMARY KEY,
  path BLOB NOT NULL UNIQUE,
  path_text TEXT NOT NULL,
  dev INTEGER,
  ino INTEGER,
  size INTEGER,
  mtime_ns INTEGER,
  sha256 TEXT,
  status TEXT NOT NULL,
  reason TEXT,
  errno TEXT,
  error TEXT,
  entries INTEGER NOT NULL DEFAULT 0,
  first_run INTEGER NOT NULL REFERENCES runs(id),
  last_run INTEGER NOT NULL REFERENCES runs(id),
  gone_run INTEGER REFERENCES runs(id)
);
CREATE INDEX files_status ON files(status, reason);
CREATE INDEX files_gone ON files(gone_run);
CREATE TABLE entries (
  file_id INTEGER NOT NULL REFERENCES files(id),
  idx INTEGER NOT NULL,
  id TEXT NOT NULL,
  id_bytes BLOB NOT NULL,
  kind TEXT NOT NULL,
  length INTEGER NOT NULL,
  position INTEGER NOT NULL,
  lines TEXT NOT NULL,
  fields TEXT NOT NULL,
  problems TEXT NOT NULL,
  chunk_sha256 TEXT NOT NULL,
  media TEXT
);
)sql";

// The indexes of the entries, which a first run makes once its entries are
// in: sorting them then costs far less than keeping the indexes all along.
constexpr char k_szEntryIndexes[] = R"sql(
CREATE UNIQUE INDEX IF NOT EXISTS entries_file ON entries(file_id, idx);
CREATE INDEX IF NOT EXISTS entries_chunk ON entries(chunk_sha256);
CREATE INDEX IF NOT EXISTS entries_kind ON entries(kind, id);
)sql";

std::string Failure(const std::string& strPath, const std::string& strWhy) {
  return "cannot use " + QuotedPath(strPath) + " as a catalog: " + strWhy;
}

}  // namespace

bool IsSqliteFile(const std::string& strPath, std::string* pstrError) {
  static constexpr char k_szHeader[] = "SQLite format 3";  // with its 0 byte, 16 bytes
  char rgb[sizeof k_szHeader] = {};
  const int fd = open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return *pstrError = Failure(strPath, std::strerror(errno)), false;
  const ssize_t cb = read(fd, rgb, sizeof rgb);
  close(fd);
  if (cb != static_cast<ssize_t>(sizeof rgb) || std::memcmp(rgb, k_szHeader, sizeof rgb) != 0)
    return *pstrError = Failure(strPath, "it is not a SQLite database"), false;
  return true;
}

namespace {
// Refuses a path that is a folder, cannot be written, or holds something
// other than a SQLite database; touches nothing.
bool CheckPath(const std::string& strPath, std::string* pstrError) {
  struct stat st;
  if (stat(strPath.c_str(), &st) != 0) {
    if (errno != ENOENT) return *pstrError = Failure(strPath, std::strerror(errno)), false;
    if (access(FolderOfPath(strPath).c_str(), W_OK | X_OK) != 0)
      return *pstrError = Failure(strPath, std::string("cannot make it: ") + std::strerror(errno)), false;
    return true;
  }
  if (S_ISDIR(st.st_mode)) return *pstrError = Failure(strPath, "it is a folder"), false;
  if (!S_ISREG(st.st_mode)) return *pstrError = Failure(strPath, "it is not a regular file"), false;
  if (access(strPath.c_str(), R_OK | W_OK) != 0 || access(FolderOfPath(strPath).c_str(), W_OK | X_OK) != 0)
    return *pstrError = Failure(strPath, std::string("cannot write it: ") + std::strerror(errno)), false;
  return st.st_size == 0 || IsSqliteFile(strPath, pstrError);  // an empty file is an empty database
}

int PragmaInt(SqlDb& db, const std::string& strSql, bool* pfOk) {
  SqlStmt stmt(db, strSql.c_str());
  const int rc = stmt.Step();
  *pfOk = stmt.Ok() && rc == SQLITE_ROW;
  return *pfOk ? static_cast<int>(stmt.ColInt(0)) : 0;
}
}  // namespace

int CatalogEntryIndexes(SqlDb& db, bool fDrop) {
  return db.Exec(fDrop ? "DROP INDEX IF EXISTS entries_file; DROP INDEX IF EXISTS entries_chunk; "
                         "DROP INDEX IF EXISTS entries_kind"
                       : k_szEntryIndexes);
}

std::string QuotedPath(const std::string& strPath) { return "'" + VisibleDiskName(strPath) + "'"; }

CatalogDb::~CatalogDb() {
  // SQLite's own locks go with its connection before the file's lock does.
  m_db.Close();
  if (m_fdLock >= 0) close(m_fdLock);
}

bool CheckCatalogVersion(SqlDb& db, const char* pszSchema, const std::string& strPath, std::string* pstrError) {
  const std::string strSchema(pszSchema);
  bool fOk1, fOk2;
  const int idApp = PragmaInt(db, "PRAGMA " + strSchema + ".application_id", &fOk1);
  const int nVersion = PragmaInt(db, "PRAGMA " + strSchema + ".user_version", &fOk2);
  if (!fOk1 || !fOk2) return *pstrError = Failure(strPath, db.ErrorText()), false;
  if (idApp != CATALOG_APPLICATION_ID)
    return *pstrError = Failure(strPath, "it is a SQLite database of another program, not a catalog"), false;
  if (nVersion != CATALOG_VERSION)
    return *pstrError = Failure(strPath, "it is a catalog of version " + std::to_string(nVersion) +
                                             ", and this zorvi-dump reads version " + std::to_string(CATALOG_VERSION)),
           false;
  return true;
}

bool CatalogDb::Open(const std::string& strPath, std::string* pstrError) {
  if (!CheckPath(strPath, pstrError)) return false;
  // One writer at a time: a lock on the database file of its own, apart
  // from SQLite's, held for the whole run, as SQLite's lock is let go
  // between the batches.
  m_fdLock = open(strPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
  if (m_fdLock < 0) return *pstrError = Failure(strPath, std::strerror(errno)), false;
  for (int ms = 0; flock(m_fdLock, LOCK_EX | LOCK_NB) != 0; ms += 50) {
    if (ms >= C_CATALOG_WAIT_MS)
      return *pstrError = "the catalog " + QuotedPath(strPath) + " is in use by another run of zorvi-dump", false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!m_db.Open(strPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, pstrError)) {
    *pstrError = Failure(strPath, *pstrError);
    return false;
  }
  sqlite3_busy_timeout(m_db.Handle(), C_CATALOG_WAIT_MS);
  bool fOk;
  SqlStmt stmtTables(m_db, "SELECT count(*) FROM sqlite_schema");
  if (stmtTables.Step() != SQLITE_ROW) return *pstrError = Failure(strPath, m_db.ErrorText()), false;
  const bool fEmpty = stmtTables.ColInt(0) == 0 && PragmaInt(m_db, "PRAGMA application_id", &fOk) == 0 && fOk;
  stmtTables.Reset();
  if (fEmpty) {
    const std::string strMake = std::string("BEGIN IMMEDIATE;") + k_szTables + k_szEntryIndexes +
                                "PRAGMA application_id = " + std::to_string(CATALOG_APPLICATION_ID) +
                                "; PRAGMA user_version = " + std::to_string(CATALOG_VERSION) + "; COMMIT;";
    if (m_db.Exec(strMake.c_str()) != SQLITE_OK) {
      *pstrError = Failure(strPath, m_db.ErrorText());
      m_db.Exec("ROLLBACK");
      return false;
    }
  } else if (!CheckCatalogVersion(m_db, "main", strPath, pstrError)) {
    return false;
  }
  // WAL: readers see whole batches while the run writes, and a run killed
  // at any moment leaves the last batch committed. NORMAL syncs at the
  // checkpoints only, which keeps the database whole after a crash of the
  // program, if not every batch after a crash of the machine.
  SqlStmt stmtWal(m_db, "PRAGMA journal_mode = WAL");
  if (stmtWal.Step() != SQLITE_ROW || stmtWal.ColBytes(0) != "wal")
    return *pstrError = Failure(strPath, "cannot use WAL mode: " + m_db.ErrorText()), false;
  stmtWal.Reset();
  m_db.Exec(
      "PRAGMA synchronous = NORMAL; PRAGMA cache_size = -32768; "
      "PRAGMA wal_autocheckpoint = 16384");
  return true;
}
