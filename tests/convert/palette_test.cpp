// Colour lookup tables into GIMP palettes.
#include "tests/convert/convert_fixture.h"

namespace {

// Joins the pieces of the conversion into one string, so that a test compares the entire palette
// file at once.
std::string Gpl(const convert::Conversion& c) {
  const cvt::Bytes b = c.bytes.Flatten();
  return std::string(b.begin(), b.end());
}

TEST(Gpl, OneLineAColourFromTheHighBytes) {
  // The low bytes show that components are cut to their high byte and not rounded: 0x12FF gives 18
  // where rounding would give 19, and 0x00FF gives 0 where it would give 1.
  const cvt::MOVIE m = cvt::Movie(
      {{"clut", mb::PaletteData("Tr\x8Es Couleurs",
                                {{0xFFFF, 0x0000, 0x8000}, {0x12FF, 0xAB00, 0x00FF}, {0x0101, 0xFEFE, 0x7F80}})}});
  const convert::Conversion c = m.Convert(1);
  EXPECT_EQ(c.format, "gpl");
  EXPECT_EQ(c.ext, ".gpl");
  EXPECT_EQ(c.rawReason, "");
  EXPECT_EQ(Gpl(c),
            "GIMP Palette\n"
            "Name: Tr\xC3\xA9s Couleurs\n"
            "Columns: 16\n"
            "#\n"
            "255   0 128\n"
            " 18 171   0\n"
            "  1 254 127\n");
  cvt::ExpectBounded(m, 1, c);
}

TEST(Gpl, WhatTheChunkHolds) {
  // Appends cExtra bytes of 0xEE after two 6-byte entries. headerSize replaces the size in the
  // chunk header while the data stay whole; -1 leaves the size alone.
  const auto palette = [](std::string_view name, size_t cExtra, int64_t headerSize = -1) {
    mb::Bytes b = mb::PaletteData(name, {{0x1000, 0x2000, 0x3000}, {0x4000, 0x5000, 0x6000}});
    b.insert(b.end(), cExtra, 0xEE);
    return mb::Chunk{"clut", b, "", -1, -1, headerSize};
  };
  const std::string head = "GIMP Palette\nName: p\nColumns: 16\n#\n";
  const std::string two = " 16  32  48\n 64  80  96\n";
  struct {
    const char* what;
    mb::Chunk chunk;
    std::string want;
  } rgCases[] = {
      {"two entries", palette("p", 0), head + two},
      {"five bytes more: no third entry", palette("p", 5), head + two},
      {"six bytes more: a third entry", palette("p", 6), head + two + "238 238 238\n"},
      {"a size that ends inside the second entry", palette("p", 0, 4 + 2 + 6 + 5), head + " 16  32  48\n"},
      {"a size that ends before the entries", palette("p", 0, 6), "GIMP Palette\nName: p\nColumns: 16\n#\n"},
      {"a size that ends inside the name", palette("pqr", 0, 5), "GIMP Palette\nColumns: 16\n#\n"},
      {"a size past the image: the entries up to its end", palette("p", 0, 0xFFFFFF00), head + two},
      {"control characters in the name", palette("a\rb\x7F", 0), "GIMP Palette\nName: a b \nColumns: 16\n#\n" + two},
  };
  // The name "p" ends at byte 6 (4 bytes, the count, one character). A size of 4 + 2 + 6 + 5 thus
  // holds one entry and five sixths of the next, which is dropped. A size of 5 stops right after
  // the count of "pqr", so the Name line is left out.
  for (const auto& k : rgCases) {
    SCOPED_TRACE(k.what);
    const cvt::MOVIE m = cvt::Movie({k.chunk});
    const convert::Conversion c = m.Convert(1);
    // A cut chunk is still a palette: whole entries are kept and no raw reason is given.
    EXPECT_EQ(c.rawReason, "");
    EXPECT_EQ(Gpl(c), k.want);
    cvt::ExpectBounded(m, 1, c);
  }
}

}  // namespace
