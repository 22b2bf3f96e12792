// The font map and the pixel pattern tiles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/reports/media_report.h"

namespace {

using Lines = std::vector<std::string>;
// Builds font map and tile chunks byte by byte, runs them through the report under their chunk ids
// and compares the resulting lines with expected ones. FontMap and Tiles can also write counts or
// leftover bytes that disagree with the content. The case tables pair such data with a title line
// and at most five entry lines.
struct FONTNAME {
  unsigned wNumber;
  std::string name;
};

// Entries of 4 bytes (the font number, 2 more bytes), then the names.
mb::Bytes FontMap(const std::vector<FONTNAME>& rgFonts, int n = 0, int cCount = -1) {
  mb::Bytes b = mb::NamedData(std::string(n, 'f'));
  // A cCount of 0 or more replaces the real count, so a case can claim 0xFFFF entries while
  // holding one.
  mb::PutBE16(b, cCount >= 0 ? cCount : static_cast<unsigned>(rgFonts.size()));
  for (const auto& f : rgFonts) {
    mb::PutBE16(b, f.wNumber);
    // Filler that no expected line shows; taken for the font number it would print as eeee.
    mb::PutBE16(b, 0xEEEE);
  }
  // Names follow in entry order, and an empty one still takes its place, as in the line "   4:".
  for (const auto& f : rgFonts) mb::PutCounted(b, f.name);
  return b;
}

TEST(FontMap, Lines) {
  // A line has room for 127 characters; the prefix "   1:" takes 5, leaving 122 of these 200.
  const std::string s200(200, 'w');
  struct {
    const char* what;
    mb::Bytes data;
    Lines want;
  } rgCases[] = {
      {"no entries", FontMap({}), {"Font Numbers for Font Mapping"}},
      {"one entry", FontMap({{0x12, "Geneva"}}, 3), {"Font Numbers for Font Mapping", "  12:Geneva"}},
      {"letters lower-case, no blank",
       FontMap({{0xABCD, "X"}, {0, "Chicago"}}),
       {"Font Numbers for Font Mapping", "abcd:X", "   0:Chicago"}},
      {"seven entries show five",
       FontMap({{1, "a"}, {2, "bb"}, {3, "ccc"}, {4, ""}, {5, "e"}, {6, "f"}, {7, "g"}}),
       {"Font Numbers for Font Mapping", "   1:a", "   2:bb", "   3:ccc", "   4:", "   5:e"}},
      {"a 0 byte ends the name, not the walk",
       FontMap({{1, std::string("ab\0cd", 5)}, {2, "next"}}),
       {"Font Numbers for Font Mapping", "   1:ab", "   2:next"}},
      {"a long name is cut at the line's room",
       FontMap({{1, s200}, {2, "next"}}),
       {"Font Numbers for Font Mapping", "   1:" + std::string(122, 'w'), "   2:next"}},
      // A count far beyond the chunk reads zeros past the image: numbers 0, empty names.
      {"count beyond the image",
       FontMap({{9, ""}}, 0, 0xFFFF),
       {"Font Numbers for Font Mapping", "   9:", "   0:", "   0:", "   0:", "   0:"}},
  };
  for (auto& c : rgCases) {
    SCOPED_TRACE(c.what);
    rpt::ExpectLines(rpt::Run("qzfm", c.data), c.want);
  }
}

// A record is 14 bytes: 4 of filler, then the cast number and four rect values of 2 bytes each.
// The cbExtra bytes of 0x01 start one more record, so 10 of them give cast 0x0101 = 257 and two
// rect values.
mb::Bytes Tiles(int cRecords, int cbExtra = 0, unsigned wFill = 0) {
  mb::Bytes b = mb::NamedData("tl");
  for (int i = 0; i < cRecords; ++i) {
    mb::PutBE32(b, 0xDDDDDDDD);
    // A wFill of 0 means numbering by record, so a skipped or swapped record changes the lines.
    mb::PutBE16(b, wFill ? wFill : 10 + i);
    for (unsigned v : {1u, 2u, 3u, 4u}) mb::PutBE16(b, wFill ? wFill : v + i);
  }
  for (int i = 0; i < cbExtra; ++i) mb::PutByte(b, 0x01);
  return b;
}

TEST(Tiles, BoundByFirstBytePlusSize) {
  const std::string t = "Pixel Pattern Tile";
  struct {
    const char* what;
    mb::Bytes data;
    Lines want;
    // 64 bits keep 0xFFFFFFF0 positive and distinct from the default of -1.
    int64_t headerSize = -1;
  } rgCases[] = {
      {"no records", Tiles(0), {t}},
      {"two records in file order", Tiles(2), {t, "cast: 10, rect:1,2,3,4", "cast: 11, rect:2,3,4,5"}},
      {"eight records show five",
       Tiles(8),
       {t, "cast: 10, rect:1,2,3,4", "cast: 11, rect:2,3,4,5", "cast: 12, rect:3,4,5,6", "cast: 13, rect:4,5,6,7",
        "cast: 14, rect:5,6,7,8"}},
      {"a partial record of 8 bytes is not shown", Tiles(1, 8), {t, "cast: 10, rect:1,2,3,4"}},
      {"a partial record of 1 byte is not shown", Tiles(1, 1), {t, "cast: 10, rect:1,2,3,4"}},
      // 10 bytes start before the bound; the missing bytes lie past the image.
      {"a partial record of 10 bytes is shown",
       Tiles(1, 10),
       {t, "cast: 10, rect:1,2,3,4", "cast: 257, rect:257,257,0,0"}},
      {"0xFFFF shows as -1", Tiles(1, 0, 0xFFFF), {t, "cast: -1, rect:-1,-1,-1,-1"}},
      {"a size field ending before the name", Tiles(3), {t}, 4},
      {"a size field far beyond the image",
       Tiles(1),
       {t, "cast: 10, rect:1,2,3,4", "cast: 0, rect:0,0,0,0", "cast: 0, rect:0,0,0,0", "cast: 0, rect:0,0,0,0",
        "cast: 0, rect:0,0,0,0"},
       0xFFFFFFF0},
  };
  for (auto& c : rgCases) {
    SCOPED_TRACE(c.what);
    rpt::ExpectLines(rpt::Run("qztl", c.data, c.headerSize), c.want);
  }
}

}  // namespace
