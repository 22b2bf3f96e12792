// The batch reporter on files named one by one: statuses and messages, the
// exact report lines in JSON, the escaping of file text and names, exit
// statuses and the command line.
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <csignal>

#include "dump/file/loadimage.h"
#include "dump/file/pageimage.h"
#include "dump/formats/jsontext.h"
#include "reports/reports.h"
#include "tests/dump/dump_fixture.h"

namespace {

using mb::Bytes;
using mb::Chunk;

// The JSON array of seven lines, as the reporter writes it.
std::string Lines(std::vector<std::string> rg) {
  std::string s = "[";
  for (size_t i = 0; i < rg.size(); ++i) s += (i ? ", \"" : "\"") + rg[i] + "\"";
  return s + "]";
}

TEST_F(DumpTest, JsonObjectOfALoadedFile) {
  const std::string strPath = Put("one.rvk", mb::BuildChunks({{"ver ", {4, 1, 0, 0}}}));
  const DUMPOUT r = DumpArgs({"--json", strPath});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.strErr, "");
  EXPECT_EQ(
      r.strOut,
      "{\"file\": \"" + strPath +
          "\", \"status\": \"loaded\", \"message\": \"\", \"entries\": ["
          "{\"index\": 0, \"id\": \"cftc\", \"length\": 60, \"position\": 12, \"lines\": " +
          Lines({"id:len:pos=cftc:60:12", "Table of Contents", "Chunks in file: 2", "  Dibs in file: 0",
                 "File Size >> Estimated Mem Size", "  0kb >> 0kb", ""}) +
          ", \"id_bytes\": \"63667463\", \"kind\": \"toc\", \"fields\": {\"chunk_count\": 2, \"dib_count\": 0, "
          "\"riff_size\": 76, \"estimated_memory_size\": 72}, \"problems\": []}, "
          "{\"index\": 1, \"id\": \"ver \", \"length\": 12, \"position\": 72, \"lines\": " +
          Lines({"id:len:pos=ver :12:72", "Convertor Version", "Version Number: 104", "", "", "", ""}) +
          ", \"id_bytes\": \"76657220\", \"kind\": \"version\", \"fields\": {\"version\": 260}, \"problems\": []}], "
          "\"size\": 84, \"schema_version\": 1}\n");
}

// Identifiers are normalised before the dispatch: 'STR#' is a string
// table, while 'XXXX', 'CLU1' and 'RIFF' match no entry of the table.
TEST_F(DumpTest, DispatchOnNormalisedIdentifiers) {
  const std::string strPath =
      Put("ids.rvk",
          mb::BuildChunks(
              {{"STR#", mb::NamedData("")}, {"XXXX", {1, 2, 3, 4}}, {"CLU1", {1, 2, 3, 4}}, {"RIFF", {1, 2, 3, 4}}}));
  const DUMPOUT r = DumpArgs({"--json", strPath});
  ASSERT_EQ(r.rc, 0);
  EXPECT_NE(r.strOut.find("\"id\": \"str \""), std::string::npos);
  EXPECT_NE(r.strOut.find("\"String Table\""), std::string::npos);
  for (const char* psz : {"xxxx", "clu ", "riff"}) {
    const std::string strId = std::string("\"id\": \"") + psz + "\"";
    const size_t i = r.strOut.find(strId);
    ASSERT_NE(i, std::string::npos) << psz;
    const size_t iLines = r.strOut.find("\"lines\": [", i);
    const size_t iLine1 = r.strOut.find("\", ", iLines) + 3;
    EXPECT_EQ(r.strOut.substr(iLine1, r.strOut.find(']', iLine1) - iLine1),
              "\"Unknown Movie Chunk\", \"\", \"\", \"\", \"\", \"\"")
        << psz;
  }
}

TEST_F(DumpTest, TableOfContentsListedInCapitals) {
  mb::Movie m;
  m.listCftc = false;
  m.chunks = {{"ver ", {4, 1, 0, 0}}};
  Bytes b = mb::Build(m);
  // The only entry names the table itself as 'CFTC'; its header reads "cftc",
  // so the entry is made to match it.
  b[24] = 'c';
  b[25] = 'f';
  b[26] = 't';
  b[27] = 'c';
  mb::PokeLE32(b, 24 + 12, 12);
  const std::string strPath = Put("toc.rvk", b);
  DUMPOUT r = DumpArgs({"--json", strPath});
  ASSERT_EQ(r.rc, 0) << r.strOut;
  EXPECT_NE(r.strOut.find("\"Table of Contents\""), std::string::npos);
}

