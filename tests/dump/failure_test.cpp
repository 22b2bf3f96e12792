// The reason of a corrupt file agrees with the integrity check: a reason
// exactly when the check finds the image corrupt, on every input of the
// fuzz corpus and on the sample movies, each also cut short and with bytes
// of its header and table changed.
#include "dump/file/failure.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<BYTE> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// Checks the agreement on b; gives whether the check found it corrupt.
bool ExpectAgreement(const std::vector<BYTE>& b, const std::string& strWhat) {
  const HPBYTE hp = HpImage(b.data(), static_cast<DWORD>(b.size()));
  const bool fCorrupt = CurruptFile(hp, static_cast<DWORD>(b.size())) != 0;
  const std::string strReason = CorruptReason(hp, static_cast<DWORD>(b.size()));
  EXPECT_EQ(fCorrupt, !strReason.empty()) << strWhat << ": " << strReason;
  // Every image the check judges is told the test that failed, whatever its header.
  if (fCorrupt) {
    EXPECT_TRUE(strReason.starts_with("entry ") || strReason.starts_with("RIFF size field ") ||
                strReason.ends_with(" bytes cannot hold a table of contents"))
        << strWhat << ": " << strReason;
  }
  return fCorrupt;
}

TEST(CorruptReason, AgreesWithTheCheckOnTheCorpusAndItsVariants) {
  std::vector<std::filesystem::path> rgPaths;
  for (const auto& de : std::filesystem::directory_iterator(ZORVI_FUZZ_CORPUS))
    if (de.is_regular_file() && de.file_size() > 0) rgPaths.push_back(de.path());
  if (const char* pszSamples = std::getenv("ZORVI_SAMPLES"))
    for (const char* pszName : {"sound.rvk", "broken.rvk"})
      rgPaths.push_back(std::filesystem::path(pszSamples) / pszName);
  ASSERT_GE(rgPaths.size(), 10u);
  size_t cSound = 0, cCorrupt = 0;
  for (const auto& path : rgPaths) {
    const std::vector<BYTE> b = ReadAll(path);
    ASSERT_FALSE(b.empty()) << path;
    const std::string strName = path.filename().string();
    (ExpectAgreement(b, strName) ? cCorrupt : cSound)++;
    for (size_t cb = 0; cb < b.size() && cb < 256; ++cb) {
      const std::vector<BYTE> bCut(b.begin(), b.begin() + static_cast<ptrdiff_t>(cb));
      (ExpectAgreement(bCut, strName + " cut to " + std::to_string(cb)) ? cCorrupt : cSound)++;
    }
    for (size_t i = 0; i < b.size() && i < 128; ++i) {
      for (BYTE bNew : {BYTE(0), BYTE(0xFF), static_cast<BYTE>(b[i] + 1), static_cast<BYTE>(b[i] ^ 0x20)}) {
        std::vector<BYTE> bChanged = b;
        bChanged[i] = bNew;
        (ExpectAgreement(bChanged, strName + " byte " + std::to_string(i)) ? cCorrupt : cSound)++;
      }
    }
  }
  // Both outcomes came up often, so the agreement was tested both ways.
  EXPECT_GT(cSound, 100u);
  EXPECT_GT(cCorrupt, 100u);
}

}  // namespace
