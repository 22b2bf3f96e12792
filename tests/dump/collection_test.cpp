// Whole collections: movies found by content in nested folders, what is
// passed over and what is reported, symbolic links, the same output with
// one worker and with many, the summary, and the progress line.
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <thread>

#include "dump/entries/slices.h"
#include "dump/file/pageimage.h"
#include "dump/formats/writer.h"
#include "dump/parallel/progress.h"
#include "tests/dump/dump_fixture.h"

namespace {

using mb::Bytes;
using mb::Chunk;

Bytes SmallMovie(unsigned seed, size_t cChunks) {
  static const char* const rgszIds[] = {"ver ", "mcnm", "qzcf", "qzcr", "qzsc", "qztc", "qzfm", "qztl", "qzlb",
                                        "qzac", "snd ", "dib ", "clut", "stxt", "pict", "scqz", "STR#", "junk"};
  std::vector<Chunk> rgChunks;
  for (size_t i = 0; i < cChunks; ++i) {
    const char* pszId = rgszIds[(seed + i * 7) % std::size(rgszIds)];
    Bytes data = mb::SampleData(pszId, static_cast<unsigned>(seed + i));
    if (data.empty()) data = Bytes(4 + (seed + i) % 40, 0x5A);
    rgChunks.push_back({pszId, data});
  }
  return mb::BuildChunks(rgChunks);
}

Bytes CorruptMovie() {
  mb::Movie m;
  m.chunks = {{"ver ", {4, 1, 0, 0}}};
  m.riffSize = 3;  // the RIFF header and "cftc" stay: a movie by its content, but corrupt
  return mb::Build(m);
}

// The file lines of a text output ("path: status...") in order.
std::vector<std::string> FileLines(const std::string& strOut) {
  std::vector<std::string> rg;
  for (const std::string& s : SplitLines(strOut))
    if (!s.empty() && s[0] != ' ') rg.push_back(s);
  return rg;
}

class CollectionTest : public DumpTest {
 protected:
  void SetUp() override {
    DumpTest::SetUp();
    chmod(m_strRoot.c_str(), 0755);
    Put("a/movie.dat", SmallMovie(1, 3));
    Put("a/b/deep.bin", SmallMovie(2, 2));
    Put("notes.txt", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'M', 'P', 'c', 'f', 't', 'x', 0});
    Put("z/bad", CorruptMovie());
    Put("c/Upper.RVK", Bytes{'h', 'e', 'l', 'l', 'o'});
    Put("c/empty.rvk", Bytes{});
    // A symbolic link back to the root, one out of the tree to more movies, and a FIFO.
    Put("../outside-" + std::filesystem::path(m_strRoot).filename().string() + "/far.rvk", SmallMovie(3, 1));
    m_strOutside = m_strRoot + "/../outside-" + std::filesystem::path(m_strRoot).filename().string();
    std::filesystem::create_directory_symlink(m_strRoot, Path("a/loop"));
    std::filesystem::create_directory_symlink(m_strOutside, Path("out"));
    std::filesystem::create_symlink(Path("a/movie.dat"), Path("link.rvk"));
    mkfifo(Path("c/fifo.rvk").c_str(), 0644);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(m_strOutside, ec);
    DumpTest::TearDown();
  }
  std::string m_strOutside;
};

TEST_F(CollectionTest, MoviesFoundByContent) {
  const DUMPOUT r = DumpArgs({"-r", m_strRoot});
  EXPECT_EQ(r.rc, 1);  // z/bad is corrupt
  EXPECT_EQ(r.strErr, "");
  EXPECT_EQ(FileLines(r.strOut),
            (std::vector<std::string>{
                Path("a/b/deep.bin") + ": loaded, 3 entries",
                Path("a/movie.dat") + ": loaded, 4 entries",
                Path("z/bad") + ": corrupt: RIFF size field 0x3 is neither the file's size 0x54 nor 8 bytes less",
            }));
}

