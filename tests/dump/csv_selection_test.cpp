// The CSV output (its quoting, the rows of bad files and of empty tables),
// the choice of entries by identifier and index in every output format and
// in the summary, the lists of paths of --files-from, and the command
// lines that make no sense.
#include <fcntl.h>

#include "dump/digest/sha256.h"
#include "tests/dump/dump_fixture.h"

namespace {

using mb::Bytes;

const char k_szHeader[] =
    "file,status,index,id,kind,length,position,line0,line1,line2,line3,line4,line5,line6,reason\r\n";

// A movie whose "mcnm" chunk, entry 1, shows strName as its line 2.
Bytes NamedMovie(const std::string& strName) {
  Bytes data(4, 0);
  mb::PutCounted(data, strName);
  return mb::BuildChunks({{"mcnm", data}, {"snd ", mb::SampleData("snd ", 1)}});
}

// The field of line 2 in the row of entry 1, as the CSV output gives it.
std::string NameField(const std::string& strOut) {
  const std::vector<std::string> rg = SplitLines(strOut);
  const std::string& strRow = rg.at(2);  // the header, entry 0, entry 1
  const std::string strBefore = ",mcnm,mac_name,";
  const size_t i = strRow.find(strBefore);
  if (i == std::string::npos) return "(no row: " + strRow + ")";
  // length, position, line 0, line 1 (none of which holds a comma), then line 2
  size_t iField = i + strBefore.size();
  for (int k = 0; k < 4; ++k) iField = strRow.find(',', iField) + 1;
  const size_t iEnd = strRow.rfind(",,,,,");  // lines 3 to 6 and the reason are empty
  return strRow.substr(iField, iEnd - iField);
}

TEST_F(DumpTest, CsvQuotesOnlyWhatNeedsIt) {
  const struct {
    std::string strName, strField;
  } rgCases[] = {
      {"plain text", "plain text"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {" leading", "\" leading\""},
      {"trailing ", "\"trailing \""},
      // Control characters as in the output for people: never a raw line break.
      {"two\r\nlines", "two\\x0d\\x0alines"},
      {"back\\slash \x1b[31m", "back\\\\slash \\x1b[31m"},
      {"caf\xe9", "caf\xc3\xa9"},
  };
  for (const auto& c : rgCases) {
    const std::string strPath = Put("name.rvk", NamedMovie(c.strName));
    const DUMPOUT r = DumpArgs({"--csv", strPath});
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.strOut.substr(0, sizeof k_szHeader - 1), k_szHeader);
    EXPECT_EQ(NameField(r.strOut), c.strField) << c.strName;
    EXPECT_EQ(std::count(r.strOut.begin(), r.strOut.end(), '\n'), 4) << c.strName;  // header and three entries
  }
}

TEST_F(DumpTest, CsvRowsOfEntriesAndOfFilesWithout) {
  const std::string strGood = Put("good.rvk", mb::BuildChunks({{"ver ", {4, 1, 0, 0}}}));
  const std::string strEmpty = Put("empty.rvk", [] {
    mb::Movie m;
    m.listCftc = false;
    return mb::Build(m);
  }());
  const std::string strBroken = Put("bro,ken.rvk", Bytes{'R', 'I', 'F', 'F'});
  const DUMPOUT r = DumpArgs({"--csv", strGood, strEmpty, strBroken, Path("missing")});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.strOut, std::string(k_szHeader) + strGood +
                          ",loaded,0,cftc,toc,60,12,id:len:pos=cftc:60:12,Table of Contents,Chunks in file: 2,"
                          "\"  Dibs in file: 0\",File Size >> Estimated Mem Size,\"  0kb >> 0kb\",,\r\n" +
                          strGood +
                          ",loaded,1,\"ver \",version,12,72,id:len:pos=ver :12:72,Convertor Version,"
                          "Version Number: 104,,,,,\r\n" +
                          strEmpty + ",loaded,,,,,,,,,,,,,\r\n" + "\"" + strBroken +
                          "\",corrupt,,,,,,,,,,,,,the file's 4 bytes cannot hold a table of contents\r\n" +
                          Path("missing") + ",cannot open,,,,,,,,,,,,,ENOENT: No such file or directory\r\n");
}

