// A file image read from its file only as its bytes are first asked for (a
// paged image, movie/image.h): the check and the reports read it through
// the same bounded accessors as an image read whole, and each page of
// 1 KiB they touch is read from the file once, with a positioned read; the
// pixels and samples that make a movie large are never read. A page that
// a walk forward reaches right after the one before it is read with the
// pages after it in one request.
//
// A file that shrinks while it is read gives fewer bytes than the page
// asks for: the rest reads as zeros (never past the image, never a fault),
// and Changed says so afterwards, as it does for a file whose size or time
// of change is no longer the one it was opened with. A read that fails
// leaves zeros too, with its error.
//
// A large movie dense with chunks (CB_MAPPED_MIN) is mapped instead, its
// bytes never copied; a mapped page past a new end of its file reads as
// zeros too (the fault it raises is caught), and Changed says so.
#pragma once
#include "movie/movie.h"

// Files smaller than this are read whole: one read of them costs less.
constexpr DWORD CB_PAGED_MIN = 64 * 1024;
// The smallest file paged: CB_PAGED_MIN, or what a test set.
DWORD SmallestPaged();
// Dense movies of this size or more are mapped rather than paged.
constexpr DWORD CB_MAPPED_MIN = DWORD{8} << 20;

class PagedImage {
 public:
  PagedImage() = default;
  ~PagedImage() { Release(); }
  PagedImage(const PagedImage&) = delete;
  PagedImage& operator=(const PagedImage&) = delete;

  // Opens the image of the open file fh, of dwfSize bytes, and takes the
  // file over (it is closed with the image); false, fh left as it was, when
  // the file is not of that size or no room for a paged image is free.
  bool Open(HFILE fh, DWORD dwfSize);
  bool IsOpen() const { return m_pstate != nullptr; }
  HPBYTE Image() const;
  // Whether what was read of the image may not be the file: it shrank or
  // was written since it was opened, or a read failed.
  bool Changed() const;
  // The errno of a read that failed, or 0.
  int ReadError() const;
  // Closes the file and gives the room back; no thread may read the image
  // any more.
  void Release();

  struct STATE;

 private:
  STATE* m_pstate = nullptr;
};

// Test seams: the smallest file paged (0xFFFFFFFF: none, every file is read
// whole; 0: CB_PAGED_MIN again), and the files paged so far.
void SetSmallestPaged(DWORD cb);
// Test seam: the smallest dense movie mapped (0: CB_MAPPED_MIN again).
void SetSmallestMapped(DWORD cb);
size_t FilesPaged();
// The files of them mapped so far.
size_t FilesMapped();