TEST_F(CollectionTest, ExtensionTakesNamesWhateverTheirContent) {
  const DUMPOUT r = DumpArgs({"-r", "--ext", m_strRoot + "/"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(FileLines(r.strOut),
            (std::vector<std::string>{
                Path("c/Upper.RVK") + ": corrupt: the file's 5 bytes cannot hold a table of contents",
                Path("c/empty.rvk") + ": corrupt: the file's 0 bytes cannot hold a table of contents",
            }));
}

TEST_F(CollectionTest, UnreadableFolderAndFileReported) {
  Put("locked/hidden.rvk", SmallMovie(4, 1));
  Put("a/secret.rvk", SmallMovie(5, 1));
  chmod(Path("a/secret.rvk").c_str(), 0);
  chmod(Path("locked").c_str(), 0);
  const DUMPOUT r = DumpArgsUnprivileged({"-r", "--json", m_strRoot});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.strErr, "zorvi-dump: cannot read folder " + Path("locked") + ": Permission denied\n");
  const std::vector<std::string> rgLines = SplitLines(r.strOut);
  ASSERT_EQ(rgLines.size(), 5u) << r.strOut;
  EXPECT_NE(rgLines[1].find(Path("a/movie.dat")), std::string::npos);
  EXPECT_EQ(rgLines[2], "{\"file\": \"" + Path("a/secret.rvk") +
                            "\", \"status\": \"cannot open\", \"message\": \"Cannot Open " + Path("a/secret.rvk") +
                            "\", \"entries\": [], \"size\": null, \"errno\": \"EACCES\", "
                            "\"error\": \"Permission denied\", \"schema_version\": 1}");
  // The folder's object says it is one, so that a summary of these lines counts it as a folder.
  EXPECT_EQ(rgLines[3], "{\"file\": \"" + Path("locked") +
                            "\", \"status\": \"cannot open\", \"message\": \"Cannot Open " + Path("locked") +
                            "\", \"folder\": true, \"entries\": [], \"size\": null, \"errno\": \"EACCES\", "
                            "\"error\": \"Permission denied\", \"schema_version\": 1}");
  EXPECT_NE(rgLines[4].find(Path("z/bad")), std::string::npos);
  // The summary counts the folder as a folder, not as a file, and lists it with the bad paths.
  const DUMPOUT rSum = DumpArgsUnprivileged({"-r", "--summary-only", m_strRoot});
  EXPECT_NE(rSum.strOut.find("Summary: 4 files, "), std::string::npos) << rSum.strOut;
  EXPECT_NE(rSum.strOut.find("  cannot open          1\n"), std::string::npos);
  EXPECT_NE(rSum.strOut.find("  bad folders          1\n"), std::string::npos);
  EXPECT_NE(rSum.strOut.find("  cannot open  " + Path("locked") + ": Permission denied\n"), std::string::npos);
}

TEST_F(CollectionTest, FileOperandsReportedWhateverTheirContent) {
  // With -r, a file named on the command line is still reported as such.
  const DUMPOUT r = DumpArgs({"-r", Path("notes.txt"), Path("a")});
  EXPECT_EQ(FileLines(r.strOut),
            (std::vector<std::string>{
                Path("notes.txt") + ": corrupt: the file's 17 bytes cannot hold a table of contents",
                Path("a") + "/b/deep.bin: loaded, 3 entries",
                Path("a") + "/movie.dat: loaded, 4 entries",
            }));
  // A folder named as a file is no file: the reason says how to walk it.
  EXPECT_EQ(DumpArgs({Path("a")}).strOut, Path("a") + ": cannot open: a folder (use -r to walk it)\n");
}

TEST_F(CollectionTest, Summary) {
  const DUMPOUT r = DumpArgs({"-r", "--summary-only", m_strRoot});
  EXPECT_EQ(r.rc, 1);
  const uint64_t cbDeep = std::filesystem::file_size(Path("a/b/deep.bin"));
  const uint64_t cbMovie = std::filesystem::file_size(Path("a/movie.dat"));
  const uint64_t cbBad = std::filesystem::file_size(Path("z/bad"));
  auto num = [](uint64_t n, int w) {
    std::string s = std::to_string(n);
    return std::string(static_cast<size_t>(w) - s.size(), ' ') + s;
  };
  // movie.dat holds "mcnm", "qzlb", "scqz"; deep.bin "qzcf", "qzac"; deep.bin is the larger.
  ASSERT_GT(cbDeep, cbMovie);
  EXPECT_EQ(r.strOut, "Summary: 3 files, " + std::to_string(cbDeep + cbMovie + cbBad) +
                          " bytes read\n"
                          "  loaded               2\n"
                          "  corrupt              1\n"
                          "  cannot open          0\n"
                          "  not movies           3\n"  // notes.txt, c/Upper.RVK, c/empty.rvk
                          "  not regular          4\n"  // a/loop, out, link.rvk, c/fifo.rvk
                          "  bad folders          0\n"
                          "Corrupt or unreadable:\n"
                          "  corrupt      " +
                          Path("z/bad") +
                          ": RIFF size field 0x3 is neither the file's size 0x54 nor 8 bytes less\n"
                          "Chunks by identifier:\n"
                          "  \"cftc\"          2\n"
                          "  \"mcnm\"          1\n"
                          "  \"qzac\"          1\n"
                          "  \"qzcf\"          1\n"
                          "  \"qzlb\"          1\n"
                          "  \"scqz\"          1\n"
                          "Largest movies:\n" +
                          "  " + num(cbDeep, 12) + "  " + Path("a/b/deep.bin") + "\n" + "  " + num(cbMovie, 12) + "  " +
                          Path("a/movie.dat") + "\n" + "  " + num(cbBad, 12) + "  " + Path("z/bad") + "\n" +
                          // What was passed over, named in the order of the walk.
                          "Passed over:\n"
                          "  not regular  " +
                          Path("a/loop") +
                          "\n"
                          "  not a movie  " +
                          Path("c/Upper.RVK") +
                          "\n"
                          "  not a movie  " +
                          Path("c/empty.rvk") +
                          "\n"
                          "  not regular  " +
                          Path("c/fifo.rvk") +
                          "\n"
                          "  not regular  " +
                          Path("link.rvk") +
                          "\n"
                          "  not a movie  " +
                          Path("notes.txt") +
                          "\n"
                          "  not regular  " +
                          Path("out") + "\n");
  const DUMPOUT rJson = DumpArgs({"-r", "--json", "--summary", m_strRoot});
  const std::vector<std::string> rgLines = SplitLines(rJson.strOut);
  ASSERT_EQ(rgLines.size(), 4u);
  EXPECT_EQ(rgLines[3].substr(0, rgLines[3].find(", \"chunks\"")),
            "{\"summary\": {\"files\": 3, \"loaded\": 2, \"corrupt\": 1, \"cannot open\": 0, \"not movies\": 3, "
            "\"not regular\": 4, \"bad folders\": 0, \"bytes\": " +
                std::to_string(cbDeep + cbMovie + cbBad) + ", \"bad\": [{\"file\": \"" + Path("z/bad") +
                "\", \"status\": \"corrupt\", \"reason\": \"RIFF size field 0x3 is neither the file's size 0x54 nor 8 "
                "bytes less\"}]");
  EXPECT_NE(rgLines[3].find("\"chunks\": [{\"id\": \"cftc\", \"count\": 2}, {\"id\": \"mcnm\", \"count\": 1}, "),
            std::string::npos);
  EXPECT_NE(rgLines[3].find("{\"file\": \"" + Path("z/bad") + "\", \"size\": " + std::to_string(cbBad) +
                            "}], \"passed over\": [{\"file\": \"" + Path("a/loop") + "\", \"why\": \"not regular\"}, "),
            std::string::npos);
  EXPECT_NE(rgLines[3].find("{\"file\": \"" + Path("out") + "\", \"why\": \"not regular\"}]}}"), std::string::npos);
}

// The JSON Lines of a run with its summary carry the paths passed over, so
// that summing them up names them as the run does.
TEST_F(CollectionTest, SummaryOfNamesWhatWasPassedOver) {
  const DUMPOUT rRun = DumpArgs({"-r", "--summary-only", m_strRoot});
  const std::string strJsonl = DumpArgs({"-r", "--json", "--summary", m_strRoot}).strOut;
  const DUMPOUT rOf = DumpArgs({"--summary-of", Put("run.jsonl", Bytes(strJsonl.begin(), strJsonl.end()))});
  EXPECT_NE(rRun.strOut.find("Passed over:\n  not regular  " + Path("a/loop") + "\n"), std::string::npos)
      << rRun.strOut;
  EXPECT_EQ(rOf.strOut, rRun.strOut);
}

// --files-only: a line or an object per file, its entries counted; --hash
// in the text output: under the file's line, its digest.
TEST_F(CollectionTest, FilesOnlyAndDigestInText) {
  const uint64_t cbMovie = std::filesystem::file_size(Path("a/movie.dat"));
  const uint64_t cbBad = std::filesystem::file_size(Path("z/bad"));
  const DUMPOUT r = DumpArgs({"-r", "--files-only", m_strRoot});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(SplitLines(r.strOut),
            (std::vector<std::string>{
                Path("a/b/deep.bin") + ": loaded, 3 entries, " +
                    std::to_string(std::filesystem::file_size(Path("a/b/deep.bin"))) + " bytes",
                Path("a/movie.dat") + ": loaded, 4 entries, " + std::to_string(cbMovie) + " bytes",
                Path("z/bad") + ": corrupt, " + std::to_string(cbBad) +
                    " bytes: RIFF size field 0x3 is neither the file's size 0x" +
                    (std::stringstream() << std::hex << cbBad).str() + " nor 8 bytes less",
            }));
  const std::string strHash = DumpArgs({"--files-only", "--hash", Path("a/movie.dat")}).strOut.substr(0, 64);
  const DUMPOUT rJson = DumpArgs({"--json", "--files-only", "--hash", Path("a/movie.dat")});
  EXPECT_EQ(rJson.strOut, "{\"file\": \"" + Path("a/movie.dat") +
                              "\", \"status\": \"loaded\", \"message\": \"\", "
                              "\"entry_count\": 4, \"size\": " +
                              std::to_string(cbMovie) + ", \"sha256\": \"" + strHash + "\", \"schema_version\": 1}\n");
  const std::vector<std::string> rgText = SplitLines(DumpArgs({"--hash", Path("a/movie.dat")}).strOut);
  ASSERT_GE(rgText.size(), 3u);
  EXPECT_EQ(rgText[0], Path("a/movie.dat") + ": loaded, 4 entries");
  EXPECT_EQ(rgText[1], "  sha256 " + strHash);
  EXPECT_EQ(rgText[2], "  [0] \"cftc\"");
}

TEST_F(CollectionTest, SummaryOfNothingFound) {
  const DUMPOUT r = DumpArgs({"-r", "--summary-only", "--json", Path("c")});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.strOut,
            "{\"summary\": {\"files\": 0, \"loaded\": 0, \"corrupt\": 0, \"cannot open\": 0, \"not movies\": 2, "
            "\"not regular\": 1, \"bad folders\": 0, \"bytes\": 0, \"bad\": [], \"chunks\": [], \"largest\": [], "
            "\"passed over\": [{\"file\": \"" +
                Path("c/Upper.RVK") + "\", \"why\": \"not a movie\"}, {\"file\": \"" + Path("c/empty.rvk") +
                "\", \"why\": \"not a movie\"}, {\"file\": \"" + Path("c/fifo.rvk") +
                "\", \"why\": \"not regular\"}]}}\n");
  // With --ext, the entries named *.rvk that are no regular files are counted; nothing else is passed over.
  const DUMPOUT rExt = DumpArgs({"-r", "--ext", "--summary-only", m_strRoot});
  EXPECT_NE(rExt.strOut.find("  not movies           0\n  not regular          2\n"), std::string::npos) << rExt.strOut;
}