Bytes BitmapData(int32_t iWidth, int32_t iHeight, unsigned cBits) {
  Bytes b = mb::NamedData("");
  mb::PutLE32(b, 40);
  mb::PutLE32(b, static_cast<uint32_t>(iWidth));
  mb::PutLE32(b, static_cast<uint32_t>(iHeight));
  mb::PutLE16(b, 1);
  mb::PutLE16(b, cBits);
  mb::PutZeros(b, 24);
  return b;
}

// Line 5 of the summary of the file at strPath.
std::string SummaryFigures(const std::string& strOut) {
  const size_t i = strOut.find("\"File Size >> Estimated Mem Size\", \"");
  if (i == std::string::npos) return "";
  const size_t iStart = i + 36;
  return strOut.substr(iStart, strOut.find('"', iStart) - iStart);
}

TEST_F(DumpTest, SummaryEstimatesBitmapMemory) {
  // 640 x 480 at 8 bits: (640 + 80) x 480 bytes; with the 60 bytes the
  // table of contents lists for itself, 345660 bytes, 337 KB truncated.
  const std::string strPath = Put("dib.rvk", mb::BuildChunks({{"dib ", BitmapData(640, 480, 8)}}));
  const DUMPOUT r = DumpArgs({"--json", strPath});
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(SummaryFigures(r.strOut), "  0kb >> 337kb");
}

TEST_F(DumpTest, SummaryFiguresWrapAt16Bits) {
  // A file of 33 MiB shows its size negative; an estimate of 78750 KB wraps.
  Chunk pad{"pad ", Bytes(33u << 20, 0)};
  pad.listed = false;
  const Bytes b = mb::BuildChunks({{"dib ", BitmapData(1024, 70000, 8)}, pad});
  const std::string strPath = Put("big.rvk", b);
  const DUMPOUT r = DumpArgs({"--json", strPath});
  ASSERT_EQ(r.rc, 0);
  const int16_t iFileKb = static_cast<int16_t>((b.size() - 8) / 1024);
  // 60 + (1024 + 128) x 70000 bytes
  const int16_t iMemKb = static_cast<int16_t>((60u + 1152u * 70000u) / 1024);
  EXPECT_LT(iFileKb, 0);
  EXPECT_EQ(iMemKb, 13214);
  EXPECT_EQ(SummaryFigures(r.strOut), "  " + std::to_string(iFileKb) + "kb >> " + std::to_string(iMemKb) + "kb");
}

