// Bounded reads of a file image. Every read of the image, by the integrity
// check, the list of chunks and every report, goes through these functions:
// a byte outside the image reads as 0, so no position, count or length found
// in a file can make a read leave it.
//
// The batch reporter reads most file images only as their bytes are first
// asked for (dump/pageimage.h): such a paged image lies in one region of the
// address space, an IMAGEPAGES stands right before its first byte, and
// every access to it first makes sure that the pages it reads hold the
// file's bytes. Any other image (the viewer's, a file read whole) costs one
// test of its address.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/kernel/kernel.h"

constexpr DWORD CB_IMAGE_PAGE = 1024;
constexpr BYTE IMAGEPAGE_PRESENT = 2;  // the state of a page that holds the file's bytes
struct IMAGEPAGES {
  BYTE* rgbState;  // per page of CB_IMAGE_PAGE bytes; IMAGEPAGE_PRESENT once it holds the file's bytes
  // Reads the pages of bytes offFirst to offEnd - 1 that do not yet hold the file's bytes.
  void (*pfnRead)(IMAGEPAGES* pip, DWORD offFirst, DWORD offEnd);
  // A hint that the page of byte off will be read soon.
  void (*pfnPrefetch)(IMAGEPAGES* pip, DWORD off);
  void* pvOwner;
};
// The region of the paged images: its first byte and its length (0 while
// there is none).
inline std::atomic<uintptr_t> g_uPagedImages{0};
inline std::atomic<uintptr_t> g_cbPagedImages{0};

// A huge pointer into a file image: the image it points into and a 32-bit
// offset from the image's first byte. Arithmetic wraps modulo 2^32, as the
// offsets read from the file do; the pointer itself is never dereferenced.
struct HPBYTE {
  const BYTE* pbImage;
  DWORD cbImage;
  DWORD off;
};

inline HPBYTE HpImage(const void* pvImage, DWORD cbImage) {
  return HPBYTE{static_cast<const BYTE*>(pvImage), cbImage, 0};
}
inline HPBYTE operator+(HPBYTE hp, DWORD cb) {
  hp.off += cb;
  return hp;
}
inline HPBYTE operator-(HPBYTE hp, DWORD cb) {
  hp.off -= cb;
  return hp;
}
inline HPBYTE& operator+=(HPBYTE& hp, DWORD cb) {
  hp.off += cb;
  return hp;
}
// The distance between two pointers into the same image.
inline DWORD operator-(HPBYTE a, HPBYTE b) { return a.off - b.off; }

// The length is set last: once it shows, so does the start.
inline bool HpPaged(HPBYTE hp) {
  const uintptr_t cbRegion = g_cbPagedImages.load(std::memory_order_acquire);
  return reinterpret_cast<uintptr_t>(hp.pbImage) - g_uPagedImages.load(std::memory_order_relaxed) < cbRegion;
}

// The IMAGEPAGES of a paged image.
inline IMAGEPAGES* HpPages(HPBYTE hp) {
  return reinterpret_cast<IMAGEPAGES*>(reinterpret_cast<uintptr_t>(hp.pbImage) - sizeof(IMAGEPAGES));
}

// Makes bytes o to o + cb - 1 of the image, all inside it and cb > 0, hold
// the file's bytes.
inline void HpMakePresent(HPBYTE hp, DWORD o, DWORD cb) {
  if (!HpPaged(hp)) return;
  IMAGEPAGES* pip = HpPages(hp);
  for (DWORD ip = o / CB_IMAGE_PAGE, ipLast = (o + cb - 1) / CB_IMAGE_PAGE; ip <= ipLast; ++ip)
    if (__atomic_load_n(pip->rgbState + ip, __ATOMIC_ACQUIRE) != IMAGEPAGE_PRESENT) {
      pip->pfnRead(pip, o, o + cb);
      return;
    }
}

// Bytes of the image that lie at hp + cb and after (0 when hp + cb is outside).
inline DWORD HpAvail(HPBYTE hp, DWORD cb = 0) {
  const DWORD o = hp.off + cb;
  return o < hp.cbImage ? hp.cbImage - o : 0;
}

inline BYTE HpByte(HPBYTE hp, DWORD cb = 0) {
  const DWORD o = hp.off + cb;
  if (o >= hp.cbImage) return 0;
  HpMakePresent(hp, o, 1);
  return hp.pbImage[o];
}

// The bytes of the image from hp on: cb of them, or fewer where the image
// ends first (none when hp is outside). For handing on ranges of the image
// without copying them.
inline std::span<const BYTE> HpSpan(HPBYTE hp, DWORD cb) {
  const DWORD cbIn = HpAvail(hp) < cb ? HpAvail(hp) : cb;
  if (cbIn == 0) return {};
  HpMakePresent(hp, hp.off, cbIn);
  return {hp.pbImage + hp.off, cbIn};
}

// A hint that the bytes at hp + cb will be read soon, when they lie in the
// image; it reads nothing itself (for a paged image, it may have the system
// start reading the page from the disk).
inline void HpPrefetch(HPBYTE hp, DWORD cb = 0) {
  const DWORD o = hp.off + cb;
  if (o >= hp.cbImage) return;
  if (!HpPaged(hp)) {
    __builtin_prefetch(hp.pbImage + o);
    return;
  }
  HpPages(hp)->pfnPrefetch(HpPages(hp), o);
}

// Copies cb bytes from hp into pb; bytes outside the image come out as 0.
inline void HpRead(void* pv, HPBYTE hp, DWORD cb) {
  BYTE* pb = static_cast<BYTE*>(pv);
  const std::span<const BYTE> in = HpSpan(hp, cb);
  if (!in.empty()) std::memcpy(pb, in.data(), in.size());
  if (in.size() < cb) std::memset(pb + in.size(), 0, cb - in.size());
}

// Little-endian 16- and 32-bit fields, as the container and the PC stored them.
inline WORD HpWord(HPBYTE hp, DWORD cb = 0) {
  hp += cb;
  if (HpAvail(hp) >= 2) {
    HpMakePresent(hp, hp.off, 2);
    return static_cast<WORD>(hp.pbImage[hp.off] | (hp.pbImage[hp.off + 1] << 8));
  }
  return static_cast<WORD>(HpByte(hp) | (HpByte(hp, 1) << 8));
}
inline DWORD HpDword(HPBYTE hp, DWORD cb = 0) {
  hp += cb;
  // Inside the image, the four bytes at once (most reads of a walk of the
  // entries); at its end, the bytes outside it read as 0.
  const BYTE* pb;
  BYTE rgb[4];
  if (HpAvail(hp) >= 4) {
    HpMakePresent(hp, hp.off, 4);
    pb = hp.pbImage + hp.off;
  } else {
    HpRead(rgb, hp, 4);
    pb = rgb;
  }
  return static_cast<DWORD>(pb[0]) | (static_cast<DWORD>(pb[1]) << 8) | (static_cast<DWORD>(pb[2]) << 16) |
         (static_cast<DWORD>(pb[3]) << 24);
}
