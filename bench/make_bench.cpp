// Makes the benchmark data with the movie builder, and reads files plainly
// for the baseline:
//   zorvi-bench-make big PATH [MIB] [CHUNKS]     one movie of about MIB MiB (256) with CHUNKS chunks (100000)
//   zorvi-bench-make table PATH [ENTRIES]        a movie of ENTRIES entries (1000000) all pointing at one chunk
//   zorvi-bench-make tree FOLDER [FILES] [MIB]   FILES movies (10000) of 1 KiB to 4 MiB, about MIB MiB (2048) in all
//   zorvi-bench-make titles FOLDER [FILES]       FILES movies (500) of about 4 MiB, 60 chunks each, most of
//                                                the bytes in large bitmaps, sounds and pictures
//   zorvi-bench-make dense FOLDER [FILES] [MIB]  FILES movies (2048) of 0.5 to 7 MB in 64 folders, about MIB
//                                                MiB (3200) in all, one in four with a chunk every few hundred bytes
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

// A movie of about cbTarget bytes in cChunks chunks of every kind, of
// random sizes around their mean.
mb::Bytes MixedMovie(unsigned seed, size_t cbTarget, size_t cChunks) {
  const size_t cbMean = cbTarget / cChunks > 24 ? cbTarget / cChunks - 24 : 8;  // header, entry, alignment
  std::mt19937 rng(seed + 1);
  std::vector<mb::Chunk> rgChunks;
  rgChunks.reserve(cChunks);
  for (size_t i = 0; i < cChunks; ++i)
    rgChunks.push_back(MixedChunk(static_cast<unsigned>(seed + i), rng() % (2 * cbMean)));
  return mb::BuildChunks(rgChunks);
}

int MakeBig(const char* pszPath, size_t cMiB, size_t cChunks) {
  const mb::Bytes b = MixedMovie(0, cMiB << 20, cChunks);
  if (!mb::WriteFile(pszPath, b)) return 1;
  std::printf("%s: %zu bytes, %zu chunks\n", pszPath, b.size(), cChunks + 1);
  return 0;
}

// Sizes from dMin to dMax spread over the scale of powers, the smaller
// ones more often, so that the total comes to about cbTotal.
std::vector<size_t> TreeSizes(size_t cFiles, uint64_t cbTotal, double dMin = 1024, double dMax = 4 << 20) {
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

// Writes a file, making its folders as needed; 0 when it is written.
int WriteIn(const std::string& strPath, const mb::Bytes& b) {
  std::filesystem::create_directories(std::filesystem::path(strPath).parent_path());
  return mb::WriteFile(strPath, b) ? 0 : 1;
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
    if (WriteIn(strPath, b)) return 1;
    cbAll += b.size();
  }
  std::printf("%s: %zu movies, %llu bytes, the largest %zu\n", pszFolder, cFiles,
              static_cast<unsigned long long>(cbAll), rgSizes[0]);
  return 0;
}

// Writes cFiles movies made by fnMake(i), each under the folder at the
// relative path pszPattern gives with i % cFolders and i.
template <typename FN>
int WriteMovies(const char* pszFolder, size_t cFiles, size_t cFolders, const char* pszPattern, FN fnMake) {
  uint64_t cbAll = 0;
  for (size_t i = 0; i < cFiles; ++i) {
    const mb::Bytes b = fnMake(i);
    char szRel[64];
    std::snprintf(szRel, sizeof szRel, pszPattern, i % cFolders, i);
    if (WriteIn(pszFolder + std::string(szRel), b)) return 1;
    cbAll += b.size();
  }
  std::printf("%s: %zu movies, %llu bytes\n", pszFolder, cFiles, static_cast<unsigned long long>(cbAll));
  return 0;
}

// Movies like those of a CD-ROM title: 45 small chunks of every kind and
// 15 bitmaps, sounds and pictures that hold most of the 4 MiB.
int MakeTitles(const char* pszFolder, size_t cFiles) {
  static const char* const rgszMedia[] = {"dib ", "snd ", "pict"};
  return WriteMovies(pszFolder, cFiles, 20, "/t%02zu/title%04zu.rvk", [](size_t i) {
    std::mt19937 rng(static_cast<unsigned>(i));
    std::vector<mb::Chunk> rgChunks;
    for (unsigned k = 0; k < 60; ++k) {
      const unsigned seed = static_cast<unsigned>(i * 61 + k);
      if (k % 4 != 3) {
        rgChunks.push_back(MixedChunk(seed, 0));
        continue;
      }
      mb::Bytes data = mb::SampleData(rgszMedia[seed % 3], seed);
      data.resize(std::max<size_t>(data.size(), 140 * 1024 + rng() % (270 * 1024)), static_cast<uint8_t>(seed));
      rgChunks.push_back(mb::Chunk{rgszMedia[seed % 3], std::move(data)});
    }
    return mb::BuildChunks(rgChunks);
  });
}

// Movies of 0.5 to 7 MB in 64 folders; one in four has a chunk every few
// hundred bytes, the others 20 to 200 chunks.
int MakeDense(const char* pszFolder, size_t cFiles, size_t cMiB) {
  const std::vector<size_t> rgSizes = TreeSizes(cFiles, static_cast<uint64_t>(cMiB) << 20, 500e3, 7e6);
  return WriteMovies(pszFolder, cFiles, 64, "/f%02zu/movie%04zu.rvk", [&](size_t i) {
    const size_t cChunks = i % 4 == 1 ? rgSizes[i] / (200 + i % 400) : 20 + i % 181;
    return MixedMovie(static_cast<unsigned>(i * 7919), rgSizes[i], cChunks);
  });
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
  if (argc >= 3 && std::strcmp(argv[1], "titles") == 0)
    return MakeTitles(argv[2], argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 500);
  if (argc >= 3 && std::strcmp(argv[1], "dense") == 0)
    return MakeDense(argv[2], argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 2048,
                     argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 3200);
  if (argc >= 3 && std::strcmp(argv[1], "read") == 0) return ReadPlain(argc - 2, argv + 2);
  std::fprintf(stderr,
               "usage: zorvi-bench-make big PATH [MIB] [CHUNKS] | table PATH [ENTRIES] | tree FOLDER [FILES] [MIB] | "
               "titles FOLDER [FILES] | dense FOLDER [FILES] [MIB] | read PATH...\n");
  return 2;
}
