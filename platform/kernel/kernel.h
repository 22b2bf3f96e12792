// KERNEL services of our platform layer: the integer types of the 16-bit
// platform (types.h), whole-file access by handle, movable global memory and
// procedure instances.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/kernel/types.h"

constexpr HFILE HFILE_ERROR = -1;
constexpr int READ = 0;               // _lopen access code: read only
constexpr UINT LREAD_ERROR = 0xFFFF;  // _lread's failure value as a 16-bit count

// ---- files -----------------------------------------------------------------
// _lopen opens regular files only, read only, and never blocks: a directory,
// FIFO or device gives HFILE_ERROR at once.
HFILE _lopen(LPCSTR lpPathName, int iReadWrite);
// Seek; origin 0 = start, 1 = current, 2 = end. Gives the new position or -1.
// A position that does not fit 32 bits is a failure, never a wrapped size.
LONG _llseek(HFILE hf, LONG lOffset, int iOrigin);
// Reads up to cb bytes; gives the bytes read, or LREAD_ERROR.
UINT _lread(HFILE hf, LPVOID lpBuffer, UINT cb);
HFILE _lclose(HFILE hf);
// Opens a path exactly as given (any bytes, no conversion), with the same
// rules as _lopen: the batch reporter opens the names the shell gives it.
HFILE OpenDiskFile(const char* pszDiskPath);

// Reads up to cb bytes at file offset off into pv, as many requests as it
// takes (no 16-bit count), whatever the file position; gives the bytes
// read, fewer than cb only at the end of the file, or -1. The holes of a
// large span of a sparse file are cleared rather than read (which moves the
// file position). The batch reporter reads whole file images with it, in
// parallel parts.
int64_t ReadFileAt(HFILE hf, uint64_t off, void* pv, size_t cb);
// ReadFileAt of bytes the system holds in its cache only: -2, nothing
// read, when the read would wait for the disk (or the system cannot tell).
int64_t ReadFileAtIfCached(HFILE hf, uint64_t off, void* pv, size_t cb);
// Asks the system to start reading cb bytes at off from the disk into its
// cache, without waiting for them.
void ReadFileAhead(HFILE hf, uint64_t off, size_t cb);

// Test seam: while set, _lread calls this instead of reading the file, so that
// tests can watch the pieces asked for and make reads fail or come up short.
typedef UINT (*LREADHOOK)(HFILE hf, LPVOID lpBuffer, UINT cb);
void SetLreadHook(LREADHOOK pfn);
// Test seam: while set, _lopen calls this with the name before it opens it,
// so that tests can change the file between a choice and its open.
typedef void (*LOPENHOOK)(LPCSTR lpPathName);
void SetLopenHook(LOPENHOOK pfn);
// Test seam: while set, ReadFileAt calls this instead of reading the file.
typedef int64_t (*READATHOOK)(HFILE hf, uint64_t off, void* pv, size_t cb);
void SetReadAtHook(READATHOOK pfn);
// Whether a READATHOOK is set: files are then read only through ReadFileAt,
// never mapped.
bool ReadAtHooked();

// ---- movable global memory -------------------------------------------------
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_NODISCARD = 0x0020;
constexpr UINT GMEM_ZEROINIT = 0x0040;

// A block of exactly dwBytes bytes (not cleared unless GMEM_ZEROINIT), or 0
// when it cannot be had. Handles are 16-bit; the table is safe to use from
// several threads (the batch reporter loads files in parallel). A block of
// CB_HUGE_BLOCK_MIN bytes or more lies on huge pages where the system offers
// them (HugeBlocksOffered): its mapping is rounded up to the next 2 MiB,
// which the block's size, GlobalSize, never shows; otherwise, and always in
// the sanitizer build, the block is of exactly its size. A thread keeps the
// last such mapping it freed, of up to 4 MiB, for its next block of that
// size or less.
HGLOBAL GlobalAlloc(UINT uFlags, DWORD dwBytes);
constexpr DWORD CB_HUGE_BLOCK_MIN = DWORD{2} << 20;
LPVOID GlobalLock(HGLOBAL hMem);       // nests; 0 for a bad handle
BOOL GlobalUnlock(HGLOBAL hMem);       // TRUE while the block stays locked
HGLOBAL GlobalFree(HGLOBAL hMem);      // 0 on success, hMem on failure
DWORD GlobalSize(HGLOBAL hMem);        // 0 for a bad handle
UINT GlobalLockCount(HGLOBAL hMem);    // the lock count of a block (for tests)
BOOL GlobalOnHugePages(HGLOBAL hMem);  // whether the block lies on a huge-page mapping (for tests)
bool HugeBlocksOffered();
// Test seam: while set, a request for huge pages is refused, as by a
// system that has none, and large blocks come from the heap.
void SetHugePagesRefused(bool fRefused);

// ---- procedure instances ---------------------------------------------------
typedef uint16_t HWND;
// The message parameter that carries numbers and far pointers. On the 16-bit
// platform a far pointer fits 32 bits; here it is pointer-sized, so that a
// text handed with LB_ADDSTRING or WM_SETTEXT travels as itself. Numbers
// keep their 32-bit meaning (HIWORD/LOWORD take the low 32 bits).
typedef intptr_t LPARAM;
// A dialog procedure: TRUE when it handled the message.
typedef BOOL (*DLGPROC)(HWND hDlg, UINT msg, WORD wParam, LPARAM lParam);
typedef DLGPROC FARPROC;
// A callable instance of a dialog procedure; on this platform the procedure
// itself. Instances are counted so that tests can see each one freed.
FARPROC MakeProcInstance(FARPROC lpProc, HINSTANCE hInstance);
void FreeProcInstance(FARPROC lpProc);
int ProcInstanceCount();
