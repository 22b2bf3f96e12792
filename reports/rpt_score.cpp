// The score: the frames and their update blocks are walked, and the blocks
// that touch the palette range of the tape or its sound, transition, tempo
// and script channels are counted.
#include "reports/reports.h"

namespace {
constexpr WORD CB_CHANNELS = 16;     // tape bytes 0 to 15: sound, transition, tempo, script
constexpr WORD CB_PALETTE_END = 32;  // tape bytes 16 to 31: the palette

// The bytes left to walk before the chunk's end, taken by a step of cb bytes;
// a step that would run past the end leaves nothing.
void Step(DWORD* pdwLeft, DWORD cb) { *pdwLeft = *pdwLeft > cb ? *pdwLeft - cb : 0; }

// Frames whose sizes do not fit the score: the first one (counted from 1),
// the last one, and how many.
struct MISFIT {
  DWORD iFirst = 0;
  DWORD iLast = 0;
  DWORD c = 0;
};
struct SCOREMISFITS {
  MISFIT frameBelowTwo;    // a frame size of 0 or 1
  MISFIT framePastScore;   // a frame larger than the score size left
  MISFIT blocksPastFrame;  // update blocks larger than the frame size left
};

// A frame is counted once, however many of its blocks misfit.
void NoteMisfit(MISFIT* pmisfit, WORD iFrame) {
  if (pmisfit->c != 0 && pmisfit->iLast == iFrame) return;
  if (pmisfit->c++ == 0) pmisfit->iFirst = iFrame;
  pmisfit->iLast = iFrame;
}

void NoteFrame(SCOREMISFITS* pmisfits, WORD iFrame, WORD wFrameSize, DWORD dwScoreSize) {
  if (wFrameSize < 2) NoteMisfit(&pmisfits->frameBelowTwo, iFrame);
  if (wFrameSize > dwScoreSize) NoteMisfit(&pmisfits->framePastScore, iFrame);
}

// pszOne and pszMany are the finding for one frame ("frame %u ...") and for
// several ("%u frames, the first frame %u, ...").
void ReportMisfit(const MISFIT& misfit, const char* pszOne, const char* pszMany) {
  if (misfit.c == 1)
    Problem(pszOne, misfit.iFirst);
  else if (misfit.c > 1)
    Problem(pszMany, misfit.c, misfit.iFirst);
}
}  // namespace

int16_t RptScore(HPBYTE hpFile, int16_t line) {
  line = WriteLine(line, "Movie Score");
  const DWORD dwE = AfterName(hpFile) - hpFile;
  HPBYTE hp = hpFile + dwE;
  const DWORD dwStoredSize = Field("score_size", HpDwordBE(hp));
  DWORD dwScoreSize = dwStoredSize - 4;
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
  // For the findings: the first frame of each kind of misfit, and how many.
  const bool fFindings = FieldsWanted();
  SCOREMISFITS misfits;
  while (dwScoreSize != 0 && dwLeft >= 2) {
    ++wFrameCount;
    WORD wFrameSize = HpWordBE(hp);
    if (fFindings) NoteFrame(&misfits, wFrameCount, wFrameSize, dwScoreSize);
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
      if (fFindings && wByteCount + 2u > wFrameSize) NoteMisfit(&misfits.blocksPastFrame, wFrameCount);
      wFrameSize = static_cast<WORD>(wFrameSize - (wByteCount + 2));
    }
  }
  if (fFindings) {
    if (dwStoredSize < 4)
      Problem("the score size %u is less than its own 4 bytes", dwStoredSize);
    else
      CheckInChunk(hpFile + dwE, dwStoredSize, "the score");
    ReportMisfit(misfits.frameBelowTwo, "frame %u has a size below its own 2 bytes",
                 "%u frames, the first frame %u, have a size below their own 2 bytes");
    ReportMisfit(misfits.framePastScore, "frame %u runs past the score size",
                 "%u frames, the first frame %u, run past the score size");
    ReportMisfit(misfits.blocksPastFrame, "the update blocks of frame %u run past its frame size",
                 "in %u frames, the first frame %u, the update blocks run past the frame size");
  }
  line = WriteLine(line, "Frames in Movie: %i", Field("frame_count", wFrameCount));
  line = WriteLine(line, "Frames Update Blocks: %i", Field("update_block_count", wUpdateCount));
  line = WriteLine(line, "Update Frames - Palette: %i", Field("palette_update_blocks", wPal));
  line = WriteLine(line, " - Snd/Trans/Tempo/Script: %i", Field("channel_update_blocks", wTrans));
  return line;
}
