// KERNEL services: movable global memory, large blocks on huge pages.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/kernel/text.h"

namespace {
// A large block lies on a mapping of its own, aligned and rounded up to the
// huge page and asked to be backed by huge pages: the kernel then fills it
// 2 MiB at a time instead of faulting in every 4 KiB page, which is most of
// the time of reading a large file. Its size stays the one asked for. The
// sanitizer build keeps every block exact, so that a read past its end is
// caught.
constexpr size_t CB_HUGE_PAGE = size_t{2} << 20;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool k_fExactBlocks = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool k_fExactBlocks = true;
#else
constexpr bool k_fExactBlocks = false;
#endif
#else
constexpr bool k_fExactBlocks = false;
#endif

std::atomic<bool> s_fHugeRefused{false};

// Transparent huge pages are offered when the system gives them to every
// mapping or to those that ask.
bool SystemOffersHugePages() {
  static const bool fOffered = [] {
    char sz[128] = {};
    const int fd = open("/sys/kernel/mm/transparent_hugepage/enabled", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t n = read(fd, sz, sizeof sz - 1);
    close(fd);
    return n > 0 && (std::strstr(sz, "[always]") != nullptr || std::strstr(sz, "[madvise]") != nullptr);
  }();
  return fOffered;
}

// A mapping of at least cb bytes on huge-page boundaries, asked for huge
// pages; nullptr when it cannot be had or the request is refused. The
// mapping is made one huge page longer and cut to the boundaries.
void* MapHugeBlock(size_t cb, size_t* pcbMapped) {
  const size_t cbMap = (cb + CB_HUGE_PAGE - 1) & ~(CB_HUGE_PAGE - 1);
  void* pvAll = mmap(nullptr, cbMap + CB_HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pvAll == MAP_FAILED) return nullptr;
  BYTE* pbAll = static_cast<BYTE*>(pvAll);
  const size_t cbHead = (CB_HUGE_PAGE - reinterpret_cast<uintptr_t>(pbAll) % CB_HUGE_PAGE) % CB_HUGE_PAGE;
  BYTE* pb = pbAll + cbHead;
  if (cbHead) munmap(pbAll, cbHead);
  if (cbHead < CB_HUGE_PAGE) munmap(pb + cbMap, CB_HUGE_PAGE - cbHead);
  if (s_fHugeRefused || madvise(pb, cbMap, MADV_HUGEPAGE) != 0) {
    munmap(pb, cbMap);
    return nullptr;
  }
  *pcbMapped = cbMap;
  return pb;
}

// A thread keeps the last large mapping it freed, up to CB_KEPT_MAX, for
// its next block: a worker of the batch reporter that reads one movie after
// another then fills the same pages again instead of the kernel clearing
// fresh ones, and maps and unmaps nothing (each of which makes the page
// faults of every other thread wait).
constexpr size_t CB_KEPT_MAX = 2 * CB_HUGE_PAGE;
struct KEPTMAPPING {
  void* pv = nullptr;
  size_t cb = 0;
  ~KEPTMAPPING() {
    if (pv) munmap(pv, cb);
  }
};
thread_local KEPTMAPPING t_kept;

// The thread's kept mapping when it holds cb bytes, taken from it.
void* TakeKeptMapping(size_t cb, size_t* pcbMapped) {
  if (t_kept.pv == nullptr || t_kept.cb < cb) return nullptr;
  void* pv = t_kept.pv;
  *pcbMapped = t_kept.cb;
  t_kept = KEPTMAPPING{};
  return pv;
}

struct GLOBALBLOCK {
  void* pv = nullptr;
  DWORD cb = 0;
  UINT cLock = 0;
  bool fUsed = false;
  size_t cbMapped = 0;  // the length of the block's own mapping; 0 for a block of the heap
};
std::mutex s_mtxGlobal;
std::vector<GLOBALBLOCK> s_rgBlocks(1);  // handle 0 is never given out

GLOBALBLOCK* BlockOf(HGLOBAL h) {
  if (h == 0 || h >= s_rgBlocks.size() || !s_rgBlocks[h].fUsed) return nullptr;
  return &s_rgBlocks[h];
}

void ReleaseBlockMemory(void* pv, size_t cbMapped) {
  if (cbMapped == 0) {
    std::free(pv);
  } else if (cbMapped <= CB_KEPT_MAX && t_kept.cb < cbMapped) {
    if (t_kept.pv) munmap(t_kept.pv, t_kept.cb);
    t_kept.pv = pv;
    t_kept.cb = cbMapped;
  } else {
    munmap(pv, cbMapped);
  }
}
}  // namespace

bool HugeBlocksOffered() { return !k_fExactBlocks && !s_fHugeRefused && SystemOffersHugePages(); }

void SetHugePagesRefused(bool fRefused) { s_fHugeRefused = fRefused; }

HGLOBAL GlobalAlloc(UINT uFlags, DWORD dwBytes) {
  // A new mapping is cleared already, a kept one is cleared when asked. A
  // block of 0 bytes still gets its own address, so that a lock of it is
  // not mistaken for a failure.
  size_t cbMapped = 0;
  void* pv = nullptr;
  if (HugeBlocksOffered()) {
    pv = TakeKeptMapping(dwBytes, &cbMapped);
    if (pv && (uFlags & GMEM_ZEROINIT)) std::memset(pv, 0, dwBytes);
    if (pv == nullptr && dwBytes >= CB_HUGE_BLOCK_MIN) pv = MapHugeBlock(dwBytes, &cbMapped);
  }
  if (pv == nullptr)
    pv = (uFlags & GMEM_ZEROINIT) ? std::calloc(dwBytes ? dwBytes : 1, 1) : std::malloc(dwBytes ? dwBytes : 1);
  if (pv == nullptr) return 0;
  std::lock_guard<std::mutex> lock(s_mtxGlobal);
  size_t h = 1;
  while (h < s_rgBlocks.size() && s_rgBlocks[h].fUsed) ++h;
  if (h > 0xFFFF) {
    ReleaseBlockMemory(pv, cbMapped);
    return 0;
  }
  if (h == s_rgBlocks.size()) s_rgBlocks.emplace_back();
  s_rgBlocks[h] = GLOBALBLOCK{pv, dwBytes, 0, true, cbMapped};
  return static_cast<HGLOBAL>(h);
}

LPVOID GlobalLock(HGLOBAL hMem) {
  std::lock_guard<std::mutex> lock(s_mtxGlobal);
  GLOBALBLOCK* pblk = BlockOf(hMem);
  if (pblk == nullptr) return nullptr;
  ++pblk->cLock;
  return pblk->pv;
}

BOOL GlobalUnlock(HGLOBAL hMem) {
  std::lock_guard<std::mutex> lock(s_mtxGlobal);
  GLOBALBLOCK* pblk = BlockOf(hMem);
  if (pblk == nullptr || pblk->cLock == 0) return FALSE;
  --pblk->cLock;
  return pblk->cLock != 0;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
  GLOBALBLOCK blk;
  {
    std::lock_guard<std::mutex> lock(s_mtxGlobal);
    GLOBALBLOCK* pblk = BlockOf(hMem);
    if (pblk == nullptr) return hMem;
    blk = *pblk;
    *pblk = GLOBALBLOCK{};
  }
  // A large mapping takes a while to go; the table is not held meanwhile.
  ReleaseBlockMemory(blk.pv, blk.cbMapped);
  return 0;
}

DWORD GlobalSize(HGLOBAL hMem) {
  std::lock_guard<std::mutex> lock(s_mtxGlobal);
  GLOBALBLOCK* pblk = BlockOf(hMem);
  return pblk ? pblk->cb : 0;
}

UINT GlobalLockCount(HGLOBAL hMem) {
  std::lock_guard<std::mutex> lock(s_mtxGlobal);
  GLOBALBLOCK* pblk = BlockOf(hMem);
  return pblk ? pblk->cLock : 0;
}

BOOL GlobalOnHugePages(HGLOBAL hMem) {
  std::lock_guard<std::mutex> lock(s_mtxGlobal);
  GLOBALBLOCK* pblk = BlockOf(hMem);
  return pblk != nullptr && pblk->cbMapped != 0;
}