// The integrity check's edge cases, as statuses.
TEST_F(DumpTest, CheckEdgeCases) {
  // One chunk at position 72 with 8 bytes of data: the file is 88 bytes.
  auto movie = [](int64_t riff, int64_t headerSize, std::string listedId = "") {
    mb::Movie m;
    Chunk c{"qzcf", Bytes(8, 0)};
    c.headerSize = headerSize;
    c.listedId = listedId;
    m.chunks = {c};
    m.riffSize = riff;
    return mb::Build(m);
  };
  // The same movie with the position of its chunk's entry (entry 1, after
  // the table of contents' own) at pos.
  auto moved = [&](uint32_t pos) {
    Bytes b = movie(80, -1);
    mb::PokeLE32(b, 24 + 16 + 12, pos);
    return b;
  };
  // A file whose table runs to its end: a table of contents with no data,
  // listed by entry 0, and nothing after that entry.
  Bytes bNoEnd(40, 0);
  for (int i = 0; i < 4; ++i) bNoEnd[i] = "RIFF"[i], bNoEnd[12 + i] = bNoEnd[24 + i] = "cftc"[i];
  mb::PokeLE32(bNoEnd, 4, 32);
  mb::PokeLE32(bNoEnd, 24 + 12, 12);
  Bytes bEntryCut = bNoEnd;
  bEntryCut.resize(30);
  mb::PokeLE32(bEntryCut, 4, 22);
  Bytes bTiny = movie(80, -1);
  bTiny.resize(24);
  mb::PokeLE32(bTiny, 4, 16);
  // The check does not read the RIFF identifier nor the one at offset 12:
  // without them a movie whose table fits still loads, and a corrupt one
  // is told the test that failed, as any other.
  Bytes bNoRiffSound = movie(88, -1);
  bNoRiffSound[0] = 'X';
  Bytes bNoRiff = bNoRiffSound;
  bNoRiff[5] = 1;
  Bytes bRifx = moved(0x9000);
  bRifx[3] = 'X';
  Bytes bUpperCftc = movie(80, 17);
  for (int i = 0; i < 4; ++i) bUpperCftc[12 + i] = bUpperCftc[24 + i] = "CFTC"[i];  // as entry 0 lists it
  struct {
    const char* pszName;
    Bytes b;
    const char* pszStatus;
    const char* pszReason;  // for a corrupt file: its reason
  } rgCases[] = {
      {"riff-8", movie(80, -1), "loaded", nullptr},
      {"riff", movie(88, -1), "loaded", nullptr},
      {"riff-4", movie(84, -1), "corrupt", "RIFF size field 0x54 is neither the file's size 0x58 nor 8 bytes less"},
      {"riff+8", movie(96, -1), "corrupt", "RIFF size field 0x60 is neither the file's size 0x58 nor 8 bytes less"},
      {"end-at-size", movie(80, 16), "loaded", nullptr},
      {"end-past-size", movie(80, 17), "corrupt",
       "entry 1 at 0x28: the chunk at position 0x48 with size field 0x11 ends past the end of the file (0x58)"},
      {"case", movie(80, -1, "QZCF"), "corrupt",
       "entry 1 at 0x28: the chunk at position 0x48 is \\\"qzcf\\\", the entry lists \\\"QZCF\\\""},
      {"position-at-end", moved(88), "corrupt",
       "entry 1 at 0x28: the chunk header at position 0x58 runs past the end of the file (0x58)"},
      {"position-past-end", moved(0x9000), "corrupt",
       "entry 1 at 0x28: position 0x9000 past the end of the file (0x58)"},
      {"no-end-marker", bNoEnd, "corrupt",
       "entry 1 at 0x28: the table of contents reaches the end of the file without its end marker"},
      {"entry-cut", bEntryCut, "corrupt", "entry 0 at 0x18: the entry runs past the end of the file (0x1e)"},
      {"tiny", bTiny, "corrupt", "the file's 24 bytes cannot hold a table of contents"},
      {"no-riff-sound", bNoRiffSound, "loaded", nullptr},
      {"no-riff", bNoRiff, "corrupt", "RIFF size field 0x158 is neither the file's size 0x58 nor 8 bytes less"},
      {"rifx", bRifx, "corrupt", "entry 1 at 0x28: position 0x9000 past the end of the file (0x58)"},
      {"upper-cftc", bUpperCftc, "corrupt",
       "entry 1 at 0x28: the chunk at position 0x48 with size field 0x11 ends past the end of the file (0x58)"},
      {"short", Bytes{'R', 'I', 'F', 'F', 16, 0, 0, 0}, "corrupt",
       "the file's 8 bytes cannot hold a table of contents"},
      {"empty", Bytes{}, "corrupt", "the file's 0 bytes cannot hold a table of contents"},
  };
  std::vector<std::string> rgArgs{"--json"};
  for (auto& c : rgCases) rgArgs.push_back(Put(c.pszName, c.b));
  const DUMPOUT r = DumpArgs(rgArgs);
  EXPECT_EQ(r.rc, 1);
  const std::vector<std::string> rgLines = SplitLines(r.strOut);
  ASSERT_EQ(rgLines.size(), std::size(rgCases));
  for (size_t i = 0; i < rgLines.size(); ++i) {
    const std::string strStatus = rgCases[i].pszStatus;
    EXPECT_NE(rgLines[i].find("\"status\": \"" + strStatus + "\""), std::string::npos) << rgCases[i].pszName;
    if (strStatus == "corrupt") {
      EXPECT_NE(rgLines[i].find("\"message\": \"Reconvert the Movie\", \"entries\": [], \"size\": " +
                                std::to_string(rgCases[i].b.size()) + ", \"reason\": \"" + rgCases[i].pszReason +
                                "\", \"schema_version\": 1}"),
                std::string::npos)
          << rgLines[i];
    } else {
      EXPECT_EQ(rgLines[i].find("\"reason\""), std::string::npos) << rgLines[i];
    }
  }
}

