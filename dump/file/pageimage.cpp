// Paged images. They lie in slots of one region of the address space,
// reserved once and mapped again only for a large dense movie, below (a
// mapping made or removed while the other workers run makes them wait, and
// its removal interrupts every core they run on). A slot is its head
// page, whose end holds the image's IMAGEPAGES, and room for an image of
// up to 4 GiB; the pages read into it stay for the next image in the
// slot, which reads over them, until the slot has held more than
// CB_SLOT_KEPT of them.
//
// A large movie whose table lists a chunk for every 4 KiB of it or less is
// read nearly everywhere by its check alone: its file is mapped into the
// slot instead, read-only, so that its bytes are never copied (the system's
// cache pages are the image). Smaller ones are paged: a mapping made and
// removed for each of them, while the other workers fault their pages in,
// costs more than the copy. A mapped page past a new end of the file
// raises SIGBUS; the handler puts a page of zeros in its place and marks the
// image short, so that the check and the reports go on and Changed tells.
#include "dump/file/pageimage.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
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
constexpr size_t C_SLOTS = 64;     // images open at once; a file that finds none free is read whole
constexpr DWORD C_RUN_PAGES = 64;  // read at once on a walk forward, at most: 64 KiB
constexpr uint64_t CB_SLOT_KEPT = uint64_t{8} << 20;
constexpr BYTE PAGE_READING = 1;  // a thread reads the page; 0: nobody has asked for it
constexpr size_t CB_SYSTEM_PAGE = 4096;

std::atomic<DWORD> s_cbSmallest{CB_PAGED_MIN};
std::atomic<DWORD> s_cbSmallestMapped{CB_MAPPED_MIN};
std::atomic<size_t> s_cPaged{0};
std::atomic<size_t> s_cMapped{0};

// Has the system give the run's fresh pages memory before a read fills
// them: a fault taken here, in the program, locks only the slot's part of
// the address space, while one taken by the system as it copies a read
// into a page locks all of it and waits for (and makes wait) every worker
// that maps, unmaps or protects memory, such as a thread being made. One
// byte of each system page, in the run that this thread has claimed.
void TouchRun(BYTE* pb, size_t cb) {
  for (uintptr_t u = reinterpret_cast<uintptr_t>(pb), uEnd = u + cb; u < uEnd;
       u = (u / CB_SYSTEM_PAGE + 1) * CB_SYSTEM_PAGE)
    *reinterpret_cast<volatile BYTE*>(u) = 0;
}
}  // namespace

