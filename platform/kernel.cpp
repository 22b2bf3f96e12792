// KERNEL services: files by handle, movable global memory and procedure
// instances.
#include "kernel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

HFILE _lclose(HFILE hf) {
  if (hf <= 0) return HFILE_ERROR;
  return close(hf) == 0 ? 0 : HFILE_ERROR;
}

// ---- movable global memory ------------------------------------------------------------------

namespace {
struct GLOBALBLOCK {
  void* pv = nullptr;
  DWORD cb = 0;
  UINT cLock = 0;
  bool fUsed = false;
};
std::mutex s_mtxGlobal;
std::vector<GLOBALBLOCK> s_rgBlocks(1);  // handle 0 is never given out

GLOBALBLOCK* BlockOf(HGLOBAL h) {
  if (h == 0 || h >= s_rgBlocks.size() || !s_rgBlocks[h].fUsed) return nullptr;
  return &s_rgBlocks[h];
}
}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, DWORD dwBytes) {
  // A block of 0 bytes still gets its own address, so that a lock of it is
  // not mistaken for a failure.
  void* pv = (uFlags & GMEM_ZEROINIT) ? std::calloc(dwBytes ? dwBytes : 1, 1) : std::malloc(dwBytes ? dwBytes : 1);
  if (pv == nullptr) return 0;
  std::lock_guard<std::mutex> lock(s_mtxGlobal);
  size_t h = 1;
  while (h < s_rgBlocks.size() && s_rgBlocks[h].fUsed) ++h;
  if (h > 0xFFFF) {
    std::free(pv);
    return 0;
  }
  if (h == s_rgBlocks.size()) s_rgBlocks.emplace_back();
  s_rgBlocks[h] = GLOBALBLOCK{pv, dwBytes, 0, true};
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
  std::lock_guard<std::mutex> lock(s_mtxGlobal);
  GLOBALBLOCK* pblk = BlockOf(hMem);
  if (pblk == nullptr) return hMem;
  std::free(pblk->pv);
  *pblk = GLOBALBLOCK{};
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