// The identifier bytes of a reason are the file's until each writer shows
// them once, in its own way: the JSON output decodes them as it decodes all
// file text and escapes a control character \u00XX; the text and the CSV
// show them as their report lines do.
TEST_F(DumpTest, ReasonBytesShownOnceByEachWriter) {
  auto listing = [](std::string strListed) {
    mb::Movie m;
    Chunk c{"qzcf", Bytes(8, 0)};
    c.listedId = std::move(strListed);
    m.chunks = {c};
    return mb::Build(m);
  };
  const std::string strBefore = "entry 1 at 0x28: the chunk at position 0x48 is \"qzcf\", the entry lists \"q";
  const struct {
    const char* pszName;
    std::string strListed;
    std::string strJson, strText;  // what stands for the second byte
  } rgCases[] = {
      {"thorn",
       std::string("q\xfe"
                   "cr",
                   4),
       "\xc3\xbe", "\xc3\xbe"},
      {"nul", std::string("q\0cr", 4), "\\u0000", "\\x00"},
      {"tab", std::string("q\tcr", 4), "\\u0009", "\\x09"},
  };
  for (const auto& c : rgCases) {
    const std::string strPath = Put(std::string(c.pszName) + ".rvk", listing(c.strListed));
    std::string strJsonReason;
    JsonAppendCp1252(&strJsonReason, strBefore);
    const DUMPOUT rJson = DumpArgs({"--json", strPath});
    EXPECT_NE(rJson.strOut.find("\"reason\": \"" + strJsonReason + c.strJson + "cr\\\"\""), std::string::npos)
        << rJson.strOut;
    EXPECT_EQ(DumpArgs({strPath}).strOut, strPath + ": corrupt: " + strBefore + c.strText + "cr\"\n");
    const DUMPOUT rCsv = DumpArgs({"--csv", strPath});
    std::string strField = strBefore + c.strText + "cr\"";
    for (size_t i = 0; (i = strField.find('"', i)) != std::string::npos; i += 2) strField.insert(i, 1, '"');
    EXPECT_EQ(SplitLines(rCsv.strOut).at(1), strPath + ",corrupt,,,,,,,,,,,,,\"" + strField + "\"\r") << c.pszName;
  }
}

TEST_F(DumpTest, EmptyTableOfContentsLoads) {
  mb::Movie m;
  m.listCftc = false;
  const std::string strPath = Put("empty.rvk", mb::Build(m));
  const DUMPOUT r = DumpArgs({"--json", strPath});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.strOut, "{\"file\": \"" + strPath +
                          "\", \"status\": \"loaded\", \"message\": \"\", \"entries\": [], \"size\": 40, "
                          "\"schema_version\": 1}\n");
  EXPECT_EQ(DumpArgs({strPath}).strOut, strPath + ": loaded, 0 entries\n");
}

TEST_F(DumpTest, FilesThatCannotBeOpened) {
  const std::string strFolder = Path("folder");
  std::filesystem::create_directories(strFolder);
  const std::string strFifo = Path("fifo");
  ASSERT_EQ(mkfifo(strFifo.c_str(), 0600), 0);
  const std::string strMissing = Path("missing.rvk");
  const std::string strGood = Put("good.rvk", mb::BuildChunks({}));
  // The FIFO has no writer: opening it as a movie must not wait for one.
  const DUMPOUT r = DumpArgs({"--json", strFolder, strFifo, strGood, strMissing});
  EXPECT_EQ(r.rc, 1);
  const std::vector<std::string> rgLines = SplitLines(r.strOut);
  ASSERT_EQ(rgLines.size(), 4u);
  // The system's error, or for the FIFO none.
  const std::string rgstrCause[] = {"\"EISDIR\", \"error\": \"a folder (use -r to walk it)\"",
                                    "null, \"error\": \"not a regular file\"", "",
                                    "\"ENOENT\", \"error\": \"No such file or directory\""};
  for (int i : {0, 1, 3}) {
    const std::string& strPath = i == 0 ? strFolder : i == 1 ? strFifo : strMissing;
    EXPECT_EQ(rgLines[i], "{\"file\": \"" + strPath + "\", \"status\": \"cannot open\", \"message\": \"Cannot Open " +
                              strPath + "\", \"entries\": [], \"size\": null, \"errno\": " + rgstrCause[i] +
                              ", \"schema_version\": 1}");
  }
  EXPECT_NE(rgLines[2].find("\"status\": \"loaded\""), std::string::npos);
  EXPECT_EQ(DumpArgs({strMissing}).strOut, strMissing + ": cannot open: No such file or directory\n");
}

// A read that comes up short, or fails, is no image of the file: the one
// request of a small file, and one part of a large file that several
// workers read.
std::atomic<uint64_t> s_offBadRead;
std::atomic<bool> s_fReadFails;
int64_t BadReadAt(HFILE hf, uint64_t off, void* pv, size_t cb) {
  const ssize_t n = pread(hf, pv, cb, static_cast<off_t>(off));
  if (off != s_offBadRead) return n;
  return s_fReadFails ? -1 : n / 2;
}