struct PagedImage::STATE {
  BYTE* pbImage = nullptr;  // the slot's room for the image, after its head page
  IMAGEPAGES* pip = nullptr;
  std::vector<BYTE> rgbState;
  HFILE fh = HFILE_ERROR;
  DWORD cb = 0;
  bool fMapped = false;  // the file is mapped into the slot rather than read into it
  bool fHugeAdvised = false;  // the slot's room past CB_SMALL_PAGES is on huge pages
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
    TouchRun(pbImage + off, cbRun);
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

// Advises the pages of bytes offFirst to offEnd - 1 of a slot: small pages
// up to CB_SMALL_PAGES, huge pages past them.
void AdviseSlot(BYTE* pbSlot, size_t offFirst, size_t offEnd) {
  if (offFirst < CB_SMALL_PAGES)
    madvise(pbSlot + offFirst, std::min(offEnd, CB_SMALL_PAGES) - offFirst, MADV_NOHUGEPAGE);
  if (offEnd > CB_SMALL_PAGES) {
    const size_t off = std::max(offFirst, CB_SMALL_PAGES);
    madvise(pbSlot + off, offEnd - off, MADV_HUGEPAGE);
  }
}

struct sigaction s_saBusBefore;

// A mapped page past the end of a file that shrank: a page of zeros in its
// place, and the image is short. A fault anywhere else goes to the action
// there was before.
void OnBusError(int iSig, siginfo_t* psi, void* pvContext) {
  const uintptr_t u = reinterpret_cast<uintptr_t>(psi->si_addr);
  const uintptr_t uRegion = g_uPagedImages.load(std::memory_order_relaxed);
  if (u - uRegion < g_cbPagedImages.load(std::memory_order_acquire)) {
    void* pvPage = reinterpret_cast<void*>(u / CB_SYSTEM_PAGE * CB_SYSTEM_PAGE);
    if (mmap(pvPage, CB_SYSTEM_PAGE, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
      s_region.rgSlots[(u - uRegion) / CB_SLOT].fShort.store(true);
      return;
    }
  }
  if ((s_saBusBefore.sa_flags & SA_SIGINFO) && s_saBusBefore.sa_sigaction) {
    s_saBusBefore.sa_sigaction(iSig, psi, pvContext);
  } else if (s_saBusBefore.sa_handler != SIG_DFL && s_saBusBefore.sa_handler != SIG_IGN) {
    s_saBusBefore.sa_handler(iSig);
  } else {
    signal(SIGBUS, SIG_DFL);  // the fault comes again on return and ends the run
  }
}

// The bytes of a mapping of an image of cb bytes.
size_t MappedBytes(DWORD cb) { return (size_t{cb} + CB_SYSTEM_PAGE - 1) / CB_SYSTEM_PAGE * CB_SYSTEM_PAGE; }

// Gives the slot's room for the image back as it was reserved, in place of
// the file mapped there; false when the system cannot.
bool UnmapFile(PagedImage::STATE* ps) {
  const size_t cbMap = MappedBytes(ps->cb);
  if (mmap(ps->pbImage, cbMap, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1,
           0) == MAP_FAILED)
    return false;
  AdviseSlot(ps->pbImage - CB_HEAD, CB_HEAD, CB_HEAD + cbMap);
  ps->fMapped = false;
  return true;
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
    // All on small pages at first, in one call: the room past
    // CB_SMALL_PAGES of a slot goes on huge pages when an image first
    // reaches it (Open), so that a run of movies smaller than that splits
    // the region no further while the workers wait for their first slot.
    madvise(s_region.pb, C_SLOTS * CB_SLOT, MADV_NOHUGEPAGE);
    s_region.rgSlots = std::vector<PagedImage::STATE>(C_SLOTS);
    for (size_t i = C_SLOTS; i-- > 0;) {
      PagedImage::STATE& st = s_region.rgSlots[i];
      st.pbImage = s_region.pb + i * CB_SLOT + CB_HEAD;
      st.pip = reinterpret_cast<IMAGEPAGES*>(st.pbImage) - 1;
      s_region.rgpFree.push_back(&st);
    }
    g_uPagedImages.store(reinterpret_cast<uintptr_t>(s_region.pb), std::memory_order_relaxed);
    g_cbPagedImages.store(C_SLOTS * CB_SLOT, std::memory_order_release);
    struct sigaction sa {};
    sa.sa_sigaction = OnBusError;
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGBUS, &sa, &s_saBusBefore);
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
// it nearly everywhere, and mapped it costs less than copied page by page.
bool IsLargeAndDense(HFILE fh, DWORD dwfSize) {
  BYTE rgb[4];
  if (dwfSize < s_cbSmallestMapped || ReadFileAt(fh, 16, rgb, sizeof rgb) != sizeof rgb) return false;
  const uint64_t cbTable = rgb[0] | (rgb[1] << 8) | (rgb[2] << 16) | (uint64_t{rgb[3]} << 24);
  return cbTable / CB_ENTRY * 4096 >= dwfSize;
}
}  // namespace

DWORD SmallestPaged() { return s_cbSmallest; }
void SetSmallestPaged(DWORD cb) { s_cbSmallest = cb ? cb : CB_PAGED_MIN; }
void SetSmallestMapped(DWORD cb) { s_cbSmallestMapped = cb ? cb : CB_MAPPED_MIN; }
size_t FilesPaged() { return s_cPaged; }
size_t FilesMapped() { return s_cMapped; }

bool PagedImage::Open(HFILE fh, DWORD dwfSize) {
  struct stat st;
  if (m_pstate || dwfSize == 0 || fstat(fh, &st) != 0 || static_cast<uint64_t>(st.st_size) != dwfSize) return false;
  STATE* ps = TakeSlot();
  if (ps == nullptr) return false;
  ps->cb = dwfSize;
  ps->fShort = false;
  // Mapped (never while a test reads the file through its hook), its pages
  // all hold the file's bytes from the start.
  BYTE bState = 0;
  if (!ReadAtHooked() && IsLargeAndDense(fh, dwfSize)) {
    ps->fMapped = mmap(ps->pbImage, MappedBytes(dwfSize), PROT_READ, MAP_SHARED | MAP_FIXED, fh, 0) != MAP_FAILED;
    if (!ps->fMapped && !UnmapFile(ps)) return false;  // the slot is lost
    if (ps->fMapped) {
      ++s_cMapped;
      bState = IMAGEPAGE_PRESENT;
      ps->cbRead = 0;  // the pages kept in the slot are gone
      ps->cbLargest = 0;
    }
  }
  ps->rgbState.assign(static_cast<size_t>((uint64_t{dwfSize} + CB_IMAGE_PAGE - 1) / CB_IMAGE_PAGE), bState);
  *ps->pip = IMAGEPAGES{ps->rgbState.data(), ReadPages, PrefetchPage, ps};
  ps->fh = fh;
  ps->secModified = st.st_mtim.tv_sec;
  ps->nsecModified = st.st_mtim.tv_nsec;
  ps->fCold = false;
  ps->iErrno = 0;
  if (!ps->fMapped) {
    if (!ps->fHugeAdvised && CB_HEAD + dwfSize > CB_SMALL_PAGES) {
      AdviseSlot(ps->pbImage - CB_HEAD, CB_SMALL_PAGES, CB_SLOT);
      ps->fHugeAdvised = true;
    }
    ps->cbLargest = std::max<uint64_t>(ps->cbLargest, dwfSize);
    // The pages are read where the reports jump to: none around them ahead.
    posix_fadvise(fh, 0, 0, POSIX_FADV_RANDOM);
  }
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
  m_pstate = nullptr;
  if (ps->fMapped && !UnmapFile(ps)) return;  // the slot is lost
  // The slot holds at most the pages read into it and at most its largest
  // image; past CB_SLOT_KEPT they go back to the system.
  if (std::min(ps->cbRead.load(), ps->cbLargest) > CB_SLOT_KEPT) {
    madvise(ps->pbImage, static_cast<size_t>(ps->cbLargest), MADV_DONTNEED);
    ps->cbRead = 0;
    ps->cbLargest = 0;
  }
  GiveSlot(ps);
}
