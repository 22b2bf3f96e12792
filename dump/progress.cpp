// The progress line on standard error, for a terminal: files and bytes
// done of the total, the rate and the time left, redrawn in place a few
// times a second and cleared at the end.
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>

#include "dump.h"
#include "pool.h"

namespace {
constexpr auto DT_REDRAW = std::chrono::milliseconds(200);

std::string MiB(uint64_t cb) {
  char sz[32];
  std::snprintf(sz, sizeof sz, "%.1f", static_cast<double>(cb) / (1024.0 * 1024.0));
  return sz;
}

int TerminalWidth(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return 80;
}
}  // namespace

std::string ProgressLine(uint64_t cDone, uint64_t cTotal, uint64_t cbDone, uint64_t cbTotal, double dSeconds) {
  std::string s = std::to_string(cDone) + "/" + std::to_string(cTotal) + " files, " + MiB(cbDone) + "/" +
                  MiB(cbTotal) + " MiB";
  if (dSeconds <= 0 || cbDone == 0) return s;
  const double dRate = static_cast<double>(cbDone) / dSeconds;
  s += ", " + MiB(static_cast<uint64_t>(dRate)) + " MiB/s";
  // Bytes tell the time left better than files, unless there are none.
  double dLeft;
  if (cbTotal > cbDone) dLeft = static_cast<double>(cbTotal - cbDone) / dRate;
  else if (cDone && cTotal > cDone) dLeft = dSeconds * static_cast<double>(cTotal - cDone) / static_cast<double>(cDone);
  else dLeft = 0;
  const uint64_t cSecLeft = static_cast<uint64_t>(dLeft + 0.5);
  char sz[48];
  std::snprintf(sz, sizeof sz, ", %" PRIu64 ":%02" PRIu64 " left", cSecLeft / 60, cSecLeft % 60);
  return s + sz;
}

void ClearProgressLocked(DUMPRUN* prun) {
  if (!prun->fProgressShown) return;
  static constexpr char szClear[] = "\r\x1b[K";
  if (write(prun->fdErr, szClear, sizeof szClear - 1) < 0) {
    // Nothing to be done about a terminal that takes no more.
  }
  prun->fProgressShown = false;
}

void ProgressLoop(DUMPRUN* prun, WorkPool* ppool, uint64_t cbTotal) {
  const auto tStart = std::chrono::steady_clock::now();
  const uint64_t cTotal = prun->prgItems->size();
  while (!ppool->WaitFor(DT_REDRAW)) {
    std::lock_guard<std::mutex> lock(prun->mtx);
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    std::string s = "zorvi-dump: " + ProgressLine(prun->cItemsDone, cTotal, prun->cbDone, cbTotal, dSeconds);
    // The line must not wrap, or it could not be redrawn in place.
    const size_t cchMax = static_cast<size_t>(TerminalWidth(prun->fdErr) - 1);
    if (s.size() > cchMax) s.resize(cchMax);
    s = "\r" + s + "\x1b[K";
    if (write(prun->fdErr, s.data(), s.size()) > 0) prun->fProgressShown = true;
  }
  std::lock_guard<std::mutex> lock(prun->mtx);
  ClearProgressLocked(prun);
}
