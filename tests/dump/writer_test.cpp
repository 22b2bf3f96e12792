// An output format is a writer: a run calls it for each file, each entry
// in order with its separator between entries (also where a large movie is
// reported in slices), and the summary, whatever the number of workers.
#include <memory>

#include "dump/slices.h"
#include "dump/summary.h"
#include "dump/writer.h"
#include "dump_fixture.h"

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
};

std::unique_ptr<ReportWriter> MakeTraceWriter() { return std::make_unique<TraceWriter>(); }

TEST_F(DumpTest, WriterGetsEveryEntryInOrderWithSeparators) {
  const size_t cChunks = 5 * C_SLICE_ENTRIES + 16;  // with "cftc", 5 slices and 17 entries
  const std::string strLarge = Put("large.rvk", mb::BuildChunks(std::vector<mb::Chunk>(cChunks, {"junk", {1, 2, 3, 4}})));
  const std::string strSmall = Put("small.rvk", mb::BuildChunks({{"junk", {1, 2, 3, 4}}}));
  const std::string strCorrupt = Put("corrupt.rvk", mb::Bytes{'R', 'I', 'F', 'F'});
  std::string strLargeLine = "<large.rvk loaded " + std::to_string(cChunks + 1) + ">0cftc";
  for (size_t i = 1; i <= cChunks; ++i) strLargeLine += "," + std::to_string(i) + "junk?";
  strLargeLine += "</" + std::to_string(cChunks + 1) + ">\n";
  const std::string strWant = strLargeLine + "<corrupt.rvk corrupt 0></0>\n" + "<small.rvk loaded 2>0cftc,1junk?</2>\n" +
                              strLargeLine + "summary 3 1\n";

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

}  // namespace
