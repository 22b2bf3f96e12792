// The converter version, the Macintosh movie name and the movie configuration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/reports/media_report.h"

namespace {

using Lines = std::vector<std::string>;

mb::Bytes Raw(std::initializer_list<uint8_t> rgb) { return mb::Bytes(rgb); }

TEST(Version, Lines) {
  const std::string t = "Convertor Version";
  struct {
    const char* what;
    mb::Bytes data;
    Lines want;
  } rgCases[] = {
      {"little-endian 0x100", Raw({0x00, 0x01, 0x00, 0x00}), {t, "Version Number: 100"}},
      {"little-endian 0x104", Raw({0x04, 0x01, 0x00, 0x00}), {t, "Version Number: 104"}},
      {"upper-case, all 32 bits", Raw({0xEF, 0xBE, 0xAD, 0xDE}), {t, "Version Number: DEADBEEF"}},
      // The last chunk of the file, too short: the missing bytes read as 0.
      {"a short chunk", Raw({0x2A}), {t, "Version Number: 2A"}},
  };
  for (auto& c : rgCases) {
    SCOPED_TRACE(c.what);
    rpt::ExpectLines(rpt::Run("ver ", c.data), c.want);
  }
}

TEST(MacName, Lines) {
  const std::string t = "Macintosh Movie Name";
  const std::string s200(200, 'm');
  struct {
    const char* what;
    mb::Bytes data;
    Lines want;
  } rgCases[] = {
      {"a name", mb::NamedData("Zorvi Tour"), {t, "Zorvi Tour"}},
      {"length 0", mb::NamedData(""), {t, ""}},
      {"a 0 byte ends the line", mb::NamedData(std::string("ab\0cd", 5)), {t, "ab"}},
      // Characters are shown as stored.
      {"high characters", mb::NamedData("caf\x8E"), {t, "caf\x8E"}},
      {"200 characters are cut at 127", mb::NamedData(s200), {t, std::string(127, 'm')}},
  };
  for (auto& c : rgCases) {
    SCOPED_TRACE(c.what);
    rpt::ExpectLines(rpt::Run("mcnm", c.data), c.want);
  }
}

// A configuration after a chunk name: the words from E + 0 to E + 14, the
// frame rate byte, 11 unread bytes and the bit depth.
mb::Bytes Config(const std::string& name, std::vector<unsigned> rgw, unsigned bRate, unsigned wDepth) {
  mb::Bytes b = mb::NamedData(name);
  for (unsigned w : rgw) mb::PutBE16(b, w);
  mb::PutByte(b, bRate);
  mb::PutZeros(b, 11);
  mb::PutBE16(b, wDepth);
  return b;
}

TEST(Config, Lines) {
  const std::string t = "Movie Configuration";
  mb::Bytes bShort = mb::NamedData("");
  mb::PutBE16(bShort, 0);
  mb::PutBE16(bShort, 0x0407);
  mb::Bytes bName3 = Config("abc", {0, 0x0102, 1, 2, 3, 4, 5, 6}, 7, 0x0809);
  struct {
    const char* what;
    mb::Bytes data;
    Lines want;
  } rgCases[] = {
      {"a configuration",
       Config("", {0xAAAA, 0x0407, 0, 0, 480, 640, 1, 128}, 15, 8),
       {t, "File Version: 407", "Movie Rect: 0, 0, 480, 640", "Cast Array : 1 to 128", "Initial Frame Rate: 15",
        "Bit Depth: 8"}},
      {"all bits set",
       Config("", {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, 0xFF, 0xFFFF),
       {t, "File Version: ffff", "Movie Rect: -1, -1, -1, -1", "Cast Array : -1 to -1", "Initial Frame Rate: 255",
        "Bit Depth: -1"}},
      {"signed extremes",
       Config("n", {0, 0x8000, 0x7FFF, 0x8000, 0x0001, 0xFFFE, 0x8000, 0x7FFF}, 0, 32),
       {t, "File Version: 8000", "Movie Rect: 32767, -32768, 1, -2", "Cast Array : -32768 to 32767",
        "Initial Frame Rate: 0", "Bit Depth: 32"}},
      // A name of 3 characters puts the file version at chunk offset 18 and
      // the bit depth at chunk offset 44.
      {"a name of 3 characters",
       bName3,
       {t, "File Version: 102", "Movie Rect: 1, 2, 3, 4", "Cast Array : 5 to 6", "Initial Frame Rate: 7",
        "Bit Depth: 2057"}},
      // The last chunk of the file, ending after the file version.
      {"a short chunk",
       bShort,
       {t, "File Version: 407", "Movie Rect: 0, 0, 0, 0", "Cast Array : 0 to 0", "Initial Frame Rate: 0",
        "Bit Depth: 0"}},
  };
  for (auto& c : rgCases) {
    SCOPED_TRACE(c.what);
    rpt::ExpectLines(rpt::Run("qzcf", c.data), c.want);
  }
  // The chunk offsets of a name of 3 characters, as the file holds them.
  ASSERT_EQ(bName3[18 - 8], 0x01);
  ASSERT_EQ(bName3[19 - 8], 0x02);
  ASSERT_EQ(bName3[44 - 8], 0x08);
}

}  // namespace