// Many files of many sizes, some with long reports (reported in slices),
// and a few bad ones, put with fnPut(relative path, bytes).
void PutRandomCollection(const std::function<void(const std::string&, const Bytes&)>& fnPut) {
  std::mt19937 rng(7);
  for (int i = 0; i < 150; ++i) {
    const std::string strRel = "d" + std::to_string(i % 7) + "/e" + std::to_string(i % 3) + "/m" + std::to_string(i);
    if (i % 37 == 5)
      fnPut(strRel, CorruptMovie());
    else if (i % 41 == 3)
      fnPut(strRel + ".txt", Bytes(100, 'x'));
    else
      fnPut(strRel, SmallMovie(static_cast<unsigned>(rng()), rng() % 5 == 0 ? 600 + rng() % 900 : rng() % 12));
  }
}

// The random collection: one worker and many give the same bytes, also
// when the output held back is bounded tightly, so that workers must wait
// their turn.
TEST_F(DumpTest, SameOutputWithOneWorkerAndMany) {
  PutRandomCollection([&](const std::string& strRel, const Bytes& b) { Put(strRel, b); });
  for (bool fJson : {false, true}) {
    DUMPOPTIONS opt;
    opt.fRecursive = true;
    opt.pfnMakeWriter = fJson ? MakeJsonWriter : MakeTextWriter;
    opt.fSummary = true;
    opt.rgOperands = {m_strRoot};
    std::vector<DUMPITEM> rgItems;
    std::string strDiag;
    ScanOperands(opt, &rgItems, &strDiag);
    std::string rgstrOut[4];
    int rgrc[4];
    const int rgcJobs[4] = {1, 8, 8, 15};
    for (int k = 0; k < 4; ++k) {
      opt.cJobs = rgcJobs[k];
      opt.cbHoldPerFile = k == 2 ? 1024 : 0;
      opt.cbHoldFinished = k == 2 ? 4096 : 0;
      const int fdOut = memfd_create("out", 0);
      const int fdErr = memfd_create("err", 0);
      rgrc[k] = RunDump(opt, rgItems, fdOut, fdErr, strDiag);
      rgstrOut[k] = ReadBack(fdOut);
      EXPECT_EQ(ReadBack(fdErr), "");
    }
    EXPECT_GT(rgstrOut[0].size(), 1000000u);
    for (int k = 1; k < 4; ++k) {
      EXPECT_EQ(rgrc[k], rgrc[0]);
      EXPECT_TRUE(rgstrOut[k] == rgstrOut[0]) << "jobs " << rgcJobs[k] << (fJson ? " json" : " text");
    }
  }
}

