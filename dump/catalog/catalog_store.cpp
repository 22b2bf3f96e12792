// The rows of the catalog. A file's row says "reading", with no device,
// inode, size or time, until its last entry is in: a run stopped in the
// middle of a movie leaves it to be read again by the next run, never half
// recorded as whole. A batch ends only between pieces of work, so a file
// recorded at once is in one batch with all its entries.
#include "dump/catalog/catalog_store.h"

#include <algorithm>
#include <chrono>

#include "dump/catalog/catalog_copier.h"
#include "dump/catalog/catalog_rows.h"
#include "dump/catalog/catalog_schema.h"
#include "platform/kernel/text.h"
#include "platform/kernel/version.h"

namespace {
// A batch, one transaction, ends after this many rows or this time.
constexpr int64_t C_BATCH_ROWS = 20000;
constexpr auto BATCH_TIME = std::chrono::milliseconds(1000);
// Files seen with ids in a row, from this many on, go by their range.
constexpr size_t C_SEEN_RANGE_MIN = 8;
// A batch ends after this many files seen at once.
constexpr size_t C_SEEN_BATCH_MIN = 1024;

std::string PathText(std::string_view bytes) {
  std::string str;
  for (char32_t c : DiskNameCodePoints(bytes)) AppendUtf8(str, c);
  return str;
}

// The columns of a file's row from ?iFirst on, in the order of the columns
// from dev to entries.
void BindFileColumns(SqlStmt& stmt, int iFirst, const FILEROW& row) {
  if (row.st.fStat) stmt.Int(iFirst, row.st.dev).Int(iFirst + 1, row.st.ino).Int(iFirst + 3, row.st.mtimeNs);
  if (row.fSize) stmt.Int(iFirst + 2, row.size);
  stmt.TextOrNull(iFirst + 4, row.strSha256).Text(iFirst + 5, row.strStatus).TextOrNull(iFirst + 6, row.strReason);
  stmt.TextOrNull(iFirst + 7, row.strErrno).TextOrNull(iFirst + 8, row.strError).Int(iFirst + 9, row.cEntries);
}
}  // namespace

struct CatalogStore::STATE {
  CATALOGOPTIONS opt;
  CatalogDb cdb;
  WalCopier copier;
  int64_t idRun = 0;
  std::unique_ptr<SqlStmt> pstmtBegin, pstmtNew, pstmtPut, pstmtClear, pstmtEnd, pstmtSeen, pstmtFound, pstmtSeenRange,
      pstmtFoundRange, pstmtEntry, pstmtKeep;
  int64_t cRowsBatch = 0;
  bool fSeenBatch = false;    // the batch holds very many files seen: it ends now
  bool fIndexesKept = false;  // the entries' indexes kept all along, not made at the end
  std::chrono::steady_clock::time_point tBatch;
  bool fFailed = false;
  std::string strError;

  bool Fail(int rc) {
    if (rc == SQLITE_DONE || rc == SQLITE_OK) return false;
    if (!fFailed) strError = cdb.Db().ErrorText();
    fFailed = true;
    return true;
  }
  // Steps a statement that gives the id of a row.
  int64_t StepId(SqlStmt& stmt) {
    if (stmt.Step() != SQLITE_ROW) {
      Fail(stmt.Done());
      return 0;
    }
    const int64_t id = stmt.ColInt(0);
    return Fail(stmt.Done()) ? 0 : id;
  }
  bool Prepare();
};

