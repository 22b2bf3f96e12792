// The items of a run (the files named and the movies found in folders) and
// what the scan counted besides them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/kernel.h"

struct stat;

enum ITEMKIND {
  ITEM_FILE,        // named on the command line: reported whatever it holds
  ITEM_FOUND,       // found in a folder: reported when its content is a movie
  ITEM_FOUND_EXT,   // found in a folder by its ".rvk" name: reported whatever it holds
  ITEM_BAD_FOLDER,  // a folder that could not be read: reported as unreadable
  ITEM_STDIN        // the operand "-": the movie on standard input
};
// A file as it is on the disk before it is read: its device, inode, size
// and modification time (nanoseconds since 1970); fStat false when it could
// not be looked at, or is standard input.
struct FILELOOK {
  bool fStat = false;
  int64_t dev = 0, ino = 0, size = 0, mtimeNs = 0;
};
// The look of a file that stat gave as st.
FILELOOK LookOf(const struct stat& st);

struct DUMPITEM {
  std::string strPath;  // as given or found, any bytes
  ITEMKIND kind = ITEM_FILE;
  uint64_t cbSize = 0;  // the size the scan saw, for the progress line
  size_t cchRoot = 0;   // found in a folder: the length of the folder operand it was found under
  // A regular file as the scan looked at it, so that a catalog tells it
  // unchanged without looking at it again.
  FILELOOK look;
};

// Sorts paths folder by folder: '/' orders before every other byte, so the
// files of a folder come together, before those of a folder named longer.
bool PathLess(std::string_view a, std::string_view b);
// The folder a path lies in: "." for a bare name, "/" for a name at the root.
std::string FolderOfPath(const std::string& strPath);
// True for a name ending in ".rvk", letter case ignored.
bool HasMovieExtension(std::string_view strPath);
// True when the first 16 bytes of a file are those of a movie: the RIFF
// header with the table of contents, "cftc", at offset 12.
bool IsMovieHeader(const BYTE* pb, size_t cb);
constexpr size_t CB_MOVIE_SNIFF = 16;

// An entry of a folder passed over as neither folder nor regular file.
struct NOTREGULAR {
  size_t iItem;         // the index of the item it comes before in the order of paths
  std::string strPath;  // as found, any bytes
};
// What a scan passed over, and what it could not read besides folders.
struct SCANTALLY {
  uint64_t cNotRegular = 0;              // entries of folders neither folder nor regular file (with fExt, named *.rvk)
  bool fListUnreadable = false;          // a list of paths could not be read
  std::vector<NOTREGULAR> rgNotRegular;  // with --summary, those entries, in the order of the items
  size_t cWalkedFolders = 0;             // the folder operands walked, with -r
  std::vector<std::string> rgRoots;      // the folders walked, as given
};
