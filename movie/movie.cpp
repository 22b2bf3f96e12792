// Chunk identifiers, reading a whole file, the integrity check and the
// loading of a movie file into its file image.
#include "movie/movie.h"

DWORD tolowerCKID(DWORD ckID) {
  DWORD ckOut = 0;
  int iChar = 0;
  for (; iChar < 4; ++iChar) {
    BYTE ch = static_cast<BYTE>(ckID >> (8 * iChar));
    if (ch == ' ') break;  // this character and all after it stay as they are
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<BYTE>(ch + 0x20);
    if (!(ch >= 'a' && ch <= 'z')) ch = ' ';
    ckOut |= static_cast<DWORD>(ch) << (8 * iChar);
  }
  for (; iChar < 4; ++iChar) ckOut |= ckID & (0xFFu << (8 * iChar));
  return ckOut;
}

void CkidToText(DWORD ckID, char* psz) {
  for (int i = 0; i < 4; ++i) psz[i] = static_cast<char>(ckID >> (8 * i));
  psz[4] = 0;
}

DWORD CountEntries(HPBYTE hpStart) {
  DWORD cEntries = 0;
  while (!IsEndMarker(EntryAt(hpStart, cEntries))) ++cEntries;
  return cEntries;
}

LONG _hread(HFILE hFile, void* pb, DWORD dwBytes) {
  if (hFile == 0 || pb == nullptr) return -1;
  BYTE* hpBuffer = static_cast<BYTE*>(pb);
  DWORD dwTotal = 0;
  DWORD dwLeft = dwBytes;
  UINT cbRead = _lread(hFile, hpBuffer, static_cast<UINT>(dwLeft < CB_READ_PIECE ? dwLeft : CB_READ_PIECE));
  while (cbRead != 0 && cbRead != LREAD_ERROR) {
    // A piece never yields more than was asked for; a broken read that
    // claims more ends the loop rather than run past the buffer.
    if (cbRead > dwLeft) return -1;
    dwTotal += cbRead;
    dwLeft -= cbRead;
    hpBuffer += cbRead;
    cbRead = _lread(hFile, hpBuffer, static_cast<UINT>(dwLeft < CB_READ_PIECE ? dwLeft : CB_READ_PIECE));
  }
  if (cbRead == LREAD_ERROR) return -1;
  return static_cast<LONG>(dwTotal);
}

namespace {
// Records which test failed, when the caller wants to know.
void Fault(CHECKRESULT* pcr, CHECKFAULT cf, DWORD dwValue = 0) {
  if (pcr == nullptr) return;
  pcr->cf = cf;
  pcr->dwValue = dwValue;
}
}  // namespace

BOOL HeaderFits(HPBYTE hpFile, DWORD dwfSize, CHECKRESULT* pcr) {
  // Every read of the check stays inside the image: the size field needs 8
  // bytes, the end marker's first byte offset 24, each entry its 16 bytes
  // and each listed chunk its 8-byte header. A file that cannot hold what
  // its table says is corrupt.
  if (dwfSize > hpFile.cbImage || dwfSize < OFF_FIRST_ENTRY + 1) {
    Fault(pcr, CF_SHORT_FILE);
    return FALSE;
  }
  const DWORD dwRiff = HpDword(hpFile, 4);
  if (dwRiff != dwfSize - 8 && dwRiff != dwfSize) {
    Fault(pcr, CF_RIFF_SIZE, dwRiff);
    return FALSE;
  }
  return TRUE;
}