// The sample movies, the fuzz corpus (reported whatever they hold) and the
// random collection, every file paged, and (with 15 workers) every one
// dense with chunks mapped, give the bytes of every file read whole, in every format, with and without a selection, for
// any number of workers.
TEST_F(DumpTest, PagedFilesReportedAsFilesReadWhole) {
  PutRandomCollection([&](const std::string& strRel, const Bytes& b) { Put(strRel, b); });
  const std::filesystem::path pathCorpus = std::filesystem::path(ZORVI_FUZZ_CORPUS).parent_path();
  for (const std::filesystem::path& pathFrom : {std::filesystem::path(ZORVI_SAMPLES_DIR), pathCorpus})
    for (const auto& de : std::filesystem::recursive_directory_iterator(pathFrom))
      if (de.is_regular_file() && de.file_size() > 0) {
        std::ifstream f(de.path(), std::ios::binary);
        const Bytes b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        Put("kept/" + std::filesystem::relative(de.path(), pathFrom.parent_path()).string() + ".rvk", b);
      }
  const std::vector<std::vector<std::string>> rgFormats = {{},
                                                           {"--json"},
                                                           {"--csv"},
                                                           {"--summary"},
                                                           {"--json", "--summary"},
                                                           {"--summary-only"},
                                                           {"--json", "--id", "snd ", "--id", "dib "},
                                                           {"--csv", "--index", "0-3"}};
  for (const std::vector<std::string>& rgFormat : rgFormats) {
    std::string strWant;
    for (const char* pszJobs : {"1", "4", "15"}) {
      std::vector<std::string> rgArgs = {"-r", "--jobs", pszJobs, m_strRoot};
      rgArgs.insert(rgArgs.begin(), rgFormat.begin(), rgFormat.end());
      SetSmallestPaged(0xFFFFFFFF);
      const DUMPOUT rWhole = DumpArgs(rgArgs);
      SetSmallestPaged(1);
      const size_t cPagedBefore = FilesPaged();
      const DUMPOUT rPaged = DumpArgs(rgArgs);
      const size_t cPaged = FilesPaged() - cPagedBefore;
      const bool fMapped = std::string(pszJobs) == "15";
      SetSmallestMapped(fMapped ? 1 : 0);
      const size_t cMappedBefore = FilesMapped();
      const DUMPOUT rMapped = fMapped ? DumpArgs(rgArgs) : rPaged;
      const size_t cMapped = FilesMapped() - cMappedBefore;
      SetSmallestMapped(0);
      SetSmallestPaged(0);
      if (strWant.empty()) strWant = rWhole.strOut;
      const std::string strCase = rgArgs[0] + " " + rgArgs[1] + ", jobs " + pszJobs;
      EXPECT_GT(cPaged, 150u) << strCase;
      EXPECT_EQ(rPaged.rc, rWhole.rc) << strCase;
      EXPECT_TRUE(rWhole.strOut == strWant) << strCase;
      EXPECT_TRUE(rPaged.strOut == strWant) << strCase;
      EXPECT_EQ(rPaged.strErr, rWhole.strErr) << strCase;
      EXPECT_EQ(cMapped > 0, fMapped) << strCase;
      EXPECT_EQ(rMapped.rc, rWhole.rc) << strCase;
      EXPECT_TRUE(rMapped.strOut == strWant) << strCase;
      EXPECT_EQ(rMapped.strErr, rWhole.strErr) << strCase;
    }
  }
}

