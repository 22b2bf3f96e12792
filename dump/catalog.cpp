// The catalog of a run. What the catalog held of each file when the run
// began is read at once, so that the workers tell an unchanged file without
// a query; every write goes through one connection, one worker at a time.
// A file's row says "reading", with no device, inode, size or time, until
// its last entry is in: a run stopped in the middle of a movie leaves it to
// be read again by the next run, never half recorded as whole.
#include "catalog.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <unordered_map>

#include "../platform/text.h"
#include "platform/version.h"
#include "catalog_rows.h"
#include "catalog_schema.h"
#include "result.h"
#include "scan.h"
#include "slices.h"
#include "writer.h"

namespace {
// A batch, one transaction, ends after this many rows or this time.
constexpr size_t C_BATCH_ROWS = 20000;
constexpr auto BATCH_TIME = std::chrono::milliseconds(1000);

constexpr char k_szReading[] = "reading";
constexpr char k_szNotMovie[] = "not a movie";

// What the catalog held of a file when the run began.
struct KNOWNFILE {
  int64_t id = 0;
  bool fStat = false;
  int64_t dev = 0, ino = 0, size = 0, mtimeNs = 0;
  bool fRetry = false;     // reading, or could not be opened: always read again
  bool fNotMovie = false;  // found in a folder and no movie
  bool fDigest = false;    // recorded with its SHA-256
};

std::string PathText(std::string_view bytes) {
  std::string str;
  for (char32_t c : DiskNameCodePoints(bytes)) AppendUtf8(str, c);
  return str;
}

}  // namespace

void FolderPathRange(const std::string& strFolder, std::string* pstrFirst, std::string* pstrEnd) {
  *pstrFirst = strFolder;
  if (pstrFirst->empty() || pstrFirst->back() != '/') *pstrFirst += '/';
  *pstrEnd = *pstrFirst;
  pstrEnd->back() = '/' + 1;
}

struct Catalog::STATE {
  CATALOGOPTIONS opt;
  bool fHash = false;
  CatalogDb cdb;
  int64_t idRun = 0;
  std::unordered_map<std::string, KNOWNFILE> mapKnown;  // read only once the run has begun

  std::mutex mtx;  // guards the connection and everything below
  std::unique_ptr<SqlStmt> pstmtBegin, pstmtClear, pstmtEnd, pstmtSeen, pstmtEntry, pstmtKeep;
  size_t cRowsBatch = 0;
  std::chrono::steady_clock::time_point tBatch;
  std::atomic<bool> fFailed{false};
  std::string strError;
  uint64_t cRead = 0, cUnchanged = 0;

  bool FailLocked(int rc) {
    if (rc == SQLITE_DONE || rc == SQLITE_OK) return false;
    if (!fFailed) strError = cdb.Db().ErrorText();
    fFailed = true;
    return true;
  }
  // Counts rows into the batch, and ends it when it is full.
  void BatchLocked(size_t cRows) {
    cRowsBatch += cRows;
    if (cRowsBatch < C_BATCH_ROWS && std::chrono::steady_clock::now() - tBatch < BATCH_TIME) return;
    if (FailLocked(cdb.Db().Exec("COMMIT")) || FailLocked(cdb.Db().Exec("BEGIN IMMEDIATE"))) return;
    cRowsBatch = 0;
    tBatch = std::chrono::steady_clock::now();
  }
  // The row of a file being recorded, made or taken back to "reading",
  // without the entries it had; gives its id, or 0 after a failure.
  int64_t BeginFileLocked(const std::string& strPath) {
    SqlStmt& stmt = *pstmtBegin;
    const std::string strText = PathText(strPath);
    stmt.Blob(1, strPath).Text(2, strText).Int(3, idRun);
    if (stmt.Step() != SQLITE_ROW) {
      FailLocked(stmt.Done());
      return 0;
    }
    const int64_t id = stmt.ColInt(0);
    if (FailLocked(stmt.Done())) return 0;
    // A file new to the catalog has no entries to clear.
    if (mapKnown.contains(strPath) && FailLocked(pstmtClear->Int(1, id).Done())) return 0;
    BatchLocked(1);
    return id;
  }
  void InsertEntriesLocked(int64_t idFile, std::string_view records) {
    size_t cRows = 0;
    ForEachEntryRow(records, [&](const ENTRYROW& row) {
      if (fFailed) return;
      SqlStmt& stmt = *pstmtEntry;
      stmt.Int(1, idFile).Int(2, row.ndx).Text(3, row.id).Blob(4, row.idBytes).Text(5, row.kind);
      stmt.Int(6, row.cbLength).Int(7, row.dwPosition).Text(8, row.lines).Text(9, row.fields);
      stmt.Text(10, row.problems).Text(11, row.chunkSha256);
      FailLocked(stmt.Done());
      ++cRows;
    });
    if (!fFailed) BatchLocked(cRows);
  }
  bool Prepare();
  bool LoadKnown();
};

