// KERNEL services: files by handle.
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
bool ReadAtHooked() { return s_pfnReadAtHook != nullptr; }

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
