// The score: frames and update blocks walked, blocks counted by their place
// on the tape; sizes that do not fit together end the walk at the chunk's end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/reports/media_report.h"

namespace {

struct BLK {
  unsigned wWords;
  unsigned wWordOffset;
};

// A frame of update blocks whose data bytes are 0xEE; wSize < 0 gives the
// true frame size.
mb::Bytes Frame(const std::vector<BLK>& rgBlocks, int wSize = -1) {
  mb::Bytes blocks;
  for (const BLK& blk : rgBlocks) {
    mb::PutByte(blocks, blk.wWords);
    mb::PutByte(blocks, blk.wWordOffset);
    blocks.insert(blocks.end(), 2 * blk.wWords, 0xEE);
  }
  mb::Bytes b;
  mb::PutBE16(b, wSize >= 0 ? static_cast<unsigned>(wSize) : static_cast<unsigned>(2 + blocks.size()));
  b.insert(b.end(), blocks.begin(), blocks.end());
  return b;
}

// The chunk name "sc", the score size (true when dwSize < 0) and the frames.
mb::Bytes Score(const std::vector<mb::Bytes>& rgFrames, int64_t dwSize = -1) {
  mb::Bytes frames;
  for (const auto& f : rgFrames) frames.insert(frames.end(), f.begin(), f.end());
  mb::Bytes b = mb::NamedData("sc");
  mb::PutBE32(b, dwSize >= 0 ? static_cast<uint32_t>(dwSize) : static_cast<uint32_t>(4 + frames.size()));
  b.insert(b.end(), frames.begin(), frames.end());
  return b;
}

std::vector<std::string> Counts(int frames, int blocks, int palette, int channels) {
  return {"Movie Score", "Frames in Movie: " + std::to_string(frames),
          "Frames Update Blocks: " + std::to_string(blocks), "Update Frames - Palette: " + std::to_string(palette),
          " - Snd/Trans/Tempo/Script: " + std::to_string(channels)};
}

TEST(Score, TapePositions) {
  // 128 blocks 510 bytes apart reach 65280; one more 256 on brings the
  // 16-bit tape position round to 0, where its 16 bytes count in both lines.
  std::vector<BLK> rgWrap(128, BLK{0, 255});
  rgWrap.push_back(BLK{8, 128});
  struct {
    const char* what;
    mb::Bytes data;
    std::vector<std::string> want;
  } rgCases[] = {
      {"a score size of 4", Score({}), Counts(0, 0, 0, 0)},
      {"a frame size of 2", Score({Frame({})}), Counts(1, 0, 0, 0)},
      {"a block of no words at 0", Score({Frame({{0, 0}})}), Counts(1, 1, 0, 1)},
      // Blocks at 8 and 20: the first counts for the channels, the second for the palette.
      {"positions add up in a frame", Score({Frame({{1, 4}, {1, 6}})}, 14), Counts(1, 2, 1, 1)},
      {"and start again in the next", Score({Frame({{1, 4}, {1, 6}}), Frame({{1, 4}})}), Counts(2, 3, 1, 2)},
      {"at 14 with 2 bytes", Score({Frame({{1, 7}})}), Counts(1, 1, 1, 1)},
      {"at 10 with 6 bytes", Score({Frame({{3, 5}})}), Counts(1, 1, 1, 1)},
      {"at 10 with 4 bytes", Score({Frame({{2, 5}})}), Counts(1, 1, 0, 1)},
      {"at 0 with 40 bytes", Score({Frame({{20, 0}})}), Counts(1, 1, 1, 1)},
      {"at 16 with no bytes", Score({Frame({{0, 8}})}), Counts(1, 1, 1, 0)},
      {"at 30 with 40 bytes", Score({Frame({{20, 15}})}), Counts(1, 1, 1, 0)},
      {"at 32", Score({Frame({{1, 16}})}), Counts(1, 1, 0, 0)},
      {"two palette blocks in one frame", Score({Frame({{1, 8}, {1, 1}})}), Counts(1, 2, 2, 0)},
      {"a tape position that wraps", Score({Frame(rgWrap)}), Counts(1, 129, 1, 1)},
  };
  for (auto& c : rgCases) {
    SCOPED_TRACE(c.what);
    rpt::ExpectLines(rpt::Run("qzsc", c.data), c.want);
  }
}

TEST(Score, SizesThatDoNotFit) {
  const mb::Bytes f10 = Frame({{1, 4}, {1, 6}});  // blocks at 8 and 20
  const mb::Bytes f6 = Frame({{1, 8}});           // a block at 16
  mb::Bytes fOne = Frame({}, 1);                  // frame size 1: its blocks never add up
  for (unsigned b : {1, 8, 0xEE, 0xEE, 1, 2, 0xEE, 0xEE}) mb::PutByte(fOne, b);
  struct {
    const char* what;
    mb::Bytes data;
    std::vector<std::string> want;
    int64_t headerSize = -1;
  } rgCases[] = {
      // Each of these misses 0 and would walk on; the chunk's end stops it.
      {"a score size of 0", Score({f6, f6}, 0), Counts(2, 2, 2, 0)},
      {"a score size of 2", Score({f6, f6}, 2), Counts(2, 2, 2, 0)},
      {"frames past the score size", Score({f10, f6}, 4 + 6), Counts(2, 3, 2, 1)},
      {"a frame size of 1", Score({fOne}), Counts(1, 2, 2, 0)},
      {"a frame size of 0", Score({Frame({{1, 8}, {1, 2}}, 0)}), Counts(1, 2, 2, 0)},
      // Blocks of 4 bytes in a frame of 5: the frame takes the next frame's bytes as blocks.
      {"blocks past the frame size", Score({Frame({{1, 0}}, 5), f6}), Counts(1, 3, 1, 2)},
      // A score size larger than the chunk: the walk stops at the chunk's end.
      {"a score size past the chunk", Score({f10}, 1000), Counts(1, 2, 1, 1)},
      // The header's size, not the score, bounds the walk (the name "sc"
      // takes 8 bytes of the data, the score size 4).
      {"a chunk that ends after a frame", Score({f10, f6, f6}, 0), Counts(1, 2, 1, 1), 8 + 4 + 10},
      {"a frame header cut by the end", Score({f10, f6}, 0), Counts(1, 2, 1, 1), 8 + 4 + 11},
      // A block whose header lies inside is counted; its data run past the end.
      {"block data cut by the end", Score({f10, f6}, 0), Counts(2, 3, 2, 1), 8 + 4 + 10 + 4},
      {"a chunk too short for the score size", Score({f10}), Counts(0, 0, 0, 0), 8 + 2},
      {"a chunk size that wraps", Score({f10}), Counts(0, 0, 0, 0), 0xFFFFFFF8},
  };
  for (auto& c : rgCases) {
    SCOPED_TRACE(c.what);
    rpt::ExpectLines(rpt::Run("qzsc", c.data, c.headerSize), c.want);
  }
}

TEST(Score, SixteenBitCountsAndTheImageEnd) {
  // 40000 empty frames: the frame count shows as -25536.
  const std::vector<mb::Bytes> rgEmpty(40000, Frame({}));
  rpt::ExpectLines(rpt::Run("qzsc", Score(rgEmpty)), Counts(-25536, 0, 0, 0));
  // Zeros after a score size of 0, in a chunk whose size reaches past the
  // image: each frame of size 0 takes 32767 blocks of no words at tape
  // position 0 (65536 bytes). One such frame, a second with 5 blocks, and
  // the image ends.
  mb::Bytes b = Score({}, 0);
  b.insert(b.end(), 65536 + 2 + 10, 0);
  rpt::ExpectLines(rpt::Run("qzsc", b, 0xFFFFFFF0), Counts(2, -32764, 0, -32764));
}

}  // namespace
