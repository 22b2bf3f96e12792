// Movable global memory: every block is of exactly the size asked for,
// whether it lies on a huge-page mapping, a mapping a thread kept, or the
// heap; large blocks lie on huge pages where the system offers them, and
// come from the heap when the request is refused; the sanitizer build keeps
// every block exact, so that a read past its end is caught. And the
// positioned read of whole spans.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/kernel.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define ZORVI_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORVI_TEST_SANITIZED 1
#endif
#endif
#ifdef ZORVI_TEST_SANITIZED
constexpr bool k_fSanitized = true;
#else
constexpr bool k_fSanitized = false;
#endif

constexpr DWORD CB_MIB = 1 << 20;

// Allocates, checks the size, the lock, the clearing and that every byte
// can be written and read back; gives the block, locked once.
HGLOBAL CheckedBlock(UINT uFlags, DWORD cb, BYTE** ppb) {
  const HGLOBAL h = GlobalAlloc(uFlags, cb);
  EXPECT_NE(h, 0) << cb;
  EXPECT_EQ(GlobalSize(h), cb);
  BYTE* pb = static_cast<BYTE*>(GlobalLock(h));
  EXPECT_NE(pb, nullptr);
  if (uFlags & GMEM_ZEROINIT)
    for (DWORD i = 0; i < cb; ++i)
      if (pb[i] != 0) {
        ADD_FAILURE() << "byte " << i << " of " << cb << " not cleared";
        break;
      }
  if (cb) {
    std::memset(pb, 0xA5, cb);
    EXPECT_EQ(pb[0], 0xA5);
    EXPECT_EQ(pb[cb - 1], 0xA5);
  }
  *ppb = pb;
  return h;
}

void Free(HGLOBAL h) {
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), 0);
}

class GlobalMemory : public ::testing::Test {
 protected:
  void TearDown() override { SetHugePagesRefused(false); }
};

TEST_F(GlobalMemory, EveryBlockOfExactlyItsSize) {
  for (bool fRefused : {false, true}) {
    SetHugePagesRefused(fRefused);
    for (DWORD cb : {DWORD{0}, DWORD{1}, DWORD{4095}, CB_HUGE_BLOCK_MIN - 1, CB_HUGE_BLOCK_MIN, 5 * CB_MIB + 3}) {
      for (UINT uFlags : {GMEM_MOVEABLE | GMEM_NODISCARD, GMEM_MOVEABLE | GMEM_ZEROINIT}) {
        BYTE* pb;
        const HGLOBAL h = CheckedBlock(uFlags, cb, &pb);
        Free(h);
      }
    }
  }
}

TEST_F(GlobalMemory, LargeBlocksOnHugePagesWhereOffered) {
  if (k_fSanitized) {
    EXPECT_FALSE(HugeBlocksOffered());  // exact blocks only, for the sanitizer
  }
  if (!HugeBlocksOffered()) GTEST_SKIP() << "no huge pages here";
  BYTE* pb;
  const HGLOBAL h = CheckedBlock(GMEM_MOVEABLE | GMEM_ZEROINIT, 9 * CB_MIB + 1, &pb);
  EXPECT_TRUE(GlobalOnHugePages(h));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pb) % (2 * CB_MIB), 0u);
  EXPECT_EQ(GlobalSize(h), 9 * CB_MIB + 1);  // the mapping's 10 MiB never show
  Free(h);
}

TEST_F(GlobalMemory, RefusedHugePagesFallBackToTheHeap) {
  SetHugePagesRefused(true);
  EXPECT_FALSE(HugeBlocksOffered());
  BYTE* pb;
  const HGLOBAL h = CheckedBlock(GMEM_MOVEABLE | GMEM_ZEROINIT, 9 * CB_MIB + 1, &pb);
  EXPECT_FALSE(GlobalOnHugePages(h));
  Free(h);
}

// A thread keeps the last large mapping it freed, of up to 4 MiB, and its
// next block that fits takes it, cleared when asked; a larger mapping is
// not kept in its place.
TEST_F(GlobalMemory, ThreadKeepsItsLastLargeMapping) {
  if (!HugeBlocksOffered()) GTEST_SKIP() << "no huge pages here";
  BYTE* pbKept;
  Free(CheckedBlock(GMEM_MOVEABLE, 3 * CB_MIB, &pbKept));
  BYTE* pbLarge;
  Free(CheckedBlock(GMEM_MOVEABLE, 5 * CB_MIB, &pbLarge));
  struct CASE {
    UINT uFlags;
    DWORD cb;
  };
  for (const CASE& c : {CASE{GMEM_MOVEABLE, 1000}, CASE{GMEM_MOVEABLE | GMEM_ZEROINIT, 4 * CB_MIB}}) {
    BYTE* pb;
    const HGLOBAL h = CheckedBlock(c.uFlags, c.cb, &pb);  // cleared when asked, though used before
    EXPECT_EQ(pb, pbKept) << c.cb;
    EXPECT_TRUE(GlobalOnHugePages(h));
    EXPECT_EQ(GlobalSize(h), c.cb);
    Free(h);
  }
  // While huge pages are refused, the kept mapping serves no block.
  SetHugePagesRefused(true);
  BYTE* pb;
  const HGLOBAL h = CheckedBlock(GMEM_MOVEABLE, 1000, &pb);
  EXPECT_NE(pb, pbKept);
  EXPECT_FALSE(GlobalOnHugePages(h));
  Free(h);
}