bool CatalogStore::STATE::Prepare() {
  SqlDb& db = cdb.Db();
  pstmtBegin = std::make_unique<SqlStmt>(
      db,
      "INSERT INTO files (path, path_text, status, first_run, last_run) VALUES (?1, ?2, 'reading', ?3, ?3) "
      "ON CONFLICT (path) DO UPDATE SET dev = NULL, ino = NULL, size = NULL, mtime_ns = NULL, sha256 = NULL, "
      "status = 'reading', reason = NULL, errno = NULL, error = NULL, entries = 0, last_run = ?3, gone_run = NULL "
      "RETURNING id");
  // A file new to the catalog: a plain insert, which SQLite makes without
  // a statement journal, far cheaper than the upsert.
  pstmtNew = std::make_unique<SqlStmt>(
      db,
      "INSERT INTO files (path, path_text, first_run, last_run, dev, ino, size, mtime_ns, sha256, status, reason, "
      "errno, error, entries) VALUES (?1, ?2, ?3, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
  pstmtPut = std::make_unique<SqlStmt>(
      db,
      "INSERT INTO files (path, path_text, first_run, last_run, dev, ino, size, mtime_ns, sha256, status, reason, "
      "errno, error, entries) VALUES (?1, ?2, ?3, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13) "
      "ON CONFLICT (path) DO UPDATE SET dev = ?4, ino = ?5, size = ?6, mtime_ns = ?7, sha256 = ?8, status = ?9, "
      "reason = ?10, errno = ?11, error = ?12, entries = ?13, last_run = ?3, gone_run = NULL RETURNING id");
  pstmtClear = std::make_unique<SqlStmt>(db, "DELETE FROM entries WHERE file_id = ?1");
  pstmtEnd = std::make_unique<SqlStmt>(
      db,
      "UPDATE files SET dev = ?2, ino = ?3, size = ?4, mtime_ns = ?5, sha256 = ?6, status = ?7, reason = ?8, "
      "errno = ?9, error = ?10, entries = ?11 WHERE id = ?1");
  // The ids of files seen: a range of ids in a row, else a JSON array, one
  // statement for very many. Only the few found again touch gone_run, and
  // with it its index.
  pstmtSeen =
      std::make_unique<SqlStmt>(db, "UPDATE files SET last_run = ?2 WHERE id IN (SELECT value FROM json_each(?1))");
  pstmtFound = std::make_unique<SqlStmt>(
      db, "UPDATE files SET gone_run = NULL WHERE gone_run IS NOT NULL AND id IN (SELECT value FROM json_each(?1))");
  pstmtSeenRange = std::make_unique<SqlStmt>(db, "UPDATE files SET last_run = ?3 WHERE id BETWEEN ?1 AND ?2");
  pstmtFoundRange = std::make_unique<SqlStmt>(
      db, "UPDATE files SET gone_run = NULL WHERE gone_run IS NOT NULL AND id BETWEEN ?1 AND ?2");
  pstmtEntry = std::make_unique<SqlStmt>(
      db,
      "INSERT INTO entries (file_id, idx, id, id_bytes, kind, length, position, lines, fields, problems, "
      "chunk_sha256, media) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
  // The files under a folder that could not be read are not gone.
  pstmtKeep = std::make_unique<SqlStmt>(
      db, "UPDATE files SET last_run = ?1 WHERE path >= ?2 AND path < ?3 AND gone_run IS NULL");
  return pstmtBegin->Ok() && pstmtNew->Ok() && pstmtPut->Ok() && pstmtClear->Ok() && pstmtEnd->Ok() &&
         pstmtSeen->Ok() && pstmtFound->Ok() && pstmtSeenRange->Ok() && pstmtFoundRange->Ok() && pstmtEntry->Ok() &&
         pstmtKeep->Ok();
}

CatalogStore::CatalogStore() : m_pState(std::make_unique<STATE>()) {}
CatalogStore::~CatalogStore() = default;

bool CatalogStore::Load(const std::string& strPath, const std::function<void(const STOREDFILE&)>& fnFile,
                        std::string* pstrError) {
  STATE& s = *m_pState;
  if (!s.cdb.Open(strPath, pstrError)) return false;
  SqlDb& db = s.cdb.Db();
  SqlStmt stmt(db, "SELECT id, path, dev, ino, size, mtime_ns, status, sha256 IS NOT NULL FROM files");
  int rc;
  while ((rc = stmt.Step()) == SQLITE_ROW) {
    STOREDFILE file{
        stmt.ColInt(0), stmt.ColBytes(1), !stmt.IsNull(2) && !stmt.IsNull(3) && !stmt.IsNull(4) && !stmt.IsNull(5),
        CATALOGSTAT{},  stmt.ColBytes(6), stmt.ColInt(7) != 0};
    file.st = CATALOGSTAT{file.fStat, stmt.ColInt(2), stmt.ColInt(3), stmt.ColInt(4), stmt.ColInt(5)};
    fnFile(file);
  }
  // The statements of the run and the copier's connection are made here,
  // beside the scan, that the run finds them ready.
  if (rc == SQLITE_DONE && s.Prepare()) {
    // A copier that cannot start leaves the whole copy to the end.
    s.copier.Start(strPath);
    return true;
  }
  *pstrError = "cannot write the catalog " + QuotedPath(strPath) + ": " + db.ErrorText();
  return false;
}

bool CatalogStore::Begin(const CATALOGOPTIONS& opt, std::string* pstrError) {
  STATE& s = *m_pState;
  s.opt = opt;
  SqlDb& db = s.cdb.Db();
  const auto failed = [&] {
    *pstrError = "cannot write the catalog " + QuotedPath(opt.strPath) + ": " + db.ErrorText();
    return false;
  };
  // The run's row is committed first, so that a run that never ends shows.
  SqlStmt stmtRun(db,
                  "INSERT INTO runs (started, version, options) "
                  "VALUES (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), ?1, ?2) RETURNING id");
  stmtRun.Text(1, szZorviVersion).Text(2, opt.strOptions);
  s.idRun = s.StepId(stmtRun);
  if (!s.idRun || db.Exec("BEGIN IMMEDIATE") != SQLITE_OK) return failed();
  // Into a catalog without entries they go faster without their indexes,
  // which the end of the run makes; a catalog with entries has them.
  SqlStmt stmtAny(db, "SELECT count(*) FROM (SELECT 1 FROM entries LIMIT 1)");
  if (stmtAny.Step() != SQLITE_ROW) return failed();
  const bool fNoEntries = stmtAny.ColInt(0) == 0;
  stmtAny.Reset();
  if (CatalogEntryIndexes(db, fNoEntries) != SQLITE_OK) return failed();
  s.fIndexesKept = !fNoEntries;
  s.tBatch = std::chrono::steady_clock::now();
  return true;
}

int64_t CatalogStore::BeginFile(const std::string& strPath, bool fKnown) {
  STATE& s = *m_pState;
  if (s.fFailed) return 0;
  const std::string strText = PathText(strPath);
  const int64_t id = s.StepId(s.pstmtBegin->Blob(1, strPath).Text(2, strText).Int(3, s.idRun));
  if (id && fKnown) s.Fail(s.pstmtClear->Int(1, id).Done());
  ++s.cRowsBatch;
  return s.fFailed ? 0 : id;
}

void CatalogStore::EndFile(int64_t id, const FILEROW& row) {
  STATE& s = *m_pState;
  if (s.fFailed) return;
  SqlStmt& stmt = *s.pstmtEnd;
  stmt.Int(1, id);
  BindFileColumns(stmt, 2, row);
  s.Fail(stmt.Done());
  ++s.cRowsBatch;
}

int64_t CatalogStore::PutFile(const FILEROW& row, bool fKnown) {
  STATE& s = *m_pState;
  if (s.fFailed) return 0;
  const std::string strText = PathText(row.strPath);
  const auto bind = [&](SqlStmt& stmt) -> SqlStmt& {
    stmt.Blob(1, row.strPath).Text(2, strText).Int(3, s.idRun);
    BindFileColumns(stmt, 4, row);
    return stmt;
  };
  int64_t id = 0;
  if (!fKnown) {
    const int rc = bind(*s.pstmtNew).Done();
    if (rc == SQLITE_DONE)
      id = sqlite3_last_insert_rowid(s.cdb.Db().Handle());
    else if (rc == SQLITE_CONSTRAINT_UNIQUE)
      fKnown = true;  // a path met twice in the run: its row is there, with entries
    else
      s.Fail(rc);
  }
  if (fKnown) id = s.StepId(bind(*s.pstmtPut));
  if (id && fKnown) s.Fail(s.pstmtClear->Int(1, id).Done());
  if (id && row.fBadFolder) {
    std::string strFirst, strEnd;
    FolderPathRange(row.strPath, &strFirst, &strEnd);
    s.Fail(s.pstmtKeep->Int(1, s.idRun).Blob(2, strFirst).Blob(3, strEnd).Done());
  }
  ++s.cRowsBatch;
  return s.fFailed ? 0 : id;
}

void CatalogStore::InsertEntries(int64_t idFile, std::string_view records) {
  STATE& s = *m_pState;
  ForEachEntryRow(records, [&](const ENTRYROW& row) {
    if (s.fFailed) return;
    SqlStmt& stmt = *s.pstmtEntry;
    stmt.Int(1, idFile).Int(2, row.ndx).Text(3, row.id).Blob(4, row.idBytes).Text(5, row.kind);
    stmt.Int(6, row.cbLength).Int(7, row.dwPosition).Text(8, row.lines).Text(9, row.fields);
    stmt.Text(10, row.problems).Text(11, row.chunkSha256).TextOrNull(12, row.media);
    s.Fail(stmt.Done());
    ++s.cRowsBatch;
  });
}

void CatalogStore::Seen(std::vector<int64_t> rgid) {
  STATE& s = *m_pState;
  if (s.fFailed || rgid.empty()) return;
  // The files of a collection found again come mostly in runs of ids.
  std::sort(rgid.begin(), rgid.end());
  std::string strIds = "[";
  for (size_t i = 0, j; i < rgid.size() && !s.fFailed; i = j) {
    for (j = i + 1; j < rgid.size() && rgid[j] <= rgid[j - 1] + 1;) ++j;
    if (j - i >= C_SEEN_RANGE_MIN) {
      if (!s.Fail(s.pstmtSeenRange->Int(1, rgid[i]).Int(2, rgid[j - 1]).Int(3, s.idRun).Done()))
        s.Fail(s.pstmtFoundRange->Int(1, rgid[i]).Int(2, rgid[j - 1]).Done());
      continue;
    }
    for (size_t k = i; k < j; ++k) strIds += (strIds.size() > 1 ? "," : "") + std::to_string(rgid[k]);
  }
  strIds += ']';
  if (strIds.size() > 2 && !s.Fail(s.pstmtSeen->Text(1, strIds).Int(2, s.idRun).Done()))
    s.Fail(s.pstmtFound->Text(1, strIds).Done());
  s.cRowsBatch += static_cast<int64_t>(rgid.size());
  // Files seen by the thousand rewrite most pages of the files: the batch
  // ends with them, to be copied while the run goes on.
  if (rgid.size() >= C_SEEN_BATCH_MIN) s.fSeenBatch = true;
}

void CatalogStore::EndOfWork() {
  STATE& s = *m_pState;
  if (s.fFailed ||
      (s.cRowsBatch < C_BATCH_ROWS && !s.fSeenBatch && std::chrono::steady_clock::now() - s.tBatch < BATCH_TIME))
    return;
  s.fSeenBatch = false;
  if (s.Fail(s.cdb.Db().Exec("COMMIT")) || s.Fail(s.cdb.Db().Exec("BEGIN IMMEDIATE"))) return;
  s.cRowsBatch = 0;
  s.tBatch = std::chrono::steady_clock::now();
  s.copier.Poke();
}

bool CatalogStore::Failed() const { return m_pState->fFailed; }

std::string CatalogStore::Finish(const std::vector<std::string>& rgRoots, int64_t cRead, int64_t cUnchanged) {
  STATE& s = *m_pState;
  SqlDb& db = s.cdb.Db();
  int64_t cGone = 0, cPruned = 0;
  if (!s.fFailed) {
    SqlStmt stmtGone(db,
                     "UPDATE files SET gone_run = ?1 WHERE path >= ?2 AND path < ?3 AND last_run < ?1 "
                     "AND gone_run IS NULL");
    for (const std::string& strRoot : rgRoots) {
      std::string strFirst, strEnd;
      FolderPathRange(strRoot, &strFirst, &strEnd);
      if (s.Fail(stmtGone.Int(1, s.idRun).Blob(2, strFirst).Blob(3, strEnd).Done())) break;
      cGone += sqlite3_changes64(db.Handle());
    }
  }
  if (!s.fFailed && s.opt.fPrune &&
      !s.Fail(db.Exec("DELETE FROM entries WHERE file_id IN (SELECT id FROM files WHERE gone_run IS NOT NULL)")) &&
      !s.Fail(db.Exec("DELETE FROM files WHERE gone_run IS NOT NULL")))
    cPruned = sqlite3_changes64(db.Handle());
  if (!s.fFailed) s.Fail(CatalogEntryIndexes(db, false));
  if (!s.fFailed) {
    SqlStmt stmtEnd(db,
                    "UPDATE runs SET ended = strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), files_read = ?2, "
                    "unchanged = ?3, gone = ?4, pruned = ?5 WHERE id = ?1");
    stmtEnd.Int(1, s.idRun).Int(2, cRead).Int(3, cUnchanged).Int(4, cGone).Int(5, cPruned);
    if (!s.Fail(stmtEnd.Done())) s.Fail(db.Exec("COMMIT"));
  }
  // The last batch of a run that kept the entries' indexes is copied
  // while the run ends its output and lets go of what it holds, and the
  // close copies what is left; the indexes made at the end of a first run
  // are copied by the close itself (copied beside the end, they gained
  // nothing).
  if (!s.fFailed && s.fIndexesKept) {
    s.copier.Poke();
    return "";
  }
  s.copier.Stop();
  if (!s.fFailed) return "";
  // The batch that failed goes; the catalog is as of the last whole one.
  db.Exec("ROLLBACK");
  return "zorvi-dump: cannot write the catalog " + QuotedPath(s.opt.strPath) + ": " + s.strError + "\n";
}
