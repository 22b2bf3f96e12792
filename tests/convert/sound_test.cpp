// Sound resources into WAV files: what sox reads of them (rate, channels,
// frames, sample size, and every sample), the loop, and the sounds that
// come out raw.
#include <cstring>

#include "tests/convert/convert_fixture.h"

namespace {

using cvt::Bytes;

// The rate in the sound is 16.16 fixed point, and wantRate is that value rounded to the nearest
// whole number: 0x56EE8BA3 is about 22254.55 and gives 22255.
struct SOUNDCASE {
  const char* what;
  mb::Sound sound;
  unsigned wantRate;  // whole samples per second
};

// Builds a mono 8-bit sound. The command is the one that names the sound header: 0x8051 for a
// buffer, 0x8050 for a sound, and 0 for none, where the header follows the commands directly.
// cbGap moves the header further back, so that only the offset in the command finds it.
mb::Sound Standard(unsigned format, uint32_t rate, uint32_t cFrames, unsigned command = 0x8051, unsigned cbGap = 0) {
  mb::Sound s;
  s.format = format;
  s.rate = rate;
  s.headerCommand = command;
  s.cbGap = cbGap;
  s.samples = mb::ToneSamples(cFrames, 1, 8, rate / 65536.0, 440);
  return s;
}

// Builds a sound with the extended header, which carries its own channel count and sample size.
// cFrames counts frames, so the samples take cFrames * channels * bits / 8 bytes.
mb::Sound Extended(unsigned format, uint32_t rate, unsigned channels, unsigned bits, uint32_t cFrames) {
  mb::Sound s;
  s.format = format;
  s.extended = true;
  s.rate = rate;
  s.channels = channels;
  s.bits = bits;
  s.samples = mb::ToneSamples(cFrames, channels, bits, rate / 65536.0, 440);
  return s;
}

// The samples as a WAV file holds them: 16 bits little-endian.
Bytes AsWavSamples(const mb::Sound& s) {
  // The resource stores 16-bit samples big-endian, so each pair is swapped; 8-bit samples are the
  // same in both formats.
  Bytes b = s.samples;
  if (s.bits == 16)
    for (size_t i = 0; i + 1 < b.size(); i += 2) std::swap(b[i], b[i + 1]);
  return b;
}

// A file that cannot be opened gives empty bytes, so the comparison with the samples fails instead
// of passing unnoticed.
Bytes ReadFile(const std::string& strPath) {
  std::ifstream f(strPath, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

class WavTest : public cvt::ToolTest {};

TEST_F(WavTest, SoxReadsTheSoundAsTheHeaderDescribesIt) {
  // The rates cover both ways of rounding: 0x2B117FFF lies just under 11025.5 and gives 11025,
  // while 0x56EE8BA3 goes up.
  const SOUNDCASE rgCases[] = {
      {"format 2, standard, named by a buffer command", Standard(2, 0x56EE8BA3, 5564), 22255},
      {"format 1, standard, named by a sound command", Standard(1, 0x2B7745D1, 1000, 0x8050, 6), 11127},
      {"format 2, standard, named by a buffer command past a gap", Standard(2, 0x2B7745D1, 1000, 0x8051, 10), 11127},
      {"format 2, standard, the header after the commands", Standard(2, 0xAC440000, 441, 0), 44100},
      {"an odd number of samples: a pad byte", Standard(2, 0x56220000, 101), 22050},
      {"rate rounded down", Standard(2, 0x2B117FFF, 100), 11025},
      {"format 1, extended, 16-bit stereo", Extended(1, 0x56220000, 2, 16, 5513), 22050},
      {"format 2, extended, 16-bit mono", Extended(2, 0xAC440000, 1, 16, 999), 44100},
      {"format 2, extended, 8-bit stereo", Extended(2, 0x56EE8BA3, 2, 8, 501), 22255},
      {"extended, 16-bit, six channels", Extended(2, 0x1F400000, 6, 16, 80), 8000},
  };
  int i = 0;
  for (const SOUNDCASE& k : rgCases) {
    SCOPED_TRACE(k.what);
    const cvt::MOVIE m = cvt::Movie({{"snd ", mb::SoundData("Tone", k.sound)}});
    const convert::Conversion c = m.Convert(1);
    ASSERT_EQ(c.format, "wav") << c.rawReason;
    EXPECT_EQ(c.ext, ".wav");
    EXPECT_EQ(c.rawReason, "");
    cvt::ExpectBounded(m, 1, c);
    const std::string strPath = Write("sound" + std::to_string(i++), c);
    // The product is taken before the division: 16-bit stereo is 2 * 16 / 8 = 4 bytes a frame.
    const unsigned cFrames = static_cast<unsigned>(k.sound.samples.size() / (k.sound.channels * k.sound.bits / 8));
    // soxi tells one thing a call.
    EXPECT_EQ(Tool("for o in r c s b; do soxi -$o " + strPath + "; done"),
              std::to_string(k.wantRate) + "\n" + std::to_string(k.sound.channels) + "\n" + std::to_string(cFrames) +
                  "\n" + std::to_string(k.sound.bits) + "\n");
    // Every sample as sox decodes it: unsigned 8-bit or signed 16-bit little-endian.
    const std::string strRaw = strPath + ".raw";
    Tool("sox " + strPath + " -t raw " + (k.sound.bits == 8 ? "-e unsigned -b 8 " : "-e signed -b 16 -L ") + strRaw);
    // With 101 samples this also shows that the pad byte is not taken for a sample.
    EXPECT_EQ(ReadFile(strRaw), AsWavSamples(k.sound));
  }
}

// The WAV file's own header, field by field, for a standard sound.
TEST(Wav, HeaderFields) {
  // An odd number of 8-bit samples, so that the data chunk needs a pad byte.
  const mb::Sound s = Standard(2, 0x56EE8BA3, 101);
  const cvt::MOVIE m = cvt::Movie({{"snd ", mb::SoundData("Tone", s)}});
  const Bytes out = m.Convert(1).bytes.Flatten();
  ASSERT_EQ(out.size(), 44u + 101 + 1);
  // The bytes are promoted to int, which is wide enough here because the values read stay far
  // below 2^31.
  const auto le32 = [&](size_t at) { return out[at] | out[at + 1] << 8 | out[at + 2] << 16 | out[at + 3] << 24; };
  const auto le16 = [&](size_t at) { return out[at] | out[at + 1] << 8; };
  EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "RIFF");
  // The RIFF size is the file's size less the first 8 bytes, 146 - 8 = 138, and so counts the pad
  // byte.
  EXPECT_EQ(le32(4), 36 + 101 + 1);
  EXPECT_EQ(std::string(out.begin() + 8, out.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(le32(16), 16);
  // Format tag 1 is PCM.
  EXPECT_EQ(le16(20), 1);
  EXPECT_EQ(le16(22), 1);
  EXPECT_EQ(le32(24), 22255);
  EXPECT_EQ(le32(28), 22255);
  EXPECT_EQ(le16(32), 1);
  EXPECT_EQ(le16(34), 8);
  EXPECT_EQ(std::string(out.begin() + 36, out.begin() + 40), "data");
  // Unlike the RIFF size, the data chunk's size leaves the pad byte out; a reader would otherwise
  // play it as a sample.
  EXPECT_EQ(le32(40), 101);
  EXPECT_EQ(Bytes(out.begin() + 44, out.begin() + 145), s.samples);
  EXPECT_EQ(out[145], 0);  // the pad byte
}

// The byte rate and the block of a sound whose frames are more than a byte.
TEST(Wav, ByteRateAndBlockOfWideFrames) {
  struct {
    const char* what;
    mb::Sound sound;
    uint32_t byteRate;
    unsigned block;
  } rgCases[] = {
      {"16-bit mono", Extended(2, 0x56220000, 1, 16, 10), 44100, 2},
      {"8-bit stereo", Extended(2, 0x56220000, 2, 8, 10), 44100, 2},
      {"16-bit stereo", Extended(1, 0xAC440000, 2, 16, 10), 176400, 4},
  };
  // The block is channels * bits / 8 and the byte rate is the sampling rate times the block:
  // 16-bit stereo at 44100 gives 4 and 176400.
  for (const auto& k : rgCases) {
    SCOPED_TRACE(k.what);
    // Flatten must run in this same expression, because pieces may point into the image of the
    // temporary movie, which is gone after the statement.
    const Bytes out = cvt::Movie({{"snd ", mb::SoundData("Wide", k.sound)}}).Convert(1).bytes.Flatten();
    ASSERT_GE(out.size(), 44u);
    EXPECT_EQ(static_cast<uint32_t>(out[28] | out[29] << 8 | out[30] << 16 | out[31] << 24), k.byteRate);
    EXPECT_EQ(static_cast<unsigned>(out[32] | out[33] << 8), k.block);
  }
}

// The 8-bit samples are handed on from the image, not copied.
TEST(Wav, EightBitSamplesStayInTheImage) {
  const cvt::MOVIE m = cvt::Movie({{"snd ", mb::SoundData("Tone", Standard(2, 0x56EE8BA3, 4000))}});
  const convert::Conversion c = m.Convert(1);
  // One piece is the header that was made, the other the samples. 4000 is even and there is no
  // loop, so neither a pad byte nor a sampler chunk adds a piece.
  ASSERT_EQ(cvt::Pieces(c.bytes).size(), 2u);
  const std::span<const uint8_t> samples = cvt::Pieces(c.bytes)[1];
  EXPECT_EQ(samples.size(), 4000u);
  // The piece has to lie within the image's buffer, so the movie must outlive the conversion.
  EXPECT_GE(samples.data(), m.image->data());
  EXPECT_LE(samples.data() + samples.size(), m.image->data() + m.image->size());
}

// A loop goes into the notes as stored (byte numbers in the samples) and,
// when it lies in the sound, in frames into a sampler chunk after the
// samples and into the notes (its end the loop's last frame).
TEST_F(WavTest, LoopPoints) {
  // The four sounds have 1000 frames each, but frames of 1, 2, 4 and 2 bytes, so the same byte
  // numbers stand for different frames.
  const mb::Sound mono8 = Standard(2, 0x56EE8BA3, 1000);
  const mb::Sound mono16 = Extended(2, 0x56EE8BA3, 1, 16, 1000);
  const mb::Sound stereo16 = Extended(2, 0x56EE8BA3, 2, 16, 1000);
  const mb::Sound stereo8 = Extended(1, 0x56EE8BA3, 2, 8, 1000);
  struct {
    const char* what;
    mb::Sound sound;
    uint32_t start, end;
    // Where this is false, first and last are left at 0 and not looked at.
    bool fSampler;
    uint32_t first, last;
  } rgCases[] = {
      {"a loop inside the sound", mono8, 250, 1000, true, 250, 999},
      {"a loop to the last frame", mono8, 0, 1000, true, 0, 999},
      {"a loop past the sound's end", mono8, 500, 1001, false},
      {"a loop that ends before it starts", mono8, 600, 500, false},
      {"no loop", mono8, 0, 0, false},
      {"16-bit mono: bytes 500 to 2000 are frames 250 to 999", mono16, 500, 2000, true, 250, 999},
      {"16-bit mono: a loop a byte past the samples", mono16, 500, 2001, false},
      {"16-bit stereo: the same bytes are frames 125 to 499", stereo16, 500, 2000, true, 125, 499},
      {"16-bit stereo: a byte number inside a frame", stereo16, 6, 4000, true, 1, 999},
      {"16-bit stereo: a loop within one frame", stereo16, 4, 7, false},
      {"8-bit stereo", stereo8, 100, 2000, true, 50, 999},
  };
  int i = 0;
  // The first frame is start / frame size and the last is end / frame size - 1, as the stored end
  // lies one past the loop. For 16-bit stereo, 500 to 2000 gives 125 and 500 - 1 = 499, and a
  // start of 6 falls to frame 1. Bytes 4 to 7 give first 1 and last 0, an empty loop, so no
  // sampler chunk is written.
  for (const auto& k : rgCases) {
    SCOPED_TRACE(k.what);
    mb::Sound s = k.sound;
    s.loopStart = k.start;
    s.loopEnd = k.end;
    const cvt::MOVIE m = cvt::Movie({{"snd ", mb::SoundData("Loop", s)}});
    const convert::Conversion c = m.Convert(1);
    ASSERT_EQ(c.format, "wav") << c.rawReason;
    cvt::ExpectBounded(m, 1, c);
    std::vector<std::pair<std::string, std::string>> want;
    // The stored numbers are noted even when the loop is unusable; only two zeros mean that there
    // is no loop, and then no note is made.
    if (k.start || k.end) want = {{"loopStart", std::to_string(k.start)}, {"loopEnd", std::to_string(k.end)}};
    if (k.fSampler) {
      want.emplace_back("loopFirstFrame", std::to_string(k.first));
      want.emplace_back("loopLastFrame", std::to_string(k.last));
    }
    EXPECT_EQ(c.notes, want);
    const Bytes out = c.bytes.Flatten();
    const auto le32 = [&](size_t at) {
      return static_cast<uint32_t>(out[at] | out[at + 1] << 8 | out[at + 2] << 16 | out[at + 3] << 24);
    };
    EXPECT_EQ(le32(4) + 8, out.size());
    // The sample data have an even length in these cases, so no pad byte comes between them and
    // the sampler chunk.
    const size_t offSampler = 44 + s.samples.size();
    if (k.fSampler) {
      // 68 is the 8-byte chunk header, 36 bytes of fixed fields and 24 for one loop; the chunk's
      // own size field leaves out its header and says 60.
      ASSERT_EQ(out.size(), offSampler + 68);
      EXPECT_EQ(std::string(out.begin() + offSampler, out.begin() + offSampler + 4), "smpl");
      EXPECT_EQ(le32(offSampler + 4), 60u);
      // Whole nanoseconds, the fraction dropped: 44933 for this rate.
      EXPECT_EQ(le32(offSampler + 8 + 8), 1000000000u / 22255);  // nanoseconds a sample
      EXPECT_EQ(le32(offSampler + 8 + 28), 1u);                  // one loop
      // In the loop's record the first frame is at 8 and the last at 12, and the last is itself
      // played.
      EXPECT_EQ(le32(offSampler + 8 + 36 + 8), k.first);
      EXPECT_EQ(le32(offSampler + 8 + 36 + 12), k.last);
    } else {
      EXPECT_EQ(out.size(), offSampler);
    }
    // sox still reads the file, sampler chunk and all.
    EXPECT_EQ(Tool("soxi -s " + Write("loop" + std::to_string(i++), c)), "1000\n");
  }
}

// Of two commands that name a header, the first counts.
TEST(Wav, TheFirstCommandNamingAHeaderCounts) {
  Bytes b = mb::NamedData("");
  // Format 2 with two commands. The first names offset 22, which is where these eleven words end
  // and the header begins; the second names 0xFFFFFFF0, far outside, so following it would make
  // the sound come out raw.
  for (unsigned w : {2u, 0u, 2u, 0x8051u, 0u, 0u, 22u, 0x8050u, 0u, 0xFFFFu, 0xFFF0u}) mb::PutBE16(b, w);
  // The sample pointer (0, so the samples follow the header), the length of 4, the rate and an
  // empty loop.
  for (uint32_t v : {0u, 4u, 0x56EE8BA3u, 0u, 0u}) mb::PutBE32(b, v);
  // The encoding, the base note and the four samples.
  for (unsigned v : {0u, 60u, 1u, 2u, 3u, 4u}) mb::PutByte(b, v);
  const cvt::MOVIE m = cvt::Movie({{"snd ", b}});
  const convert::Conversion c = m.Convert(1);
  ASSERT_EQ(c.format, "wav") << c.rawReason;
  EXPECT_EQ(c.bytes.Size(), 44u + 4);
}

// Resources whose sound cannot be written as PCM, or whose fields do not
// fit the chunk, come out as the chunk's data with the reason.
TEST(Wav, SoundsThatComeOutRaw) {
  const auto withHeaderByte = [](mb::Sound s, size_t at, uint8_t v) {
    Bytes b = mb::SoundData("", s);
    // The standard header of a format-2 resource with one command begins at E + 14.
    b[6 + 14 + at] = v;
    return b;
  };
  // Writes a big-endian field. Both headers have the sample pointer at 0 and the rate at 8; at 4
  // the standard one has the byte count and the extended one the channels, and the extended one
  // has its frame count at 22.
  const auto withHeaderField = [](mb::Sound s, size_t at, uint32_t v) {
    Bytes b = mb::SoundData("", s);
    for (int i = 0; i < 4; ++i) b[6 + 14 + at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    return b;
  };
  // Puts the words right after an empty chunk name, so that a case can stop in the middle of the
  // resource's own fields.
  const auto resource = [](std::initializer_list<unsigned> words) {
    Bytes b = mb::NamedData("");
    for (unsigned w : words) mb::PutBE16(b, w);
    return b;
  };
  const mb::Sound small = Standard(2, 0x56EE8BA3, 64);
  const mb::Sound wide = Extended(2, 0x56EE8BA3, 2, 16, 16);
  Bytes tooShortForExtended = mb::SoundData("", wide);
  // Long enough for the standard header's 22 bytes but not for the extended header's 64, so
  // checking only the former would read past the chunk.
  tooShortForExtended.resize(6 + 14 + 40);
  Bytes truncated = mb::SoundData("", small);
  // One byte less than the 64 samples that the header promises.
  truncated.resize(truncated.size() - 1);
  struct {
    const char* what;
    Bytes data;
    const char* reason;
  } rgCases[] = {
      {"compressed", withHeaderByte(small, 20, 0xFE), "compressed sound"},
      {"an unknown encoding", withHeaderByte(small, 20, 0x01), "unknown sound encoding 0x01"},
      {"format 3", resource({3, 0, 0}), "format 3 sound resource"},
      {"format -1", resource({0xFFFF, 0, 0}), "format -1 sound resource"},
      {"nothing after the chunk name", mb::NamedData("x"), "too short for a sound resource"},
      {"format 2 without its command count", resource({2, 0}), "too short"},
      {"format 1 with 65535 modifiers", resource({1, 0xFFFF, 0}), "65535 modifiers run past"},
      {"format 2 with 65535 commands", resource({2, 0, 0xFFFF}), "65535 sound commands run past"},
      {"a command naming a header far away", resource({2, 0, 1, 0x8051, 0, 0xFFFF, 0xFFF0}),
       "header at resource offset 4294967280 lies past"},
      {"no header after the commands", resource({2, 0, 0}), "header at resource offset 6 lies past"},
      {"a command of another kind: the header is taken after the commands",
       mb::SoundData("", Standard(2, 0x56EE8BA3, 64, 0x8052, 4)), "not in the resource"},
      {"a sample pointer", withHeaderField(small, 0, 0x12345678), "not in the resource"},
      {"one sample too few", truncated, "64 bytes of samples run past"},
      {"4 GiB of samples", withHeaderField(small, 4, 0xFFFFFFFF), "4294967295 bytes of samples run past"},
      {"a rate of 0", withHeaderField(small, 8, 0), "sampling rate of 0"},
      {"a rate that rounds to 0", withHeaderField(small, 8, 0x7FFF), "sampling rate of 0"},
      {"the extended header past the chunk", tooShortForExtended, "extended sampled-sound header runs past"},
      {"no channels", withHeaderField(wide, 4, 0), "0 channels"},
      {"65536 channels", withHeaderField(wide, 4, 0x10000), "65536 channels"},
      {"32768 channels of 16 bits", withHeaderField(wide, 4, 0x8000), "32768 channels"},
      {"frames x channels x 2 wrapping to 0 in 32 bits", withHeaderField(wide, 22, 0x40000000),
       "4294967296 bytes of samples run past"},
      {"24-bit samples",
       [&] {
         Bytes b = mb::SoundData("", wide);
         // The sample size is a big-endian word at 48 of the extended header, and this is its low
         // byte.
         b[6 + 14 + 48 + 1] = 24;
         return b;
       }(),
       "24-bit samples"},
  };
  // The limits come from WAV and from 32-bit sums. The channel count and the block are 16-bit
  // fields, so 65536 channels do not fit, nor does the block of 32768 * 2 = 65536 bytes.
  // 0x40000000 frames of 4 bytes are 2^32 bytes, which would pass as 0 in 32 bits. A rate of
  // 0x7FFF is just under a half and rounds to 0.
  for (const auto& k : rgCases) {
    SCOPED_TRACE(k.what);
    const cvt::MOVIE m = cvt::Movie({{"snd ", k.data}});
    cvt::ExpectRaw(m, 1, k.reason);
  }
}

}  // namespace
