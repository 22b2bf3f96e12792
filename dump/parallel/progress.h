// The progress line on standard error, for a terminal: files and bytes
// done of the total, the rate and the time left, redrawn in place a few
// times a second while the work goes on, and cleared at the end.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

class OrderedOutput;
class WorkPool;

// What is done so far; the workers add each item as they finish it.
struct PROGRESSCOUNT {
  std::atomic<uint64_t> cItems{0};
  std::atomic<uint64_t> cbItems{0};
};

// The progress line's text: files and bytes done of the total, the rate
// and the time left.
std::string ProgressLine(uint64_t cDone, uint64_t cTotal, uint64_t cbDone, uint64_t cbTotal, double dSeconds);

// Draws the progress line through *pout until the pool's work ends, then
// clears it.
void ShowProgressUntilDone(WorkPool* ppool, OrderedOutput* pout, const PROGRESSCOUNT& done, uint64_t cTotal,
                           uint64_t cbTotal);
