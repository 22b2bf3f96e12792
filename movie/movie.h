// The movie file: its container layout, byte order, chunk identifiers, the
// loading of a file into one file image and the integrity check.
#pragma once
#include "movie/image.h"
#include "platform/kernel/kernel.h"

// ---- byte order and identifiers ----------------------------------------------------------
constexpr WORD ByteSwapWORD(WORD w) { return static_cast<WORD>((w >> 8) | (w << 8)); }
constexpr DWORD ByteSwapDWORD(DWORD dw) {
  return (dw >> 24) | ((dw >> 8) & 0x0000FF00u) | ((dw << 8) & 0x00FF0000u) | (dw << 24);
}
// Big-endian payload fields: the little-endian read, byte-swapped.
inline WORD HpWordBE(HPBYTE hp, DWORD cb = 0) { return ByteSwapWORD(HpWord(hp, cb)); }
inline DWORD HpDwordBE(HPBYTE hp, DWORD cb = 0) { return ByteSwapDWORD(HpDword(hp, cb)); }

// Four characters as one 32-bit value, the first character in the low byte.
constexpr DWORD MAKECKID(char a, char b, char c, char d) {
  return static_cast<DWORD>(static_cast<BYTE>(a)) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 8) |
         (static_cast<DWORD>(static_cast<BYTE>(c)) << 16) | (static_cast<DWORD>(static_cast<BYTE>(d)) << 24);
}
// The normalised identifier: letters lowered, other characters made blanks,
// everything from the first blank on left as it is.
DWORD tolowerCKID(DWORD ckID);
// Stores an identifier's four characters and a 0 byte at psz (5 bytes).
void CkidToText(DWORD ckID, char* psz);

// ---- the table of contents ------------------------------------------------------------------
constexpr DWORD CB_RIFF_HEADER = 12;  // the table of contents stands right after it
constexpr DWORD OFF_FIRST_ENTRY = 24;
constexpr DWORD CB_ENTRY = 16;

// Contents entry i, counted from 0.
inline HPBYTE EntryAt(HPBYTE hpStart, DWORD i) { return hpStart + OFF_FIRST_ENTRY + CB_ENTRY * i; }
// The table ends at the first entry whose first byte is 0; past the image,
// every byte reads as 0, so every walk of the table ends inside it.
inline bool IsEndMarker(HPBYTE hpEntry) { return HpByte(hpEntry) == 0; }
inline DWORD EntryCkid(HPBYTE hpEntry) { return HpDword(hpEntry, 0); }
inline DWORD EntryLength(HPBYTE hpEntry) { return HpDword(hpEntry, 4); }
inline DWORD EntryPosition(HPBYTE hpEntry) { return HpDword(hpEntry, 12); }

// The number of contents entries before the end marker.
DWORD CountEntries(HPBYTE hpStart);

// ---- chunks -------------------------------------------------------------------------------------------
// E, the chunk offset of the first byte after the chunk name whose length
// byte stands at chunk offset 12.
inline DWORD ChunkNameEnd(HPBYTE hpChunk) { return 14 + 2 * (HpByte(hpChunk, 12) / 2); }

// ---- loading ----------------------------------------------------------------------------------------------
// Reads dwBytes from hFile into pb in pieces of at most 61,440 bytes; gives
// the bytes read, or -1 for a 0 handle, a null buffer or a failed read.
LONG _hread(HFILE hFile, void* pb, DWORD dwBytes);
constexpr UINT CB_READ_PIECE = 0xF000;

// 1 when the file image is corrupt, 0 when its table of contents fits the file.
// The misspelt name is the original program's, kept on purpose.
WORD CurruptFile(HPBYTE hpFile, DWORD dwfSize);

