// The score's picture: frames walked as the score report walks them, each
// block's bytes applied to the tape, changed bytes dark, unchanged grey;
// sizes that do not add up get no picture.
#include "tests/decode/decode_fixture.h"

namespace {

using mb::Bytes;

// A score chunk's data: the score size, then the frames as given.
Bytes Score(const std::vector<Bytes>& rgFrames) {
  Bytes b = mb::NamedData("Score");
  size_t cb = 4;
  for (const Bytes& f : rgFrames) cb += f.size();
  mb::PutBE32(b, static_cast<uint32_t>(cb));
  for (const Bytes& f : rgFrames) b.insert(b.end(), f.begin(), f.end());
  return b;
}

uint32_t At(const decode::PIXELS& px, uint32_t x, uint32_t y) {
  const uint8_t* p = const_cast<decode::PIXELS&>(px).At(x, y);
  return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

TEST(ScoreDecodeTest, FramesByTapeBytesAsTheBlocksWriteThem) {
  // Frame 0: blocks at tape positions 8 and 20, two bytes each; frame 1:
  // position 8 again with the same bytes, then 10 with new ones.
  const Bytes f0 = {0, 10, 1, 4, 0xAA, 0xBB, 1, 6, 0xCC, 0xDD};
  const Bytes f1 = {0, 10, 1, 4, 0xAA, 0xBB, 1, 1, 0x11, 0x22};
  const cvt::MOVIE m = cvt::Movie({{"qzsc", Score({f0, f1})}});
  decode::SCOREFACTS f;
  decode::PIXELS px;
  std::string why;
  ASSERT_TRUE(decode::DecodeScore(m.Start() + EntryPosition(EntryAt(m.Start(), 1)), &f, &px, &why)) << why;
  EXPECT_EQ(f.cFrames, 2u);
  EXPECT_EQ(f.cBlocks, 4u);
  EXPECT_EQ(f.cbTape, 22u);
  ASSERT_EQ(px.cx, 32u);  // the named ranges are drawn whatever the tape reaches
  ASSERT_EQ(px.cy, 2u);
  constexpr uint32_t DARK = 0x1B1B1B, GREY = 0x9A9A9A, CHANNELS = 0xFFE7C2, PALETTE = 0xD7E9FF;
  EXPECT_EQ(At(px, 8, 0), DARK);
  EXPECT_EQ(At(px, 9, 0), DARK);
  EXPECT_EQ(At(px, 20, 0), DARK);
  EXPECT_EQ(At(px, 7, 0), CHANNELS);
  EXPECT_EQ(At(px, 22, 0), PALETTE);
  EXPECT_EQ(At(px, 8, 1), GREY);
  EXPECT_EQ(At(px, 10, 1), DARK);
  EXPECT_EQ(At(px, 20, 1), PALETTE);
}

TEST(ScoreDecodeTest, SizesThatDoNotAddUpGetNoPicture) {
  const struct {
    const char* what;
    Bytes data;
    const char* reason;
  } rgCases[] = {
      {"a frame size of 0", Score({{0, 0, 0, 2}}), "frame 0: a size of 0 bytes"},
      {"a frame past the score", Score({{0, 40, 1, 4, 0, 0}}), "frame 0: a size of 40 bytes"},
      {"a block past its frame", Score({{0, 6, 9, 0, 1, 2}}), "frame 0: an update block's 18 bytes"},
      {"a score past the chunk",
       [] {
         Bytes b = mb::NamedData("Score");
         mb::PutBE32(b, 0x7FFFFFFF);
         return b;
       }(),
       "run past the chunk's end"},
  };
  for (const auto& c : rgCases) {
    const cvt::MOVIE m = cvt::Movie({{"qzsc", c.data}});
    decode::SCOREFACTS f;
    decode::PIXELS px;
    std::string why;
    EXPECT_FALSE(decode::DecodeScore(m.Start() + EntryPosition(EntryAt(m.Start(), 1)), &f, &px, &why)) << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
  }
}

}  // namespace