// --hash gives the rows a last column, the digest, empty for a file never
// read; --files-only gives one row per file.
TEST_F(DumpTest, CsvDigestColumnAndRowsOfFilesAlone) {
  const Bytes bGood = mb::BuildChunks({{"ver ", {4, 1, 0, 0}}});
  const std::string strGood = Put("good.rvk", bGood);
  const std::string strBroken = Put("bro,ken.rvk", Bytes{'R', 'I', 'F', 'F'});
  const std::string strGoodHash = Sha256Hex({bGood});
  const std::string strBrokenHash = Sha256Hex({Bytes{'R', 'I', 'F', 'F'}});
  const DUMPOUT r = DumpArgs({"--csv", "--hash", strGood, strBroken, Path("missing")});
  EXPECT_EQ(r.rc, 1);
  const std::vector<std::string> rg = SplitLines(r.strOut);
  ASSERT_EQ(rg.size(), 5u) << r.strOut;
  EXPECT_EQ(rg[0], std::string(k_szHeader, sizeof k_szHeader - 3) + ",sha256\r");
  EXPECT_TRUE(rg[1].starts_with(strGood + ",loaded,0,cftc,") && rg[1].ends_with(",," + strGoodHash + "\r")) << rg[1];
  EXPECT_TRUE(rg[2].starts_with(strGood + ",loaded,1,") && rg[2].ends_with(",," + strGoodHash + "\r")) << rg[2];
  EXPECT_EQ(rg[3], "\"" + strBroken + "\",corrupt,,,,,,,,,,,,,the file's 4 bytes cannot hold a table of contents," +
                       strBrokenHash + "\r");
  EXPECT_EQ(rg[4], Path("missing") + ",cannot open,,,,,,,,,,,,,ENOENT: No such file or directory,\r");

  const DUMPOUT rFiles = DumpArgs({"--csv", "--files-only", strGood, strBroken, Path("missing")});
  EXPECT_EQ(rFiles.rc, 1);
  EXPECT_EQ(rFiles.strOut, "file,status,entries,size,reason\r\n" + strGood + ",loaded,2," +
                               std::to_string(bGood.size()) + ",\r\n\"" + strBroken +
                               "\",corrupt,0,4,the file's 4 bytes cannot hold a table of contents\r\n" +
                               Path("missing") + ",cannot open,0,,ENOENT: No such file or directory\r\n");
  const DUMPOUT rHash = DumpArgs({"--csv", "--files-only", "--hash", strGood, Path("missing")});
  EXPECT_EQ(rHash.strOut, "file,status,entries,size,reason,sha256\r\n" + strGood + ",loaded,2," +
                              std::to_string(bGood.size()) + ",," + strGoodHash + "\r\n" + Path("missing") +
                              ",cannot open,0,,ENOENT: No such file or directory,\r\n");
}

TEST_F(DumpTest, CsvHeaderAloneWithoutFilesAndNoSummary) {
  Put("d/notes.txt", Bytes{'n', 'o'});
  const DUMPOUT r = DumpArgs({"--csv", "-r", Path("d")});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.strOut, k_szHeader);
}

// The indexes of the entries a JSON output reports, file by file.
std::string JsonIndexes(const std::string& strOut) {
  std::string s;
  for (const std::string& strLine : SplitLines(strOut)) {
    for (size_t i = 0; (i = strLine.find("{\"index\": ", i)) != std::string::npos; ++i)
      s += strLine.substr(i + 10, strLine.find(',', i) - i - 10) + " ";
    s += "|";
  }
  return s;
}

