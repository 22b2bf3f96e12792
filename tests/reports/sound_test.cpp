// The sound resource: format 1 and the second layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/reports/media_report.h"

namespace {

using Lines = std::vector<std::string>;

// Braces such as {70000, 0xAC440000, 0, 70000} fill the members by position, in the order Second
// writes them to the chunk, so reordering them would change what the cases mean. Passing {} keeps
// the defaults, which give the lines named usual in Layouts.
struct SAMPLED {
  uint32_t cSamples = 100, dwRate = 0x56EE8BA2, dwLoopStart = 10, dwLoopEnd = 90;
};

// The second layout: format, an unread word, c commands of 8 bytes, the
// sampled-sound header.
mb::Bytes Second(unsigned wFormat, unsigned c = 0, SAMPLED s = {}, int n = 0) {
  // With E the end of the name, the count is at E + 4, the commands start at E + 6 and the header
  // at E + 6 + 8 * c, with the sample count 4 bytes into it.
  mb::Bytes b = mb::NamedData(std::string(n, 's'));
  mb::PutBE16(b, wFormat);
  mb::PutBE16(b, 0x7777);
  mb::PutBE16(b, c);
  // If one command were not skipped, the sample count would come from these bytes and show
  // -858993460 instead of 100.
  for (unsigned i = 0; i < 8 * c; ++i) mb::PutByte(b, 0xCC);
  mb::PutBE32(b, 0x55555555);
  for (uint32_t v : {s.cSamples, s.dwRate, s.dwLoopStart, s.dwLoopEnd}) mb::PutBE32(b, v);
  return b;
}

// The figures are passed as text, so a case states the shown form itself, such as -1 for a stored
// 0xFFFF.
Lines SecondLines(const char* pszFormat, const char* pszCommands, const char* pszSamples, const char* pszRate,
                  const char* pszStart, const char* pszEnd) {
  return {std::string("Format ") + pszFormat + " Sound Resource",
          std::string("# of sound commands: ") + pszCommands,
          std::string("# of samples: ") + pszSamples,
          std::string("sampling rate: ") + pszRate + "kHz",
          std::string("start of sampling loop: ") + pszStart,
          std::string("end of sampling loop: ") + pszEnd};
}

// Format 1: k modifier/synth entries of 6 bytes, then the command count.
mb::Bytes First(unsigned k, unsigned cCommands) {
  // The command count lies at E + 4 + 6 * k, so at E + 10 for one entry. Entry bytes taken for the
  // count would show -21846.
  mb::Bytes b = mb::NamedData("one");
  mb::PutBE16(b, 1);
  mb::PutBE16(b, k);
  for (unsigned i = 0; i < 6 * k; ++i) mb::PutByte(b, 0xAA);
  mb::PutBE16(b, cCommands);
  mb::PutBE16(b, 0x9999);  // what follows is not read
  return b;
}

TEST(Sound, Layouts) {
  const Lines usual = SecondLines("2", "0", "100", "22", "10", "90");
  struct {
    const char* what;
    mb::Bytes data;
    Lines want;
  } rgCases[] = {
      {"format 1 without modifiers",
       First(0, 3),
       {"Format 1 Sound Resource", "# of modifiers/synths: 0", "# of sound commands: 3"}},
      {"format 1 with one modifier",
       First(1, 2),
       {"Format 1 Sound Resource", "# of modifiers/synths: 1", "# of sound commands: 2"}},
      {"format 2", Second(2), usual},
      {"format 0", Second(0), SecondLines("0", "0", "100", "22", "10", "90")},
      {"format 3", Second(3), SecondLines("3", "0", "100", "22", "10", "90")},
      {"format 0xFFFF shows -1", Second(0xFFFF), SecondLines("-1", "0", "100", "22", "10", "90")},
      {"name of length 1", Second(2, 0, {}, 1), usual},
      {"name of length 4", Second(2, 0, {}, 4), usual},
      {"name of length 5", Second(2, 0, {}, 5), usual},
      {"name of length 6", Second(2, 0, {}, 6), usual},
      {"name of length 255", Second(2, 0, {}, 255), usual},
      {"one command puts the header at E + 14", Second(2, 1), SecondLines("2", "1", "100", "22", "10", "90")},
      {"three commands", Second(2, 3), SecondLines("2", "3", "100", "22", "10", "90")},
      {"all ones show -1", Second(2, 0, {0xFFFFFFFF, 0x2B110000, 0xFFFFFFFF, 0xFFFFFFFF}),
       SecondLines("2", "0", "-1", "10", "-1", "-1")},
      // The sampled-sound lines are written however many samples there are.
      {"65536 samples or more", Second(2, 0, {70000, 0xAC440000, 0, 70000}),
       SecondLines("2", "0", "70000", "43", "0", "70000")},
  };
  for (auto& c : rgCases) {
    SCOPED_TRACE(c.what);
    rpt::ExpectLines(rpt::Run("snd ", c.data), c.want);
  }
}

TEST(Sound, RateInKilohertz) {
  // The expected figures are whole quotients of the unsigned 32-bit rate by 66294000, the fraction
  // dropped: 0x56220000 is 1445068800, which gives 21.8 and shows 21. The last two rates lie on
  // either side of the step from 0 to 1.
  struct {
    uint32_t dwRate;
    const char* pszShown;
  } rgCases[] = {
      {0x56EE8BA2, "22"}, {0x2B7745D1, "11"}, {0x56220000, "21"}, {0xAC440000, "43"},
      {0x2B110000, "10"}, {0xFFFFFFFF, "64"}, {66293999, "0"},    {66294000, "1"},
  };
  for (auto& c : rgCases) {
    const rpt::REPORT r = rpt::Run("snd ", Second(2, 0, {1, c.dwRate, 0, 0}));
    EXPECT_EQ(r.lines[4], std::string("sampling rate: ") + c.pszShown + "kHz") << std::hex << c.dwRate;
  }
}

TEST(Sound, CountsBeyondTheChunk) {
  // Counts that place the fields past the image read zeros there.
  mb::Bytes b = mb::NamedData("");
  mb::PutBE16(b, 2);
  mb::PutBE16(b, 0);
  // 32767 commands of 8 bytes put the header 262136 bytes past E + 6, far beyond the stored data.
  mb::PutBE16(b, 0x7FFF);
  rpt::ExpectLines(rpt::Run("snd ", b), SecondLines("2", "32767", "0", "0", "0", "0"));
  b = mb::NamedData("");
  mb::PutBE16(b, 1);
  mb::PutBE16(b, 0x7FFF);
  rpt::ExpectLines(rpt::Run("snd ", b),
                   {"Format 1 Sound Resource", "# of modifiers/synths: 32767", "# of sound commands: 0"});
}

TEST(Sound, NegativeCommandCount) {
  // The count is signed: -1 puts the header 2 bytes before E, so the sample
  // count is the unread word and the count itself.
  mb::Bytes b = mb::NamedData("");
  mb::PutBE16(b, 2);
  mb::PutBE16(b, 0);
  // The header is taken at E + 6 - 8 = E - 2, so its sample count covers the bytes 00 00 FF FF
  // from E + 2 on. The rate and the loop fields start at E + 6, where the data end.
  mb::PutBE16(b, 0xFFFF);
  rpt::ExpectLines(rpt::Run("snd ", b), SecondLines("2", "-1", "65535", "0", "0", "0"));
}

}  // namespace
