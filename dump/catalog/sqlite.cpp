// The connection and statements of the catalog over SQLite's C API.
#include "dump/catalog/sqlite.h"

// Wraps an SQLite connection and its prepared statements so that destructors release the handles.
// A statement is prepared on the handle Open got, and its binds return the statement itself, so
// that they chain into Step or Done. One that failed to prepare holds null, which Step answers
// with SQLITE_MISUSE.
SqlDb::~SqlDb() { Close(); }

bool SqlDb::Open(const std::string& strPath, int flags, std::string* pstrError) {
  Close();
  // SQLite mostly leaves a handle even when opening fails: the message is read from it before
  // Close frees it.
  if (sqlite3_open_v2(strPath.c_str(), &m_pdb, flags, nullptr) != SQLITE_OK) {
    *pstrError = m_pdb ? sqlite3_errmsg(m_pdb) : "out of memory";
    Close();
    return false;
  }
  // A busy database may then give 261, SQLITE_BUSY_RECOVERY, and not the plain 5 of SQLITE_BUSY.
  sqlite3_extended_result_codes(m_pdb, 1);
  return true;
}

void SqlDb::Close() {
  if (m_pdb) sqlite3_close_v2(m_pdb);
  m_pdb = nullptr;
}

int SqlDb::Exec(const char* pszSql) { return sqlite3_exec(m_pdb, pszSql, nullptr, nullptr, nullptr); }

std::string SqlDb::ErrorText() const { return m_pdb ? sqlite3_errmsg(m_pdb) : "no database"; }

SqlStmt::SqlStmt(const SqlDb& db, const char* pszSql) {
  if (sqlite3_prepare_v3(db.Handle(), pszSql, -1, SQLITE_PREPARE_PERSISTENT, &m_pstmt, nullptr) != SQLITE_OK)
    m_pstmt = nullptr;
}

SqlStmt::~SqlStmt() { sqlite3_finalize(m_pstmt); }

SqlStmt& SqlStmt::Int(int i, int64_t n) {
  sqlite3_bind_int64(m_pstmt, i, n);
  return *this;
}

SqlStmt& SqlStmt::Text(int i, std::string_view sv) {
  // A null pointer would bind NULL, so an empty view without data binds "".
  sqlite3_bind_text64(m_pstmt, i, sv.data() ? sv.data() : "", sv.size(), SQLITE_STATIC, SQLITE_UTF8);
  return *this;
}

SqlStmt& SqlStmt::Blob(int i, std::string_view sv) {
  sqlite3_bind_blob64(m_pstmt, i, sv.data() ? sv.data() : "", sv.size(), SQLITE_STATIC);
  return *this;
}

SqlStmt& SqlStmt::Null(int i) {
  sqlite3_bind_null(m_pstmt, i);
  return *this;
}

int SqlStmt::Step() { return m_pstmt ? sqlite3_step(m_pstmt) : SQLITE_MISUSE; }

int SqlStmt::Done() {
  int rc;
  while ((rc = Step()) == SQLITE_ROW) {
  }
  Reset();
  return rc;
}

void SqlStmt::Reset() {
  if (!m_pstmt) return;
  sqlite3_reset(m_pstmt);
  // sqlite3_reset alone keeps the bindings, which may point at bytes the caller is about to free.
  sqlite3_clear_bindings(m_pstmt);
}

bool SqlStmt::IsNull(int iCol) const { return sqlite3_column_type(m_pstmt, iCol) == SQLITE_NULL; }

int64_t SqlStmt::ColInt(int iCol) const { return sqlite3_column_int64(m_pstmt, iCol); }

// The view points into SQLite's memory and ends with the next Step or Reset.
std::string_view SqlStmt::ColBytes(int iCol) const {
  const void* pv = sqlite3_column_blob(m_pstmt, iCol);
  const int cb = sqlite3_column_bytes(m_pstmt, iCol);
  return pv ? std::string_view(static_cast<const char*>(pv), static_cast<size_t>(cb)) : std::string_view();
}
