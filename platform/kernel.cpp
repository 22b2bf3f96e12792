// KERNEL services: files by handle, movable global memory and procedure
// instances.
#include "kernel.h"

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

#include "text.h"

// ---- files -------------------------------------------------------------------------------

namespace {
LREADHOOK s_pfnLreadHook = nullptr;
LOPENHOOK s_pfnLopenHook = nullptr;
}  // namespace

void SetLreadHook(LREADHOOK pfn) { s_pfnLreadHook = pfn; }

void SetLopenHook(LOPENHOOK pfn) { s_pfnLopenHook = pfn; }

// Opens a name as the program holds it (Windows-1252) under its disk name.
// Only regular files open: a directory, FIFO or device would block or read
// without end, so it fails at once. O_NONBLOCK keeps the open itself from
// waiting on a FIFO.
HFILE _lopen(LPCSTR lpPathName, int iReadWrite) {
  if (lpPathName == nullptr || iReadWrite != READ) return HFILE_ERROR;
  if (s_pfnLopenHook) s_pfnLopenHook(lpPathName);
  const std::string strDisk = ProgramToDiskName(lpPathName);
  return OpenDiskFile(strDisk.c_str());
}

HFILE OpenDiskFile(const char* pszDiskPath) {
  if (pszDiskPath == nullptr) return HFILE_ERROR;
  int fd;
  do {
    fd = open(pszDiskPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return HFILE_ERROR;
  // Handle 0 means "no file" to the callers, and 1 and 2 are the standard
  // output and error: a file never takes them, even when they were closed.
  if (fd < 3) {
    const int fdHigh = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    if (fdHigh < 0) return HFILE_ERROR;
    fd = fdHigh;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fd > 0x7FFF) {
    close(fd);
    return HFILE_ERROR;
  }
  const int fl = fcntl(fd, F_GETFL);
  if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return static_cast<HFILE>(fd);
}

LONG _llseek(HFILE hf, LONG lOffset, int iOrigin) {
  if (hf <= 0 || iOrigin < 0 || iOrigin > 2) return -1;
  static constexpr int rgWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  const off_t pos = lseek(hf, lOffset, rgWhence[iOrigin]);
  // A position that a 32-bit size cannot hold is a failure, never a size.
  if (pos < 0 || pos >= 0xFFFFFFFFLL) return -1;
  return static_cast<LONG>(static_cast<DWORD>(pos));
}

UINT _lread(HFILE hf, LPVOID lpBuffer, UINT cb) {
  if (s_pfnLreadHook) return s_pfnLreadHook(hf, lpBuffer, cb);
  if (hf <= 0 || (lpBuffer == nullptr && cb != 0)) return LREAD_ERROR;
  ssize_t n;
  do {
    n = read(hf, lpBuffer, cb);
  } while (n < 0 && errno == EINTR);
  return n < 0 ? LREAD_ERROR : static_cast<UINT>(n);
}

namespace {
READATHOOK s_pfnReadAtHook = nullptr;
}  // namespace

void SetReadAtHook(READATHOOK pfn) { s_pfnReadAtHook = pfn; }

namespace {
// Reads cb bytes at off, or fewer at the end of the file; the bytes read or -1.
int64_t PreadAll(HFILE hf, uint64_t off, BYTE* pb, size_t cb) {
  size_t cbDone = 0;
  while (cbDone < cb) {
    const ssize_t n = pread(hf, pb + cbDone, cb - cbDone, static_cast<off_t>(off + cbDone));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;  // the end of the file
    cbDone += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(cbDone);
}

// A large span of a sparse file: the data is read, and the holes, which
// read as zeros, are cleared here instead of the system filling and
// copying a page of zeros for every page of the hole. Gives -2 when the
// file system cannot tell its holes.
constexpr size_t CB_HOLES_MIN = size_t{2} << 20;

int64_t ReadSkippingHoles(HFILE hf, uint64_t off, BYTE* pb, size_t cb) {
  struct stat st;
  if (fstat(hf, &st) != 0) return -1;
  const uint64_t cbFile = static_cast<uint64_t>(st.st_size);
  if (off >= cbFile) return 0;
  const uint64_t offEnd = std::min<uint64_t>(off + cb, cbFile);
  for (uint64_t offNow = off; offNow < offEnd;) {
    off_t offData = lseek(hf, static_cast<off_t>(offNow), SEEK_DATA);
    if (offData < 0 && errno == ENXIO) offData = static_cast<off_t>(cbFile);  // a hole to the end
    if (offData < 0) return offNow == off ? -2 : -1;
    const uint64_t offDataStart = std::min<uint64_t>(static_cast<uint64_t>(offData), offEnd);
    std::memset(pb + (offNow - off), 0, offDataStart - offNow);
    if (offDataStart == offEnd) break;
    const off_t offHole = lseek(hf, offData, SEEK_HOLE);
    if (offHole < 0) return -1;
    const uint64_t offDataEnd = std::min<uint64_t>(static_cast<uint64_t>(offHole), offEnd);
    const int64_t n = PreadAll(hf, offDataStart, pb + (offDataStart - off), offDataEnd - offDataStart);
    if (n < 0) return -1;
    if (static_cast<uint64_t>(n) < offDataEnd - offDataStart) return static_cast<int64_t>(offDataStart - off) + n;
    offNow = offDataEnd;
  }
  return static_cast<int64_t>(offEnd - off);
}
}  // namespace

int64_t ReadFileAt(HFILE hf, uint64_t off, void* pv, size_t cb) {
  if (s_pfnReadAtHook) return s_pfnReadAtHook(hf, off, pv, cb);
  if (hf <= 0 || (pv == nullptr && cb != 0)) return -1;
  BYTE* pb = static_cast<BYTE*>(pv);
  if (cb >= CB_HOLES_MIN) {
    const int64_t n = ReadSkippingHoles(hf, off, pb, cb);
    if (n != -2) return n;
  }
  return PreadAll(hf, off, pb, cb);
}

int64_t ReadFileAtIfCached(HFILE hf, uint64_t off, void* pv, size_t cb) {
  if (s_pfnReadAtHook) return s_pfnReadAtHook(hf, off, pv, cb);
  if (hf <= 0 || (pv == nullptr && cb != 0)) return -1;
  iovec iov{pv, cb};
  ssize_t n;
  do {
    n = preadv2(hf, &iov, 1, static_cast<off_t>(off), RWF_NOWAIT);
  } while (n < 0 && errno == EINTR);
  // Fewer bytes than asked: the end of the file or the rest not in the
  // cache, which a read that waits tells apart.
  if (n >= 0 && static_cast<size_t>(n) == cb) return n;
  return n >= 0 || errno == EAGAIN || errno == EOPNOTSUPP ? -2 : -1;
}

void ReadFileAhead(HFILE hf, uint64_t off, size_t cb) {
  if (hf > 0) posix_fadvise(hf, static_cast<off_t>(off), static_cast<off_t>(cb), POSIX_FADV_WILLNEED);
}

HFILE _lclose(HFILE hf) {
  if (hf <= 0) return HFILE_ERROR;
  return close(hf) == 0 ? 0 : HFILE_ERROR;
}

// ---- movable global memory ------------------------------------------------------------------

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

// ---- procedure instances ------------------------------------------------------------------

namespace {
int s_cProcInstances = 0;
}  // namespace

FARPROC MakeProcInstance(FARPROC lpProc, HINSTANCE hInstance) {
  if (lpProc == nullptr) return nullptr;
  ++s_cProcInstances;
  return lpProc;
}

void FreeProcInstance(FARPROC lpProc) {
  if (lpProc != nullptr && s_cProcInstances > 0) --s_cProcInstances;
}

int ProcInstanceCount() { return s_cProcInstances; }
