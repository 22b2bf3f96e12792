// Standard input as a movie file. The load needs the size before it reads,
// which a pipe cannot tell: its bytes are gathered into a memory file first.
#include "dump/file/stdinput.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <vector>

#include "dump/parallel/output.h"

namespace {
constexpr uint64_t CB_LARGEST_IMAGE = 0xFFFFFFFEu;  // the largest size a 32-bit seek can give
std::atomic<bool> g_fStdinClosed{false};

// Reads standard input to its end into a new memory file; gives it, or -1.
int GatherIntoMemory() {
  const int fdMem = memfd_create("zorvi-dump standard input", MFD_CLOEXEC);
  if (fdMem < 0) return -1;
  std::vector<char> rgch(64 * 1024);
  uint64_t cbTotal = 0;
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, rgch.data(), rgch.size());
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) break;
    cbTotal += static_cast<uint64_t>(n > 0 ? n : 0);
    if (n < 0 || cbTotal > CB_LARGEST_IMAGE ||
        !WriteText(fdMem, std::string_view(rgch.data(), static_cast<size_t>(n)))) {
      close(fdMem);
      return -1;
    }
  }
  return fdMem;
}
}  // namespace

void NoteStandardInputClosed() { g_fStdinClosed = true; }

int StandardInputToRead() {
  if (!g_fStdinClosed) return STDIN_FILENO;
  errno = EBADF;
  return -1;
}

HFILE OpenStandardInput() {
  if (g_fStdinClosed) {
    errno = EBADF;
    return HFILE_ERROR;
  }
  struct stat st;
  if (fstat(STDIN_FILENO, &st) != 0) return HFILE_ERROR;
  // Handles 0 to 2 are never a file's: the one read is a copy above them.
  const int fd = S_ISREG(st.st_mode) ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3) : GatherIntoMemory();
  if (fd < 0) return HFILE_ERROR;
  if (fd < 3) {  // a memory file on a free standard number
    const int fdHigh = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    return fdHigh < 0 ? HFILE_ERROR : fdHigh;
  }
  return fd;
}
