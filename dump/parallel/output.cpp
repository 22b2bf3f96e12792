// The output of a run, in the items' order, gathered into writes of about
// 64 KiB; outputs of finished items that wait for their turn are kept by
// item number.
#include "dump/parallel/output.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>

namespace {
constexpr size_t CB_WRITE = 64 * 1024;  // output gathered for one write
constexpr char k_szClearLine[] = "\r\x1b[K";

int TerminalWidth(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return 80;
}
}  // namespace

bool WriteText(int fd, std::string_view str) {
  while (!str.empty()) {
    const ssize_t n = write(fd, str.data(), str.size());
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    if (n <= 0) return false;
    str.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string OutputWriteFailure(int iErr) {
  if (iErr == EPIPE) return "";
  return std::string("zorvi-dump: cannot write the output: ") + std::strerror(iErr) + "\n";
}

struct OrderedOutput::STATE {
  int fdOut, fdErr;
  bool fOutIsTerminal;  // the output and the progress line may share a screen
  size_t cbHoldPerItem, cbHoldFinished;

  std::mutex mtx;                             // guards everything below
  std::condition_variable cv;                 // the head moved on
  size_t iHead = 0;                           // the item whose output goes out next
  std::map<size_t, std::string> mapFinished;  // outputs of finished items waiting for their turn
  size_t cbFinished = 0;
  std::string strPending;  // output gathered for one write
  // errno of the failed write of the output; set under the lock, read
  // without it by every worker before each item.
  std::atomic<int> iWriteError{0};
  bool fProgressShown = false;

  void WriteAllLocked(int fd, const char* pch, size_t cb);
  void FlushLocked();
  void EmitLocked(std::string_view str);
  void ClearProgressLocked();
};

void OrderedOutput::STATE::WriteAllLocked(int fd, const char* pch, size_t cb) {
  if (fd == fdOut && iWriteError) return;
  while (cb) {
    const ssize_t n = write(fd, pch, cb);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (fd == fdOut) iWriteError = n < 0 ? errno : ENOSPC;
      return;
    }
    pch += n;
    cb -= static_cast<size_t>(n);
  }
}

void OrderedOutput::STATE::FlushLocked() {
  if (strPending.empty()) return;
  if (fOutIsTerminal) ClearProgressLocked();
  WriteAllLocked(fdOut, strPending.data(), strPending.size());
  strPending.clear();
}

// Sends output on in its turn.
void OrderedOutput::STATE::EmitLocked(std::string_view str) {
  if (str.size() >= CB_WRITE) {
    FlushLocked();
    if (fOutIsTerminal) ClearProgressLocked();
    WriteAllLocked(fdOut, str.data(), str.size());
    return;
  }
  strPending += str;
  if (strPending.size() >= CB_WRITE) FlushLocked();
}

void OrderedOutput::STATE::ClearProgressLocked() {
  if (!fProgressShown) return;
  if (write(fdErr, k_szClearLine, sizeof k_szClearLine - 1) < 0) {
    // Nothing to be done about a terminal that takes no more.
  }
  fProgressShown = false;
}

OrderedOutput::OrderedOutput(int fdOut, int fdErr, size_t cbHoldPerItem, size_t cbHoldFinished)
    : m_pState(std::make_unique<STATE>()) {
  STATE& s = *m_pState;
  s.fdOut = fdOut;
  s.fdErr = fdErr;
  s.fOutIsTerminal = isatty(fdOut) != 0;
  s.cbHoldPerItem = cbHoldPerItem;
  s.cbHoldFinished = cbHoldFinished;
}

OrderedOutput::~OrderedOutput() = default;

void OrderedOutput::Begin(std::string_view str) {
  STATE& s = *m_pState;
  std::lock_guard<std::mutex> lock(s.mtx);
  s.EmitLocked(str);
}

void OrderedOutput::Piece(size_t iItem, std::string* ps) {
  STATE& s = *m_pState;
  std::unique_lock<std::mutex> lock(s.mtx);
  if (s.iHead != iItem) {
    if (ps->size() < s.cbHoldPerItem) return;
    s.cv.wait(lock, [&] { return s.iHead == iItem; });
  }
  s.EmitLocked(*ps);
  ps->clear();
}

void OrderedOutput::Done(size_t iItem, std::string* ps) {
  STATE& s = *m_pState;
  std::unique_lock<std::mutex> lock(s.mtx);
  if (s.iHead == iItem) {
    s.EmitLocked(*ps);
    ps->clear();
    ++s.iHead;
    // The outputs that finished while they waited for this one follow it.
    for (auto it = s.mapFinished.find(s.iHead); it != s.mapFinished.end(); it = s.mapFinished.find(s.iHead)) {
      s.cbFinished -= it->second.size();
      s.EmitLocked(it->second);
      s.mapFinished.erase(it);
      ++s.iHead;
    }
    s.cv.notify_all();
    return;
  }
  s.cbFinished += ps->size();
  s.mapFinished.emplace(iItem, std::move(*ps));
  *ps = std::string();
  // Past the bound, this worker takes no new item until its output is out.
  if (s.cbFinished > s.cbHoldFinished) s.cv.wait(lock, [&] { return s.iHead > iItem; });
}

void OrderedOutput::Finish(std::string_view str) {
  STATE& s = *m_pState;
  std::lock_guard<std::mutex> lock(s.mtx);
  s.EmitLocked(str);
  s.FlushLocked();
}

int OrderedOutput::WriteError() const { return m_pState->iWriteError.load(std::memory_order_acquire); }

void OrderedOutput::Diagnostic(std::string_view str) {
  STATE& s = *m_pState;
  std::lock_guard<std::mutex> lock(s.mtx);
  s.ClearProgressLocked();
  s.WriteAllLocked(s.fdErr, str.data(), str.size());
}

void OrderedOutput::ShowProgress(std::string_view strLine) {
  STATE& s = *m_pState;
  const size_t cchMax = static_cast<size_t>(TerminalWidth(s.fdErr) - 1);
  const std::string str = "\r" + std::string(strLine.substr(0, cchMax)) + "\x1b[K";
  std::lock_guard<std::mutex> lock(s.mtx);
  if (write(s.fdErr, str.data(), str.size()) > 0) s.fProgressShown = true;
}

void OrderedOutput::ClearProgress() {
  STATE& s = *m_pState;
  std::lock_guard<std::mutex> lock(s.mtx);
  s.ClearProgressLocked();
}
