// A file image read through a read-only mapping of the file instead of a
// copy: the check and the reports read it through the same bounded
// accessors (movie/image.h), and only the pages they touch are read from
// the file, the pixels and samples that make a movie large never. A file
// that shrinks or is written while it is mapped is found out afterwards
// (Changed): a page past its new end reads as zeros (busguard.h), and its
// size or time of change is no longer the one it was mapped with.
#pragma once
#include "../movie/movie.h"

// Files smaller than this are read whole: their copy costs less than
// making and removing a mapping.
constexpr DWORD CB_MAP_MIN = 64 * 1024;
// The smallest file mapped: CB_MAP_MIN, or what a test set.
DWORD SmallestMapped();

class MappedImage {
 public:
  MappedImage() = default;
  ~MappedImage() { Release(); }
  MappedImage(const MappedImage&) = delete;
  MappedImage& operator=(const MappedImage&) = delete;

  // Maps the open file fh, of dwfSize bytes, and takes it over (it is
  // closed with the mapping); false, fh left as it was, when the file is
  // not of that size or cannot be mapped.
  bool Map(HFILE fh, DWORD dwfSize);
  bool Mapped() const { return m_pv != nullptr; }
  HPBYTE Image() const { return HpImage(m_pv, m_cb); }
  // Whether what was read of the image may not be the file: it shrank or
  // was written since it was mapped, or a page of it could not be read.
  bool Changed() const;
  // Unmaps the image and closes the file; no thread may read it any more.
  void Release();

 private:
  void* m_pv = nullptr;
  DWORD m_cb = 0;
  size_t m_cbMapped = 0;
  HFILE m_fh = HFILE_ERROR;
  int m_iGuard = -1;
  long m_secModified = 0, m_nsecModified = 0;
};

// Test seams: the smallest file mapped (0xFFFFFFFF: none, every file is
// read whole; 0: CB_MAP_MIN again), and the files mapped so far.
void SetSmallestMapped(DWORD cb);
size_t FilesMapped();
