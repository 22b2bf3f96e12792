// The score: the frames and their update blocks are walked, and the blocks
// that touch the palette range of the tape or its sound, transition, tempo
// and script channels are counted.
#include "reports.h"

namespace {
constexpr WORD CB_CHANNELS = 16;  // tape bytes 0 to 15: sound, transition, tempo, script
constexpr WORD CB_PALETTE_END = 32;  // tape bytes 16 to 31: the palette

// The bytes left to walk before the chunk's end, taken by a step of cb bytes;
// a step that would run past the end leaves nothing.
void Step(DWORD* pdwLeft, DWORD cb) { *pdwLeft = *pdwLeft > cb ? *pdwLeft - cb : 0; }
}  // namespace

int16_t RptScore(HPBYTE hpFile, int16_t line) {
  line = WriteLine(line, "Movie Score");
  const DWORD dwE = ChunkNameEnd(hpFile);
  HPBYTE hp = hpFile + dwE;
  DWORD dwScoreSize = HpDwordBE(hp) - 4;
  hp += 4;
  // The sizes in the score decide where frames and blocks end, but they may
  // not fit together; the walk also ends where the chunk or the image ends.
  // A frame or block is walked only when its 2-byte header lies inside, and
  // every step moves on by at least those 2 bytes.
  DWORD dwLeft = ChunkWalkEnd(hpFile);
  Step(&dwLeft, dwE + 4);
  WORD wTrans = 0;
  WORD wPal = 0;
  WORD wUpdateCount = 0;
  WORD wFrameCount = 0;
  while (dwScoreSize != 0 && dwLeft >= 2) {
    ++wFrameCount;
    WORD wFrameSize = HpWordBE(hp);
    dwScoreSize -= wFrameSize;
    hp += 2;
    Step(&dwLeft, 2);
    WORD wTapeLoc = 0;
    wFrameSize = static_cast<WORD>(wFrameSize - 2);
    while (wFrameSize != 0 && dwLeft >= 2) {
      const WORD wByteCount = static_cast<WORD>(2 * HpByte(hp, 0));
      const WORD wByteOffset = static_cast<WORD>(2 * HpByte(hp, 1));
      hp += 2;
      wTapeLoc = static_cast<WORD>(wTapeLoc + wByteOffset);
      const WORD wTapeEnd = static_cast<WORD>(wTapeLoc + wByteCount);
      if (wTapeLoc < CB_CHANNELS) ++wTrans;
      if (wTapeLoc < CB_PALETTE_END && wTapeEnd >= CB_CHANNELS) ++wPal;
      hp += wByteCount;
      Step(&dwLeft, 2 + static_cast<DWORD>(wByteCount));
      ++wUpdateCount;
      wFrameSize = static_cast<WORD>(wFrameSize - (wByteCount + 2));
    }
  }
  line = WriteLine(line, "Frames in Movie: %i", wFrameCount);
  line = WriteLine(line, "Frames Update Blocks: %i", wUpdateCount);
  line = WriteLine(line, "Update Frames - Palette: %i", wPal);
  line = WriteLine(line, " - Snd/Trans/Tempo/Script: %i", wTrans);
  return line;
}
