// --summary-of: the JSON Lines of the shards of a folder, summed up, give
// the summary one run over the whole folder gives; damaged lines count for
// nothing and are told; the JSON reader under it survives any input.
#include "dump/cli/summaryof.h"

#include <sys/stat.h>

#include "dump/summary/jsonread.h"
#include "dump/summary/summary.h"
#include "tests/dump/dump_fixture.h"

namespace {

using mb::Bytes;

Bytes MovieOf(size_t cChunks, unsigned seed) {
  static const char* const rgszIds[] = {"snd ", "dib ", "STR#", "qzcf", "mcnm", "junk", "clut"};
  std::vector<mb::Chunk> rg;
  for (size_t i = 0; i < cChunks; ++i) {
    const char* pszId = rgszIds[(seed + i) % std::size(rgszIds)];
    Bytes data = mb::SampleData(pszId, seed);
    if (data.empty()) data = Bytes(4 + seed % 9, 0x33);
    rg.push_back({pszId, data});
  }
  return mb::BuildChunks(rg);
}

class SummaryOfTest : public DumpTest {
 protected:
  void SetUp() override {
    DumpTest::SetUp();
    chmod(m_strRoot.c_str(), 0755);
    // 14 movies, more than the ten largest, two of each size so that ties
    // are broken by order; a corrupt one, one that is no movie, a FIFO,
    // and a folder that cannot be read.
    for (unsigned i = 0; i < 14; ++i)
      Put("s" + std::to_string(i % 4) + "/m" + std::to_string(i), MovieOf(2 + i / 2, i / 2));
    Put("s1/bad", [] {
      mb::Movie m;
      m.chunks = {{"ver ", {4, 1, 0, 0}}};
      m.riffSize = 3;
      return mb::Build(m);
    }());
    Put("s2/notes.txt", Bytes{'n', 'o'});
    mkfifo(Path("s3/fifo").c_str(), 0644);
    Put("s3/locked/hidden", MovieOf(1, 1));
    chmod(Path("s3/locked").c_str(), 0);
  }
};

TEST_F(SummaryOfTest, ShardsSummedUpAsOneRun) {
  const DUMPOUT rOne = DumpArgsUnprivileged({"-r", "--summary-only", m_strRoot});
  const DUMPOUT rOneJson = DumpArgsUnprivileged({"-r", "--summary-only", "--json", m_strRoot});
  ASSERT_EQ(rOne.rc, 1);
  ASSERT_NE(rOne.strOut.find("  bad folders          1\n"), std::string::npos) << rOne.strOut;
  ASSERT_NE(rOne.strOut.find("  not movies           1\n  not regular          1\n"), std::string::npos);
  // The shards: lists of the subfolders, in the order of their paths, each
  // run on its own with its summary, their JSON Lines then put together.
  const std::vector<std::vector<std::string>> rgShards = {{"s0"}, {"s1", "s2"}, {"s3"}};
  std::string strAll;
  for (size_t k = 0; k < rgShards.size(); ++k) {
    std::string strList;
    for (const std::string& s : rgShards[k]) strList += Path(s) + "\n";
    Put("list" + std::to_string(k), Bytes(strList.begin(), strList.end()));
    const DUMPOUT r = DumpArgsUnprivileged(
        {"-r", "--json", "--summary", "-j", std::to_string(k + 1), "--files-from", Path("list" + std::to_string(k))});
    strAll += r.strOut;
  }
  Put("all.jsonl", Bytes(strAll.begin(), strAll.end()));
  const DUMPOUT rOf = DumpArgs({"--summary-of", Path("all.jsonl")});
  EXPECT_EQ(rOf.rc, 1);  // a corrupt file and a folder among them, as in the one run
  EXPECT_EQ(rOf.strErr, "");
  EXPECT_EQ(rOf.strOut, rOne.strOut);
  EXPECT_EQ(DumpArgs({"--json", "--summary-of", Path("all.jsonl")}).strOut, rOneJson.strOut);
  // The shards in several inputs, one of them its own list of inputs.
  const size_t iCut = strAll.find("\n{\"summary\"") + 1;
  Put("first.jsonl", Bytes(strAll.begin(), strAll.begin() + static_cast<ptrdiff_t>(iCut)));
  Put("rest.jsonl", Bytes(strAll.begin() + static_cast<ptrdiff_t>(iCut), strAll.end()));
  const std::string strInputs = Path("rest.jsonl") + "\n";
  Put("inputs", Bytes(strInputs.begin(), strInputs.end()));
  EXPECT_EQ(DumpArgs({"--summary-of", Path("first.jsonl"), "--files-from", Path("inputs")}).strOut, rOne.strOut);
}

TEST_F(DumpTest, SummaryOfKeepsPathsAndCountsGoodFilesOnly) {
  const std::string strLines =
      "{\"file\": \"a\", \"status\": \"loaded\", \"size\": 100, \"entries\": [{\"id\": \"snd \"}, {\"id\": \"SND \", "
      "\"lines\": [\"x\"]}, {\"index\": 2, \"id\": \"s \\u0081\xe2\x82\xac\"}]}\n"
      "\n"
      "{\"file\": \"\xef\xbf\xbd\", \"file_bytes\": \"/40=\", \"status\": \"corrupt\", \"size\": 100, \"entries\": [], "
      "\"reason\": \"the entry lists \\\"q\\u00fe\\u0000r\\\"\"}\n"
      "{\"status\": \"cannot open\", \"file\": \"gone\", \"size\": 7, \"unknown\": {\"deep\": [1, 2.5e3, null]}, "
      "\"errno\": \"ENOENT\", \"error\": \"No such file or directory\"}\n"
      "{\"file\": \"dir\", \"status\": \"cannot open\", \"folder\": true, \"entries\": []}\n";
  Put("in.jsonl", Bytes(strLines.begin(), strLines.end()));
  const DUMPOUT r = DumpArgs({"--summary-of", Path("in.jsonl")});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.strErr, "");
  EXPECT_EQ(r.strOut,
            "Summary: 3 files, 200 bytes read\n"
            "  loaded               1\n"
            "  corrupt              1\n"
            "  cannot open          1\n"
            "  not movies           0\n"
            "  not regular          0\n"
            "  bad folders          1\n"
            "Corrupt or unreadable:\n"
            // the bytes of "file_bytes"; the reasons decoded back into the bytes they were
            "  corrupt      \\xff\\x8d: the entry lists \"q\xc3\xbe\\x00r\"\n"
            "  cannot open  gone: No such file or directory\n"
            "  cannot open  dir\n"
            "Chunks by identifier:\n"
            "  \"snd \"          2\n"
            "  \"s \\x81\xe2\x82\xac\"          1\n"
            "Largest movies:\n"
            "           100  a\n"
            "           100  \\xff\\x8d\n");
}