ENTRYCHECK CheckEntry(HPBYTE hpFile, DWORD dwfSize, DWORD ndx, CHECKRESULT* pcr) {
  const uint64_t offEntry = OFF_FIRST_ENTRY + uint64_t{CB_ENTRY} * ndx;
  if (pcr) {
    pcr->ndx = ndx;
    pcr->offEntry = static_cast<DWORD>(offEntry);
  }
  // The table runs to the end without its end marker.
  if (offEntry >= dwfSize) return Fault(pcr, CF_NO_END_MARKER), ENTRY_BAD;
  const HPBYTE hpEntry = hpFile + static_cast<DWORD>(offEntry);
  if (IsEndMarker(hpEntry)) return ENTRY_END;
  if (offEntry + CB_ENTRY > dwfSize) return Fault(pcr, CF_ENTRY_CUT), ENTRY_BAD;
  const DWORD dwPos = EntryPosition(hpEntry);
  if (pcr) pcr->dwPos = dwPos;
  if (dwPos > dwfSize) return Fault(pcr, CF_POSITION), ENTRY_BAD;
  // The chunk header must lie whole in the file.
  if (static_cast<uint64_t>(dwPos) + 8 > dwfSize) return Fault(pcr, CF_HEADER_CUT), ENTRY_BAD;
  const DWORD dwSize = HpDword(hpFile, dwPos + 4);
  if (static_cast<uint64_t>(dwPos) + dwSize > dwfSize) return Fault(pcr, CF_CHUNK_SIZE, dwSize), ENTRY_BAD;
  if (HpDword(hpFile, dwPos) != EntryCkid(hpEntry)) {
    if (pcr) pcr->dwListed = EntryCkid(hpEntry);
    return Fault(pcr, CF_IDENTIFIER, HpDword(hpFile, dwPos)), ENTRY_BAD;
  }
  return ENTRY_SOUND;
}

void PrefetchEntryChunk(HPBYTE hpFile, DWORD ndx) { HpPrefetch(hpFile, EntryPosition(EntryAt(hpFile, ndx))); }

WORD CheckFileImage(HPBYTE hpFile, DWORD dwfSize, CHECKRESULT* pcr) {
  *pcr = CHECKRESULT{CF_NONE, 0, 0, 0, 0, 0};
  if (!HeaderFits(hpFile, dwfSize, pcr)) return 1;
  for (DWORD ndx = 0;; ++ndx) {
    PrefetchEntryChunk(hpFile, ndx + C_PREFETCH_AHEAD);
    const ENTRYCHECK ec = CheckEntry(hpFile, dwfSize, ndx, pcr);
    if (ec != ENTRY_SOUND) return ec == ENTRY_END ? 0 : 1;
  }
}

WORD CurruptFile(HPBYTE hpFile, DWORD dwfSize) {
  CHECKRESULT cr;
  return CheckFileImage(hpFile, dwfSize, &cr);
}

LOADRESULT LoadFileImage(HFILE fh, HGLOBAL* phFile, HPBYTE* phpFile, const LOADSTEPS* psteps) {
  *phFile = 0;
  *phpFile = HpImage(nullptr, 0);
  const LONG lSize = _llseek(fh, 0, 2);
  if (lSize == -1 || _llseek(fh, 0, 0) != 0) {
    _lclose(fh);
    return LOAD_CANNOT_OPEN;
  }
  const DWORD dwfSize = static_cast<DWORD>(lSize);
  const HGLOBAL hFile = GlobalAlloc(GMEM_MOVEABLE | GMEM_NODISCARD, dwfSize);
  BYTE* pbFile = hFile ? static_cast<BYTE*>(GlobalLock(hFile)) : nullptr;
  if (pbFile == nullptr) {
    if (hFile) GlobalFree(hFile);
    _lclose(fh);
    return LOAD_CANNOT_OPEN;
  }
  // A read that fails or yields fewer bytes than the file's size leaves part
  // of the block unread: that is no image of the file.
  const LONG lRead = psteps ? psteps->pfnRead(fh, pbFile, dwfSize, psteps->pvData) : _hread(fh, pbFile, dwfSize);
  _lclose(fh);
  if (lRead == -1 || static_cast<DWORD>(lRead) != dwfSize) {
    GlobalUnlock(hFile);
    GlobalFree(hFile);
    return LOAD_CANNOT_OPEN;
  }
  *phFile = hFile;
  *phpFile = HpImage(pbFile, dwfSize);
  const WORD wCorrupt = psteps ? psteps->pfnCheck(*phpFile, dwfSize, psteps->pvData) : CurruptFile(*phpFile, dwfSize);
  return wCorrupt ? LOAD_CORRUPT : LOAD_LOADED;
}

void ReleaseFileImage(HGLOBAL* phFile) {
  if (*phFile) GlobalFree(*phFile);
  *phFile = 0;
}
