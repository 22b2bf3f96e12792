// Formatted lines, counted strings, the dispatch and the table-of-contents summary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/reports.h"
#include "tests/builder/builder.h"

namespace {

// Checks the report's text helpers first, then the chunk dispatch and the table-of-contents
// summary built on whole movie images. The reporting calls leave their text in the shared array
// szLine and return the index of the next free line, so tests that look for blank lines clear the
// array before the call. Summary does this for the last three tests: it builds a movie, reports
// its first chunk and hands back a copy of the lines.
std::string Fmt(const char* fmt, auto... a) {
  char sz[128];
  wsprintf(sz, fmt, a...);
  return sz;
}

TEST(Wsprintf, PlatformConversions) {
  // %i and %x take the low 16 bits: 40000 - 65536 = -25536, and 0x12345 becomes 2345. The l forms
  // keep 32 bits.
  EXPECT_EQ(Fmt("%i", 40000), "-25536");
  EXPECT_EQ(Fmt("%i", -1), "-1");
  EXPECT_EQ(Fmt("%x", 0xFFFF), "ffff");
  EXPECT_EQ(Fmt("%x", 0x12345), "2345");
  EXPECT_EQ(Fmt("%li", 0x80000000u), "-2147483648");
  EXPECT_EQ(Fmt("%li", 4000), "4000");
  EXPECT_EQ(Fmt("%lX", 0x104u), "104");
  EXPECT_EQ(Fmt("%lX", 0xDEADBEEFu), "DEADBEEF");
  EXPECT_EQ(Fmt("%4x:", 0x1f), "  1f:");
  EXPECT_EQ(Fmt("%4i:", 7), "   7:");
  EXPECT_EQ(Fmt("%2i:%2i:", 3, 12), " 3:12:");
  EXPECT_EQ(Fmt(" %li >> %li = %i%%", 10000, 5000, 50), " 10000 >> 5000 = 50%");
  EXPECT_EQ(Fmt("id=%s", "cftc"), "id=cftc");
  EXPECT_EQ(Fmt("%i %i"), "0 0");  // missing arguments read as 0
  char szSmall[4];
  // The array size limits the output to 3 characters and the ending 0. The result is the count
  // stored, not the 6 that the number needs.
  EXPECT_EQ(wsprintf(szSmall, "%li", 123456), 3);
  EXPECT_STREQ(szSmall, "123");
  // A cut in a run of text, in the blanks or zeros before a field, and in those after it.
  EXPECT_EQ(wsprintf(szSmall, "abcdef"), 3);
  EXPECT_STREQ(szSmall, "abc");
  // The field is five blanks and the 5; only two of the blanks fit after the a.
  EXPECT_EQ(wsprintf(szSmall, "a%6i", 5), 3);
  EXPECT_STREQ(szSmall, "a  ");
  EXPECT_EQ(wsprintf(szSmall, "%04x", 5), 3);
  EXPECT_STREQ(szSmall, "000");
  EXPECT_EQ(wsprintf(szSmall, "%-5s|", "ab"), 3);
  EXPECT_STREQ(szSmall, "ab ");
  EXPECT_EQ(Fmt("%-5s|%05i|%-3c|", "ab", -42, 'x'), "ab   |-0042|x  |");
}

struct Image {
  // hp() passes on the address of these bytes, so keep the Image alive and b unchanged while its
  // result is in use.
  mb::Bytes b;
  HPBYTE hp() const { return HpImage(b.data(), static_cast<DWORD>(b.size())); }
};

// Copies each line up to its 0 byte, so a later report can't change a result already taken.
std::vector<std::string> Lines() { return std::vector<std::string>(std::begin(szLine), std::end(szLine)); }

TEST(Lstrncpy, CountsAndZeroBytes) {
  const uint8_t rgb[] = {'a', 'b', 0, 'c', 'd'};
  const HPBYTE hp = HpImage(rgb, 5);
  char sz[8] = "xxxxxxx";
  // A count of 0 doesn't even write an ending 0.
  LSTRNCPY(sz, hp, 0);
  EXPECT_STREQ(sz, "xxxxxxx");
  LSTRNCPY(sz, hp, 5);
  EXPECT_STREQ(sz, "ab");
  EXPECT_EQ(sz[3], 'x');  // nothing beyond the copied 0 byte
  // A counted string that does not fit the line is cut at its 127 characters.
  std::vector<uint8_t> rgLong(300, 'z');
  // The returned prefix length, 5, is the column where WriteCounted starts the text, which leaves
  // 127 - 5 = 122 characters.
  EXPECT_EQ(WritePrefix(2, "%4i:", 7), 5);
  EXPECT_EQ(WriteCounted(2, 5, HpImage(rgLong.data(), 300), 300), 3);
  EXPECT_EQ(std::string(szLine[2]), "   7:" + std::string(122, 'z'));
  EXPECT_EQ(WriteCounted(7, 0, HpImage(rgLong.data(), 300), 300), 8);  // past line 6 writes nothing
}

TEST(ChunkData, Dispatch) {
  const Image img{mb::BuildChunks({{"XXXX", mb::NamedData("")}, {"CLU1", mb::NamedData("")}, {"RIFF", {}}})};
  struct {
    DWORD ckid;
    const char* line1;
  } rgCases[] = {
      {tolowerCKID(MAKECKID('X', 'X', 'X', 'X')), "Unknown Movie Chunk"},
      {tolowerCKID(MAKECKID('C', 'L', 'U', '1')), "Unknown Movie Chunk"},
      {tolowerCKID(MAKECKID('R', 'I', 'F', 'F')), "Unknown Movie Chunk"},
      {tolowerCKID(MAKECKID('C', 'F', 'T', 'C')), "Table of Contents"},
  };
  for (auto& c : rgCases) {
    // An empty first character is enough, since the lines are read as C strings; text from the
    // previous case could otherwise pass for new output.
    for (auto& sz : szLine) sz[0] = 0;
    // The address is the same for every case, just past the 12-byte RIFF header, so the differing
    // title comes from the ckid argument.
    const int16_t line = chunkData(img.hp() + 12, c.ckid);
    EXPECT_STREQ(szLine[1], c.line1);
    if (std::string(c.line1) == "Unknown Movie Chunk") {
      EXPECT_EQ(line, 2);
      for (int i = 2; i < 7; ++i) EXPECT_STREQ(szLine[i], "");
    }
  }
}

TEST(ReportEntry, LineZero) {
  mb::Movie m;
  m.chunks = {{"STR#", mb::NamedData("")}, {"Q1", {}}};
  // This chunk is entry 2 in the report, because entry 0 is the table of contents itself. Its
  // length shows as a signed 32-bit number.
  m.chunks[1].listedLength = 0x80000000LL;
  const Image img{mb::Build(m)};
  char szckID[5];
  ReportEntry(img.hp(), 0, szckID);
  EXPECT_STREQ(szckID, "cftc");
  EXPECT_EQ(std::string(szLine[0]).rfind("id:len:pos=cftc:", 0), 0u);
  EXPECT_TRUE(std::string(szLine[0]).ends_with(":12"));
  ReportEntry(img.hp(), 1, szckID);
  // The id is shown in lower case with a blank for the #; the 1 of Q1 becomes a blank too.
  EXPECT_STREQ(szckID, "str ");
  ReportEntry(img.hp(), 2, szckID);
  EXPECT_EQ(std::string(szLine[0]).rfind("id:len:pos=q   :-2147483648:", 0), 0u);
}

mb::Bytes Dib(int n, int32_t width, int32_t height, unsigned bits) {
  mb::Bytes b = mb::NamedData(std::string(n, 'n'));
  mb::PutLE32(b, 40);
  mb::PutLE32(b, static_cast<uint32_t>(width));
  mb::PutLE32(b, static_cast<uint32_t>(height));
  mb::PutLE16(b, 1);
  mb::PutLE16(b, bits);
  // Brings the 16 bytes above to the 40 of a BITMAPINFOHEADER. No pixels follow, so the estimate
  // has to come from the header fields.
  mb::PutZeros(b, 24);
  return b;
}

std::vector<std::string> Summary(const mb::Movie& m) {
  const Image img{mb::Build(m)};
  for (auto& sz : szLine) sz[0] = 0;
  EXPECT_EQ(chunkData(img.hp() + 12, MAKECKID('c', 'f', 't', 'c')), 6);
  return Lines();
}

TEST(TableOfContents, Summary) {
  mb::Movie empty;
  empty.listCftc = false;
  empty.chunks = {{"ver ", {0, 1, 0, 0}, "", -1, -1, -1, false}};
  auto lines = Summary(empty);
  EXPECT_EQ(lines[1], "Table of Contents");
  EXPECT_EQ(lines[2], "Chunks in file: 0");
  EXPECT_EQ(lines[3], "  Dibs in file: 0");
  EXPECT_EQ(lines[4], "File Size >> Estimated Mem Size");
  EXPECT_EQ(lines[5], "  0kb >> 0kb");
  EXPECT_EQ(lines[6], "");

  // One 8-bit bitmap of 640 x 480: 345600 bytes, 337 KB truncated.
  mb::Movie one;
  one.listCftc = false;
  // A row counts 640 bytes at 8 bits plus 80 at 1 bit, and 720 x 480 = 345600.
  one.chunks = {{"DIB ", Dib(3, 640, 480, 8)}};
  lines = Summary(one);
  EXPECT_EQ(lines[2], "Chunks in file: 1");
  EXPECT_EQ(lines[3], "  Dibs in file: 1");
  EXPECT_TRUE(lines[5].ends_with(" >> 337kb")) << lines[5];
}

TEST(TableOfContents, EstimateArithmetic) {
  // Name lengths 0 to 4 move the header; the figure is cut to 16 bits.
  struct {
    int n;
    int32_t w, h;
    unsigned bits;
  } rgCases[] = {
      {0, 100, 50, 4},                            // (52 + 16) x 50 = 3400
      {4, 100, 50, 4},                            // header at chunk offset 18
      {1, 1024, 1024, 32}, {2, 1024, -1024, 32},  // a negative height lowers the estimate
      {3, 8192, 8192, 8},                         // 73728 KB wraps
  };
  for (auto& c : rgCases) {
    mb::Movie m;
    m.listCftc = false;
    m.chunks = {{"dib ", Dib(c.n, c.w, c.h, c.bits)}};
    const auto lines = Summary(m);
    // Both rows, at full depth and at 1 bit, are rounded up to 4 bytes: a width of 100 at 4 bits
    // gives 52 and 16.
    const int64_t bytes = (int64_t)((((int64_t)c.w * c.bits + 31) / 32) * 4 + ((c.w + 31) / 32) * 4) * c.h;
    // The cast comes before the division: for height -1024, -4325376 turns into 4290641920, or
    // 4190080 KB, whose low 16 bits read as -4224.
    const uint32_t kb = static_cast<uint32_t>(bytes) / 1024;
    // 73728 KB comes out as 73728 - 65536 = 8192.
    const std::string want = " >> " + std::to_string(static_cast<int16_t>(kb)) + "kb";
    EXPECT_TRUE(lines[5].ends_with(want)) << lines[5] << " want " << want;
  }
}

TEST(TableOfContents, SixteenBitWrap) {
  // The RIFF size field and the estimate are cut to 16 bits and shown signed.
  mb::Movie m;
  m.listCftc = false;
  m.chunks = {{"ver ", {0, 1, 0, 0}}, {"qzcf", mb::NamedData("")}};
  // The listed lengths come to 32768 + 65536 = 98304 KB; less 65536 that is 32768, which 16 signed
  // bits show as -32768.
  m.chunks[0].listedLength = 32768LL * 1024;
  m.chunks[1].listedLength = 65536LL * 1024;
  m.riffSize = 40000LL * 1024;  // the summary shows the field, whatever the check would say
  const auto lines = Summary(m);
  EXPECT_EQ(lines[5], "  -25536kb >> -32768kb");
}

}  // namespace