TEST_F(DumpTest, ShortOrFailedReadCannotOpen) {
  SetSmallestPaged(0xFFFFFFFF);  // the whole-file read, of the large file too
  const std::string strSmall = Put("short.rvk", mb::BuildChunks({{"ver ", {4, 1, 0, 0}}}));
  const std::string strLarge =
      Put("large.rvk", mb::BuildChunks({{"ver ", {4, 1, 0, 0}}, {"junk", Bytes(5 * CB_READ_PART, 0x5A)}}));
  const std::string strLoaded = DumpArgs({"--jobs", "1", "--json", strLarge}).strOut;
  EXPECT_NE(strLoaded.find("\"status\": \"loaded\""), std::string::npos);
  EXPECT_EQ(DumpArgs({"--jobs", "8", "--json", strLarge}).strOut, strLoaded);
  // One worker reads a file in one request; with spare workers a large
  // file is read in parts, the bad one first or among the others.
  struct CASE {
    const std::string* pstrPath;
    const char* pszJobs;
    uint64_t offBad;
  };
  for (const CASE& c : {CASE{&strSmall, "1", 0}, CASE{&strSmall, "8", 0}, CASE{&strLarge, "1", 0},
                        CASE{&strLarge, "8", 0}, CASE{&strLarge, "8", 2 * CB_READ_PART}}) {
    for (bool fFails : {false, true}) {
      s_offBadRead = c.offBad;
      s_fReadFails = fFails;
      SetReadAtHook(BadReadAt);
      const DUMPOUT r = DumpArgs({"--jobs", c.pszJobs, "--json", *c.pstrPath});
      SetReadAtHook(nullptr);
      EXPECT_EQ(r.rc, 1);
      EXPECT_NE(r.strOut.find("\"status\": \"cannot open\""), std::string::npos)
          << *c.pstrPath << " at " << c.offBad << (fFails ? " fails" : " short") << ", jobs " << c.pszJobs;
      if (!fFails) {
        EXPECT_NE(r.strOut.find("\"errno\": null, \"error\": \"the file could not be read whole\""), std::string::npos)
            << r.strOut;
      }
    }
  }
  SetSmallestPaged(0);
}

// Bytes of the file decoded as Windows-1252; every control character
// escaped, the C1 ones and the five undefined bytes included.
TEST_F(DumpTest, FileTextInJsonAndText) {
  const std::string strName = "\x1b[31m\x7f\x9d\x81\x80\"\\\xe9\x07";
  Bytes data(4, 0);
  mb::PutCounted(data, strName);
  const std::string strPath = Put("name.rvk", mb::BuildChunks({{"mcnm", data}}));
  const DUMPOUT rJson = DumpArgs({"--json", strPath});
  ASSERT_EQ(rJson.rc, 0);
  EXPECT_NE(rJson.strOut.find("\"\\u001b[31m\\u007f\\u009d\\u0081\xe2\x82\xac\\\"\\\\\xc3\xa9\\u0007\""),
            std::string::npos)
      << rJson.strOut;
  const DUMPOUT rText = DumpArgs({strPath});
  ASSERT_EQ(rText.rc, 0);
  EXPECT_NE(rText.strOut.find("      2  \\x1b[31m\\x7f\\x9d\\x81\xe2\x82\xac\"\\\\\xc3\xa9\\x07\n"), std::string::npos)
      << rText.strOut;
  for (const DUMPOUT* pr : {&rJson, &rText}) {
    const std::string& s = pr->strOut;
    for (size_t i = 0; i < s.size(); ++i) {
      const unsigned char b = static_cast<unsigned char>(s[i]);
      EXPECT_FALSE((b < 0x20 && b != '\n') || b == 0x7f) << "raw control byte at " << i;
      // U+0080 to U+009F in UTF-8
      EXPECT_FALSE(b == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0) << i;
    }
  }
}

