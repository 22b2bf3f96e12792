// Files read as paged images that change while they are read: a file cut
// short or a read that fails is told as a file that cannot be opened, with
// why, when none of its report has gone out; a movie whose report already
// streams ends its report and is named on standard error. Files cut while
// a large scan runs never stop the run nor change any other file's report.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <random>
#include <thread>

#include "dump/entries/slices.h"
#include "dump/file/pageimage.h"
#include "tests/dump/dump_fixture.h"

namespace {

using mb::Bytes;

// A movie of cChunks chunks of every kind, each with cbFill bytes of
// filler after its data, so that its chunk headers lie on pages apart.
Bytes SpreadMovie(unsigned seed, size_t cChunks, size_t cbFill) {
  static const char* const rgszIds[] = {"ver ", "mcnm", "qzlb", "snd ", "dib ", "clut", "stxt", "pict", "STR#", "junk"};
  std::vector<mb::Chunk> rgChunks;
  for (size_t i = 0; i < cChunks; ++i) {
    const char* pszId = rgszIds[(seed + i) % std::size(rgszIds)];
    Bytes data = mb::SampleData(pszId, static_cast<unsigned>(seed + i));
    data.resize(data.size() + cbFill, static_cast<uint8_t>(i));
    rgChunks.push_back({pszId, data});
  }
  return mb::BuildChunks(rgChunks);
}

// The hook of the positioned read: the first read of the file s_strCut
// that reaches past s_offAct cuts the file to s_cbCut bytes before it
// reads, or fails with EIO.
std::string s_strCut;
std::atomic<uint64_t> s_offAct{0};
std::atomic<uint64_t> s_cbCut{0};
std::atomic<bool> s_fFail{false}, s_fActed{false};
int64_t CutOrFailAt(HFILE hf, uint64_t off, void* pv, size_t cb) {
  struct stat stRead, stCut;
  const bool fThatFile =
      fstat(hf, &stRead) == 0 && stat(s_strCut.c_str(), &stCut) == 0 && stRead.st_ino == stCut.st_ino;
  if (fThatFile && off + cb > s_offAct && !s_fActed.exchange(true)) {
    if (s_fFail) {
      errno = EIO;
      return -1;
    }
    if (truncate(s_strCut.c_str(), static_cast<off_t>(s_cbCut)) != 0) return -1;
  }
  return pread(hf, pv, cb, static_cast<off_t>(off));
}

void ActAt(const std::string& strPath, uint64_t offAct, uint64_t cbCut, bool fFail) {
  s_strCut = strPath;
  s_offAct = offAct;
  s_cbCut = cbCut;
  s_fFail = fFail;
  s_fActed = false;
  SetReadAtHook(CutOrFailAt);
}

// The file reports of a text output, by the file's path.
std::map<std::string, std::string> ReportsByFile(const std::string& strOut) {
  std::map<std::string, std::string> map;
  std::string strFile;
  for (const std::string& s : SplitLines(strOut)) {
    if (!s.empty() && s[0] != ' ') strFile = s.substr(0, s.find(": "));
    map[strFile] += s + "\n";
  }
  return map;
}

}  // namespace

// A file cut short while its pages are read, or whose read fails, before
// any of its report went out: "cannot open", with the reason, in every
// format; the file before it and after it are reported as usual.
TEST_F(DumpTest, PagedFileCutOrFailingCannotOpen) {
  const Bytes bMovie = SpreadMovie(3, 40, 9000);
  const std::string strBefore = Put("a.rvk", SpreadMovie(4, 20, 5000));
  const std::string strAfter = Put("c.rvk", SpreadMovie(5, 20, 5000));
  struct CASE {
    uint64_t offAct;  // the read that cuts or fails: the first that reaches past it
    bool fFail;
    const char* pszReason;  // as the text output shows it
    const char* pszCsv;     // as the CSV output shows it
  };
  const uint64_t cbMovie = bMovie.size();
  const DWORD posLast = EntryPosition(EntryAt(HpImage(bMovie.data(), static_cast<DWORD>(cbMovie)), 39));
  const char* const pszChanged = "the file changed while it was read";
  for (const CASE& c : {CASE{cbMovie / 2, false, pszChanged, pszChanged}, CASE{posLast, false, pszChanged, pszChanged},
                        CASE{cbMovie / 3, true, "Input/output error", "EIO: Input/output error"}}) {
    for (const char* pszFormat : {"--summary", "--csv", "--summary-only"}) {
      const std::string strFormat = pszFormat;
      const std::string strPath = Put("b.rvk", bMovie);
      const DUMPOUT rWant = DumpArgs({"--jobs", "4", pszFormat, strBefore, strAfter});
      ActAt(strPath, c.offAct, 1000, c.fFail);
      const DUMPOUT r = DumpArgs({"--jobs", "4", pszFormat, strBefore, strPath, strAfter});
      SetReadAtHook(nullptr);
      const std::string strCase = strFormat + " at " + std::to_string(c.offAct) + (c.fFail ? " fails" : " cut");
      EXPECT_TRUE(s_fActed) << strCase;
      EXPECT_EQ(r.rc, 1) << strCase;
      EXPECT_EQ(r.strErr, "") << strCase;
      const std::string strLine = strFormat == "--csv" ? strPath + ",cannot open,,,,,,,,,,,,," + c.pszCsv + "\r\n"
                                  : strFormat == "--summary-only"
                                      ? "  cannot open  " + strPath + ": " + c.pszReason + "\n"
                                      : strPath + ": cannot open: " + c.pszReason + "\n";
      const size_t iAt = r.strOut.find(strLine);
      ASSERT_NE(iAt, std::string::npos) << strCase << "\n" << r.strOut;
      // The files around it are reported as without it, and no entry of it is counted.
      if (strFormat == "--csv") {
        EXPECT_EQ(r.strOut.substr(0, iAt) + r.strOut.substr(iAt + strLine.size()), rWant.strOut) << strCase;
        continue;
      }
      const auto tail = [](const std::string& str) { return str.substr(str.find("Chunks by identifier")); };
      EXPECT_EQ(tail(r.strOut), tail(rWant.strOut)) << strCase;
      if (strFormat == "--summary-only") continue;
      const size_t iEnd = iAt + strLine.size();
      EXPECT_EQ(r.strOut.substr(0, iAt) + r.strOut.substr(iEnd, r.strOut.find("Summary:") - iEnd),
                rWant.strOut.substr(0, rWant.strOut.find("Summary:")))
          << strCase;
    }
  }
}