TEST_F(DumpTest, SelectionInEveryFormatAndTheSummary) {
  // Entries: 0 cftc, 1 "snd ", 2 "dib ", 3 "STR#" (str ), 4 "snd ", 5 "mcnm".
  const std::string strPath = Put("m.rvk", mb::BuildChunks({{"snd ", mb::SampleData("snd ", 1)},
                                                            {"dib ", mb::SampleData("dib ", 2)},
                                                            {"STR#", mb::NamedData("")},
                                                            {"snd ", mb::SampleData("snd ", 3)},
                                                            {"mcnm", mb::SampleData("mcnm", 4)}}));
  const struct {
    std::vector<std::string> rgArgs;
    std::string strIndexes;
  } rgCases[] = {
      {{}, "0 1 2 3 4 5 |"},
      {{"--id", "snd"}, "1 4 |"},
      {{"--id=SND,dib"}, "1 2 4 |"},
      {{"--id", "str#"}, "3 |"},
      {{"--id", "str "}, "3 |"},
      {{"--id", "snd", "--id", "mcnm"}, "1 4 5 |"},
      {{"--index", "2"}, "2 |"},
      {{"--index=0,3-4"}, "0 3 4 |"},
      {{"--index", "4-99"}, "4 5 |"},
      {{"--index", "9"}, "|"},
      {{"--id", "snd", "--index", "0-3"}, "1 |"},  // both must match
      {{"--id", "xxxx"}, "|"},
  };
  for (const auto& c : rgCases) {
    std::vector<std::string> rgArgs = c.rgArgs;
    rgArgs.insert(rgArgs.begin(), "--json");
    rgArgs.push_back(strPath);
    const DUMPOUT rJson = DumpArgs(rgArgs);
    EXPECT_EQ(rJson.rc, 0);
    EXPECT_EQ(JsonIndexes(rJson.strOut), c.strIndexes) << rgArgs[1];
    // The text and the CSV show the same entries; the summary counts them.
    rgArgs[0] = "--summary";
    const DUMPOUT rText = DumpArgs(rgArgs);
    std::string strText, strCounted;
    for (const std::string& s : SplitLines(rText.strOut))
      if (s.starts_with("  [")) strText += s.substr(3, s.find(']') - 3) + " ";
    EXPECT_EQ(strText + "|", c.strIndexes) << rgArgs[1];
    uint64_t cCounted = 0;
    const size_t iChunks = rText.strOut.find("Chunks by identifier:\n");
    if (iChunks != std::string::npos)
      for (const std::string& s : SplitLines(rText.strOut.substr(iChunks)))
        if (s.starts_with("  \"")) cCounted += std::stoull(s.substr(8));
    EXPECT_EQ(cCounted, std::count(c.strIndexes.begin(), c.strIndexes.end(), ' ')) << rgArgs[1];
    rgArgs[0] = "--csv";
    const DUMPOUT rCsv = DumpArgs(rgArgs);
    std::string strCsv;
    for (const std::string& s : SplitLines(rCsv.strOut)) {
      const size_t i = s.find(",loaded,");
      if (i != std::string::npos) strCsv += s.substr(i + 8, s.find(',', i + 8) - i - 8) + " ";
    }
    // A file the selection leaves no entry keeps its one row, the entry's
    // columns empty, as JSON keeps its object.
    EXPECT_EQ(strCsv + "|", c.strIndexes == "|" ? " |" : c.strIndexes) << rgArgs[1];
  }
}