// Paths are opened as given, any bytes; JSON shows them as UTF-8 with
// U+FFFD for bytes that are not, the text output visibly.
TEST_F(DumpTest, PathsOfAnyBytes) {
  const std::string strPath = Put("caf\xc3\xa9-\xff-\x1b.rvk", mb::BuildChunks({}));
  const DUMPOUT rJson = DumpArgs({"--json", strPath, strPath + "x"});
  EXPECT_EQ(rJson.rc, 1);
  const std::string strJsonName = m_strRoot + "/caf\xc3\xa9-\xef\xbf\xbd-\\u001b.rvk";
  const std::vector<std::string> rgLines = SplitLines(rJson.strOut);
  ASSERT_EQ(rgLines.size(), 2u);
  // Not UTF-8: its bytes beside the name.
  std::string strBase64;
  JsonAppendBase64(&strBase64, strPath);
  EXPECT_EQ(rgLines[0].substr(0, rgLines[0].find(", \"entries\"")),
            "{\"file\": \"" + strJsonName + "\", \"file_bytes\": \"" + strBase64 +
                "\", \"status\": \"loaded\", \"message\": \"\"");
  EXPECT_NE(rgLines[1].find("\"message\": \"Cannot Open " + strJsonName + "x\""), std::string::npos);
  const DUMPOUT rText = DumpArgs({strPath, strPath + "x"});
  EXPECT_EQ(rText.strOut,
            m_strRoot +
                "/caf\xc3\xa9-\\xff-\\x1b.rvk: loaded, 1 entry\n  [0] \"cftc\"\n"
                "      0  id:len:pos=cftc:44:12\n      1  Table of Contents\n      2  Chunks in file: 1\n"
                "      3    Dibs in file: 0\n      4  File Size >> Estimated Mem Size\n      5    0kb >> 0kb\n\n" +
                m_strRoot + "/caf\xc3\xa9-\\xff-\\x1b.rvkx: cannot open: No such file or directory\n");
}

TEST(JsonText, Base64OfTheStandardVectors) {
  const std::pair<std::string, std::string> rgCases[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"},
                                                         {std::string("\xff\xfe\x00", 3), "//4A"}};
  for (const auto& [strIn, strWant] : rgCases) {
    std::string str;
    JsonAppendBase64(&str, strIn);
    EXPECT_EQ(str, strWant) << strIn;
  }
}

TEST_F(DumpTest, TextLayoutKeepsEachLinesPlace) {
  // "ver " writes lines 1 and 2; nothing after them is shown.
  const std::string strPath = Put("v.rvk", mb::BuildChunks({{"ver ", {4, 1, 0, 0}}}));
  const std::string strOut = DumpArgs({strPath}).strOut;
  EXPECT_NE(strOut.find("  [1] \"ver \"\n      0  id:len:pos=ver :12:72\n      1  Convertor Version\n"
                        "      2  Version Number: 104\n\n"),
            std::string::npos)
      << strOut;
}

TEST_F(DumpTest, OneBadFileNeverStopsTheOthers) {
  const std::string strA = Put("a.rvk", mb::BuildChunks({}));
  const std::string strB = Put("b.rvk", Bytes{1, 2, 3});
  const std::string strC = Put("c.rvk", mb::BuildChunks({}));
  const DUMPOUT r = DumpArgs({"--json", strA, strB, Path("nothing"), strC});
  EXPECT_EQ(r.rc, 1);
  const std::vector<std::string> rgLines = SplitLines(r.strOut);
  ASSERT_EQ(rgLines.size(), 4u);
  const char* rgszStatusWanted[] = {"loaded", "corrupt", "cannot open", "loaded"};
  for (int i = 0; i < 4; ++i)
    EXPECT_NE(rgLines[i].find(std::string("\"status\": \"") + rgszStatusWanted[i] + "\""), std::string::npos) << i;
}

// A usage error is its one line and the hint to the help, never the help.
TEST(DumpCommandLine, UsageHelpAndVersion) {
  struct {
    std::vector<std::string> rgArgs;
    int rc;
    const char* pszError;  // the line of a usage error
  } rgCases[] = {
      {{}, 2, "no file given"},
      {{"-r"}, 2, "no folder given"},
      {{"--frobnicate", "x"}, 2, "unknown option '--frobnicate'"},
      {{"-x", "x"}, 2, "unknown option '-x'"},
      {{"--jobs", "0", "x"}, 2, "the number of jobs must be a number from 1 to 256"},
      {{"-j", "many", "x"}, 2, "the number of jobs must be a number from 1 to 256"},
      {{"--jobs=257", "x"}, 2, "the number of jobs must be a number from 1 to 256"},
      {{"--jobs"}, 2, "the number of jobs must be a number from 1 to 256"},
      {{"--csv", "--json", "x"}, 2, "--json and --csv cannot go together: choose one output"},
      {{"--json", "-r", "--csv", "x"}, 2, "--json and --csv cannot go together: choose one output"},
      {{"--ext", "x"}, 2, "--ext chooses files in folders: it goes with -r"},
      {{"--schema", "x"}, 2, "--schema takes nothing or 'manifest', not 'x'"},
      {{"--schema=x"}, 2, "--schema takes nothing or 'manifest', not 'x'"},
      {{"--schema", "--json"}, 2, "--schema takes nothing or 'manifest', not '--json'"},
      {{"--schema", "manifest"}, 0, nullptr},
      {{"--schema=manifest"}, 0, nullptr},
      {{"--schema"}, 0, nullptr},
      {{"--json", "--json", "x"}, 1, nullptr},
      {{"--help"}, 0, nullptr},
      {{"-h"}, 0, nullptr},
      {{"--version"}, 0, nullptr},
  };
  for (auto& c : rgCases) {
    const DUMPOUT r = DumpArgs(c.rgArgs);
    EXPECT_EQ(r.rc, c.rc) << testing::PrintToString(c.rgArgs);
    if (c.rc == 2) {
      EXPECT_EQ(r.strOut, "");
      EXPECT_EQ(r.strErr, std::string("zorvi-dump: ") + c.pszError + "\nTry 'zorvi-dump --help'.\n");
    }
  }
  EXPECT_EQ(DumpArgs({"--help"}).strOut.rfind("Usage: zorvi-dump", 0), 0u);
  EXPECT_EQ(DumpArgs({"--version"}).strOut.rfind("zorvi-dump ", 0), 0u);
}