// The test of the integrity check that failed first, in the order it makes them.
enum CHECKFAULT : WORD {
  CF_NONE,           // the file is sound
  CF_SHORT_FILE,     // fewer than 25 bytes (or more than the image holds): no room for the table
  CF_RIFF_SIZE,      // dwValue: the RIFF size field, neither dwfSize - 8 nor dwfSize
  CF_NO_END_MARKER,  // the table runs to the end of the file without its end marker
  CF_ENTRY_CUT,      // the entry's 16 bytes run past the end of the file
  CF_POSITION,       // the position lies past the end of the file
  CF_HEADER_CUT,     // the chunk header's 8 bytes at the position run past the end of the file
  CF_CHUNK_SIZE,     // dwValue: the chunk's size field; position + size past the end of the file
  CF_IDENTIFIER,     // dwValue: the identifier at the position, not the entry's (dwListed)
};
struct CHECKRESULT {
  CHECKFAULT cf;
  DWORD ndx;       // the contents entry the failed test is about (CF_NO_END_MARKER on)
  DWORD offEntry;  // its file offset
  DWORD dwPos;     // its position (CF_POSITION on)
  DWORD dwValue;   // what the failed test read, as the fault says
  DWORD dwListed;  // CF_IDENTIFIER: the entry's identifier
};
// The integrity check, saying where it failed: CurruptFile is this walk. Gives
// 1 when the image is corrupt, with *pcr saying which test failed first and
// where; 0 with pcr->cf CF_NONE when it is sound.
WORD CheckFileImage(HPBYTE hpFile, DWORD dwfSize, CHECKRESULT* pcr);
// The parts of the check, which the batch reporter also runs on the
// entries in parallel. HeaderFits: the image holds dwfSize bytes, at least
// up to the first entry's first byte, and the RIFF size field is the file
// size or 8 less. CheckEntry: the outcome of entry ndx; the check of a file
// is that of its first entry that is not sound. Given pcr, a failed test
// is recorded in it as CheckFileImage records it.
BOOL HeaderFits(HPBYTE hpFile, DWORD dwfSize, CHECKRESULT* pcr = nullptr);
enum ENTRYCHECK {
  ENTRY_SOUND,  // it fits the file, and its chunk header names it
  ENTRY_END,    // the end marker: the file is sound
  ENTRY_BAD     // it does not fit, or the table ran to the end of the file without its end marker
};
ENTRYCHECK CheckEntry(HPBYTE hpFile, DWORD dwfSize, DWORD ndx, CHECKRESULT* pcr = nullptr);
// The chunk headers lie anywhere in the file: the check fetches the one of
// an entry this far ahead while it tests the entry in hand.
constexpr DWORD C_PREFETCH_AHEAD = 16;
void PrefetchEntryChunk(HPBYTE hpFile, DWORD ndx);

enum LOADRESULT { LOAD_LOADED, LOAD_CORRUPT, LOAD_CANNOT_OPEN };

// The two steps of a load that the batch reporter does its own way, each
// with its data in pvData: the read (step 6), dwBytes from the start of
// hFile into pb, giving the bytes read (as a DWORD's bits) or -1, as
// _hread does; and the check (step 8), giving what CurruptFile gives.
struct LOADSTEPS {
  LONG (*pfnRead)(HFILE hFile, void* pb, DWORD dwBytes, void* pvData);
  WORD (*pfnCheck)(HPBYTE hpFile, DWORD dwfSize, void* pvData);
  void* pvData;
};

// Steps 3 to 8 of a load, on a file already opened with _lopen: size,
// allocate, lock, read, close, check; with _hread and CurruptFile, or the
// steps of psteps when given. The file is always closed.
//  LOAD_LOADED:      *phFile is the new image, locked once; *phpFile points at it.
//  LOAD_CORRUPT:     the same, but the check failed; the caller tells the user
//                    and releases the image.
//  LOAD_CANNOT_OPEN: no size, no memory, or a read that failed or came up
//                    short; no image is kept and *phFile is 0.
LOADRESULT LoadFileImage(HFILE fh, HGLOBAL* phFile, HPBYTE* phpFile, const LOADSTEPS* psteps = nullptr);

// Releases a file image: frees its block and sets the handle to 0.
void ReleaseFileImage(HGLOBAL* phFile);