TEST_F(DumpTest, SummaryOfTellsDamagedLinesAndCountsNothingOfThem) {
  const std::string strGood =
      "{\"file\": \"ok\", \"status\": \"loaded\", \"size\": 5, \"entries\": [{\"id\": \"snd \"}]}";
  const struct {
    std::string strLine, strWhy;
  } rgCases[] = {
      {"not json", "'{' expected at byte 0"},
      {"[1, 2]", "'{' expected at byte 0"},
      {"{\"file\": \"x\"}", "neither a file object with \"file\" and \"status\" nor a summary object"},
      {"{\"file\": \"x\", \"status\": \"fine\"}", "an unknown \"status\" at byte 30"},
      {"{\"file\": \"x\", \"status\": \"loaded\", \"size\": -1}",
       "a whole number from 0 to 2^64 - 1 expected at byte 42"},
      {"{\"file\": \"x\", \"status\": \"loaded\", \"size\": 1.5}",
       "a whole number from 0 to 2^64 - 1 expected at byte 42"},
      {"{\"file\": \"x\", \"status\": \"loaded\", \"size\": 18446744073709551616}",
       "a whole number from 0 to 2^64 - 1 expected at byte 42"},
      {"{\"file\": \"x\", \"status\": \"loaded\", \"entries\": [{\"id\": \"snd\"}]}",
       "an \"id\" of four Windows-1252 characters expected at byte 58"},
      {"{\"file\": \"x\", \"status\": \"loaded\", \"entries\": [{\"id\": \"\xe4\xb8\x80xyz\"}]}",
       "an \"id\" of four Windows-1252 characters expected at byte 61"},
      {"{\"file\": \"x\", \"status\": \"loaded\", \"entries\": [{\"index\": 1}]}",
       "an entry without its \"id\" at byte 58"},
      {"{\"file\": \"x\", \"status\": \"loaded\", \"entries\": [{\"id\": \"snd \"}", "']' expected at byte 60"},
      {"{\"file\": \"x\", \"status\": \"loaded\"} {}", "more after the value at byte 34"},
      {"{\"file\": \"x\", \"file_bytes\": \"!!!!\", \"status\": \"loaded\"}", "\"file_bytes\" is no base64 at byte 34"},
      {"{\"file\": \"a\x01\", \"status\": \"loaded\"}", "a control character in a string at byte 12"},
      {"{\"file\": \"\\ud800\", \"status\": \"loaded\"}", "a lone high surrogate at byte 16"},
      {"{\"file\": \"\\x\", \"status\": \"loaded\"}", "a bad escape at byte 12"},
      {"{\"file\": \"x\", \"status\": \"loaded\", \"folder\": 1}", "true or false expected at byte 44"},
      {"{\"file\": \"x\", \"status\": \"loaded\", \"summary\": {}}",
       "neither a file object with \"file\" and \"status\" nor a summary object"},
      {"{\"file\": \"x\", \"status\": \"loaded\", \"z\": " + std::string(100, '[') + std::string(100, ']') + "}",
       "nested too deep at byte 103"},
      {"{\"file\": \"unended", "a string without its end at byte 17"},
      // No file a run loads is that large.
      {"{\"file\": \"x\", \"status\": \"loaded\", \"size\": 4294967295}", "a \"size\" past 4294967294 at byte 52"},
      {"{\"file\": \"x\", \"status\": \"corrupt\", \"reason\": \"\\u4e00\"}",
       "a \"reason\" of Windows-1252 characters expected at byte 53"},
  };
  for (const auto& c : rgCases) {
    const std::string strIn = strGood + "\n" + c.strLine + "\n" + strGood;
    Put("in.jsonl", Bytes(strIn.begin(), strIn.end()));
    const DUMPOUT r = DumpArgs({"--summary-of", Path("in.jsonl")});
    EXPECT_EQ(r.rc, 1) << c.strLine;
    EXPECT_EQ(r.strErr, "zorvi-dump: " + Path("in.jsonl") + ":2: no line of zorvi-dump --json: " + c.strWhy + "\n")
        << c.strLine;
    EXPECT_TRUE(r.strOut.starts_with("Summary: 2 files, 10 bytes read\n")) << c.strLine << "\n" << r.strOut;
    EXPECT_NE(r.strOut.find("  \"snd \"          2\n"), std::string::npos) << c.strLine;
  }
  // A count that would take a sum past 2^64 - 1 damages its line.
  const std::string strWrap =
      "{\"summary\": {\"not movies\": 18446744073709551615}}\n"
      "{\"summary\": {\"not movies\": 1, \"not regular\": 1}}\n";
  Put("wrap.jsonl", Bytes(strWrap.begin(), strWrap.end()));
  const DUMPOUT rWrap = DumpArgs({"--summary-of", Path("wrap.jsonl")});
  EXPECT_EQ(rWrap.rc, 1);
  EXPECT_EQ(rWrap.strErr, "zorvi-dump: " + Path("wrap.jsonl") +
                              ":2: no line of zorvi-dump --json: its counts would take the sums past 2^64 - 1\n");
  EXPECT_NE(rWrap.strOut.find("  not movies  18446744073709551615\n  not regular          0\n"), std::string::npos)
      << rWrap.strOut;
  // Past ten damaged lines in an input, the rest are only counted.
  std::string strMany;
  for (int i = 0; i < 25; ++i) strMany += "junk\n";
  Put("many.jsonl", Bytes(strMany.begin(), strMany.end()));
  const DUMPOUT r = DumpArgs({"--json", "--summary-of", Path("many.jsonl"), Path("none.jsonl")});
  EXPECT_EQ(r.rc, 1);
  const std::vector<std::string> rgErr = SplitLines(r.strErr);
  ASSERT_EQ(rgErr.size(), 12u) << r.strErr;
  EXPECT_EQ(rgErr[10], "zorvi-dump: " + Path("many.jsonl") + ": 25 bad lines in all");
  EXPECT_EQ(rgErr[11], "zorvi-dump: cannot read " + Path("none.jsonl") + ": No such file or directory");
  EXPECT_TRUE(r.strOut.starts_with("{\"summary\": {\"files\": 0, ")) << r.strOut;
}