// Output that cannot be written: a full disk is told, for an answer as for
// a run; a reader that went away ends the run without a word. Both exit 1.
TEST_F(DumpTest, OutputThatCannotBeWritten) {
  const std::string strMovie = Put("m.rvk", mb::BuildChunks({{"XXXX", mb::NamedData("")}}));
  const struct {
    std::vector<std::string> rgArgs;
  } rgCases[] = {{{"--help"}}, {{"--version"}}, {{"--schema"}}, {{strMovie}}, {{"--json", "--summary", strMovie}}};
  const auto prevSigpipe = std::signal(SIGPIPE, SIG_IGN);
  for (const auto& c : rgCases) {
    DUMPCALL full(c.rgArgs);
    close(full.fdOut);
    full.fdOut = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full.fdOut, 0);
    const DUMPOUT rFull = full.Result(full.Run());
    EXPECT_EQ(rFull.rc, 1) << c.rgArgs[0];
    EXPECT_EQ(rFull.strErr, "zorvi-dump: cannot write the output: No space left on device\n") << c.rgArgs[0];

    DUMPCALL gone(c.rgArgs);
    int rgfd[2];
    ASSERT_EQ(pipe2(rgfd, O_CLOEXEC), 0);
    close(rgfd[0]);
    close(gone.fdOut);
    gone.fdOut = rgfd[1];
    const DUMPOUT rGone = gone.Result(gone.Run());
    EXPECT_EQ(rGone.rc, 1) << c.rgArgs[0];
    EXPECT_EQ(rGone.strErr, "") << c.rgArgs[0];
  }
  std::signal(SIGPIPE, prevSigpipe);
}

// What the manual says of bounds: a file of 4 GiB - 1 byte is too large
// (EFBIG) as is one of 4 GiB; a list line of 65,536 bytes is a path, one of
// 65,537 is left out and told.
TEST_F(DumpTest, BoundsOfFilesAndListLines) {
  for (const off_t cb : {off_t{0xFFFFFFFF}, off_t{0x100000000}}) {
    const std::string strHuge = Put("huge", {});
    ASSERT_EQ(truncate(strHuge.c_str(), cb), 0);
    const DUMPOUT r = DumpArgs({"--json", strHuge});
    EXPECT_NE(r.strOut.find("\"errno\": \"EFBIG\""), std::string::npos) << cb << ": " << r.strOut;
  }
  const std::string strMovie = Put("m.rvk", mb::BuildChunks({{"XXXX", mb::NamedData("")}}));
  Put("list", mb::Bytes());
  FILE* pf = std::fopen(Path("list").c_str(), "w");
  ASSERT_NE(pf, nullptr);
  std::fprintf(pf, "%s\n%s\n%s\n", std::string(65536, 'a').c_str(), std::string(65537, 'b').c_str(), strMovie.c_str());
  std::fclose(pf);
  const DUMPOUT r = DumpArgs({"--files-from", Path("list")});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.strOut.find(std::string(65536, 'a') + ": cannot open"), std::string::npos);
  EXPECT_EQ(r.strOut.find("bbb"), std::string::npos);
  EXPECT_NE(r.strOut.find(strMovie + ": loaded"), std::string::npos);
  EXPECT_NE(r.strErr.find(":2: a path longer than 65536 bytes, left out"), std::string::npos) << r.strErr;
}

