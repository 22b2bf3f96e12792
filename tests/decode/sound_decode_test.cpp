// A sound's facts on the page are those of its WAV file, its loop counted
// in frames; its waveform spans the samples and marks the loop.
#include "tests/decode/decode_fixture.h"

namespace {

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int cb) {
  uint32_t v = 0;
  for (int i = cb - 1; i >= 0; --i) v = v << 8 | b[at + i];
  return v;
}

TEST(SoundDecodeTest, FactsOfTheWavFileAndTheLoopInFrames) {
  mb::Sound s;
  s.extended = true, s.channels = 2, s.bits = 16, s.rate = 0xAC440000;
  s.loopStart = 2000, s.loopEnd = 4000;  // bytes: frames 500 to 999 of 16-bit stereo
  s.samples = mb::ToneSamples(2000, 2, 16, 44100, 440);
  const cvt::MOVIE m = cvt::Movie({{"snd ", mb::SoundData("tone", s)}});
  const std::vector<uint8_t> wav = m.Convert(1).bytes.Flatten();
  ASSERT_GE(wav.size(), 44u);

  convert::SOUNDMEDIA f;
  decode::PIXELS px;
  std::string why;
  ASSERT_TRUE(decode::DecodeSound(m.Start() + EntryPosition(EntryAt(m.Start(), 1)), 40, 60, &f, &px, &why)) << why;
  EXPECT_EQ(f.cChannels, Le(wav, 22, 2));
  EXPECT_EQ(f.dwRate, Le(wav, 24, 4));
  EXPECT_EQ(f.cBits, Le(wav, 34, 2));
  EXPECT_EQ(uint64_t{f.cFrames} * f.cChannels * f.cBits / 8, Le(wav, 40, 4));
  EXPECT_TRUE(f.fLoop);
  EXPECT_EQ(f.dwLoopFirstFrame, 500u);
  EXPECT_EQ(f.dwLoopLastFrame, 999u);

  // Columns of 50 frames, half a period of the tone: 10 to 19 hold the
  // loop, and the tone reaches near the top and the bottom in each.
  ASSERT_EQ(px.cx, 40u);
  ASSERT_EQ(px.cy, 60u);
  const auto at = [&](uint32_t x, uint32_t y) {
    const uint8_t* p = px.At(x, y);
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  };
  EXPECT_EQ(at(9, 0), at(20, 0));
  EXPECT_NE(at(10, 0), at(9, 0));
  EXPECT_EQ(at(10, 0), at(19, 0));
  for (uint32_t x : {0u, 15u, 39u}) {
    EXPECT_EQ(at(x, 8), at(x, 51)) << x;  // the wave's colour above and below the middle
    EXPECT_NE(at(x, 8), at(x, 0)) << x;
  }
}

TEST(SoundDecodeTest, ASoundTheWavConverterRefusesHasNoFacts) {
  mb::Sound s;
  s.extended = true, s.channels = 1, s.bits = 12;
  s.samples = mb::Bytes(30, 0);
  const cvt::MOVIE m = cvt::Movie({{"snd ", mb::SoundData("odd", s)}});
  convert::SOUNDMEDIA f;
  decode::PIXELS px;
  std::string why;
  EXPECT_FALSE(decode::DecodeSound(m.Start() + EntryPosition(EntryAt(m.Start(), 1)), 400, 60, &f, &px, &why));
  EXPECT_EQ(why, m.Convert(1).rawReason);
}

}  // namespace
