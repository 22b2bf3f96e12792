// A thin hold on SQLite's C API for the catalog: a connection and prepared
// statements, every value bound as a parameter, never spliced into SQL.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

// A connection, closed when it goes.
class SqlDb {
 public:
  SqlDb() = default;
  ~SqlDb();
  SqlDb(const SqlDb&) = delete;
  SqlDb& operator=(const SqlDb&) = delete;

  // Opens strPath with the flags of sqlite3_open_v2; false with *pstrError.
  bool Open(const std::string& strPath, int flags, std::string* pstrError);
  void Close();
  sqlite3* Handle() const { return m_pdb; }
  // Runs SQL that takes no parameters (DDL, pragmas, BEGIN and COMMIT);
  // gives the result code.
  int Exec(const char* pszSql);
  std::string ErrorText() const;

 private:
  sqlite3* m_pdb = nullptr;
};

// A prepared statement. Binds take the parameters in order from 1, texts
// and BLOBs without a copy: their bytes must last until the statement is
// reset (Done does it). Step
// gives SQLITE_ROW, SQLITE_DONE or an error; Done steps to the end and
// resets, giving the result code of the step.
class SqlStmt {
 public:
  SqlStmt(const SqlDb& db, const char* pszSql);
  ~SqlStmt();
  SqlStmt(const SqlStmt&) = delete;
  SqlStmt& operator=(const SqlStmt&) = delete;

  bool Ok() const { return m_pstmt != nullptr; }
  int ParameterCount() const { return sqlite3_bind_parameter_count(m_pstmt); }
  SqlStmt& Int(int i, int64_t n);
  SqlStmt& Text(int i, std::string_view sv);  // empty is the empty text, not NULL
  SqlStmt& Blob(int i, std::string_view sv);
  SqlStmt& Null(int i);
  SqlStmt& TextOrNull(int i, std::string_view sv) { return sv.empty() ? Null(i) : Text(i, sv); }
  int Step();
  int Done();
  void Reset();

  bool IsNull(int iCol) const;
  int64_t ColInt(int iCol) const;
  std::string_view ColBytes(int iCol) const;  // a TEXT or BLOB column, as its bytes

 private:
  sqlite3_stmt* m_pstmt = nullptr;
};
