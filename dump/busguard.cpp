// The guard of mapped files against SIGBUS. The guards are a fixed table of
// atomics, so that the handler finds the faulting mapping without a lock or
// an allocation; it calls only the system (mmap, sigaction).
#include "busguard.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>

namespace {
// One for every file that may be mapped at once; a file without a free
// guard is read whole instead.
constexpr size_t C_GUARDS = 1024;

struct GUARD {
  std::atomic<bool> fInUse{false};
  std::atomic<uintptr_t> uStart{0};  // 0 while no mapping is guarded
  std::atomic<size_t> cb{0};
  std::atomic<bool> fFaulted{false};
};
GUARD s_rgGuards[C_GUARDS];
struct sigaction s_saBefore;
uintptr_t s_cbPage = 4096;
std::once_flag s_onceInstalled;

// Zero pages from the faulting page to the end of its guarded mapping.
// The raw system call: a library's wrapper (a sanitizer's among them) may
// do more than a signal handler may.
bool ZeroRestOfMapping(uintptr_t uFault) {
  for (GUARD& g : s_rgGuards) {
    const uintptr_t uStart = g.uStart.load(std::memory_order_acquire);
    if (uStart == 0 || uFault < uStart) continue;
    const size_t cb = g.cb.load(std::memory_order_acquire);
    // The guard must not have changed hands between the two loads.
    if (uFault - uStart >= cb || g.uStart.load(std::memory_order_acquire) != uStart) continue;
    const uintptr_t uPage = uFault & ~(s_cbPage - 1);
    const long lMapped = syscall(SYS_mmap, uPage, uStart + cb - uPage, PROT_READ,
                                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (lMapped == -1) return false;
    g.fFaulted.store(true, std::memory_order_release);
    return true;
  }
  return false;
}

void OnBusError(int iSignal, siginfo_t* psi, void* pvContext) {
  const int iErrno = errno;
  if (ZeroRestOfMapping(reinterpret_cast<uintptr_t>(psi->si_addr))) {
    errno = iErrno;
    return;  // the read that faulted is made again, on a zero page
  }
  if ((s_saBefore.sa_flags & SA_SIGINFO) && s_saBefore.sa_sigaction) {
    s_saBefore.sa_sigaction(iSignal, psi, pvContext);
  } else if (!(s_saBefore.sa_flags & SA_SIGINFO) && s_saBefore.sa_handler != SIG_DFL &&
             s_saBefore.sa_handler != SIG_IGN) {
    s_saBefore.sa_handler(iSignal);
  } else {
    // The fault comes again once the handler returns, and ends the process.
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigaction(SIGBUS, &sa, nullptr);
  }
  errno = iErrno;
}

void InstallHandler() {
  s_cbPage = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  struct sigaction sa = {};
  sa.sa_sigaction = OnBusError;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGBUS, &sa, &s_saBefore);
}
}  // namespace

int GuardMapping(void* pv, size_t cb) {
  std::call_once(s_onceInstalled, InstallHandler);
  for (size_t i = 0; i < C_GUARDS; ++i) {
    GUARD& g = s_rgGuards[i];
    if (g.fInUse.exchange(true, std::memory_order_acquire)) continue;
    g.fFaulted.store(false, std::memory_order_relaxed);
    g.cb.store(cb, std::memory_order_release);
    g.uStart.store(reinterpret_cast<uintptr_t>(pv), std::memory_order_release);
    return static_cast<int>(i);
  }
  return -1;
}

bool MappingFaulted(int iGuard) { return s_rgGuards[iGuard].fFaulted.load(std::memory_order_acquire); }

void UnguardMapping(int iGuard) {
  GUARD& g = s_rgGuards[iGuard];
  g.uStart.store(0, std::memory_order_release);
  g.fInUse.store(false, std::memory_order_release);
}
