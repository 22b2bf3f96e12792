// Paged images. They lie in slots of one region of the address space,
// reserved once and never mapped again (a mapping made or removed while
// the other workers run makes them wait, and its removal interrupts every
// core they run on). A slot is its head page, whose end holds the
// image's IMAGEPAGES, and room for an image of up to 4 GiB; the pages read
// into it stay for the next image in the slot, which reads over them, until
// the slot has held more than CB_SLOT_KEPT of them.
#include "dump/file/pageimage.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace {
constexpr size_t CB_HEAD = 4096;
constexpr size_t CB_HUGE_PAGE = size_t{2} << 20;
constexpr size_t CB_SLOT = (size_t{4} << 30) + CB_HUGE_PAGE;  // on huge-page boundaries
// The first bytes of a slot lie on small pages, so that a page read of a
// movie holds 4 KiB; past them, on huge pages where the system offers
// them, so that a large movie read everywhere costs a fault every 2 MiB
// rather than every 4 KiB.
constexpr size_t CB_SMALL_PAGES = size_t{8} << 20;
constexpr size_t C_SLOTS = 64;  // images open at once; a file that finds none free is read whole
constexpr DWORD C_RUN_PAGES = 64;  // read at once on a walk forward, at most: 64 KiB
constexpr uint64_t CB_SLOT_KEPT = uint64_t{8} << 20;
constexpr BYTE PAGE_READING = 1;  // a thread reads the page; 0: nobody has asked for it
constexpr DWORD CB_DENSE_WHOLE_MIN = DWORD{8} << 20;

std::atomic<DWORD> s_cbSmallest{CB_PAGED_MIN};
std::atomic<size_t> s_cPaged{0};
}  // namespace

struct PagedImage::STATE {
  BYTE* pbImage = nullptr;  // the slot's room for the image, after its head page
  IMAGEPAGES* pip = nullptr;
  std::vector<BYTE> rgbState;
  HFILE fh = HFILE_ERROR;
  DWORD cb = 0;
  long secModified = 0, nsecModified = 0;
  std::atomic<bool> fShort{false};
  std::atomic<bool> fCold{false};
  std::atomic<int> iErrno{0};
  std::atomic<uint64_t> cbRead{0};  // read into the slot since its pages were last given back
  uint64_t cbLargest = 0;           // the largest image in the slot since then

  // Reads pages ipFirst to ipEnd - 1, which this thread has claimed.
  void ReadRun(DWORD ipFirst, DWORD ipEnd) {
    const uint64_t off = uint64_t{ipFirst} * CB_IMAGE_PAGE;
    const size_t cbRun = static_cast<size_t>(std::min<uint64_t>(uint64_t{ipEnd} * CB_IMAGE_PAGE, cb) - off);
    // Once a read had to wait for the disk, the file is cold: the check
    // has the pages it will read next read ahead, and every read waits.
    int64_t n = fCold ? -2 : ReadFileAtIfCached(fh, off, pbImage + off, cbRun);
    if (n == -2) {
      fCold = true;
      n = ReadFileAt(fh, off, pbImage + off, cbRun);
    }
    if (n < 0) {
      int iNone = 0;
      iErrno.compare_exchange_strong(iNone, errno ? errno : EIO);
      n = 0;
    }
    if (static_cast<size_t>(n) < cbRun) {
      std::memset(pbImage + off + n, 0, cbRun - static_cast<size_t>(n));
      fShort = true;
    }
    cbRead += cbRun;
  }
};

