// Writing files only where the user said: every folder and file is made
// relative to an open handle of its folder, no symbolic link is followed,
// and a file gets its name only once it is written whole.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// A folder open by handle; closed with the object.
class FolderHandle {
 public:
  FolderHandle() = default;
  explicit FolderHandle(int fd) : m_fd(fd) {}
  FolderHandle(FolderHandle&& o) noexcept : m_fd(o.m_fd) { o.m_fd = -1; }
  FolderHandle& operator=(FolderHandle&& o) noexcept;
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  ~FolderHandle();
  int Fd() const { return m_fd; }
  bool IsOpen() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

// The folder named by a path of the user's (made when it does not exist,
// its parent must), which may be a symbolic link as any path a user gives.
// Gives errno on failure, 0 on success.
int OpenUserFolder(const std::string& strPath, FolderHandle* pfolder);
// The folder name inside parent, made when it does not exist; a symbolic
// link or a file of that name is refused (ENOTDIR, ELOOP).
int OpenSubfolder(const FolderHandle& parent, const std::string& name, FolderHandle* pfolder);

// One file being written into a folder: under a temporary name of its own
// (a hidden name that no chunk file has), renamed into place by Commit. A
// file not committed is removed when the object goes, and one being
// written when the process is interrupted is removed by the handler that
// RemoveTemporariesOnSignals installs.
class NewFile {
 public:
  NewFile() = default;
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Gives errno, 0 on success.
  int Create(const FolderHandle& folder, const std::string& name);
  int Write(std::span<const uint8_t> bytes);
  // Closes the file and gives it its name. Without fReplace an existing
  // file of that name stays and the result is EEXIST; with it, the name is
  // taken over (a symbolic link of that name is replaced, never followed).
  int Commit(bool fReplace);

 private:
  void Discard();
  int m_fdDir = -1;
  int m_fd = -1;
  int m_iSlot = -1;  // its place in the table of temporaries the signal handler removes
  std::string m_strName, m_strTemp;
};

// SIGINT, SIGTERM and SIGHUP (unless they are ignored) remove the
// temporary files being written, then end the process by the same signal;
// once StartCountingWholeMovies was called, they first say on standard
// error how many movies are extracted whole and that the same command run
// again completes the rest.
void RemoveTemporariesOnSignals();
// The count of the movies whose folder is whole (its manifest written, or
// found naming the same movie), which an interrupted run tells.
void StartCountingWholeMovies();
void CountWholeMovie();
// True for a temporary name of a NewFile ("." "zorvi-PID-N.tmp") whose
// process no longer runs, or is this one: the caller knows that nothing of
// its own is still being written in that folder.
bool IsLeftTemporary(std::string_view name);