bool Catalog::STATE::Prepare() {
  SqlDb& db = cdb.Db();
  pstmtBegin = std::make_unique<SqlStmt>(db,
      "INSERT INTO files (path, path_text, status, first_run, last_run) VALUES (?1, ?2, 'reading', ?3, ?3) "
      "ON CONFLICT (path) DO UPDATE SET dev = NULL, ino = NULL, size = NULL, mtime_ns = NULL, sha256 = NULL, "
      "status = 'reading', reason = NULL, errno = NULL, error = NULL, entries = 0, last_run = ?3, gone_run = NULL "
      "RETURNING id");
  pstmtClear = std::make_unique<SqlStmt>(db, "DELETE FROM entries WHERE file_id = ?1");
  pstmtEnd = std::make_unique<SqlStmt>(db,
      "UPDATE files SET dev = ?2, ino = ?3, size = ?4, mtime_ns = ?5, sha256 = ?6, status = ?7, reason = ?8, "
      "errno = ?9, error = ?10, entries = ?11 WHERE id = ?1");
  pstmtSeen = std::make_unique<SqlStmt>(db, "UPDATE files SET last_run = ?2, gone_run = NULL WHERE id = ?1");
  pstmtEntry = std::make_unique<SqlStmt>(db,
      "INSERT INTO entries (file_id, idx, id, id_bytes, kind, length, position, lines, fields, problems, "
      "chunk_sha256) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
  // The files under a folder that could not be read are not gone.
  pstmtKeep = std::make_unique<SqlStmt>(db,
      "UPDATE files SET last_run = ?1 WHERE path >= ?2 AND path < ?3 AND gone_run IS NULL");
  return pstmtBegin->Ok() && pstmtClear->Ok() && pstmtEnd->Ok() && pstmtSeen->Ok() && pstmtEntry->Ok() &&
         pstmtKeep->Ok();
}

bool Catalog::STATE::LoadKnown() {
  SqlStmt stmt(cdb.Db(), "SELECT id, path, dev, ino, size, mtime_ns, status, sha256 IS NOT NULL FROM files");
  int rc;
  while ((rc = stmt.Step()) == SQLITE_ROW) {
    KNOWNFILE k;
    k.id = stmt.ColInt(0);
    k.fStat = !stmt.IsNull(2) && !stmt.IsNull(3) && !stmt.IsNull(4) && !stmt.IsNull(5);
    k.dev = stmt.ColInt(2);
    k.ino = stmt.ColInt(3);
    k.size = stmt.ColInt(4);
    k.mtimeNs = stmt.ColInt(5);
    const std::string_view svStatus = stmt.ColBytes(6);
    k.fRetry = svStatus == k_szReading || svStatus == StatusText(FILE_CANNOT_OPEN);
    k.fNotMovie = svStatus == k_szNotMovie;
    k.fDigest = stmt.ColInt(7) != 0;
    mapKnown.emplace(std::string(stmt.ColBytes(1)), k);
  }
  return rc == SQLITE_DONE;
}

Catalog::Catalog() : m_pState(std::make_unique<STATE>()) {}
Catalog::~Catalog() = default;

bool Catalog::Open(const CATALOGOPTIONS& opt, bool fHash, std::string* pstrError) {
  STATE& s = *m_pState;
  s.opt = opt;
  s.fHash = fHash;
  if (!s.cdb.Open(opt.strPath, pstrError)) return false;
  SqlDb& db = s.cdb.Db();
  const auto failed = [&] {
    *pstrError = "cannot write the catalog " + QuotedPath(opt.strPath) + ": " + db.ErrorText();
    return false;
  };
  if (!s.LoadKnown() || !s.Prepare()) return failed();
  // The run's row is committed first, so that a run that never ends shows.
  SqlStmt stmtRun(db, "INSERT INTO runs (started, version, options) "
                      "VALUES (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), ?1, ?2) RETURNING id");
  if (stmtRun.Text(1, szZorviVersion).Text(2, opt.strOptions).Step() != SQLITE_ROW) return failed();
  s.idRun = stmtRun.ColInt(0);
  if (stmtRun.Done() != SQLITE_DONE || db.Exec("BEGIN IMMEDIATE") != SQLITE_OK) return failed();
  // Into a catalog without entries they go faster without their indexes,
  // which the end of the run makes; a catalog with entries has them.
  SqlStmt stmtAny(db, "SELECT count(*) FROM (SELECT 1 FROM entries LIMIT 1)");
  if (stmtAny.Step() != SQLITE_ROW) return failed();
  const bool fNoEntries = stmtAny.ColInt(0) == 0;
  stmtAny.Reset();
  if (CatalogEntryIndexes(db, fNoEntries) != SQLITE_OK) return failed();
  s.tBatch = std::chrono::steady_clock::now();
  return true;
}

bool Catalog::Unchanged(const DUMPITEM& item, CATALOGSTAT* pst) {
  STATE& s = *m_pState;
  *pst = CATALOGSTAT{};
  if (item.kind == ITEM_STDIN || item.kind == ITEM_BAD_FOLDER) return false;
  struct stat st;
  if (stat(item.strPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  pst->fStat = true;
  pst->dev = static_cast<int64_t>(st.st_dev);
  pst->ino = static_cast<int64_t>(st.st_ino);
  pst->size = static_cast<int64_t>(st.st_size);
  pst->mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  if (s.opt.fRescan) return false;
  const auto it = s.mapKnown.find(item.strPath);
  if (it == s.mapKnown.end()) return false;
  const KNOWNFILE& k = it->second;
  if (!k.fStat || k.fRetry || k.dev != pst->dev || k.ino != pst->ino || k.size != pst->size || k.mtimeNs != pst->mtimeNs)
    return false;
  // A file named, or found by its name, is reported whatever it holds.
  if (k.fNotMovie && item.kind != ITEM_FOUND) return false;
  if (s.fHash && !k.fDigest && !k.fNotMovie) return false;
  std::lock_guard<std::mutex> lock(s.mtx);
  if (s.fFailed || s.FailLocked(s.pstmtSeen->Int(1, k.id).Int(2, s.idRun).Done())) return false;
  ++s.cUnchanged;
  s.BatchLocked(1);
  return true;
}

void Catalog::Record(WorkPool& pool, const DUMPITEM& item, const CATALOGSTAT& st, HPBYTE hpFile,
                     const FILEREPORT& file) {
  STATE& s = *m_pState;
  if (s.fFailed) return;
  int64_t idFile = 0;
  const auto insert = [&](std::string* ps) {
    std::lock_guard<std::mutex> lock(s.mtx);
    if (!s.fFailed && !idFile) idFile = s.BeginFileLocked(item.strPath);
    if (!s.fFailed) s.InsertEntriesLocked(idFile, *ps);
    ps->clear();
  };
  if (file.cEntries) {
    const std::unique_ptr<ReportWriter> pwriter = MakeCatalogRowWriter(hpFile);
    std::string str;
    ReportEntries(pool, *pwriter, hpFile, file, nullptr, file.cEntries, &str, insert);
    if (!str.empty()) insert(&str);
  }
  std::lock_guard<std::mutex> lock(s.mtx);
  if (!s.fFailed && !idFile) idFile = s.BeginFileLocked(item.strPath);
  if (s.fFailed) return;
  const FILERESULT& res = *file.pres;
  SqlStmt& stmt = *s.pstmtEnd;
  stmt.Int(1, idFile);
  if (st.fStat) stmt.Int(2, st.dev).Int(3, st.ino).Int(5, st.mtimeNs);
  if (file.status == FILE_LOADED || file.status == FILE_CORRUPT) stmt.Int(4, static_cast<int64_t>(res.cbFile));
  else if (st.fStat) stmt.Int(4, st.size);
  stmt.TextOrNull(6, res.strSha256);
  stmt.Text(7, file.status == FILE_SKIPPED ? k_szNotMovie : StatusText(file.status));
  if (file.status == FILE_CORRUPT) stmt.Text(8, res.strReason);
  if (file.status == FILE_CANNOT_OPEN) stmt.TextOrNull(9, res.strErrno).Text(10, res.strReason);
  stmt.Int(11, file.cEntries);
  if (s.FailLocked(stmt.Done())) return;
  if (item.kind == ITEM_BAD_FOLDER) {
    std::string strFirst, strEnd;
    FolderPathRange(item.strPath, &strFirst, &strEnd);
    if (s.FailLocked(s.pstmtKeep->Int(1, s.idRun).Blob(2, strFirst).Blob(3, strEnd).Done())) return;
  }
  ++s.cRead;
  s.BatchLocked(1);
}

bool Catalog::Failed() const { return m_pState->fFailed; }

std::string Catalog::Finish(const std::vector<std::string>& rgRoots) {
  STATE& s = *m_pState;
  std::lock_guard<std::mutex> lock(s.mtx);
  SqlDb& db = s.cdb.Db();
  int64_t cGone = 0, cPruned = 0;
  if (!s.fFailed) {
    SqlStmt stmtGone(db, "UPDATE files SET gone_run = ?1 WHERE path >= ?2 AND path < ?3 AND last_run < ?1 "
                         "AND gone_run IS NULL");
    for (const std::string& strRoot : rgRoots) {
      std::string strFirst, strEnd;
      FolderPathRange(strRoot, &strFirst, &strEnd);
      if (s.FailLocked(stmtGone.Int(1, s.idRun).Blob(2, strFirst).Blob(3, strEnd).Done())) break;
      cGone += sqlite3_changes64(db.Handle());
    }
  }
  if (!s.fFailed && s.opt.fPrune) {
    if (!s.FailLocked(db.Exec("DELETE FROM entries WHERE file_id IN (SELECT id FROM files WHERE gone_run IS NOT NULL)")) &&
        !s.FailLocked(db.Exec("DELETE FROM files WHERE gone_run IS NOT NULL")))
      cPruned = sqlite3_changes64(db.Handle());
  }
  if (!s.fFailed) s.FailLocked(CatalogEntryIndexes(db, false));
  if (!s.fFailed) {
    SqlStmt stmtEnd(db, "UPDATE runs SET ended = strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), files_read = ?2, "
                        "unchanged = ?3, gone = ?4, pruned = ?5 WHERE id = ?1");
    stmtEnd.Int(1, s.idRun).Int(2, static_cast<int64_t>(s.cRead)).Int(3, static_cast<int64_t>(s.cUnchanged));
    if (!s.FailLocked(stmtEnd.Int(4, cGone).Int(5, cPruned).Done())) s.FailLocked(db.Exec("COMMIT"));
  }
  if (!s.fFailed) return "";
  // The batch that failed goes; the catalog is as of the last whole one.
  db.Exec("ROLLBACK");
  return "zorvi-dump: cannot write the catalog " + QuotedPath(s.opt.strPath) + ": " + s.strError + "\n";
}