// A movie with many entries is reported by several threads in slices; the
// output is that of one thread, also with the output held back bounded.
TEST_F(DumpTest, LargeMovieInSlicesSameAsOneThread) {
  const std::string strPath = Put("many.rvk", SmallMovie(11, 5 * C_SLICE_ENTRIES + 17));
  for (const char* pszFormat : {"--quiet", "--json"}) {
    const DUMPOUT r1 = DumpArgs({"--jobs", "1", pszFormat, strPath});
    const DUMPOUT r8 = DumpArgs({"--jobs", "8", pszFormat, strPath, strPath});
    EXPECT_EQ(r1.rc, 0);
    EXPECT_TRUE(r8.strOut == r1.strOut + r1.strOut) << pszFormat;
  }
}

// The same movie three times with a small one between, and the output held
// back bounded tightly: a movie's slices wait for its turn while the one
// before it is still going out, then stream.
TEST_F(DumpTest, LargeMoviesInSlicesWaitTheirTurn) {
  const std::string strMany = Put("many.rvk", SmallMovie(12, 7 * C_SLICE_ENTRIES + 3));
  const std::string strSmall = Put("small.rvk", SmallMovie(13, 3));
  for (bool fJson : {false, true}) {
    DUMPOPTIONS opt;
    opt.pfnMakeWriter = fJson ? MakeJsonWriter : MakeTextWriter;
    opt.rgOperands = {strMany};
    std::vector<DUMPITEM> rgOne, rgAll;
    std::string strDiag;
    ScanOperands(opt, &rgOne, &strDiag);
    opt.rgOperands = {strMany, strSmall, strMany, strMany};
    ScanOperands(opt, &rgAll, &strDiag);
    const auto run = [&](int cJobs, size_t cbHold, const std::vector<DUMPITEM>& rgItems) {
      opt.cJobs = cJobs;
      opt.cbHoldPerFile = cbHold;
      opt.cbHoldFinished = cbHold;
      const int fdOut = memfd_create("out", 0);
      const int fdErr = memfd_create("err", 0);
      EXPECT_EQ(RunDump(opt, rgItems, fdOut, fdErr, ""), 0);
      EXPECT_EQ(ReadBack(fdErr), "");
      return ReadBack(fdOut);
    };
    const std::string strMany1 = run(1, 0, rgOne);
    const std::string strSmall1 = DumpArgs({fJson ? "--json" : "--quiet", strSmall}).strOut;
    for (size_t cbHold : {size_t{0}, size_t{1024}})
      EXPECT_TRUE(run(8, cbHold, rgAll) == strMany1 + strSmall1 + strMany1 + strMany1)
          << (fJson ? "json" : "text") << ", held back " << cbHold;
  }
}