#ifdef ZORVI_TEST_SANITIZED
// The sanitizer build's blocks end where the file image ends: a read one
// byte past a large block is caught.
TEST_F(GlobalMemory, ReadPastALargeBlockCaughtBySanitizer) {
  const DWORD cb = 5 * CB_MIB + 3;
  EXPECT_DEATH(
      {
        const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, cb);
        volatile const BYTE* pb = static_cast<const BYTE*>(GlobalLock(h));
        std::printf("%d\n", pb[cb]);
      },
      "heap-buffer-overflow");
}
#endif

TEST(ReadFileAt, SpansAtAnOffsetThePositionUnmoved) {
  char szPath[] = "/tmp/zorvi-readat-XXXXXX";
  const int fdTemp = mkstemp(szPath);
  ASSERT_GE(fdTemp, 0);
  std::vector<BYTE> rgb(300000);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<BYTE>(i * 7);
  ASSERT_EQ(write(fdTemp, rgb.data(), rgb.size()), static_cast<ssize_t>(rgb.size()));
  close(fdTemp);
  const HFILE fh = OpenDiskFile(szPath);
  ASSERT_NE(fh, HFILE_ERROR);
  std::vector<BYTE> rgbRead(rgb.size());
  // A span longer than a 16-bit count, one at the end that comes up short, and one past the end.
  EXPECT_EQ(ReadFileAt(fh, 1000, rgbRead.data(), 250000), 250000);
  EXPECT_EQ(std::memcmp(rgbRead.data(), rgb.data() + 1000, 250000), 0);
  EXPECT_EQ(ReadFileAt(fh, 299990, rgbRead.data(), 100), 10);
  EXPECT_EQ(std::memcmp(rgbRead.data(), rgb.data() + 299990, 10), 0);
  EXPECT_EQ(ReadFileAt(fh, 400000, rgbRead.data(), 100), 0);
  EXPECT_EQ(_llseek(fh, 0, 1), 0);  // the file position stays where it was
  EXPECT_EQ(ReadFileAt(0, 0, rgbRead.data(), 1), -1);
  _lclose(fh);
  unlink(szPath);
}

// A large span of a sparse file: its holes read as zeros over whatever the
// buffer held, its data as written, wherever the span begins and ends.
TEST(ReadFileAt, HolesOfASparseFileReadAsZeros) {
  char szPath[] = "/tmp/zorvi-sparse-XXXXXX";
  const int fd = mkstemp(szPath);
  ASSERT_GE(fd, 0);
  const size_t cbFile = 9 * CB_MIB + 5;
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(cbFile)), 0);
  std::vector<BYTE> rgbWant(cbFile, 0);
  for (size_t off : {size_t{0}, size_t{3} * CB_MIB + 100, cbFile - 7000}) {
    const std::string str(6000, static_cast<char>('a' + off % 23));
    ASSERT_EQ(pwrite(fd, str.data(), str.size(), static_cast<off_t>(off)), static_cast<ssize_t>(str.size()));
    std::memcpy(rgbWant.data() + off, str.data(), std::min(str.size(), cbFile - off));
  }
  close(fd);
  const HFILE fh = OpenDiskFile(szPath);
  ASSERT_NE(fh, HFILE_ERROR);
  struct CASE {
    size_t off, cb;
  };
  for (const CASE& c :
       {CASE{0, cbFile}, CASE{CB_MIB, 3 * CB_MIB}, CASE{3 * CB_MIB + 3000, 4 * CB_MIB}, CASE{5 * CB_MIB, 8 * CB_MIB}}) {
    std::vector<BYTE> rgb(c.cb, 0xCC);
    const size_t cbWant = std::min(c.cb, cbFile - c.off);
    EXPECT_EQ(ReadFileAt(fh, c.off, rgb.data(), c.cb), static_cast<int64_t>(cbWant)) << c.off;
    EXPECT_EQ(std::memcmp(rgb.data(), rgbWant.data() + c.off, cbWant), 0) << c.off;
  }
  _lclose(fh);
  unlink(szPath);
}

}  // namespace