TEST(DumpCommandLine, NewOptionsThatMakeNoSense) {
  const struct {
    std::vector<std::string> rgArgs;
    std::string strError;
  } rgCases[] = {
      {{"--id", "toolong", "x"}, "an identifier has one to four characters, not 'toolong'"},
      {{"--id", "snd,,dib", "x"}, "an identifier has one to four characters, not ''"},
      {{"--id"}, "--id needs identifiers"},
      {{"--index", "3-2", "x"}, "an index is N or N-M (N up to M), not '3-2'"},
      {{"--index", "-1", "x"}, "an index is N or N-M (N up to M), not '-1'"},
      {{"--index", "4294967296", "x"}, "an index is N or N-M (N up to M), not '4294967296'"},
      {{"--index=1,x", "x"}, "an index is N or N-M (N up to M), not 'x'"},
      {{"--files-from"}, "--files-from needs a file"},
      {{"--files-from="}, "--files-from needs a file"},
      {{"-", "-"}, "standard input can be read only once"},
      {{"--files-from", "-", "-"}, "standard input can be read only once"},
      {{"--csv", "--summary", "x"}, "the CSV output has no summary"},
      {{"--csv", "--summary-of", "x"}, "the CSV output has no summary"},
      {{"--summary-of", "-r", "x"}, "--summary-of sums up earlier runs: give -r, --id and --index to them"},
      {{"--summary-of", "--id", "snd", "x"}, "--summary-of sums up earlier runs: give -r, --id and --index to them"},
      {{"--summary-of"}, "no file given"},
      {{"--files-only", "--summary-only", "x"},
       "--files-only reports files, --summary-only and --summary-of only sum them up"},
      {{"-0"}, "no file given"},
  };
  for (const auto& c : rgCases) {
    const DUMPOUT r = DumpArgs(c.rgArgs);
    EXPECT_EQ(r.rc, 2) << c.rgArgs[0];
    EXPECT_EQ(r.strErr.substr(0, r.strErr.find('\n')), "zorvi-dump: " + c.strError) << c.rgArgs[0];
  }
  // A list of paths alone is enough; 4294967295 is an index.
  DUMPOPTIONS opt;
  std::string strError;
  std::vector<std::string> rgArgs{"zorvi-dump", "-0", "--files-from=list", "--index", "4294967295", "--csv"};
  std::vector<char*> rgpsz;
  for (auto& s : rgArgs) rgpsz.push_back(s.data());
  ASSERT_EQ(ParseDumpArgs(static_cast<int>(rgpsz.size()), rgpsz.data(), &opt, &strError), ARGS_RUN) << strError;
  EXPECT_TRUE(opt.fNulSeparated);
  EXPECT_EQ(opt.rgFilesFrom, std::vector<std::string>{"list"});
  EXPECT_EQ(opt.pfnMakeWriter, &MakeCsvWriter);
  EXPECT_TRUE(opt.sel.Selects(0xFFFFFFFFu, 0));
  EXPECT_FALSE(opt.sel.Selects(0, 0));
}

