// Identifiers, byte order, the integrity check, piecewise reads and loading.
#include "movie/movie.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/builder/builder.h"

namespace {

// The parameter is an array of exactly five chars, so only a literal of four characters and its
// NUL compiles; a shorter identifier has to be padded with spaces.
DWORD Id(const char (&sz)[5]) { return MAKECKID(sz[0], sz[1], sz[2], sz[3]); }

TEST(ByteOrder, Swaps) {
  EXPECT_EQ(ByteSwapWORD(0x1234), 0x3412);
  EXPECT_EQ(ByteSwapDWORD(0x12345678u), 0x78563412u);
  const uint8_t rgb[] = {1, 2};
  EXPECT_EQ(HpWordBE(HpImage(rgb, 2)), 258);
}

// Letters go to lower case, and any other byte becomes a space, until a space already in the input
// ends the work and leaves the rest untouched. So "A1B2" gives "a b ", since the digit does not
// stop it, while "AB X" keeps its capital X and a NUL after a space stays NUL.
TEST(TolowerCkid, Normalises) {
  struct {
    DWORD in, out;
  } rgCases[] = {
      {Id("CFTC"), Id("cftc")},
      {Id("cftc"), Id("cftc")},
      {Id("STR#"), Id("str ")},
      {Id("snd "), Id("snd ")},
      {Id("DIB "), Id("dib ")},
      {Id("A1B2"), Id("a b ")},
      {Id("AB X"), Id("ab X")},
      {Id(" ABX"), Id(" ABX")},
      {MAKECKID('A', 'B', 0, 0), Id("ab  ")},
      {MAKECKID('A', 'B', ' ', 0), MAKECKID('a', 'b', ' ', 0)},
      {MAKECKID('\x80', '\xff', 'q', '\xe9'), Id("  q ")},
  };
  for (auto& c : rgCases) EXPECT_EQ(tolowerCKID(c.in), c.out) << std::hex << c.in;
}

// The name's length byte is at offset 12 and the name follows it, so the payload starts at 13 + n,
// rounded up to even: n = 2 gives 15, hence 16. The buffer ends with the length byte, which shows
// that the offset comes from that byte alone.
TEST(ChunkName, PayloadOffset) {
  for (auto [n, e] : std::vector<std::pair<int, DWORD>>{{0, 14}, {1, 14}, {2, 16}, {3, 16}, {4, 18}, {255, 268}}) {
    std::vector<uint8_t> b(13, 0);
    b[12] = static_cast<uint8_t>(n);
    EXPECT_EQ(ChunkNameEnd(HpImage(b.data(), static_cast<DWORD>(b.size()))), e) << n;
  }
}

// A read that straddles the end keeps the bytes inside the image and fills the rest with zeros:
// the dword at 1 of {1, 2, 3} is 0x00000302.
TEST(ImageReads, OutsideReadsZero) {
  const uint8_t rgb[] = {1, 2, 3};
  const HPBYTE hp = HpImage(rgb, 3);
  EXPECT_EQ(HpByte(hp, 2), 3);
  EXPECT_EQ(HpByte(hp, 3), 0);
  EXPECT_EQ(HpWord(hp, 2), 3);
  EXPECT_EQ(HpDword(hp, 1), 0x0302u);
  EXPECT_EQ(HpDword(hp - 12, 0), 0u);         // before the image
  EXPECT_EQ(HpDword(hp, 0xFFFFFFFFu), 0u);    // an offset that wraps
  EXPECT_EQ(HpByte(hp + 0xFFFFFFFFu, 1), 1);  // wraps back to the first byte
  const uint8_t rgbFive[] = {1, 2, 3, 4, 5};
  EXPECT_EQ(HpDword(HpImage(rgbFive, 5), 1), 0x05040302u);  // the last four bytes, inside
}

mb::Bytes Sound() { return mb::BuildChunks({{"ver ", {4, 1, 0, 0}}, {"qzcf", mb::NamedData("abc")}}); }

WORD Check(const mb::Bytes& b) {
  return CurruptFile(HpImage(b.data(), static_cast<DWORD>(b.size())), static_cast<DWORD>(b.size()));
}

// Two values pass: the file's size less the 8 bytes of the RIFF header, and the whole file's size.
// One between them fails, so this is no range check.
TEST(CurruptFile, RiffSizeField) {
  mb::Bytes b = Sound();
  const uint32_t cb = static_cast<uint32_t>(b.size());
  for (auto [v, bad] : std::vector<std::pair<uint32_t, WORD>>{{cb - 8, 0}, {cb, 0}, {cb - 4, 1}, {cb + 8, 1}}) {
    mb::PokeLE32(b, 4, v);
    EXPECT_EQ(Check(b), bad) << v;
  }
}

TEST(CurruptFile, EmptyTableIsSound) {
  mb::Movie m;
  m.listCftc = false;
  EXPECT_EQ(Check(mb::Build(m)), 0);
}

TEST(CurruptFile, ChunkBounds) {
  mb::Bytes good = Sound();
  EXPECT_EQ(Check(good), 0);
  // The last chunk's size made to reach exactly the file's end passes; one more byte fails.
  const DWORD posLast = HpDword(HpImage(good.data(), (DWORD)good.size()), 24 + 2 * 16 + 12);
  for (auto [extra, bad] : std::vector<std::pair<uint32_t, WORD>>{{0, 0}, {1, 1}}) {
    mb::Bytes b = good;
    // The size field counts from the chunk's own header, so position plus size equals the file's
    // size when extra is 0.
    mb::PokeLE32(b, posLast + 4, static_cast<uint32_t>(b.size() - posLast + extra));
    EXPECT_EQ(Check(b), bad) << extra;
  }
  // A position past the file, and one within 8 bytes of its end.
  for (uint32_t pos : {static_cast<uint32_t>(good.size() + 1), static_cast<uint32_t>(good.size() - 4), 0xFFFFFFF0u}) {
    mb::Bytes b = good;
    // Offset 52 is the position field of entry 1: the table starts at 24, entries take 16 bytes,
    // and the position is at 12 within one.
    mb::PokeLE32(b, 24 + 16 + 12, pos);
    EXPECT_EQ(Check(b), 1) << pos;
  }
}

TEST(CurruptFile, IdentifierCaseAndLaterEntries) {
  mb::Movie m;
  m.chunks = {{"ver ", {0, 1, 0, 0}}, {"qzcf", mb::NamedData("")}, {"dib ", mb::NamedData("")}};
  // The comparison with the chunk's header is exact: identifiers that differ only in case make the
  // file corrupt.
  m.chunks[2].listedId = "DIB ";
  EXPECT_EQ(Check(mb::Build(m)), 1);
  m.chunks[2].listedId = "";
  // The oversized chunk is neither first nor last in the table, so the check has to look at each
  // entry's size on its way.
  m.chunks[1].headerSize = 1000000;
  EXPECT_EQ(Check(mb::Build(m)), 1);
}

TEST(CurruptFile, ShortFilesAndMissingEndMarker) {
  for (size_t cb : {0, 8, 24}) {
    mb::Bytes b(cb, 0);
    // The RIFF size is made to match, so that the length alone decides the result; the empty
    // buffer has no such field to write.
    if (cb >= 8) mb::PokeLE32(b, 4, static_cast<uint32_t>(cb - 8));
    EXPECT_EQ(Check(b), 1) << cb;
  }
  mb::Bytes b25(25, 0);
  mb::PokeLE32(b25, 4, 17);
  EXPECT_EQ(Check(b25), 0);  // an end marker at offset 24 and nothing listed
  mb::Movie m;
  m.endMarker = false;
  m.chunks = {{"ver ", {0, 1, 0, 0}}};
  mb::Bytes b = mb::Build(m);
  b.resize(24 + 2 * 16);  // the table runs to the end of the file
  mb::PokeLE32(b, 4, static_cast<uint32_t>(b.size() - 8));
  EXPECT_EQ(Check(b), 1);
}

// ---- _hread and the load, with a fake _lread ---------------------------------------------
std::vector<UINT> g_rgAsked;
// The hook's signature carries no context, so the fake file's state is global. It models one file
// at a time and ignores the handle.
DWORD g_cbFile, g_cbPos;
int g_iFailAt = -1;   // the request that fails
int g_cbShortBy = 0;  // the file yields this many bytes less than its size

// The request is logged before the failure test, so g_iFailAt counts from 0. At or past the end it
// returns 0; the comparison there keeps the unsigned difference from wrapping.
UINT FakeRead(HFILE, LPVOID pv, UINT cb) {
  g_rgAsked.push_back(cb);
  if (g_iFailAt >= 0 && static_cast<int>(g_rgAsked.size()) - 1 == g_iFailAt) return LREAD_ERROR;
  const DWORD cbEnd = g_cbFile - g_cbShortBy;
  const UINT n = static_cast<UINT>(std::min<DWORD>(cb, cbEnd > g_cbPos ? cbEnd - g_cbPos : 0));
  std::memset(pv, 0, n);
  g_cbPos += n;
  return n;
}

// The constructor resets every setting, so a test sets g_iFailAt or g_cbShortBy after it. The
// destructor removes the hook, so later tests read real files again.
struct FakeReadScope {
  FakeReadScope(DWORD cbFile) {
    g_rgAsked.clear();
    g_cbFile = cbFile;
    g_cbPos = 0;
    g_iFailAt = -1;
    g_cbShortBy = 0;
    SetLreadHook(FakeRead);
  }
  ~FakeReadScope() { SetLreadHook(nullptr); }
};

TEST(Hread, ReadsInPieces) {
  std::vector<uint8_t> buf(150000);
  {
    FakeReadScope fake(150000);
    EXPECT_EQ(_hread(3, buf.data(), 150000), 150000);
    // Pieces are at most 61440 bytes: 150000 - 2 * 61440 = 27120. The loop ends only on a read of
    // 0 bytes, hence the last request for nothing.
    EXPECT_EQ(g_rgAsked, (std::vector<UINT>{61440, 61440, 27120, 0}));
  }
  {
    FakeReadScope fake(70000);
    EXPECT_EQ(_hread(3, buf.data(), 100000), 70000);
    // The second read yields just 8560 of 38560 bytes. A short read does not end the loop: it asks
    // for the 30000 still wanted, gets 0 and returns the 70000 read.
    EXPECT_EQ(g_rgAsked, (std::vector<UINT>{61440, 38560, 30000}));
  }
  {
    FakeReadScope fake(10);
    EXPECT_EQ(_hread(3, buf.data(), 0), 0);
    EXPECT_EQ(g_rgAsked, (std::vector<UINT>{0}));
    EXPECT_EQ(_hread(3, nullptr, 5), -1);
    EXPECT_EQ(_hread(0, buf.data(), 5), -1);
    // Clearing the log makes the next request number 0 again, the one set to fail.
    g_rgAsked.clear();
    g_iFailAt = 0;
    EXPECT_EQ(_hread(3, buf.data(), 5), -1);
  }
}

// mkstemp creates the file and writes its name into sz; the caller has to unlink it.
std::string TempMovie(const mb::Bytes& b) {
  char sz[] = "/tmp/zorvi-movie-XXXXXX";
  const int fd = mkstemp(sz);
  close(fd);
  mb::WriteFile(sz, b);
  return sz;
}

TEST(Load, Outcomes) {
  const mb::Bytes b = Sound();
  const std::string path = TempMovie(b);
  HGLOBAL h;
  HPBYTE hp;
  ASSERT_EQ(LoadFileImage(OpenDiskFile(path.c_str()), &h, &hp), LOAD_LOADED);
  EXPECT_EQ(GlobalSize(h), b.size());
  // The image comes back locked once, so the caller unlocks it before the release, which also sets
  // the handle to 0.
  EXPECT_EQ(GlobalLockCount(h), 1u);
  EXPECT_EQ(CountEntries(hp), 3u);
  GlobalUnlock(h);
  ReleaseFileImage(&h);
  EXPECT_EQ(h, 0);

  mb::Bytes bad = b;
  mb::PokeLE32(bad, 4, 1);
  const std::string pathBad = TempMovie(bad);
  ASSERT_EQ(LoadFileImage(OpenDiskFile(pathBad.c_str()), &h, &hp), LOAD_CORRUPT);
  // A corrupt file still hands over its image, and the caller must unlock and release it just as
  // for a sound one.
  EXPECT_NE(h, 0);
  GlobalUnlock(h);
  ReleaseFileImage(&h);

  // A read that fails, or yields fewer bytes than the file holds, is no image.
  for (int mode = 0; mode < 2; ++mode) {
    // The handle belongs to the real file and only the reads are faked, so the bytes delivered can
    // fall short of the file's size.
    const HFILE fh = OpenDiskFile(path.c_str());
    FakeReadScope fake(static_cast<DWORD>(b.size()));
    if (mode == 0)
      g_iFailAt = 0;
    else
      g_cbShortBy = 3;
    EXPECT_EQ(LoadFileImage(fh, &h, &hp), LOAD_CANNOT_OPEN) << mode;
    EXPECT_EQ(h, 0);
  }
  unlink(path.c_str());
  unlink(pathBad.c_str());
}

TEST(Load, OnlyRegularFilesOpen) {
  EXPECT_EQ(OpenDiskFile("/tmp"), HFILE_ERROR);
  EXPECT_EQ(OpenDiskFile("/dev/null"), HFILE_ERROR);
  EXPECT_EQ(OpenDiskFile("/nonexistent/zorvi"), HFILE_ERROR);
  char szFifo[] = "/tmp/zorvi-fifo-XXXXXX";
  close(mkstemp(szFifo));
  // mkstemp serves only to find an unused name; its file has to go first, as mkfifo fails on an
  // existing path.
  unlink(szFifo);
  ASSERT_EQ(mkfifo(szFifo, 0600), 0);
  EXPECT_EQ(OpenDiskFile(szFifo), HFILE_ERROR);  // never blocks on a FIFO without a writer
  unlink(szFifo);
}

}  // namespace
