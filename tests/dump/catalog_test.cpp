// The catalog from inside: hostile paths and texts stored as their bytes
// and the entries' JSON as --json gives it, a file unchanged skipped before
// it is read, a file left half recorded read again, a path met twice, where
// the catalog is read while the folders are walked, and the catalog's
// records of its entries.
#include <sqlite3.h>
#include <sys/stat.h>

#include "dump/catalog/catalog_rows.h"
#include "dump/cli/options.h"
#include "dump/cli/scan.h"
#include "tests/dump/dump_fixture.h"

namespace {

using mb::Bytes;
using mb::Chunk;

// The rows of a query on the catalog at strDb, each column as its bytes,
// NULL as "<null>".
std::vector<std::vector<std::string>> Query(const std::string& strDb, const char* pszSql) {
  std::vector<std::vector<std::string>> rg;
  sqlite3* pdb = nullptr;
  EXPECT_EQ(sqlite3_open_v2(strDb.c_str(), &pdb, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* pstmt = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(pdb, pszSql, -1, &pstmt, nullptr), SQLITE_OK) << sqlite3_errmsg(pdb);
  while (pstmt && sqlite3_step(pstmt) == SQLITE_ROW) {
    rg.emplace_back();
    for (int i = 0; i < sqlite3_column_count(pstmt); ++i) {
      const void* pv = sqlite3_column_blob(pstmt, i);
      rg.back().push_back(
          sqlite3_column_type(pstmt, i) == SQLITE_NULL
              ? "<null>"
              : std::string(static_cast<const char*>(pv), static_cast<size_t>(sqlite3_column_bytes(pstmt, i))));
    }
  }
  sqlite3_finalize(pstmt);
  sqlite3_close(pdb);
  return rg;
}

class CatalogTest : public DumpTest {
 protected:
  std::string Db() const { return Path("c.db"); }
};

// Paths with a newline, quotes and bytes that are no UTF-8; a chunk named
// with a quote and a 0 byte; texts with quotes and control bytes.
TEST_F(CatalogTest, HostileNamesAndTextsComeBackAsTheirBytes) {
  const Bytes movie = mb::BuildChunks({
      {"mcnm", mb::NamedData("it's \"quoted\"\x01")},
      {"stxt", mb::StyledTextData("t\"1", "say \"hi\"\x1b[31m 'there'\x7f")},
      {std::string("q\"\0'", 4), Bytes{1, 2, 3, 4}},
  });
  const std::vector<std::string> rgNames = {"new\nline.rvk", "quo\"te's.rvk", "\xff\xfe.rvk"};
  std::vector<std::string> rgArgs = {"-q", "--catalog", Db(), "--summary-only"};
  for (const std::string& strName : rgNames) rgArgs.push_back(Put(strName, movie));
  ASSERT_EQ(DumpArgs(rgArgs).rc, 0);

  const auto rgFiles = Query(Db(), "SELECT path, path_text, status FROM files ORDER BY path");
  ASSERT_EQ(rgFiles.size(), rgNames.size());
  std::vector<std::string> rgWant;
  for (const std::string& strName : rgNames) rgWant.push_back(Path(strName));
  std::sort(rgWant.begin(), rgWant.end());
  for (size_t i = 0; i < rgFiles.size(); ++i) {
    EXPECT_EQ(rgFiles[i][0], rgWant[i]);
    EXPECT_EQ(rgFiles[i][2], "loaded");
  }
  EXPECT_EQ(rgFiles[2][1], Path("\xef\xbf\xbd\xef\xbf\xbd.rvk"));  // U+FFFD for each byte that is no UTF-8

  // Each entry's columns are the text --json gives for it.
  const std::string strJson = DumpArgs({"--json", Path(rgNames[1])}).strOut;
  const auto rgEntries = Query(
      Db(),
      "SELECT id, id_bytes, '\"position\": ' || position || ', \"lines\": ' || lines || ', \"id_bytes\": \"' || "
      "lower(hex(id_bytes)) || '\", \"kind\": \"' || kind || '\", \"fields\": ' || fields || ', \"problems\": ' || "
      "problems || '}' FROM entries WHERE file_id = (SELECT id FROM files WHERE path_text LIKE '%quo\"te''s.rvk')");
  ASSERT_EQ(rgEntries.size(), 4u);
  for (const auto& row : rgEntries) EXPECT_NE(strJson.find(row[2]), std::string::npos) << row[2];
  EXPECT_EQ(rgEntries[3][1], std::string("q\"\0'", 4));
  // The normalised identifier, as --json gives it.
  EXPECT_NE(strJson.find("\"id\": \"" + rgEntries[3][0] + "\", \"length\": 12"), std::string::npos) << rgEntries[3][0];
  EXPECT_NE(rgEntries[2][2].find("say \\\"hi\\\"\\u001b[31m 'there'\\u007f"), std::string::npos);
}

// An unchanged file is not even opened: after its mode is taken away (which
// leaves its size and modification time), a run without the rights of root
// still counts it unchanged; a file changed since is read again, and one
// left "reading" by a run that stopped is too.
TEST_F(CatalogTest, UnchangedFilesAreNotReadChangedOnesAre) {
  const std::string strA = Put("m/a.rvk", mb::BuildChunks({{"ver ", {4, 1, 0, 0}}}));
  const std::string strB = Put("m/b.rvk", mb::BuildChunks({{"ver ", {4, 1, 0, 0}}}));
  const std::string strC = Put("m/c.rvk", mb::BuildChunks({{"ver ", {4, 1, 0, 0}}}));
  ASSERT_EQ(DumpArgs({"-q", "--catalog", Db(), "-r", Path("m"), "--summary-only"}).rc, 0);
  chmod(m_strRoot.c_str(), 0777);
  chmod(Db().c_str(), 0666);
  chmod(strA.c_str(), 0);
  struct stat st;
  ASSERT_EQ(stat(strB.c_str(), &st), 0);
  ASSERT_TRUE(mb::WriteFile(strB, mb::BuildChunks({{"ver ", {4, 1, 0, 0}}, {"mcnm", mb::NamedData("new")}})));
  {
    sqlite3* pdb = nullptr;
    ASSERT_EQ(sqlite3_open(Db().c_str(), &pdb), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(pdb, "UPDATE files SET status = 'reading' WHERE path_text LIKE '%/c.rvk'", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(pdb);
  }
  const DUMPOUT out = DumpArgsUnprivileged({"-q", "--catalog", Db(), "-r", Path("m"), "--summary-only"});
  EXPECT_EQ(out.rc, 0) << out.strErr;
  EXPECT_NE(out.strOut.find("  unchanged            1\n"), std::string::npos) << out.strOut;
  const auto rg = Query(Db(), "SELECT path_text, status, entries, last_run FROM files ORDER BY path");
  ASSERT_EQ(rg.size(), 3u);
  EXPECT_EQ(rg[0], (std::vector<std::string>{strA, "loaded", "2", "2"}));
  EXPECT_EQ(rg[1], (std::vector<std::string>{strB, "loaded", "3", "2"}));
  EXPECT_EQ(rg[2], (std::vector<std::string>{strC, "loaded", "2", "2"}));
  EXPECT_EQ(Query(Db(), "SELECT files_read, unchanged FROM runs WHERE id = 2")[0],
            (std::vector<std::string>{"2", "1"}));
}

// A path met twice in one run, named twice on the command line, is one
// file of the catalog with its entries once.
TEST_F(CatalogTest, APathMetTwiceIsOneFileWithItsEntriesOnce) {
  const std::string strA = Put("a.rvk", mb::BuildChunks({{"ver ", {4, 1, 0, 0}}}));
  const DUMPOUT out = DumpArgs({"-q", "--catalog", Db(), "--summary-only", strA, strA});
  EXPECT_EQ(out.rc, 0) << out.strErr;
  EXPECT_EQ(Query(Db(), "SELECT count(*), sum(entries) FROM files")[0], (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(Query(Db(), "SELECT count(*) FROM entries")[0][0], "2");
}

// The catalog reads what it holds while the folders are walked only where
// the walk cannot meet the files SQLite makes beside the database.
TEST_F(CatalogTest, ReadWhileWalkingOnlyWhereTheWalkCannotMeetIt) {
  Put("m/sub/a.rvk", mb::BuildChunks({{"ver ", {4, 1, 0, 0}}}));
  const struct {
    const char* pszDb;
    bool fRecursive, fList, fMeet;
  } rgCase[] = {
      {"m/c.db", true, false, true},      // in the folder walked
      {"m/sub/c.db", true, false, true},  // below it
      {"c.db", true, false, false},       // beside it
      {"m/c.db", false, false, false},    // nothing walked
      {"c.db", true, true, true},         // a list may name any folder
  };
  for (const auto& c : rgCase) {
    DUMPOPTIONS opt;
    opt.fRecursive = c.fRecursive;
    opt.rgOperands = {Path("m")};
    if (c.fList) opt.rgFilesFrom = {Path("list")};
    EXPECT_EQ(ScanMayMeet(opt, Path(c.pszDb)), c.fMeet) << c.pszDb << " " << c.fRecursive << c.fList;
  }
}

// The catalog's options that make no sense together are usage errors.
TEST(CatalogOptions, CombinationsThatMakeNoSenseAreUsageErrors) {
  const struct {
    std::vector<std::string> rgArgs;
    const char* pszWhy;
  } k_rgCases[] = {
      {{"--rescan", "a.rvk"}, "--rescan and --prune go with --catalog"},
      {{"--prune", "a.rvk"}, "--rescan and --prune go with --catalog"},
      {{"--catalog"}, "--catalog needs a database file"},
      {{"--merge-catalog="}, "--merge-catalog needs a database file"},
      {{"--catalog", "a.db", "--merge-catalog", "b.db", "c.db"}, "give one catalog"},
      {{"--merge-catalog", "out.db", "-r", "shards"}, "--merge-catalog takes the catalogs to merge as operands"},
      {{"--catalog", "a.db", "--summary-of", "x.jsonl"}, "--summary-of reads no movies to catalog"},
      {{"--merge-catalog", "out.db"}, "no file given"},
  };
  for (const auto& c : k_rgCases) {
    const DUMPOUT out = DumpArgs(c.rgArgs);
    EXPECT_EQ(out.rc, EXIT_USAGE) << c.pszWhy;
    EXPECT_EQ(out.strErr.rfind(std::string("zorvi-dump: ") + c.pszWhy, 0), 0u) << out.strErr;
  }
}

// The records of the entries read back as the writer made them, and the
// digest of a chunk goes as far as its size field and the image.
TEST(CatalogRows, ChunkDigestStopsAtTheSizeFieldOrTheImage) {
  const Bytes b = {'v', 'e', 'r', ' ', 3, 0, 0, 0, 'a', 'b', 'c', 'd'};
  const HPBYTE hp = HpImage(b.data(), static_cast<DWORD>(b.size()));
  // SHA-256 of "abc", and of "abcd" for a size field past the image's end.
  EXPECT_EQ(ChunkSha256(hp, 0), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const Bytes bLong = {'v', 'e', 'r', ' ', 200, 0, 0, 0, 'a', 'b', 'c', 'd'};
  EXPECT_EQ(ChunkSha256(HpImage(bLong.data(), static_cast<DWORD>(bLong.size())), 0),
            "88d4266fd4e6338d13b845fcf289579d209c897823b9217da3e161936f031589");
  EXPECT_EQ(ChunkSha256(hp, 0xFFFFFFF0u), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
