// An output format is a writer: a run calls it for each file, each entry
// in order with its separator between entries (also where a large movie is
// reported in slices), and the summary, whatever the number of workers.
#include "dump/formats/writer.h"

#include <memory>

#include "dump/entries/slices.h"
#include "dump/formats/formats.h"
#include "dump/summary/summary.h"
#include "tests/dump/dump_fixture.h"

namespace {

// Writes the calls it gets, one file to a line.
class TraceWriter final : public ReportWriter {
 public:
  void FileStart(std::string* ps, const FILEREPORT& file) const override {
    const std::string_view svName = file.strPath.substr(file.strPath.rfind('/') + 1);
    *ps += "<" + std::string(svName) + " " + StatusText(file.status) + " " + std::to_string(file.cEntries) + ">";
  }
  void Entry(std::string* ps, const ENTRYREPORT& entry) const override {
    *ps += std::to_string(entry.ndx) + std::string(entry.id);
    if (entry.rgLines[1] == "Unknown Movie Chunk") *ps += "?";
  }
  std::string_view EntrySeparator() const override { return ","; }
  void FileEnd(std::string* ps, const FILEREPORT& file) const override {
    *ps += "</" + std::to_string(file.cEntries) + ">\n";
  }
  void Summary(std::string* ps, const DUMPSUMMARY& sum) const override {
    *ps += "summary " + std::to_string(sum.rgcFiles[FILE_LOADED]) + " " + std::to_string(sum.rgcFiles[FILE_CORRUPT]);
    *ps += "\n";
  }
  void FileOnly(std::string* ps, const FILEREPORT& file) const override {
    FileStart(ps, file);
    *ps += "\n";
  }
};

std::unique_ptr<ReportWriter> MakeTraceWriter() { return std::make_unique<TraceWriter>(); }

TEST_F(DumpTest, WriterGetsEveryEntryInOrderWithSeparators) {
  const size_t cChunks = 5 * C_SLICE_ENTRIES + 16;  // with "cftc", 5 slices and 17 entries
  const std::string strLarge =
      Put("large.rvk", mb::BuildChunks(std::vector<mb::Chunk>(cChunks, {"junk", {1, 2, 3, 4}})));
  const std::string strSmall = Put("small.rvk", mb::BuildChunks({{"junk", {1, 2, 3, 4}}}));
  const std::string strCorrupt = Put("corrupt.rvk", mb::Bytes{'R', 'I', 'F', 'F'});
  std::string strLargeLine = "<large.rvk loaded " + std::to_string(cChunks + 1) + ">0cftc";
  for (size_t i = 1; i <= cChunks; ++i) strLargeLine += "," + std::to_string(i) + "junk?";
  strLargeLine += "</" + std::to_string(cChunks + 1) + ">\n";
  const std::string strWant = strLargeLine + "<corrupt.rvk corrupt 0></0>\n" +
                              "<small.rvk loaded 2>0cftc,1junk?</2>\n" + strLargeLine + "summary 3 1\n";

  DUMPOPTIONS opt;
  opt.pfnMakeWriter = MakeTraceWriter;
  opt.fSummary = true;
  opt.rgOperands = {strLarge, strCorrupt, strSmall, strLarge};
  std::vector<DUMPITEM> rgItems;
  std::string strDiag;
  ScanOperands(opt, &rgItems, &strDiag);
  for (int cJobs : {1, 2, 8}) {
    opt.cJobs = cJobs;
    const int fdOut = memfd_create("out", 0);
    const int fdErr = memfd_create("err", 0);
    EXPECT_EQ(RunDump(opt, rgItems, fdOut, fdErr, strDiag), 1);
    EXPECT_TRUE(ReadBack(fdOut) == strWant) << cJobs << " jobs";
    EXPECT_EQ(ReadBack(fdErr), "");
  }
}

// With --files-only, each file is one call, after its image is released,
// and no entry is reported.
TEST_F(DumpTest, FilesOnlyWriterGetsEachFileAlone) {
  const std::string strLarge =
      Put("large.rvk", mb::BuildChunks(std::vector<mb::Chunk>(3 * C_SLICE_ENTRIES, {"junk", {1}})));
  const std::string strCorrupt = Put("corrupt.rvk", mb::Bytes{'R', 'I', 'F', 'F'});
  DUMPOPTIONS opt;
  opt.pfnMakeWriter = MakeTraceWriter;
  opt.fFilesOnly = true;
  opt.fSummary = true;
  opt.rgOperands = {strLarge, strCorrupt, Path("missing")};
  std::vector<DUMPITEM> rgItems;
  std::string strDiag;
  ScanOperands(opt, &rgItems, &strDiag);
  for (int cJobs : {1, 8}) {
    opt.cJobs = cJobs;
    const int fdOut = memfd_create("out", 0);
    const int fdErr = memfd_create("err", 0);
    EXPECT_EQ(RunDump(opt, rgItems, fdOut, fdErr, strDiag), 1);
    EXPECT_EQ(ReadBack(fdOut), "<large.rvk loaded " + std::to_string(3 * C_SLICE_ENTRIES + 1) +
                                   ">\n<corrupt.rvk corrupt 0>\n<missing cannot open 0>\nsummary 1 1\n")
        << cJobs << " jobs";
    EXPECT_EQ(ReadBack(fdErr), "");
  }
}

// The text output's lines with --files-only --hash are those of sha256sum:
// a name with a backslash, a line feed or a carriage return escaped and its
// line led by a backslash; on a terminal, a name with control characters
// is shown through the visible forms. A file without a digest has no line:
// standard error tells it.
TEST(DumpWriter, FilesOnlyHashLinesOfSha256sum) {
  const std::string strHash(64, 'a');
  const struct {
    std::string strPath;
    bool fTerminal;
    std::string strLine;
  } rgCases[] = {
      {"plain name.rvk", false, strHash + "  plain name.rvk\n"},
      {"back\\slash", false, "\\" + strHash + "  back\\\\slash\n"},
      {"line\nfeed\r", false, "\\" + strHash + "  line\\nfeed\\r\n"},
      {"esc\x1b[1m\xff", false, strHash + "  esc\x1b[1m\xff\n"},
      {"esc\x1b[1m", true, "\\" + strHash + "  esc\\x1b[1m\n"},
      {"plain", true, strHash + "  plain\n"},
  };
  const std::unique_ptr<ReportWriter> pwriter = MakeTextWriter();
  for (const auto& c : rgCases) {
    pwriter->SetMode({true, true, c.fTerminal});
    FILERESULT res;
    res.status = FILE_CORRUPT;
    res.strSha256 = strHash;
    const FILEREPORT file{c.strPath, FILE_CORRUPT, 0, &res};
    std::string str;
    pwriter->FileOnly(&str, file);
    EXPECT_EQ(str, c.strLine) << c.strPath;
    EXPECT_EQ(pwriter->FileDiagnostic(file), "");
  }
  FILERESULT res;
  res.status = FILE_CANNOT_OPEN;
  res.strReason = "Permission denied";
  const FILEREPORT file{"locked\x1b", FILE_CANNOT_OPEN, 0, &res};
  std::string str;
  pwriter->FileOnly(&str, file);
  EXPECT_EQ(str, "");
  EXPECT_EQ(pwriter->FileDiagnostic(file), "zorvi-dump: locked\\x1b: cannot open: Permission denied\n");
  // Without the digest, the line for people, and nothing on standard error.
  pwriter->SetMode({true, false, false});
  pwriter->FileOnly(&str, file);
  EXPECT_EQ(str, "locked\\x1b: cannot open: Permission denied\n");
  EXPECT_EQ(pwriter->FileDiagnostic(file), "");
}

}  // namespace