// A second table-of-contents entry is summed up from its own chunk, the
// file taken to begin 12 bytes before it: "riff_size" is the 32 bits 8
// bytes before that chunk.
TEST_F(DumpTest, SecondTableOfContentsReadsBeforeItsChunk) {
  Bytes data = mb::NamedData("");
  data.resize(data.size() + 16);  // room for the 32 bits read before the second table
  Bytes b = mb::BuildChunks({{"XXXX", data}, {"cftc", mb::NamedData("")}});
  const HPBYTE hp = HpImage(b.data(), static_cast<DWORD>(b.size()));
  const DWORD dwPos = EntryPosition(EntryAt(hp, 2));
  mb::PokeLE32(b, dwPos - 8, 0x12345678);
  const DUMPOUT r = DumpArgs({"--json", "--index", "2", Put("two.rvk", b)});
  ASSERT_EQ(r.rc, 0) << r.strOut;
  EXPECT_NE(r.strOut.find("\"riff_size\": 305419896"), std::string::npos) << r.strOut;
}

// --extract DIR where DIR is a symbolic link: the link is followed.
TEST_F(DumpTest, ExtractFolderMayBeALink) {
  const std::string strMovie = Put("m.rvk", mb::BuildChunks({{"XXXX", mb::NamedData("")}}));
  std::filesystem::create_directory(Path("target"));
  std::filesystem::create_directory_symlink(Path("target"), Path("out"));
  const DUMPOUT r = DumpArgs({"--summary-only", "--extract", Path("out"), strMovie});
  EXPECT_EQ(r.rc, 0) << r.strErr;
  EXPECT_TRUE(std::filesystem::exists(Path("target/m.rvk/manifest.json")));
}

TEST(DumpCommandLine, OptionsAndOperands) {
  DUMPOPTIONS opt;
  std::string strError;
  std::vector<std::string> rgArgs{"zorvi-dump", "-rqj3", "--json", "--summary-only", "--ext", "--", "-a", "b"};
  std::vector<char*> rgpsz;
  for (auto& s : rgArgs) rgpsz.push_back(s.data());
  ASSERT_EQ(ParseDumpArgs(static_cast<int>(rgpsz.size()), rgpsz.data(), &opt, &strError), ARGS_RUN) << strError;
  EXPECT_TRUE(opt.fRecursive && opt.fQuiet && opt.fSummary && opt.fSummaryOnly && opt.fExt);
  EXPECT_EQ(opt.pfnMakeWriter, &MakeJsonWriter);
  EXPECT_EQ(opt.cJobs, 3);
  EXPECT_EQ(opt.rgOperands, (std::vector<std::string>{"-a", "b"}));
}

}  // namespace

// A table that lists the same chunks again and again (here 300 entries
// over 100 chunks of kinds whose reports differ, more than the reports kept
// for reuse) gives each entry exactly the lines the viewer shows for it.
TEST_F(DumpTest, RepeatedEntriesGiveTheViewersLines) {
  mb::Movie m;
  const char* rgKinds[] = {"qzsc", "qzcr", "ver ", "mcnm", "STR#"};
  for (unsigned i = 0; i < 100; ++i) m.chunks.push_back({rgKinds[i % 5], mb::SampleData(rgKinds[i % 5], i)});
  // Entries 101 to 300 repeat entries 1 to 100, in a scrambled order.
  mb::Movie big = m;
  for (unsigned i = 0; i < 200; ++i) big.chunks.push_back(m.chunks[(i * 37) % 100]);
  mb::Bytes b = mb::Build(big);
  // Point each added entry at the chunk it repeats, so that one chunk is listed several times.
  const HPBYTE hp = HpImage(b.data(), static_cast<DWORD>(b.size()));
  for (unsigned i = 0; i < 200; ++i)
    mb::PokeLE32(b, 24 + 16 * (101 + i) + 12, EntryPosition(EntryAt(hp, 1 + (i * 37) % 100)));
  const std::string strPath = Put("repeat.rvk", b);
  const DUMPOUT r = DumpArgs({"--json", strPath});
  ASSERT_EQ(r.rc, 0) << r.strErr;
  size_t iAt = 0;
  char szckID[5];
  for (DWORD ndx = 0; ndx < CountEntries(hp); ++ndx) {
    ReportEntry(hp, ndx, szckID);
    const std::string strWant = Lines(std::vector<std::string>(std::begin(szLine), std::end(szLine)));
    iAt = r.strOut.find(strWant, iAt);
    ASSERT_NE(iAt, std::string::npos) << "entry " << ndx << ": " << strWant;
  }
}
