// File images read through a mapping.
#include "mapimage.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "busguard.h"

namespace {
// Maps an open file read-only and keeps the size and modification time it had, so that Changed can
// tell afterwards whether the bytes read still stand for that file. Map owns the handle only once
// it succeeds, and Release gives back guard, mapping and handle together. The smallest size and
// the count of mappings are shared by the whole process, hence atomic.
std::atomic<DWORD> s_cbSmallest{CB_MAP_MIN};
std::atomic<size_t> s_cMapped{0};

bool SameFile(const struct stat& st, DWORD cb, long sec, long nsec) {
  return static_cast<uint64_t>(st.st_size) == cb && st.st_mtim.tv_sec == sec && st.st_mtim.tv_nsec == nsec;
}
}  // namespace

DWORD SmallestMapped() { return s_cbSmallest; }
void SetSmallestMapped(DWORD cb) { s_cbSmallest = cb ? cb : CB_MAP_MIN; }
size_t FilesMapped() { return s_cMapped; }

bool MappedImage::Map(HFILE fh, DWORD dwfSize) {
  struct stat st;
  if (m_pv || dwfSize == 0 || fstat(fh, &st) != 0 || static_cast<uint64_t>(st.st_size) != dwfSize) return false;
  const size_t cbPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Rounded up to whole pages: with pages of 4096 bytes, 70000 becomes 73728.
  const size_t cbMapped = (size_t{dwfSize} + cbPage - 1) & ~(cbPage - 1);
  void* pv = mmap(nullptr, cbMapped, PROT_READ, MAP_PRIVATE, fh, 0);
  if (pv == MAP_FAILED) return false;
  const int iGuard = GuardMapping(pv, cbMapped);
  if (iGuard < 0) {
    munmap(pv, cbMapped);
    return false;
  }
  // The reports jump from chunk to chunk: the pages around a touched one
  // are not read ahead, so that a cold file costs only the pages touched.
  madvise(pv, cbMapped, MADV_RANDOM);
  m_pv = pv;
  m_cb = dwfSize;
  m_cbMapped = cbMapped;
  m_fh = fh;
  m_iGuard = iGuard;
  m_secModified = st.st_mtim.tv_sec;
  m_nsecModified = st.st_mtim.tv_nsec;
  s_cMapped.fetch_add(1, std::memory_order_relaxed);
  return true;
}

bool MappedImage::Changed() const {
  if (m_pv == nullptr) return false;
  // A fault counts even when size and time still match.
  if (MappingFaulted(m_iGuard)) return true;
  struct stat st;
  return fstat(m_fh, &st) != 0 || !SameFile(st, m_cb, m_secModified, m_nsecModified);
}

void MappedImage::Release() {
  if (m_pv == nullptr) return;
  // The guard goes first, since after munmap the addresses may belong to another mapping.
  UnguardMapping(m_iGuard);
  munmap(m_pv, m_cbMapped);
  _lclose(m_fh);
  m_pv = nullptr;
  m_fh = HFILE_ERROR;
  m_iGuard = -1;
}
