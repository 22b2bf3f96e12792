// The steps of reporting one large movie, against a plain read of it:
//   ZORVI_BENCH_FILE=big.rvk zorvi-bench-load
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "dump/cli/dump.h"
#include "reports/reports.h"

namespace {

const char* BenchFile() {
  const char* psz = std::getenv("ZORVI_BENCH_FILE");
  return psz ? psz : "big.rvk";
}

// The file into one fresh block of its size, in the pieces of a load.
void BM_PlainRead(benchmark::State& state) {
  for (auto _ : state) {
    const int fd = open(BenchFile(), O_RDONLY | O_CLOEXEC);
    const off_t cb = lseek(fd, 0, SEEK_END);
    lseek(fd, 0, SEEK_SET);
    char* pb = static_cast<char*>(std::malloc(static_cast<size_t>(cb)));
    for (off_t off = 0; off < cb;) {
      const ssize_t n = read(fd, pb + off, static_cast<size_t>(std::min<off_t>(cb - off, CB_READ_PIECE)));
      if (n <= 0) break;
      off += n;
    }
    benchmark::DoNotOptimize(pb[cb / 2]);
    std::free(pb);
    close(fd);
  }
}

// Load and check; with reports, the seven lines of every entry as well.
void LoadAndReport(benchmark::State& state, bool fReports) {
  for (auto _ : state) {
    HGLOBAL hFile;
    HPBYTE hpFile;
    if (LoadFileImage(OpenDiskFile(BenchFile()), &hFile, &hpFile) != LOAD_LOADED) {
      state.SkipWithError("the benchmark file does not load");
      return;
    }
    if (fReports) {
      char szckID[5];
      const DWORD cEntries = CountEntries(hpFile);
      for (DWORD ndx = 0; ndx < cEntries; ++ndx) ReportEntry(hpFile, ndx, szckID);
      benchmark::DoNotOptimize(szLine[1][0]);
    }
    GlobalUnlock(hFile);
    ReleaseFileImage(&hFile);
  }
}
void BM_LoadCheck(benchmark::State& state) { LoadAndReport(state, false); }
void BM_LoadCheckReport(benchmark::State& state) { LoadAndReport(state, true); }

// The whole batch reporter on the file, its output thrown away.
void Dump(benchmark::State& state, bool fJson) {
  const int fdNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  std::string rgstr[] = {"zorvi-dump", "--jobs", "1", fJson ? "--json" : "--quiet", BenchFile()};
  char* rgpsz[] = {rgstr[0].data(), rgstr[1].data(), rgstr[2].data(), rgstr[3].data(), rgstr[4].data()};
  for (auto _ : state) benchmark::DoNotOptimize(DumpToFds(5, rgpsz, fdNull, fdNull));
  close(fdNull);
}
void BM_DumpText(benchmark::State& state) { Dump(state, false); }
void BM_DumpJson(benchmark::State& state) { Dump(state, true); }

}  // namespace

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCheckReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DumpText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DumpJson)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