// A movie whose report streams (its turn has come, in slices) when it is
// cut: the report goes on to its end from what is left (zeros past the
// new end), and the file is named on standard error.
TEST_F(DumpTest, PagedFileCutWhileItsReportStreams) {
  // The last chunk, a long text, is read past its first bytes only by its report.
  Bytes bMovie = SpreadMovie(6, 8 * C_SLICE_ENTRIES, 600);
  const size_t cbText = 100000;
  std::vector<mb::Chunk> rgChunks;
  for (DWORD ndx = 1; ndx < 8 * C_SLICE_ENTRIES + 1; ++ndx) {
    const HPBYTE hpEntry = EntryAt(HpImage(bMovie.data(), static_cast<DWORD>(bMovie.size())), ndx);
    char szId[5];
    CkidToText(EntryCkid(hpEntry), szId);
    const DWORD pos = EntryPosition(hpEntry);
    rgChunks.push_back({szId, Bytes(bMovie.begin() + pos + 8, bMovie.begin() + pos + 8 + EntryLength(hpEntry))});
  }
  rgChunks.push_back({"stxt", mb::StyledTextData("Long", std::string(cbText, 'x'))});
  bMovie = mb::BuildChunks(rgChunks);
  const std::string strPath = Put("many.rvk", bMovie);
  const DWORD posText =
      EntryPosition(EntryAt(HpImage(bMovie.data(), static_cast<DWORD>(bMovie.size())), 8 * C_SLICE_ENTRIES + 1));
  ActAt(strPath, posText + 16000, posText + 8000, false);
  const DUMPOUT r = DumpArgs({"--jobs", "4", "--json", strPath});
  SetReadAtHook(nullptr);
  EXPECT_TRUE(s_fActed);
  EXPECT_NE(r.strOut.find("\"status\": \"loaded\""), std::string::npos);
  EXPECT_NE(r.strErr.find("many.rvk: the file changed while it was read; its report may not match it\n"),
            std::string::npos)
      << r.strErr;
}

