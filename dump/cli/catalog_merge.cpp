// Merging catalogs. Each shard is checked on a connection of its own, read
// only, then attached and copied in one transaction: its runs under new
// numbers after those OUT has, its files replacing any of the same path
// that OUT holds (a shard named later wins over one named earlier), and
// their entries.
#include "dump/cli/catalog_merge.h"

#include <sys/stat.h>

#include <string>

#include "dump/catalog/catalog_schema.h"
#include "dump/cli/dump.h"
#include "dump/cli/options.h"
#include "dump/parallel/output.h"

namespace {
// Copies shard catalogs into OUT with these five statements, which MergeShard runs in this order
// in one transaction per shard. ?1 is the largest run id OUT had before: with 5 there, the shard's
// run 2 becomes 7, in runs as in first_run and last_run. Old entries are deleted before their
// files, through whose rows they are found. Files go in without their shard id, so the entries
// come last and find their new file_id by path. RunMergeCatalog takes the shards in the order
// given and stops at the first that fails.
constexpr const char* k_rgszMerge[] = {
    "INSERT INTO main.runs (id, started, ended, version, options, files_read, unchanged, gone, pruned) "
    "SELECT id + ?1, started, ended, version, options, files_read, unchanged, gone, pruned FROM shard.runs",
    "DELETE FROM main.entries WHERE file_id IN "
    "(SELECT f.id FROM main.files AS f JOIN shard.files AS s ON s.path = f.path)",
    "DELETE FROM main.files WHERE path IN (SELECT path FROM shard.files)",
    "INSERT INTO main.files (path, path_text, dev, ino, size, mtime_ns, sha256, status, reason, errno, error, "
    "entries, first_run, last_run, gone_run) SELECT path, path_text, dev, ino, size, mtime_ns, sha256, status, "
    "reason, errno, error, entries, first_run + ?1, last_run + ?1, gone_run + ?1 FROM shard.files",
    "INSERT INTO main.entries (file_id, idx, id, id_bytes, kind, length, position, lines, fields, problems, "
    "chunk_sha256, media) SELECT f.id, e.idx, e.id, e.id_bytes, e.kind, e.length, e.position, e.lines, e.fields, "
    "e.problems, e.chunk_sha256, e.media FROM shard.entries AS e JOIN shard.files AS s ON s.id = e.file_id "
    "JOIN main.files AS f ON f.path = s.path",
};

// Compares device and inode, so that another spelling of the path or a link to the same file is
// caught too. False when stat fails on either path.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sta, stb;
  return stat(a.c_str(), &sta) == 0 && stat(b.c_str(), &stb) == 0 && sta.st_dev == stb.st_dev &&
         sta.st_ino == stb.st_ino;
}

// Copies one shard into db; false with *pstrError.
bool MergeShard(SqlDb& db, const std::string& strShard, std::string* pstrError) {
  if (!IsSqliteFile(strShard, pstrError)) return false;
  {
    // This connection closes with the block, before db attaches the same file.
    SqlDb dbShard;
    if (!dbShard.Open(strShard, SQLITE_OPEN_READONLY, pstrError)) {
      *pstrError = "cannot read the catalog " + QuotedPath(strShard) + ": " + *pstrError;
      return false;
    }
    if (!CheckCatalogVersion(dbShard, "main", strShard, pstrError)) return false;
  }
  // The message is taken first, since ROLLBACK and DETACH would replace the error text of db.
  // ROLLBACK goes before DETACH, which SQLite refuses inside a transaction.
  const auto failed = [&] {
    *pstrError = "cannot merge the catalog " + QuotedPath(strShard) + ": " + db.ErrorText();
    db.Exec("ROLLBACK");
    db.Exec("DETACH shard");
    return false;
  };
  SqlStmt stmtAttach(db, "ATTACH ?1 AS shard");
  if (stmtAttach.Text(1, strShard).Done() != SQLITE_DONE) return failed();
  if (db.Exec("BEGIN IMMEDIATE") != SQLITE_OK) return failed();
  // With no runs in OUT, max gives NULL and coalesce makes it 0, so the shard's run ids stay as
  // they are.
  SqlStmt stmtMax(db, "SELECT coalesce(max(id), 0) FROM main.runs");
  if (stmtMax.Step() != SQLITE_ROW) return failed();
  const int64_t cRunsBefore = stmtMax.ColInt(0);
  stmtMax.Reset();
  for (const char* pszSql : k_rgszMerge) {
    SqlStmt stmt(db, pszSql);
    // Only the statements that insert runs and files take the offset.
    if (stmt.ParameterCount() > 0) stmt.Int(1, cRunsBefore);
    if (stmt.Done() != SQLITE_DONE) return failed();
  }
  if (db.Exec("COMMIT") != SQLITE_OK) return failed();
  db.Exec("DETACH shard");
  return true;
}
}  // namespace

int RunMergeCatalog(const DUMPOPTIONS& opt, int /*fdOut*/, int fdErr) {
  CatalogDb cdb;
  std::string strError;
  if (!cdb.Open(opt.catalog.strPath, &strError)) {
    WriteText(fdErr, "zorvi-dump: " + strError + "\n");
    return EXIT_SOME_BAD;
  }
  for (const std::string& strShard : opt.rgOperands) {
    if (SameFile(strShard, opt.catalog.strPath)) {
      WriteText(fdErr, "zorvi-dump: " + QuotedPath(strShard) + " is the catalog being made\n");
      return EXIT_SOME_BAD;
    }
    // Shards merged before a failing one stay in OUT, as their transactions are committed.
    if (!MergeShard(cdb.Db(), strShard, &strError)) {
      WriteText(fdErr, "zorvi-dump: " + strError + "\n");
      return EXIT_SOME_BAD;
    }
  }
  return EXIT_ALL_LOADED;
}
