// Makes the benchmark data with the movie builder, and reads files plainly
// for the baseline:
//   zorvi-bench-make big PATH [MIB] [CHUNKS]     one movie of about MIB MiB (256) with CHUNKS chunks (100000)
//   zorvi-bench-make table PATH [ENTRIES]        a movie of ENTRIES entries (1000000) all pointing at one chunk
//   zorvi-bench-make tree FOLDER [FILES] [MIB]   FILES movies (10000) of 1 KiB to 4 MiB, about MIB MiB (2048) in all
//   zorvi-bench-make read PATH...                read each file whole into one block of its size, then free it
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/builder/builder.h"

namespace {

const char* const k_rgszIds[] = {"ver ", "mcnm", "qzcf", "qzcr", "qzsc", "qztc", "qzfm", "qztl", "qzlb",
                                 "qzac", "snd ", "dib ", "clut", "stxt", "pict", "scqz", "STR#", "junk"};

// A chunk of one of the known kinds (or an unknown one) with cbData bytes
// of data at least: its plausible fields, then filler.
mb::Chunk MixedChunk(unsigned seed, size_t cbData) {
  const char* pszId = k_rgszIds[seed % std::size(k_rgszIds)];
  mb::Bytes data = mb::SampleData(pszId, seed);
  if (data.empty()) data = mb::Bytes(8, 0x5A);
  if (data.size() < cbData) data.resize(cbData, static_cast<uint8_t>(seed));
  return mb::Chunk{pszId, std::move(data)};
}

int MakeBig(const char* pszPath, size_t cMiB, size_t cChunks) {
  const size_t cbTarget = cMiB << 20;
  const size_t cbMean = cbTarget / cChunks > 24 ? cbTarget / cChunks - 24 : 8;  // header, entry, alignment
  std::mt19937 rng(1);
  std::vector<mb::Chunk> rgChunks;
  rgChunks.reserve(cChunks);
  for (size_t i = 0; i < cChunks; ++i) rgChunks.push_back(MixedChunk(static_cast<unsigned>(i), rng() % (2 * cbMean)));
  const mb::Bytes b = mb::BuildChunks(rgChunks);
  if (!mb::WriteFile(pszPath, b)) return 1;
  std::printf("%s: %zu bytes, %zu chunks\n", pszPath, b.size(), cChunks + 1);
  return 0;
}

// Sizes from 1 KiB to 4 MiB spread over the scale of powers, the smaller
// ones more often, so that the total comes to about cbTotal.
std::vector<size_t> TreeSizes(size_t cFiles, uint64_t cbTotal) {
  constexpr double dMin = 1024, dMax = 4 << 20;
  auto sizes = [&](double dPower) {
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<size_t> rg;
    for (size_t i = 0; i < cFiles; ++i)
      rg.push_back(static_cast<size_t>(dMin * std::pow(dMax / dMin, std::pow(u(rng), dPower))));
    rg[0] = static_cast<size_t>(dMax);
    if (cFiles > 1) rg[1] = static_cast<size_t>(dMin);
    return rg;
  };
  auto total = [](const std::vector<size_t>& rg) {
    uint64_t cb = 0;
    for (size_t n : rg) cb += n;
    return cb;
  };
  double dLo = 0.05, dHi = 20;
  for (int k = 0; k < 60; ++k) {
    const double dMid = std::sqrt(dLo * dHi);
    (total(sizes(dMid)) > cbTotal ? dLo : dHi) = dMid;
  }
  return sizes(dHi);
}

int MakeTree(const char* pszFolder, size_t cFiles, size_t cMiB) {
  const std::vector<size_t> rgSizes = TreeSizes(cFiles, static_cast<uint64_t>(cMiB) << 20);
  static const char* const rgszExt[] = {".rvk", ".RVK", ".dat", ""};
  uint64_t cbAll = 0;
  for (size_t i = 0; i < cFiles; ++i) {
    const size_t cbFile = rgSizes[i];
    // A few chunks of every kind, and one large chunk that brings the file to its size.
    const size_t cChunks = 3 + cbFile / (64 * 1024) % 40;
    std::vector<mb::Chunk> rgChunks;
    size_t cbSoFar = 24 + 16 * (cChunks + 2);
    for (size_t k = 0; k < cChunks; ++k) {
      rgChunks.push_back(MixedChunk(static_cast<unsigned>(i * 31 + k), 0));
      cbSoFar += 8 + rgChunks.back().data.size() + 1;
    }
    rgChunks.push_back(MixedChunk(static_cast<unsigned>(i), cbFile > cbSoFar + 8 ? cbFile - cbSoFar - 8 : 0));
    const mb::Bytes b = mb::BuildChunks(rgChunks);
    char szRel[64];
    std::snprintf(szRel, sizeof szRel, "/d%02zu/e%02zu/f%zu/movie%05zu%s", i % 16, i / 16 % 16, i / 256 % 4, i,
                  rgszExt[i % 4]);
    const std::string strPath = std::string(pszFolder) + szRel;
    std::filesystem::create_directories(std::filesystem::path(strPath).parent_path());
    if (!mb::WriteFile(strPath, b)) return 1;
    cbAll += b.size();
  }
  std::printf("%s: %zu movies, %llu bytes, the largest %zu\n", pszFolder, cFiles,
              static_cast<unsigned long long>(cbAll), rgSizes[0]);
  return 0;
}

// Each file whole into one block of exactly its size, read in the same
// pieces as a load, then freed.
int ReadPlain(int argc, char** argv) {
  uint64_t cbAll = 0;
  for (int i = 0; i < argc; ++i) {
    const int fd = open(argv[i], O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    const off_t cb = lseek(fd, 0, SEEK_END);
    lseek(fd, 0, SEEK_SET);
    char* pb = static_cast<char*>(std::malloc(static_cast<size_t>(cb) + 1));
    for (off_t off = 0; off < cb;) {
      const ssize_t n = read(fd, pb + off, static_cast<size_t>(std::min<off_t>(cb - off, 0xF000)));
      if (n <= 0) break;
      off += n;
    }
    cbAll += static_cast<uint64_t>(cb) + static_cast<unsigned char>(pb[cb / 2]);
    std::free(pb);
    close(fd);
  }
  return cbAll == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "big") == 0)
    return MakeBig(argv[2], argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 256,
                   argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 100000);
  if (argc >= 3 && std::strcmp(argv[1], "table") == 0) {
    const uint32_t cEntries = argc > 3 ? static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 1000000;
    if (!mb::WriteFile(argv[2], mb::ManyEntries(cEntries))) return 1;
    std::printf("%s: %u entries\n", argv[2], cEntries);
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "tree") == 0)
    return MakeTree(argv[2], argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 10000,
                    argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 2048);
  if (argc >= 3 && std::strcmp(argv[1], "read") == 0) return ReadPlain(argc - 2, argv + 2);
  std::fprintf(stderr, "usage: zorvi-bench-make big PATH [MIB] [CHUNKS] | table PATH [ENTRIES] | tree FOLDER [FILES] [MIB] | read PATH...\n");
  return 2;
}