namespace {
struct REGION {
  std::mutex mtx;
  BYTE* pb = nullptr;
  std::vector<PagedImage::STATE> rgSlots;
  std::vector<PagedImage::STATE*> rgpFree;
};
REGION s_region;

// Reads the pages of offFirst to offEnd - 1 that no thread has read yet,
// and waits for those that another thread is reading.
void ReadPages(IMAGEPAGES* pip, DWORD offFirst, DWORD offEnd) {
  PagedImage::STATE* ps = static_cast<PagedImage::STATE*>(pip->pvOwner);
  BYTE* rgb = ps->rgbState.data();
  const DWORD cPages = static_cast<DWORD>(ps->rgbState.size());
  const DWORD ipEnd = (offEnd - 1) / CB_IMAGE_PAGE + 1;
  for (DWORD ip = offFirst / CB_IMAGE_PAGE; ip < ipEnd;) {
    BYTE bState = __atomic_load_n(rgb + ip, __ATOMIC_ACQUIRE);
    if (bState == IMAGEPAGE_PRESENT) {
      ++ip;
      continue;
    }
    if (bState == 0 &&
        __atomic_compare_exchange_n(rgb + ip, &bState, PAGE_READING, false, __ATOMIC_ACQUIRE, __ATOMIC_ACQUIRE)) {
      // Claimed, with the pages after it that the bytes asked for reach and
      // that nobody has claimed; a walk forward reads on past them, as many
      // pages as it has read in a row before this one (up to C_RUN_PAGES).
      DWORD cBefore = 0;
      while (cBefore < C_RUN_PAGES && cBefore < ip &&
             __atomic_load_n(rgb + ip - cBefore - 1, __ATOMIC_RELAXED) == IMAGEPAGE_PRESENT)
        ++cBefore;
      const DWORD ipLimit = std::min(cPages, std::max(ipEnd, ip + std::max<DWORD>(cBefore, 1)));
      DWORD ipRunEnd = ip + 1;
      for (BYTE bFree = 0; ipRunEnd < ipLimit; ++ipRunEnd, bFree = 0)
        if (!__atomic_compare_exchange_n(rgb + ipRunEnd, &bFree, PAGE_READING, false, __ATOMIC_ACQUIRE,
                                         __ATOMIC_RELAXED))
          break;
      ps->ReadRun(ip, ipRunEnd);
      for (DWORD k = ip; k < ipRunEnd; ++k) __atomic_store_n(rgb + k, IMAGEPAGE_PRESENT, __ATOMIC_RELEASE);
      ip = ipRunEnd;
      continue;
    }
    // Another thread reads it.
    while (__atomic_load_n(rgb + ip, __ATOMIC_ACQUIRE) != IMAGEPAGE_PRESENT) sched_yield();
    ++ip;
  }
}

// On a cold file, has the system read the page of off ahead, unless it is
// read already.
void PrefetchPage(IMAGEPAGES* pip, DWORD off) {
  PagedImage::STATE* ps = static_cast<PagedImage::STATE*>(pip->pvOwner);
  if (!ps->fCold.load(std::memory_order_relaxed) ||
      __atomic_load_n(ps->rgbState.data() + off / CB_IMAGE_PAGE, __ATOMIC_RELAXED) != 0)
    return;
  ReadFileAhead(ps->fh, off / CB_IMAGE_PAGE * uint64_t{CB_IMAGE_PAGE}, CB_IMAGE_PAGE);
}

// A free slot, the region reserved at the first call that can have it; null
// when none is free or the system gives no room for the region.
PagedImage::STATE* TakeSlot() {
  std::lock_guard<std::mutex> lock(s_region.mtx);
  if (s_region.pb == nullptr) {
    // Room that is never touched costs nothing: reserved without a promise
    // of memory, one huge page longer and cut to its boundaries.
    const size_t cbRegion = C_SLOTS * CB_SLOT;
    void* pv = mmap(nullptr, cbRegion + CB_HUGE_PAGE, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (pv == MAP_FAILED) return nullptr;
    BYTE* pbAll = static_cast<BYTE*>(pv);
    const size_t cbHead = (CB_HUGE_PAGE - reinterpret_cast<uintptr_t>(pbAll) % CB_HUGE_PAGE) % CB_HUGE_PAGE;
    if (cbHead) munmap(pbAll, cbHead);
    if (cbHead < CB_HUGE_PAGE) munmap(pbAll + cbHead + cbRegion, CB_HUGE_PAGE - cbHead);
    s_region.pb = pbAll + cbHead;
    madvise(s_region.pb, cbRegion, MADV_NOHUGEPAGE);
    for (size_t i = 0; i < C_SLOTS; ++i)
      madvise(s_region.pb + i * CB_SLOT + CB_SMALL_PAGES, CB_SLOT - CB_SMALL_PAGES, MADV_HUGEPAGE);
    s_region.rgSlots = std::vector<PagedImage::STATE>(C_SLOTS);
    for (size_t i = C_SLOTS; i-- > 0;) {
      PagedImage::STATE& st = s_region.rgSlots[i];
      st.pbImage = s_region.pb + i * CB_SLOT + CB_HEAD;
      st.pip = reinterpret_cast<IMAGEPAGES*>(st.pbImage) - 1;
      s_region.rgpFree.push_back(&st);
    }
    g_uPagedImages.store(reinterpret_cast<uintptr_t>(s_region.pb), std::memory_order_relaxed);
    g_cbPagedImages.store(C_SLOTS * CB_SLOT, std::memory_order_release);
  }
  if (s_region.rgpFree.empty()) return nullptr;
  PagedImage::STATE* ps = s_region.rgpFree.back();
  s_region.rgpFree.pop_back();
  return ps;
}

void GiveSlot(PagedImage::STATE* ps) {
  std::lock_guard<std::mutex> lock(s_region.mtx);
  s_region.rgpFree.push_back(ps);
}


// A large movie whose table of contents (the size of the chunk at offset
// 12) lists a chunk for every 4 KiB of it or less: its check alone reads
// it nearly everywhere, and read whole, in parts on huge pages, it costs
// less than page by page into fresh memory.
bool IsLargeAndDense(HFILE fh, DWORD dwfSize) {
  BYTE rgb[4];
  if (dwfSize < CB_DENSE_WHOLE_MIN || ReadFileAt(fh, 16, rgb, sizeof rgb) != sizeof rgb) return false;
  const uint64_t cbTable = rgb[0] | (rgb[1] << 8) | (rgb[2] << 16) | (uint64_t{rgb[3]} << 24);
  return cbTable / CB_ENTRY * 4096 >= dwfSize;
}
}  // namespace

DWORD SmallestPaged() { return s_cbSmallest; }
void SetSmallestPaged(DWORD cb) { s_cbSmallest = cb ? cb : CB_PAGED_MIN; }
size_t FilesPaged() { return s_cPaged; }

bool PagedImage::Open(HFILE fh, DWORD dwfSize) {
  struct stat st;
  if (m_pstate || dwfSize == 0 || fstat(fh, &st) != 0 || static_cast<uint64_t>(st.st_size) != dwfSize) return false;
  if (IsLargeAndDense(fh, dwfSize)) return false;
  STATE* ps = TakeSlot();
  if (ps == nullptr) return false;
  ps->rgbState.assign(static_cast<size_t>((uint64_t{dwfSize} + CB_IMAGE_PAGE - 1) / CB_IMAGE_PAGE), 0);
  *ps->pip = IMAGEPAGES{ps->rgbState.data(), ReadPages, PrefetchPage, ps};
  ps->fh = fh;
  ps->cb = dwfSize;
  ps->secModified = st.st_mtim.tv_sec;
  ps->nsecModified = st.st_mtim.tv_nsec;
  ps->fShort = false;
  ps->fCold = false;
  ps->iErrno = 0;
  ps->cbLargest = std::max<uint64_t>(ps->cbLargest, dwfSize);
  // The pages are read where the reports jump to: none around them ahead.
  posix_fadvise(fh, 0, 0, POSIX_FADV_RANDOM);
  m_pstate = ps;
  ++s_cPaged;
  return true;
}

HPBYTE PagedImage::Image() const { return m_pstate ? HpImage(m_pstate->pbImage, m_pstate->cb) : HpImage(nullptr, 0); }

bool PagedImage::Changed() const {
  if (m_pstate == nullptr) return false;
  if (m_pstate->fShort || m_pstate->iErrno) return true;
  struct stat st;
  return fstat(m_pstate->fh, &st) != 0 || static_cast<uint64_t>(st.st_size) != m_pstate->cb ||
         st.st_mtim.tv_sec != m_pstate->secModified || st.st_mtim.tv_nsec != m_pstate->nsecModified;
}

int PagedImage::ReadError() const { return m_pstate ? m_pstate->iErrno.load() : 0; }

void PagedImage::Release() {
  STATE* ps = m_pstate;
  if (ps == nullptr) return;
  _lclose(ps->fh);
  ps->fh = HFILE_ERROR;
  // The slot holds at most the pages read into it and at most its largest
  // image; past CB_SLOT_KEPT they go back to the system.
  if (std::min(ps->cbRead.load(), ps->cbLargest) > CB_SLOT_KEPT) {
    madvise(ps->pbImage, static_cast<size_t>(ps->cbLargest), MADV_DONTNEED);
    ps->cbRead = 0;
    ps->cbLargest = 0;
  }
  GiveSlot(ps);
  m_pstate = nullptr;
}
