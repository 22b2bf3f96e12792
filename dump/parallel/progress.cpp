// The progress line.
#include "dump/parallel/progress.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>

#include "dump/parallel/output.h"
#include "dump/parallel/pool.h"

namespace {
// Turns counts of finished work into a line of text, redrawn by the calling thread each time its
// wait on the pool times out, until the work ends.
constexpr auto DT_REDRAW = std::chrono::milliseconds(200);

std::string MiB(uint64_t cb) {
  char sz[32];
  std::snprintf(sz, sizeof sz, "%.1f", static_cast<double>(cb) / (1024.0 * 1024.0));
  return sz;
}
}  // namespace

std::string ProgressLine(uint64_t cDone, uint64_t cTotal, uint64_t cbDone, uint64_t cbTotal, double dSeconds) {
  std::string s =
      std::to_string(cDone) + "/" + std::to_string(cTotal) + " files, " + MiB(cbDone) + "/" + MiB(cbTotal) + " MiB";
  // Past this return the rate is above zero, so the divisions by it below are sound.
  if (dSeconds <= 0 || cbDone == 0) return s;
  const double dRate = static_cast<double>(cbDone) / dSeconds;
  s += ", " + MiB(static_cast<uint64_t>(dRate)) + " MiB/s";
  // Bytes tell the time left better than files, unless there are none.
  double dLeft;
  // The sizes are unsigned, so they are compared before subtracting; once cbDone reaches cbTotal,
  // the files left give the estimate.
  if (cbTotal > cbDone)
    dLeft = static_cast<double>(cbTotal - cbDone) / dRate;
  else if (cDone && cTotal > cDone)
    dLeft = dSeconds * static_cast<double>(cTotal - cDone) / static_cast<double>(cDone);
  else
    dLeft = 0;
  // Rounds to the nearest second; minutes are not split into hours, so 3700 seconds show as 61:40.
  const uint64_t cSecLeft = static_cast<uint64_t>(dLeft + 0.5);
  char sz[48];
  std::snprintf(sz, sizeof sz, ", %" PRIu64 ":%02" PRIu64 " left", cSecLeft / 60, cSecLeft % 60);
  return s + sz;
}

void ShowProgressUntilDone(WorkPool* ppool, OrderedOutput* pout, const PROGRESSCOUNT& done, uint64_t cTotal,
                           uint64_t cbTotal) {
  const auto tStart = std::chrono::steady_clock::now();
  // The wait also paces the drawing: work that ends within the first 200 ms draws no line.
  while (!ppool->WaitFor(DT_REDRAW)) {
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    pout->ShowProgress("zorvi-dump: " + ProgressLine(done.cItems, cTotal, done.cbItems, cbTotal, dSeconds));
  }
  pout->ClearProgress();
}