TEST_F(DumpTest, FilesFromListsOneALineOrNulSeparated) {
  const std::string strA = Put("a.rvk", mb::BuildChunks({}));
  const std::string strB = Put("line\nbreak.rvk", mb::BuildChunks({}));
  const std::string strC = Put(" blank.rvk", mb::BuildChunks({}));
  Put("lines", Bytes(strA.begin(), strA.end()));
  {
    const std::string s = strA + "\n\n" + strC + "\n" + strA;  // an empty line, and no newline at the end
    Put("lines", Bytes(s.begin(), s.end()));
    const std::string sNul = strB + std::string(1, '\0') + std::string(1, '\0') + strC + std::string(1, '\0');
    Put("nul", Bytes(sNul.begin(), sNul.end()));
  }
  const DUMPOUT r = DumpArgs({"--json", "--files-from", Path("lines"), strA});
  EXPECT_EQ(r.rc, 0) << r.strErr;
  std::vector<std::string> rgFiles;
  for (const std::string& s : SplitLines(r.strOut)) rgFiles.push_back(s.substr(10, s.find("\", \"status") - 10));
  // The operands first, then the list's paths, blanks kept.
  EXPECT_EQ(rgFiles, (std::vector<std::string>{strA, strA, strC, strA}));

  const DUMPOUT rNul = DumpArgs({"-0", "--files-from", Path("nul"), "--summary-only"});
  EXPECT_EQ(rNul.rc, 0) << rNul.strErr;
  EXPECT_NE(rNul.strOut.find("Summary: 2 files, "), std::string::npos) << rNul.strOut;

  // A line that can be no path is left out with the list and its number
  // told, and the run ends with 1: one with a NUL byte (the system would
  // open what stands before it), one past the longest path taken.
  Put("cut/me", mb::BuildChunks({}));
  const struct {
    std::string strLine, strWhy;
  } rgBadLines[] = {
      {Path("cut/me") + std::string(1, '\0') + "dia.rvk", "a path with a NUL byte"},
      {std::string(65537, 'x'), "a path longer than 65536 bytes"},
  };
  for (const auto& c : rgBadLines) {
    const std::string s = strA + "\n" + c.strLine + "\n" + strC + "\n";
    Put("bad-lines", Bytes(s.begin(), s.end()));
    const DUMPOUT rLine = DumpArgs({"--files-from", Path("bad-lines"), "--summary-only"});
    EXPECT_EQ(rLine.rc, 1) << c.strWhy;
    EXPECT_EQ(rLine.strErr, "zorvi-dump: " + Path("bad-lines") + ":2: " + c.strWhy + ", left out\n");
    EXPECT_TRUE(rLine.strOut.starts_with("Summary: 2 files, ")) << rLine.strOut;
  }

  // A list that cannot be read is told, and the run ends with 1; the rest is reported.
  const DUMPOUT rBad = DumpArgs({"--files-from", Path("no-list"), strA});
  EXPECT_EQ(rBad.rc, 1);
  EXPECT_EQ(rBad.strErr, "zorvi-dump: cannot read the list " + Path("no-list") + ": No such file or directory\n");
  EXPECT_NE(rBad.strOut.find(strA + ": loaded"), std::string::npos);
}

// A folder in a list is walked with -r, as on the command line.
TEST_F(DumpTest, FilesFromFoldersWalkedWithRecursive) {
  Put("tree/x/one", mb::BuildChunks({}));
  Put("tree/y/two.rvk", mb::BuildChunks({}));
  const std::string s = Path("tree/y") + "\n" + Path("tree/x") + "\n";
  Put("list", Bytes(s.begin(), s.end()));
  const DUMPOUT r = DumpArgs({"-r", "--files-from", Path("list"), "--json"});
  const std::vector<std::string> rg = SplitLines(r.strOut);
  ASSERT_EQ(rg.size(), 2u) << r.strOut;
  EXPECT_TRUE(rg[0].starts_with("{\"file\": \"" + Path("tree/y/two.rvk") + "\", \"status\": \"loaded\"")) << rg[0];
  EXPECT_TRUE(rg[1].starts_with("{\"file\": \"" + Path("tree/x/one") + "\", \"status\": \"loaded\"")) << rg[1];
}

}  // namespace

namespace {

// A movie reported in slices: the chosen entries, with their separators,
// are those of one worker, also when whole slices hold none of them.
TEST_F(DumpTest, SelectionAcrossSlices) {
  std::vector<mb::Chunk> rg(5 * 512, {"junk", {1, 2, 3, 4}});
  rg[3] = {"snd ", mb::SampleData("snd ", 1)};
  rg[4 * 512 + 7] = {"snd ", mb::SampleData("snd ", 2)};
  const std::string strPath = Put("large.rvk", mb::BuildChunks(rg));
  const DUMPOUT rOne = DumpArgs({"--json", "-j", "1", "--id", "snd", strPath});
  const DUMPOUT rMany = DumpArgs({"--json", "-j", "8", "--id", "snd", strPath});
  EXPECT_EQ(JsonIndexes(rOne.strOut), "4 2056 |");
  EXPECT_TRUE(rMany.strOut == rOne.strOut);
  EXPECT_EQ(DumpArgs({"--json", "-j", "8", "--index", "600-1100,2047", strPath}).strOut,
            DumpArgs({"--json", "-j", "1", "--index", "600-1100,2047", strPath}).strOut);
}

}  // namespace
