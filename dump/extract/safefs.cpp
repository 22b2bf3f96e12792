// Folders and files made by handle, files written under a temporary name.
#include "dump/extract/safefs.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace {
constexpr int O_FOLDER = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;
constexpr std::string_view SV_TEMP_START = ".zorvi-";
constexpr std::string_view SV_TEMP_END = ".tmp";
std::atomic<uint64_t> g_cTemp{0};  // numbers the temporary names of a process
const std::string g_strTempPrefix = std::string(SV_TEMP_START) + std::to_string(getpid()) + "-";

// The temporary files being written, for the handler of an interrupting
// signal, which may only read what it finds whole: a slot is filled while
// it is FILLING and read only while it is ACTIVE; the handler takes a slot
// from ACTIVE to REMOVING, so that no thread fills it again under it.
// Writers beyond the table's size are not interrupted cleanly; the next
// run that writes into the folder removes what they leave.
enum : int { SLOT_FREE, SLOT_FILLING, SLOT_ACTIVE, SLOT_REMOVING };
struct TEMPSLOT {
  std::atomic<int> state{SLOT_FREE};
  int fdDir = -1;
  char szName[48] = {};  // ".zorvi-" PID "-" N ".tmp": at most 42 characters and the NUL
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");
std::array<TEMPSLOT, 1024> g_rgTempSlots;

int ClaimTempSlot(int fdDir, const std::string& strTemp) {
  if (strTemp.size() >= sizeof(TEMPSLOT::szName)) return -1;
  for (size_t i = 0; i < g_rgTempSlots.size(); ++i) {
    TEMPSLOT& slot = g_rgTempSlots[i];
    int iFree = SLOT_FREE;
    if (!slot.state.compare_exchange_strong(iFree, SLOT_FILLING, std::memory_order_acquire)) continue;
    slot.fdDir = fdDir;
    std::memcpy(slot.szName, strTemp.c_str(), strTemp.size() + 1);
    slot.state.store(SLOT_ACTIVE, std::memory_order_release);
    return static_cast<int>(i);
  }
  return -1;
}

void ReleaseTempSlot(int* piSlot) {
  if (*piSlot < 0) return;
  // A slot the handler has taken stays taken: the process is ending.
  int iActive = SLOT_ACTIVE;
  g_rgTempSlots[static_cast<size_t>(*piSlot)].state.compare_exchange_strong(iActive, SLOT_FREE,
                                                                            std::memory_order_release);
  *piSlot = -1;
}

// The movies extracted whole; below 0 while nothing is extracted.
std::atomic<int64_t> g_cWholeMovies{-1};
static_assert(std::atomic<int64_t>::is_always_lock_free, "the signal handler reads the count");

// What an interrupted extraction says, made of calls a signal handler may make.
void SayWholeMovies() {
  const int64_t c = g_cWholeMovies.load();
  if (c < 0) return;
  char rgchDigits[24];
  size_t cch = 0;
  for (uint64_t n = static_cast<uint64_t>(c); cch == 0 || n != 0; n /= 10)
    rgchDigits[cch++] = static_cast<char>('0' + n % 10);
  char rgch[200];
  size_t cb = 0;
  const auto put = [&](std::string_view sv) {
    for (const char ch : sv) rgch[cb++] = ch;
  };
  put("zorvi-dump: interrupted: ");
  while (cch) rgch[cb++] = rgchDigits[--cch];
  put(c == 1 ? " movie is" : " movies are");
  put(" extracted whole; the same command run again completes the rest\n");
  [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, rgch, cb);
}

extern "C" void RemoveTemporariesAndEnd(int iSignal) {
  for (TEMPSLOT& slot : g_rgTempSlots) {
    int iActive = SLOT_ACTIVE;
    if (slot.state.compare_exchange_strong(iActive, SLOT_REMOVING, std::memory_order_acquire))
      unlinkat(slot.fdDir, slot.szName, 0);
  }
  SayWholeMovies();
  // The signal is blocked while its handler runs: it ends the process by
  // its default action as soon as the handler returns.
  signal(iSignal, SIG_DFL);
  raise(iSignal);
}

// The digits at the start of *psv, taken off; false when there are none.
bool TakeDigits(std::string_view* psv, std::string_view* pDigits) {
  size_t n = 0;
  while (n < psv->size() && (*psv)[n] >= '0' && (*psv)[n] <= '9') ++n;
  *pDigits = psv->substr(0, n);
  psv->remove_prefix(n);
  return n > 0;
}

int MakeAndOpen(int fdParent, const char* pszName, int flags, FolderHandle* pfolder) {
  if (mkdirat(fdParent, pszName, 0777) != 0 && errno != EEXIST) return errno;
  const int fd = openat(fdParent, pszName, flags);
  if (fd < 0) return errno;
  *pfolder = FolderHandle(fd);
  return 0;
}
}  // namespace

