// Behaviours of the reporter that nothing else holds: the salvage of odd
// sizes and its manifest, the base64 of --summary-of, the folders of a
// walk (a link named, a folder reached twice), the room of an image given
// back when it is freed, and the bound on finished output waiting its turn.
#include <sys/mman.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <regex>
#include <thread>

#include "dump/formats/formats.h"
#include "dump/formats/writer.h"
#include "dump/parallel/output.h"
#include "tests/dump/extract_fixture.h"

namespace {

using mb::Bytes;

// Chunk data after a chunk name: cbPayload bytes, odd or even.
Bytes NamedPayload(std::string_view name, size_t cbPayload) {
  Bytes b = mb::NamedData(name);
  b.resize(b.size() + cbPayload, 0x5A);
  return b;
}

// A salvaged chunk as its manifest gives it.
struct SALVAGED {
  unsigned ndx;
  std::string strId;
  uint32_t cbSize, dwPosition;
  bool operator==(const SALVAGED&) const = default;
};
std::ostream& operator<<(std::ostream& os, const SALVAGED& s) {
  return os << s.ndx << " " << s.strId << " size " << s.cbSize << " at " << s.dwPosition;
}

std::vector<SALVAGED> SalvagedChunks(const std::string& strManifest) {
  static const std::regex re(
      R"re(\{"index": ([0-9]+), "id": "([^"]*)", "size": ([0-9]+), "position": ([0-9]+), "outputs")re");
  std::vector<SALVAGED> rg;
  for (auto it = std::sregex_iterator(strManifest.begin(), strManifest.end(), re); it != std::sregex_iterator(); ++it)
    rg.push_back(SALVAGED{static_cast<unsigned>(std::stoul((*it)[1])), (*it)[2],
                          static_cast<uint32_t>(std::stoul((*it)[3])), static_cast<uint32_t>(std::stoul((*it)[4]))});
  return rg;
}

// The walk steps over the pad byte after a chunk of odd size, and the
// manifest gives each chunk found with its size, then its position.
TEST_F(ExtractTest, SalvageStepsOverThePadOfAnOddChunk) {
  mb::Movie m;
  m.chunks = {{"qzcf", NamedPayload("A", 5)},
              {"str ", NamedPayload("B", 6)},
              {"snd ", NamedPayload("C", 1)},
              {"qzcf", NamedPayload("D", 3)}};
  m.chunks[1].listedId = "strX";  // the table does not fit the file
  const Bytes image = mb::Build(m);
  const HPBYTE hp = HpImage(image.data(), static_cast<DWORD>(image.size()));
  std::vector<SALVAGED> rgWant = {{0, "cftc", EntryLength(EntryAt(hp, 0)) - 8, 12}};
  for (unsigned i = 0; i < m.chunks.size(); ++i) {
    ASSERT_EQ(m.chunks[i].data.size() % 2, i == 1 ? 0u : 1u) << i;
    rgWant.push_back(
        {i + 1, m.chunks[i].id, static_cast<uint32_t>(m.chunks[i].data.size()), EntryPosition(EntryAt(hp, i + 1))});
  }
  const std::string strMovie = Put("odd.rvk", image);
  ASSERT_EQ(DumpArgs({"--extract", Out(), "--salvage", strMovie}).rc, 1);
  const std::string strManifest = ReadText(Out() + "/odd.rvk/manifest.json");
  EXPECT_EQ(SalvagedChunks(strManifest), rgWant) << strManifest;
  EXPECT_EQ(ManifestOutputs(strManifest).size(), rgWant.size());
  EXPECT_EQ(Names(Out() + "/odd.rvk").size(), rgWant.size() + 1);
}

// A path that is no UTF-8 goes into "file_bytes" as base64 whose digits are
// of every kind; --summary-of gives back the summary of the run itself.
TEST_F(DumpTest, SummaryOfDecodesEveryBase64Digit) {
  // The bytes after "odd-" start at a multiple of 3 in the path, so that
  // they give "++++", "////" and "0123".
  const size_t cbBefore = m_strRoot.size() + 1 + 4;
  const std::string strName =
      "odd-" + std::string((3 - cbBefore % 3) % 3, 'x') + "\xfb\xef\xbe\xff\xff\xff\xd3\x5d\xb7-name.rvk";
  const std::string strMovie = Put(strName, mb::BuildChunks({{"ver ", {4, 1, 0, 0}}}));
  const DUMPOUT r = DumpArgs({"--json", "--summary", strMovie});
  ASSERT_EQ(r.rc, 0) << r.strErr;
  const std::vector<std::string> rgLines = SplitLines(r.strOut);
  ASSERT_EQ(rgLines.size(), 2u);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(rgLines[0], m, std::regex(R"re("file_bytes": "([^"]*)")re")));
  const std::string strBase64 = m[1];
  for (const char* pszDigits : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", "0123456789", "+", "/"})
    ASSERT_NE(strBase64.find_first_of(pszDigits), std::string::npos) << strBase64 << " lacks " << pszDigits;
  Put("run.jsonl", Bytes(r.strOut.begin(), r.strOut.end()));
  const DUMPOUT rOf = DumpArgs({"--json", "--summary-of", Path("run.jsonl")});
  EXPECT_EQ(rOf.rc, 0) << rOf.strErr;
  EXPECT_EQ(rOf.strOut, rgLines[1] + "\n");
}

// The lines of a JSON run that report the file at strPath.
size_t Reported(const std::string& strOut, const std::string& strPath) {
  size_t c = 0;
  const std::string strKey = "{\"file\": \"" + strPath + "\"";
  for (const std::string& s : SplitLines(strOut)) c += s.rfind(strKey, 0) == 0;
  return c;
}

TEST_F(DumpTest, RecursiveWalksALinkToAFolderNamedAsOperand) {
  Put("far/m.rvk", mb::BuildChunks({{"ver ", {4, 1, 0, 0}}}));
  std::filesystem::create_directory_symlink(Path("far"), Path("link"));
  const DUMPOUT r = DumpArgs({"-r", "--json", Path("link")});
  EXPECT_EQ(r.rc, 0) << r.strErr;
  EXPECT_EQ(Reported(r.strOut, Path("link/m.rvk")), 1u) << r.strOut;
}

TEST_F(DumpTest, RecursiveWalksAFolderReachedTwiceOnce) {
  const Bytes movie = mb::BuildChunks({{"ver ", {4, 1, 0, 0}}});
  Put("d/top.rvk", movie);
  Put("d/sub/deep.rvk", movie);
  for (const auto& rgOperands : {std::vector<std::string>{"d", "d/sub"}, std::vector<std::string>{"d/sub", "d"}}) {
    std::vector<std::string> rgArgs = {"-r", "--json", "--summary"};
    for (const std::string& s : rgOperands) rgArgs.push_back(Path(s));
    const DUMPOUT r = DumpArgs(rgArgs);
    EXPECT_EQ(r.rc, 0) << r.strErr;
    EXPECT_EQ(Reported(r.strOut, Path("d/sub/deep.rvk")), 1u) << r.strOut;
    EXPECT_EQ(Reported(r.strOut, Path("d/top.rvk")), 1u) << r.strOut;
    EXPECT_NE(r.strOut.find("{\"summary\": {\"files\": 2, \"loaded\": 2, "), std::string::npos) << r.strOut;
  }
}

// The text writer, but the first file's end waits until the next file has
// begun, which it can only once the first has given back its image's room
// in a budget too small for two.
std::string s_strFirst;
std::mutex s_mtx;
std::condition_variable s_cvStarted;
bool s_fNextStarted = false, s_fFirstSawNext = false;

class RoomWatchingWriter final : public ReportWriter {
 public:
  void FileStart(std::string* ps, const FILEREPORT& file) const override {
    if (file.strPath != s_strFirst) {
      std::lock_guard<std::mutex> lock(s_mtx);
      s_fNextStarted = true;
      s_cvStarted.notify_all();
    }
    m_pText->FileStart(ps, file);
  }
  void Entry(std::string* ps, const ENTRYREPORT& entry) const override { m_pText->Entry(ps, entry); }
  std::string_view EntrySeparator() const override { return m_pText->EntrySeparator(); }
  void FileEnd(std::string* ps, const FILEREPORT& file) const override {
    if (file.strPath == s_strFirst) {
      // Bounded only so that a room kept makes a failure, not a hang.
      std::unique_lock<std::mutex> lock(s_mtx);
      s_fFirstSawNext = s_cvStarted.wait_for(lock, std::chrono::seconds(10), [] { return s_fNextStarted; });
    }
    m_pText->FileEnd(ps, file);
  }
  void Summary(std::string* ps, const DUMPSUMMARY& sum) const override { m_pText->Summary(ps, sum); }

 private:
  std::unique_ptr<ReportWriter> m_pText = MakeTextWriter();
};
std::unique_ptr<ReportWriter> MakeRoomWatchingWriter() { return std::make_unique<RoomWatchingWriter>(); }

TEST_F(DumpTest, AnImagesRoomGoesBackWhenItIsFreed) {
  DUMPOPTIONS opt;
  for (int i = 0; i < 4; ++i)
    opt.rgOperands.push_back(
        Put("m" + std::to_string(i) + ".rvk",
            mb::BuildChunks({{"ver ", {4, 1, 0, 0}}, {"junk", Bytes(40000, static_cast<uint8_t>(i))}})));
  std::vector<DUMPITEM> rgItems;
  std::string strDiag;
  ScanOperands(opt, &rgItems, &strDiag);
  ASSERT_EQ(rgItems.size(), 4u);
  const std::string strWant =
      DumpArgs({"--jobs", "1", opt.rgOperands[0], opt.rgOperands[1], opt.rgOperands[2], opt.rgOperands[3]}).strOut;
  opt.pfnMakeWriter = MakeRoomWatchingWriter;
  opt.cJobs = 4;
  opt.cbMaxMemory = rgItems[0].cbSize * 3 / 2;
  s_strFirst = rgItems[0].strPath;
  s_fNextStarted = s_fFirstSawNext = false;
  const int fdOut = memfd_create("out", 0);
  const int fdErr = memfd_create("err", 0);
  EXPECT_EQ(RunDump(opt, rgItems, fdOut, fdErr, ""), 0);
  EXPECT_TRUE(s_fFirstSawNext) << "the next file did not begin while the first one's end was being made";
  EXPECT_TRUE(ReadBack(fdOut) == strWant);
  EXPECT_EQ(ReadBack(fdErr), "");
}

// Finished items hold their output back while an earlier one is still
// going, up to the bound: the item that passes it waits in Done until its
// own output is out, and the worker takes nothing more meanwhile.
TEST(OrderedOutput, FinishedOutputHeldWithinItsBound) {
  constexpr size_t CB_ITEM = 1000, C_ITEMS = 8, C_WITHIN = 3;  // the outputs of three fit, a fourth passes
  const int fdOut = memfd_create("out", 0);
  const int fdErr = memfd_create("err", 0);
  OrderedOutput out(fdOut, fdErr, CB_ITEM, C_WITHIN * CB_ITEM + CB_ITEM / 2);
  std::mutex mtx;
  std::condition_variable cv;
  size_t cReturned = 0;
  std::string strWant = "head\n";
  std::thread thr([&] {
    for (size_t i = 1; i <= C_ITEMS; ++i) {
      std::string str(CB_ITEM, static_cast<char>('a' + i));
      out.Done(i, &str);
      std::lock_guard<std::mutex> lock(mtx);
      ++cReturned;
      cv.notify_all();
    }
  });
  for (size_t i = 1; i <= C_ITEMS; ++i) strWant += std::string(CB_ITEM, static_cast<char>('a' + i));
  size_t cBeforeHead;
  {
    // No time is measured: the wait gives an unbounded worker the chance to
    // run on, and the bound is told by how far it got.
    std::unique_lock<std::mutex> lock(mtx);
    cv.wait_for(lock, std::chrono::milliseconds(200), [&] { return cReturned > C_WITHIN; });
    cBeforeHead = cReturned;
  }
  std::string strHead = "head\n";
  out.Done(0, &strHead);
  thr.join();
  out.Finish("");
  EXPECT_LE(cBeforeHead, C_WITHIN);
  EXPECT_TRUE(ReadBack(fdOut) == strWant);
  EXPECT_EQ(ReadBack(fdErr), "");
}

}  // namespace