// JSON, but the first helper (a thread other than the file's own worker,
// which writes its start) to write an entry from 1100 on stops there a
// while, as a thread put off the processor would; the end of the file,
// which comes after its image is released, tells whether that thread was
// done by then.
std::atomic<bool> s_fStalled{false}, s_fStallOver{false}, s_fEndAfterStall{false};
class StallingWriter final : public ReportWriter {
 public:
  void FileStart(std::string* ps, const FILEREPORT& file) const override {
    m_idFileWorker = std::this_thread::get_id();
    m_pJson->FileStart(ps, file);
  }
  void Entry(std::string* ps, const ENTRYREPORT& entry) const override {
    const bool fStall = entry.ndx >= 1100 && std::this_thread::get_id() != m_idFileWorker && !s_fStalled.exchange(true);
    if (fStall) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    m_pJson->Entry(ps, entry);
    if (fStall) s_fStallOver = true;
  }
  std::string_view EntrySeparator() const override { return m_pJson->EntrySeparator(); }
  bool ShowsFields() const override { return m_pJson->ShowsFields(); }
  void FileEnd(std::string* ps, const FILEREPORT& file) const override {
    s_fEndAfterStall = s_fStallOver.load();
    m_pJson->FileEnd(ps, file);
  }
  void Summary(std::string* ps, const DUMPSUMMARY& sum) const override { m_pJson->Summary(ps, sum); }

