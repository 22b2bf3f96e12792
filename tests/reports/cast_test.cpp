// The cast record array: records walked to the chunk's end, counted by type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/reports/media_report.h"

namespace {

// The chunk name "cr" and then the record bytes as given.
mb::Bytes Records(std::initializer_list<unsigned> rgb) {
  mb::Bytes b = mb::NamedData("cr");
  for (unsigned v : rgb) mb::PutByte(b, v);
  return b;
}

std::vector<std::string> Counts(int bitmap, int text, int palette, int sound) {
  return {"Cast record array", "Bitmap Cast Members:  " + std::to_string(bitmap),
          "Text Cast Members:    " + std::to_string(text), "Palette Cast Members: " + std::to_string(palette),
          "Sound Cast Members:   " + std::to_string(sound)};
}

TEST(CastRecords, Counts) {
  struct {
    const char* what;
    mb::Bytes data;
    std::vector<std::string> want;
    int64_t headerSize = -1;
  } rgCases[] = {
      {"nothing after the name", Records({}), Counts(0, 0, 0, 0)},
      {"records that fill the chunk", Records({3, 1, 9, 9, 1, 3, 2, 4, 0, 1, 6}), Counts(1, 1, 1, 1)},
      {"two palettes and a bitmap", Records({1, 4, 2, 1, 7, 1, 4}), Counts(1, 0, 2, 0)},
      {"length-0 records count nowhere", Records({0, 0, 1, 3, 0, 1, 3, 0}), Counts(0, 2, 0, 0)},
      {"types 0, 2 and 5 are not shown", Records({1, 0, 1, 2, 1, 5, 2, 5, 1}), Counts(0, 0, 0, 0)},
      // No counter for types 7 and up; the walk goes on by the length.
      {"types past 6 are skipped", Records({2, 7, 1, 1, 255, 1, 1}), Counts(1, 0, 0, 0)},
      // The record's type (4) lies inside, its data run past the end: it is
      // counted, and the walk ends there.
      {"a record that runs past the end", Records({1, 1, 200, 4, 1, 1}), Counts(1, 0, 1, 0)},
      // The header's size decides the end, not the bytes that follow (the
      // name "cr" takes 8 bytes of the data).
      {"records after the chunk's end", Records({1, 3, 1, 3, 1, 3}), Counts(0, 2, 0, 0), 8 + 4},
      // A length byte that is the chunk's last byte: its type byte lies past
      // the chunk and belongs to no record of it.
      {"a length byte as the last byte", Records({1, 3, 1, 3, 1, 3}), Counts(0, 1, 0, 0), 8 + 3},
      // A size that reaches past the image: the walk ends with the image.
      {"a size past the image", Records({1, 1, 1, 1}), Counts(2, 0, 0, 0), 0xFFFFFFF0},
      // 8 + size wraps to 0: the chunk ends before its records.
      {"a size that wraps", Records({1, 1, 1, 1}), Counts(0, 0, 0, 0), 0xFFFFFFF8},
  };
  for (auto& c : rgCases) {
    SCOPED_TRACE(c.what);
    rpt::ExpectLines(rpt::Run("qzcr", c.data, c.headerSize), c.want);
  }
}

TEST(CastRecords, SixteenBitCounts) {
  // 40000 records of type 1, 2 bytes each: the count shows as -25536.
  mb::Bytes b = mb::NamedData("");
  for (int i = 0; i < 40000; ++i) {
    mb::PutByte(b, 1);
    mb::PutByte(b, 1);
  }
  rpt::ExpectLines(rpt::Run("qzcr", b), Counts(-25536, 0, 0, 0));
}

}  // namespace
