// The memory of an extraction: a chunk whose conversion is larger than the
// chunk (a text of three-byte characters, palette lines) or made of it
// (16-bit samples turned little-endian) is converted, digested and written
// a piece at a time, so the program holds little more than the file, as
// it does without --extract. Measured as the peak resident memory of the
// real program, run as a child.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/dump/extract_fixture.h"

namespace {

using mb::Bytes;

// The sanitizer's shadow memory and its quarantine of freed blocks are no
// measure of the program's own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool k_fSanitized = true;
#elif defined(__has_feature)
constexpr bool k_fSanitized = __has_feature(address_sanitizer);
#else
constexpr bool k_fSanitized = false;
#endif

constexpr size_t CB_CHUNK = 32 << 20;
// What the program may hold besides the file: itself, a piece of 1 MiB and
// its buffers; a copy of the chunk, or of its conversion, is more.
constexpr uint64_t CB_SLACK = 16 << 20;

// Runs the program with rgArgs, standard output and error into files of the
// folder; gives the exit status and *pcbPeak, its peak resident memory.
int RunMeasured(const std::string& strFolder, const std::vector<std::string>& rgArgs, uint64_t* pcbPeak) {
  const std::string strProgram = std::string(ZORVI_BIN_DIR) + "/zorvi-dump";
  std::vector<std::string> rgAll = {strProgram};
  rgAll.insert(rgAll.end(), rgArgs.begin(), rgArgs.end());
  std::vector<char*> rgpsz;
  for (std::string& s : rgAll) rgpsz.push_back(s.data());
  rgpsz.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int fdOut = open((strFolder + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int fdErr = open((strFolder + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fdOut < 0 || fdErr < 0 || dup2(fdOut, 1) < 0 || dup2(fdErr, 2) < 0) _exit(126);
    execv(strProgram.c_str(), rgpsz.data());
    _exit(127);
  }
  int iStatus = 0;
  rusage ru{};
  if (pid < 0 || wait4(pid, &iStatus, 0, &ru) != pid) return -1;
  *pcbPeak = static_cast<uint64_t>(ru.ru_maxrss) * 1024;
  return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
}

// Writes the movie that make builds as strPath, in a child of its own: a
// child starts with the memory of this process, so this one stays small.
bool PutFromChild(const std::string& strPath, const std::function<mb::Chunk()>& make) {
  const pid_t pid = fork();
  if (pid == 0) _exit(mb::WriteFile(strPath, mb::BuildChunks({make()})) ? 0 : 1);
  int iStatus = 0;
  return pid > 0 && waitpid(pid, &iStatus, 0) == pid && WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
}

class ExtractMemoryTest : public ExtractTest {};

TEST_F(ExtractMemoryTest, ALargeChunkIsWrittenAPieceAtATime) {
  if (k_fSanitized) GTEST_SKIP() << "the peak memory of a sanitized program is not its own";
  struct {
    const char* what;
    std::function<mb::Chunk()> make;
    const char* ext;
    uint64_t cbOut;
  } rgCases[] = {
      {"a text of ellipses, 3 bytes each in UTF-8",
       [] {
         return mb::Chunk{"stxt", mb::StyledTextData("Long", std::string(CB_CHUNK, '\xC9'))};
       },
       ".txt", 3 * uint64_t{CB_CHUNK}},
      {"16-bit samples",
       [] {
         mb::Sound sound;
         sound.extended = true;
         sound.bits = 16;
         sound.samples = Bytes(CB_CHUNK, 0x12);
         return mb::Chunk{"snd ", mb::SoundData("Long", sound)};
       },
       ".wav", 44 + uint64_t{CB_CHUNK}},
      {"a palette of 5 million colours",
       [] {
         return mb::Chunk{"clut",
                          mb::PaletteData("Many", std::vector<mb::RGB16>(CB_CHUNK / 6, {0xFF00, 0x8000, 0x0100}))};
       },
       ".gpl", 12 * uint64_t{CB_CHUNK / 6}},
  };
  int i = 0;
  for (const auto& k : rgCases) {
    SCOPED_TRACE(k.what);
    const std::string strMovie = Path("movie" + std::to_string(i) + ".rvk");
    ASSERT_TRUE(PutFromChild(strMovie, k.make));
    const std::string strOut = Path("out" + std::to_string(i++));
    const uint64_t cbFile = std::filesystem::file_size(strMovie);
    uint64_t cbPeak = 0;
    ASSERT_EQ(RunMeasured(m_strRoot, {"-q", "--summary-only", "--jobs", "1", "--extract", strOut, strMovie}, &cbPeak),
              0)
        << ReadText(Path("stderr"));
    // The converted file is whole (sox reads every frame of the sound).
    std::string strFile;
    for (const auto& e :
         std::filesystem::directory_iterator(strOut + "/" + std::filesystem::path(strMovie).filename().string()))
      if (e.path().extension() == k.ext) strFile = e.path().string();
    ASSERT_NE(strFile, "");
    EXPECT_GE(std::filesystem::file_size(strFile), k.cbOut);
    if (std::string(k.ext) == ".wav") {
      int rc = 0;
      EXPECT_EQ(cvt::RunCommand("soxi -s '" + strFile + "'", &rc), std::to_string(CB_CHUNK / 2) + "\n");
    }
    EXPECT_LE(cbPeak, cbFile + CB_SLACK) << "the file is " << cbFile << " bytes";
    std::error_code ec;
    std::filesystem::remove_all(strOut, ec);
  }
}

}  // namespace