 private:
  std::unique_ptr<ReportWriter> m_pJson = MakeJsonWriter();
  mutable std::thread::id m_idFileWorker;
};
std::unique_ptr<ReportWriter> MakeStallingWriter() { return std::make_unique<StallingWriter>(); }

// A slice whose thread stalls holds up the window of slices ahead: another
// thread makes it once more, and the copy that is ready first goes out. The
// file's image stays until the stalled thread, which still reads it, is done.
TEST_F(DumpTest, StalledSliceMadeAgain) {
  const std::string strPath = Put("many.rvk", SmallMovie(14, 60 * C_SLICE_ENTRIES));
  const std::string strWant = DumpArgs({"--jobs", "1", "--json", strPath}).strOut;
  DUMPOPTIONS opt;
  opt.pfnMakeWriter = MakeStallingWriter;
  opt.cJobs = 4;
  opt.rgOperands = {strPath};
  std::vector<DUMPITEM> rgItems;
  std::string strDiag;
  ScanOperands(opt, &rgItems, &strDiag);
  s_fStalled = s_fStallOver = s_fEndAfterStall = false;
  const int fdOut = memfd_create("out", 0);
  const int fdErr = memfd_create("err", 0);
  EXPECT_EQ(RunDump(opt, rgItems, fdOut, fdErr, ""), 0);
  EXPECT_TRUE(s_fStalled);
  EXPECT_TRUE(s_fEndAfterStall);
  EXPECT_TRUE(ReadBack(fdOut) == strWant);
  EXPECT_EQ(ReadBack(fdErr), "");
}

// The folders are read depth by depth, on as many threads as there are
// jobs: the files found are the same for every number.
TEST_F(DumpTest, WalkSameForEveryNumberOfThreads) {
  for (unsigned i = 0; i < 90; ++i)
    Put("t" + std::to_string(i % 5) + "/u" + std::to_string(i % 7) + "/v" + std::to_string(i % 3) + "/m" +
            std::to_string(i) + (i % 2 ? ".rvk" : ".dat"),
        SmallMovie(i, 1 + i % 3));
  for (bool fExt : {false, true}) {
    std::vector<std::string> rgFirst;
    for (int cJobs : {1, 4, 16}) {
      DUMPOPTIONS opt;
      opt.fRecursive = true;
      opt.fExt = fExt;
      opt.cJobs = cJobs;
      opt.rgOperands = {m_strRoot};
      std::vector<DUMPITEM> rgItems;
      std::string strDiag;
      ScanOperands(opt, &rgItems, &strDiag);
      EXPECT_EQ(strDiag, "");
      std::vector<std::string> rgFound;
      for (const DUMPITEM& item : rgItems)
        rgFound.push_back(item.strPath + " " + std::to_string(item.kind) + " " + std::to_string(item.cbSize));
      EXPECT_EQ(rgFound.size(), fExt ? 45u : 90u);
      if (cJobs == 1) rgFirst = rgFound;
      EXPECT_EQ(rgFound, rgFirst) << cJobs << " jobs";
    }
  }
}