FolderHandle& FolderHandle::operator=(FolderHandle&& o) noexcept {
  if (this != &o) {
    if (m_fd >= 0) close(m_fd);
    m_fd = o.m_fd;
    o.m_fd = -1;
  }
  return *this;
}

FolderHandle::~FolderHandle() {
  if (m_fd >= 0) close(m_fd);
}

int OpenUserFolder(const std::string& strPath, FolderHandle* pfolder) {
  return MakeAndOpen(AT_FDCWD, strPath.c_str(), O_FOLDER & ~O_NOFOLLOW, pfolder);
}

int OpenSubfolder(const FolderHandle& parent, const std::string& name, FolderHandle* pfolder) {
  return MakeAndOpen(parent.Fd(), name.c_str(), O_FOLDER, pfolder);
}

NewFile::~NewFile() { Discard(); }

void NewFile::Discard() {
  if (m_fd < 0) return;
  close(m_fd);
  unlinkat(m_fdDir, m_strTemp.c_str(), 0);
  ReleaseTempSlot(&m_iSlot);
  m_fd = -1;
}

int NewFile::Create(const FolderHandle& folder, const std::string& name) {
  Discard();
  m_fdDir = folder.Fd();
  m_strName = name;
  for (;;) {
    // A name no chunk file has: those begin with a digit, or are manifest.json.
    m_strTemp = g_strTempPrefix + std::to_string(g_cTemp++) + std::string(SV_TEMP_END);
    // Known to the signal handler before it exists, so that it never is
    // without being known.
    m_iSlot = ClaimTempSlot(m_fdDir, m_strTemp);
    m_fd = openat(m_fdDir, m_strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (m_fd >= 0) return 0;
    const int iErr = errno;
    ReleaseTempSlot(&m_iSlot);
    if (iErr != EEXIST) return iErr;
  }
}

int NewFile::Write(std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(m_fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    bytes = bytes.subspan(static_cast<size_t>(n));
  }
  return 0;
}

int NewFile::Commit(bool fReplace) {
  // A failed close can be the first word of a full disk.
  const int iClose = close(m_fd);
  m_fd = -1;
  int iErr = iClose != 0 ? errno : 0;
  if (iErr == 0) {
    const int r = fReplace ? renameat(m_fdDir, m_strTemp.c_str(), m_fdDir, m_strName.c_str())
                           : renameat2(m_fdDir, m_strTemp.c_str(), m_fdDir, m_strName.c_str(), RENAME_NOREPLACE);
    if (r == 0) {
      ReleaseTempSlot(&m_iSlot);
      return 0;
    }
    iErr = errno;
    // A file system without the exclusive rename: a new link fails as well
    // when the name is taken.
    if (!fReplace && iErr == EINVAL) {
      iErr = linkat(m_fdDir, m_strTemp.c_str(), m_fdDir, m_strName.c_str(), 0) == 0 ? 0 : errno;
    }
  }
  unlinkat(m_fdDir, m_strTemp.c_str(), 0);
  ReleaseTempSlot(&m_iSlot);
  return iErr;
}

void RemoveTemporariesOnSignals() {
  for (const int iSignal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    // A signal the process was started to ignore (nohup) stays ignored.
    if (sigaction(iSignal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = RemoveTemporariesAndEnd;
    sigemptyset(&sa.sa_mask);
    sigaction(iSignal, &sa, nullptr);
  }
}

void StartCountingWholeMovies() {
  int64_t cNone = -1;
  g_cWholeMovies.compare_exchange_strong(cNone, 0);
}

void CountWholeMovie() { ++g_cWholeMovies; }

bool IsLeftTemporary(std::string_view name) {
  std::string_view sv = name, svPid, svNumber;
  if (!sv.starts_with(SV_TEMP_START)) return false;
  sv.remove_prefix(SV_TEMP_START.size());
  if (!TakeDigits(&sv, &svPid) || !sv.starts_with('-')) return false;
  sv.remove_prefix(1);
  if (!TakeDigits(&sv, &svNumber) || sv != SV_TEMP_END) return false;
  // A number past those of processes names none that runs.
  if (svPid.size() > 9) return true;
  const pid_t pid = static_cast<pid_t>(std::stol(std::string(svPid)));
  if (pid <= 0 || pid == getpid()) return true;
  return kill(pid, 0) != 0 && errno == ESRCH;
}