// Files cut shorter and shorter while a scan with many workers reads them,
// round after round: the run ends, every file left alone has its report,
// and each cut file is reported as it was, as it was after one of its cuts,
// as changed while it was read, or (read whole) as read short; some are
// read while they are cut. Paged files, and mapped ones, dense with chunks, whose pages past the cut
// fault.
TEST_F(DumpTest, FilesCutWhileAScanRuns) {
  constexpr int C_FILES = 48;
  constexpr int C_CUTS = 8;
  struct CASE {
    DWORD cChunks, cChunksMore;  // of file 0, and more for each file after it
    DWORD cbFill, cbFillMore;    // after each chunk's data, for file 0 and more for each file after it
    DWORD cbMapped;              // the smallest dense movie mapped (0: the usual, larger than these files)
  };
  for (const CASE& c : {CASE{30, 1, 4000, 300, 0}, CASE{200, 10, 300, 5, 1}}) {
    SetSmallestMapped(c.cbMapped);
    const size_t cMappedBefore = FilesMapped();
    std::vector<Bytes> rgb;
    for (int i = 0; i < C_FILES; ++i)
      rgb.push_back(SpreadMovie(static_cast<unsigned>(i), c.cChunks + i % 50 * c.cChunksMore,
                                c.cbFill + static_cast<DWORD>(i) * c.cbFillMore));
    // The lengths a file is cut to, in turn, and its report after each cut.
    const auto cutTo = [&](int i, int k) { return static_cast<off_t>(rgb[i].size() * (C_CUTS - k) / (C_CUTS + 1)); };
    std::map<std::pair<int, int>, std::string> mapCut;
    for (int i = 0; i < C_FILES; i += 3)
      for (int k = 0; k < C_CUTS; ++k) {
        const std::string strPath = Put("cut.rvk", Bytes(rgb[i].begin(), rgb[i].begin() + cutTo(i, k)));
        const std::string strOut = DumpArgs({strPath}).strOut;
        mapCut[{i, k}] = strOut.substr(strOut.find(':'));
      }
    int cChanged = 0;
    for (int iRound = 0; iRound < 10; ++iRound) {
      std::vector<std::string> rgPath;
      for (int i = 0; i < C_FILES; ++i) rgPath.push_back(Put("r/m" + std::to_string(i) + ".rvk", rgb[i]));
      const DUMPOUT rWant = DumpArgs({"-r", "--jobs", "8", Path("r")});
      ASSERT_EQ(rWant.rc, 0);
      const std::map<std::string, std::string> mapWant = ReportsByFile(rWant.strOut);
      // Every third file is cut, one cut after another across them, while the scan runs.
      std::atomic<bool> fGo{false}, fDone{false};
      std::thread thCutter([&] {
        while (!fGo) std::this_thread::yield();
        for (int k = 0; k < C_CUTS && !fDone; ++k)
          for (int i = 0; i < C_FILES && !fDone; i += 3) {
            EXPECT_EQ(truncate(rgPath[i].c_str(), cutTo(i, k)), 0);
            std::this_thread::sleep_for(std::chrono::microseconds(20 * (iRound + 1)));
          }
      });
      fGo = true;
      const DUMPOUT r = DumpArgs({"-r", "--jobs", "8", Path("r")});
      fDone = true;
      thCutter.join();
      const std::map<std::string, std::string> mapGot = ReportsByFile(r.strOut);
      ASSERT_EQ(mapGot.size(), mapWant.size()) << r.strOut;
      for (int i = 0; i < C_FILES; ++i) {
        const std::string& strGot = mapGot.at(rgPath[i]);
        if (i % 3 != 0) {
          EXPECT_EQ(strGot, mapWant.at(rgPath[i])) << "round " << iRound << ", file " << i;
          continue;
        }
        const std::string strTail = strGot.substr(strGot.find(':'));
        bool fKnown = strGot == mapWant.at(rgPath[i]);
        if (strTail == ": cannot open: the file changed while it was read\n") {
          fKnown = true;
          ++cChanged;
        }
        // A file the scan reads whole (small, or its table dense) and that is
        // cut while it is read comes up short, as it always has.
        if (strTail == ": cannot open: the file could not be read whole\n") fKnown = true;
        for (int k = 0; k < C_CUTS && !fKnown; ++k)
          if (strTail == mapCut[{i, k}]) fKnown = true;
        EXPECT_TRUE(fKnown) << "round " << iRound << ", file " << i << ":\n" << strGot;
      }
      EXPECT_EQ(r.strErr.find("may not match"), std::string::npos) << r.strErr;
    }
    // How many files were caught while they were read depends on the
    // scheduling (a loaded machine may catch none): the count is noted, not
    // asked for; the cuts at known points are the tests above.
    RecordProperty(c.cbMapped ? "changed_mapped" : "changed_paged", cChanged);
    EXPECT_EQ(FilesMapped() > cMappedBefore, c.cbMapped != 0);
    SetSmallestMapped(0);
  }
}

// The largest file a 32-bit size holds, 4 GiB - 2 bytes (a movie's header,
// then a hole), is paged like any other: its pages are counted apart
// without the count overflowing, and only its first page is read.
TEST_F(DumpTest, LargestFilePaged) {
  const std::string strPath =
      Put("s.rvk", Bytes{'R', 'I', 'F', 'F', 0xF6, 0xFF, 0xFF, 0xFF, 'R', 'M', 'M', 'P', 'c', 'f', 't', 'c'});
  ASSERT_EQ(truncate(strPath.c_str(), (off_t{1} << 32) - 2), 0);
  const size_t cPagedBefore = FilesPaged();
  const DUMPOUT r = DumpArgs({"--json", strPath});
  EXPECT_EQ(FilesPaged(), cPagedBefore + 1);
  EXPECT_EQ(r.rc, 0);
  EXPECT_NE(r.strOut.find("\"status\": \"loaded\", \"message\": \"\", \"entries\": [], \"size\": 4294967294"),
            std::string::npos)
      << r.strOut;
}
