// Finding the chunks to extract.
#include "dump/extract/chunks.h"

#include <unordered_map>

#include "movie/ckids.h"

// Both walks fill a CHUNKLIST with one CHUNKREF per chunk. ListedChunks folds contents entries
// that share a position into the chunk first met there, and rgEntryChunk keeps the link from each
// entry. SalvagedChunks reads no entries and leaves rgEntryChunk empty, by which ChosenChunks in
// extract.cpp tells the two apart.
CHUNKLIST ListedChunks(HPBYTE hpFile) {
  CHUNKLIST list;
  list.ctx = convert::ScanMovie(hpFile);
  const DWORD cEntries = CountEntries(hpFile);
  list.rgEntryChunk.reserve(cEntries);
  std::unordered_map<DWORD, uint32_t> mapByPosition;  // a chunk is known by where it stands
  for (DWORD ndx = 0; ndx < cEntries; ++ndx) {
    const HPBYTE hpEntry = EntryAt(hpFile, ndx);
    const DWORD dwPosition = EntryPosition(hpEntry);
    const auto [it, fNew] = mapByPosition.try_emplace(dwPosition, static_cast<uint32_t>(list.rgChunks.size()));
    if (fNew)
      list.rgChunks.push_back(
          CHUNKREF{ndx, tolowerCKID(EntryCkid(hpEntry)), dwPosition, HpDword(hpFile + dwPosition, 4)});
    list.rgEntryChunk.push_back(it->second);
  }
  return list;
}

CHUNKLIST SalvagedChunks(HPBYTE hpFile) {
  CHUNKLIST list;
  // Each step goes at least 8 bytes on, so the walk ends with the image.
  for (uint64_t off = CB_RIFF_HEADER; off + 8 <= hpFile.cbImage;) {
    const DWORD dwPosition = static_cast<DWORD>(off);
    const DWORD cbSize = HpDword(hpFile + dwPosition, 4);
    const DWORD ckid = tolowerCKID(HpDword(hpFile + dwPosition));
    if (ckid == CKID_PALETTE) {
      if (list.ctx.cPalettes == 0) {
        list.ctx.ndxPalette = static_cast<DWORD>(list.rgChunks.size());
        list.ctx.dwPalettePosition = dwPosition;
      }
      if (list.ctx.cPalettes < 2) ++list.ctx.cPalettes;
    }
    list.rgChunks.push_back(CHUNKREF{static_cast<DWORD>(list.rgChunks.size()), ckid, dwPosition, cbSize});
    // A data size of 5 moves on by 8 + 5 + 1 = 14 bytes. The sum is made in 64 bits, so a size
    // near 4 GiB ends the walk instead of wrapping back.
    off += 8 + uint64_t{cbSize} + (cbSize & 1);
  }
  return list;
}