// Any bytes at all, cut anywhere: the reader ends, and never reads past its text.
TEST(JsonReader, AnyPrefixOfALineEndsCleanly) {
  const std::string strLine =
      "{\"file\": \"a\\u00e9\\ud83d\\ude00\", \"status\": \"loaded\", \"size\": 12, \"entries\": [{\"index\": 0, "
      "\"id\": \"snd \", \"lines\": [\"x\\\"y\", \"\"], \"n\": -1.5e+3, \"t\": true, \"f\": false, \"z\": null}]}";
  SummaryBuilder builder;
  bool fBad = false;
  std::string strError;
  ASSERT_TRUE(AddJsonLine(strLine, &builder, &fBad, &strError)) << strError;
  for (size_t cb = 1; cb < strLine.size(); ++cb) {
    // A copy of exactly cb bytes, so that a read past it is one past a block.
    const std::unique_ptr<char[]> p(new char[cb]);
    std::copy(strLine.begin(), strLine.begin() + static_cast<ptrdiff_t>(cb), p.get());
    EXPECT_FALSE(AddJsonLine(std::string_view(p.get(), cb), &builder, &fBad, &strError)) << cb;
  }
  const DUMPSUMMARY sum = builder.Finish();
  EXPECT_EQ(sum.rgcFiles[FILE_LOADED], 1u);  // the damaged copies counted for nothing
  ASSERT_EQ(sum.rgLargest.size(), 1u);
  EXPECT_EQ(sum.rgLargest[0].strPath, "a\xc3\xa9\xf0\x9f\x98\x80");
}

}  // namespace
