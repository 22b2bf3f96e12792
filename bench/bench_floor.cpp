// The floors of the reporter's runs: the least that a run of its kind must
// do to the files, done by plain code with no report, so that bench/run.sh
// can time each beside the run and its anchor:
//   zorvi-bench-floor touch THREADS FILE     map FILE and read one byte of every 4 KiB page of it,
//                                            the pages shared out among THREADS threads: what a report
//                                            of a movie whose check reads it everywhere costs at least
//   zorvi-bench-floor pages THREADS FILE...  of each movie, read its table of contents and the 1 KiB
//                                            pages that hold the 8-byte headers of the chunks it lists,
//                                            pages in a row in one read: the reads of the check alone
//   zorvi-bench-floor sha THREADS FILE...    the SHA-256 of every byte of every file: what a first run
//                                            into a catalog, which digests every chunk, does at least
// The files go to the threads one at a time, in turn.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "dump/digest/sha256.h"

namespace {
constexpr size_t CB_SYSTEM_PAGE = 4096;
constexpr size_t CB_PAGE = 1024;  // the pages of a paged image
constexpr uint64_t OFF_FIRST_ENTRY = 24;
constexpr size_t CB_ENTRY = 16;
constexpr size_t CB_CHUNK_HEADER = 8;
constexpr size_t CB_SHA_READ = 1 << 20;

std::atomic<uint64_t> s_uSink{0};  // keeps what is read from being optimized away

// Runs fn(i) for i from 0 to c - 1 on cThreads threads, each taking the
// next i in turn.
void OnThreads(size_t cThreads, size_t c, const std::function<void(size_t)>& fn) {
  std::atomic<size_t> iNext{0};
  std::vector<std::thread> rgThreads;
  for (size_t t = 0; t < std::max<size_t>(1, cThreads); ++t)
    rgThreads.emplace_back([&] {
      for (size_t i; (i = iNext++) < c;) fn(i);
    });
  for (std::thread& thr : rgThreads) thr.join();
}

uint32_t Dword(const uint8_t* pb) { return pb[0] | (pb[1] << 8) | (pb[2] << 16) | (uint32_t{pb[3]} << 24); }

int Touch(size_t cThreads, const char* pszPath) {
  const int fd = open(pszPath, O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || st.st_size == 0) return 1;
  const size_t cb = static_cast<size_t>(st.st_size);
  void* pv = mmap(nullptr, cb, PROT_READ, MAP_SHARED, fd, 0);
  if (pv == MAP_FAILED) return 1;
  const volatile uint8_t* pb = static_cast<const uint8_t*>(pv);
  constexpr size_t CB_PART = size_t{2} << 20;
  OnThreads(cThreads, (cb + CB_PART - 1) / CB_PART, [&](size_t i) {
    uint64_t u = 0;
    for (size_t off = i * CB_PART; off < std::min(cb, (i + 1) * CB_PART); off += CB_SYSTEM_PAGE) u += pb[off];
    s_uSink += u;
  });
  munmap(pv, cb);
  close(fd);
  return 0;
}

// Reads the 1 KiB pages of fd in rgPages (sorted, no two alike), those in a
// row at once, into pbImage at their offsets.
void ReadPages(int fd, const std::vector<uint64_t>& rgPages, uint8_t* pbImage, uint64_t cbFile) {
  for (size_t i = 0, j; i < rgPages.size(); i = j) {
    for (j = i + 1; j < rgPages.size() && rgPages[j] == rgPages[j - 1] + 1;) ++j;
    const uint64_t off = rgPages[i] * CB_PAGE;
    const uint64_t cb = std::min(rgPages[j - 1] * CB_PAGE + CB_PAGE, cbFile) - off;
    // Fresh memory is given its pages here rather than in the read, where
    // the system's copy would take them under the lock of all the memory.
    for (uint64_t o = off; o < off + cb; o = (o / CB_SYSTEM_PAGE + 1) * CB_SYSTEM_PAGE)
      *reinterpret_cast<volatile uint8_t*>(pbImage + o) = 0;
    if (pread(fd, pbImage + off, cb, static_cast<off_t>(off)) < 0) return;
  }
}

int Pages(size_t cThreads, int cFiles, char** rgszPaths) {
  OnThreads(cThreads, static_cast<size_t>(cFiles), [&](size_t iFile) {
    const int fd = open(rgszPaths[iFile], O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return;
    const uint64_t cb = static_cast<uint64_t>(st.st_size);
    // Room for the file at its own offsets, as an image has, kept by the
    // thread for its next files (made and removed for each, the mappings
    // would make every thread wait); only the pages read are touched.
    static thread_local uint8_t* pbImage = nullptr;
    static thread_local uint64_t cbRoom = 0;
    if (cb + CB_PAGE > cbRoom) {
      if (pbImage) munmap(pbImage, cbRoom);
      cbRoom = std::max<uint64_t>(cb + CB_PAGE, uint64_t{16} << 20);
      void* pv = mmap(nullptr, cbRoom, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
      pbImage = pv == MAP_FAILED ? nullptr : static_cast<uint8_t*>(pv);
      if (pbImage == nullptr) {
        cbRoom = 0;
        close(fd);
        return;
      }
    }
    // The table of contents up to its end marker, in reads of twice as
    // many pages as the one before, up to 64.
    uint64_t offEnd = OFF_FIRST_ENTRY;
    bool fEnd = false;
    std::vector<uint64_t> rgPages;
    for (uint64_t ip = 0, cRun = 1; !fEnd && ip * CB_PAGE < cb; ip += cRun, cRun = std::min<uint64_t>(cRun * 2, 64)) {
      rgPages.clear();
      for (uint64_t k = ip; k < ip + cRun && k * CB_PAGE < cb; ++k) rgPages.push_back(k);
      ReadPages(fd, rgPages, pbImage, cb);
      const uint64_t offRead = std::min(cb, (ip + cRun) * CB_PAGE);
      for (; offEnd < offRead && !fEnd; offEnd += CB_ENTRY) {
        if (pbImage[offEnd] == 0) fEnd = true;
        if (fEnd || offEnd + CB_ENTRY > offRead) break;  // the end, or an entry that goes on past the bytes read
      }
    }
    rgPages.clear();
    // The pages of the chunk headers.
    for (uint64_t off = OFF_FIRST_ENTRY; off < offEnd; off += CB_ENTRY) {
      const uint64_t offChunk = Dword(pbImage + off + 12);
      if (offChunk >= cb) continue;
      const uint64_t offLast = std::min(cb, offChunk + CB_CHUNK_HEADER) - 1;
      for (uint64_t ip = offChunk / CB_PAGE; ip <= offLast / CB_PAGE; ++ip)
        if (ip * CB_PAGE >= offEnd) rgPages.push_back(ip);
    }
    std::sort(rgPages.begin(), rgPages.end());
    rgPages.erase(std::unique(rgPages.begin(), rgPages.end()), rgPages.end());
    ReadPages(fd, rgPages, pbImage, cb);
    uint64_t u = 0;
    for (uint64_t ip : rgPages) u += pbImage[ip * CB_PAGE];
    s_uSink += u;
    close(fd);
  });
  return 0;
}

int Sha(size_t cThreads, int cFiles, char** rgszPaths) {
  OnThreads(cThreads, static_cast<size_t>(cFiles), [&](size_t iFile) {
    const int fd = open(rgszPaths[iFile], O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    static thread_local std::vector<uint8_t> rgb(CB_SHA_READ);
    Sha256 sha;
    for (ssize_t n; (n = read(fd, rgb.data(), rgb.size())) > 0;)
      sha.Update(std::span<const uint8_t>(rgb.data(), static_cast<size_t>(n)));
    s_uSink += static_cast<uint8_t>(sha.HexDigest()[0]);
    close(fd);
  });
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  const size_t cThreads = argc >= 3 ? std::strtoul(argv[2], nullptr, 10) : 0;
  if (argc == 4 && std::strcmp(argv[1], "touch") == 0) return Touch(cThreads, argv[3]);
  if (argc >= 4 && std::strcmp(argv[1], "pages") == 0) return Pages(cThreads, argc - 3, argv + 3);
  if (argc >= 4 && std::strcmp(argv[1], "sha") == 0) return Sha(cThreads, argc - 3, argv + 3);
  std::fprintf(stderr, "usage: zorvi-bench-floor touch THREADS FILE | pages THREADS FILE... | sha THREADS FILE...\n");
  return 2;
}