// Folders that cannot be read are told in the order of their paths, at any
// depth, whatever the number of threads that read them.
TEST_F(CollectionTest, UnreadableFoldersToldInPathOrder) {
  for (const char* psz : {"a/b/locked", "q/locked", "zz"}) {
    Put(std::string(psz) + "/in.rvk", SmallMovie(6, 1));
    chmod(Path(psz).c_str(), 0);
  }
  const std::string strWant = "zorvi-dump: cannot read folder " + Path("a/b/locked") + ": Permission denied\n" +
                              "zorvi-dump: cannot read folder " + Path("q/locked") + ": Permission denied\n" +
                              "zorvi-dump: cannot read folder " + Path("zz") + ": Permission denied\n";
  for (const char* pszJobs : {"1", "8"})
    EXPECT_EQ(DumpArgsUnprivileged({"-r", "--summary-only", "--jobs", pszJobs, m_strRoot}).strErr, strWant) << pszJobs;
}

TEST(DumpOrder, PathsSortFolderByFolder) {
  std::vector<std::string> rg = {"a/b", "a-b/c", "a/a/z", "a", "a.b", "B", "a/b/c"};
  std::sort(rg.begin(), rg.end(), PathLess);
  EXPECT_EQ(rg, (std::vector<std::string>{"B", "a", "a/a/z", "a/b", "a/b/c", "a-b/c", "a.b"}));
  EXPECT_TRUE(HasMovieExtension("x/MOVIE.Rvk"));
  EXPECT_FALSE(HasMovieExtension("rvk"));
  EXPECT_FALSE(HasMovieExtension("x.rvkx"));
}

TEST(DumpProgress, LineTellsFilesBytesRateAndTimeLeft) {
  EXPECT_EQ(ProgressLine(3, 10, 3 << 20, 10 << 20, 1.5), "3/10 files, 3.0/10.0 MiB, 2.0 MiB/s, 0:04 left");
  EXPECT_EQ(ProgressLine(0, 10, 0, 10 << 20, 0.2), "0/10 files, 0.0/10.0 MiB");
  EXPECT_EQ(ProgressLine(1, 2, 0, 0, 1), "1/2 files, 0.0/0.0 MiB");
}

// On a terminal the progress line is drawn and cleared; when standard
// error is no terminal, or with --quiet, nothing is written there.
TEST_F(CollectionTest, ProgressOnlyOnATerminal) {
  EXPECT_EQ(DumpArgs({"-r", "--summary-only", m_strRoot}).strErr, "");
  int fdMaster, fdSlave;
  ASSERT_EQ(openpty(&fdMaster, &fdSlave, nullptr, nullptr, nullptr), 0);
  std::vector<std::string> rgArgs = {"zorvi-dump", "-r", "--quiet", "--summary-only", m_strRoot};
  std::vector<char*> rgpsz;
  for (auto& s : rgArgs) rgpsz.push_back(s.data());
  const int fdOut = memfd_create("out", 0);
  DumpToFds(static_cast<int>(rgpsz.size()), rgpsz.data(), fdOut, fdSlave);
  close(fdOut);
  fcntl(fdMaster, F_SETFL, O_NONBLOCK);
  char rgch[256];
  EXPECT_LE(read(fdMaster, rgch, sizeof rgch), 0);  // --quiet: nothing on the terminal
  close(fdSlave);
  close(fdMaster);
}

// The summary counts the entries of a movie by identifier however many
// kinds it has, the same identifier in runs and apart: 40 kinds, each
// twice, then the first three again.
TEST_F(DumpTest, SummaryCountsEveryKindOfAMovie) {
  std::vector<Chunk> rgChunks;
  for (int k = 0; k < 83; ++k) {
    const int i = k < 80 ? k / 2 : k - 80;
    rgChunks.push_back(
        {std::string("k") + static_cast<char>('a' + i / 26) + static_cast<char>('a' + i % 26) + "x", Bytes(4, 0)});
  }
  const DUMPOUT r = DumpArgs({"--summary-only", Put("kinds.rvk", mb::BuildChunks(rgChunks))});
  for (int i = 0; i < 40; ++i) {
    const std::string strId =
        std::string("\"k") + static_cast<char>('a' + i / 26) + static_cast<char>('a' + i % 26) + "x\"";
    EXPECT_NE(r.strOut.find(strId + "          " + (i < 3 ? "3" : "2") + "\n"), std::string::npos) << strId << "\n"
                                                                                                   << r.strOut;
  }
}

}  // namespace
