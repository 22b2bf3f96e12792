// The frame time codes: the frame count, the active and filled bytes, and up
// to three value lines of eight values, 10 bytes apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/reports/media_report.h"

namespace {

using Lines = std::vector<std::string>;

// Time codes after the chunk name: the stored frame count, 6 unread bytes,
// the active and filled bytes, and the values 0, 1, 2, ... (cValues of them)
// with value k stored as wBase + k.
mb::Bytes TimeCodes(const std::string& name, uint32_t dwFrames, unsigned cValues, unsigned wBase = 0,
                    unsigned bActive = 1, unsigned bFilled = 0) {
  mb::Bytes b = mb::NamedData(name);
  mb::PutBE32(b, dwFrames);
  mb::PutZeros(b, 6);
  mb::PutByte(b, bActive);
  mb::PutByte(b, bFilled);
  for (unsigned k = 0; k < cValues; ++k) mb::PutBE16(b, wBase + k);
  return b;
}

// The value line that begins with value number k0, for values stored as their numbers.
std::string Values(int k0) {
  std::string s;
  for (int k = k0; k < k0 + 8; ++k) s += (k > k0 ? ", " : "") + std::to_string(k);
  return s;
}

TEST(TimeCodes, Lines) {
  const std::string t = "TimeCode for Frames";
  const std::string s3 = "active: 1  filled: 0";
  struct {
    const char* what;
    mb::Bytes data;
    Lines want;
  } rgCases[] = {
      {"no frames", TimeCodes("", 0, 0), {t, "Number of Frames: 0", s3}},
      {"7 frames: no complete group", TimeCodes("", 7, 7), {t, "Number of Frames: 7", s3}},
      {"8 frames", TimeCodes("", 8, 8), {t, "Number of Frames: 8", s3, Values(0)}},
      {"15 frames", TimeCodes("abc", 15, 15), {t, "Number of Frames: 15", s3, Values(0)}},
      // Lines begin 10 bytes apart: values 5 to 7 and 10 to 12 appear twice.
      {"24 frames", TimeCodes("tc", 24, 24), {t, "Number of Frames: 24", s3, Values(0), Values(5), Values(10)}},
      {"40 frames: three lines fit",
       TimeCodes("", 40, 40),
       {t, "Number of Frames: 40", s3, Values(0), Values(5), Values(10)}},
      // Only the low 16 bits of the stored count are used.
      {"a count of 65536 + 16", TimeCodes("", 65536 + 16, 16), {t, "Number of Frames: 16", s3, Values(0), Values(5)}},
      {"a count of 65536 + 7", TimeCodes("", 65536 + 7, 16), {t, "Number of Frames: 7", s3}},
      // Shown signed, but the lines are bounded by the unsigned count.
      {"a count of 40000",
       TimeCodes("", 40000, 18),
       {t, "Number of Frames: -25536", s3, Values(0), Values(5), Values(10)}},
      {"bytes are unsigned", TimeCodes("", 0, 0, 0, 255, 255), {t, "Number of Frames: 0", "active: 255  filled: 255"}},
      {"values are signed", TimeCodes("", 8, 8, 0xFFFC), {t, "Number of Frames: 8", s3, "-4, -3, -2, -1, 0, 1, 2, 3"}},
      // The chunk is the last of the file: values past the image read as 0.
      {"values past the image",
       TimeCodes("", 16, 3),
       {t, "Number of Frames: 16", s3, "0, 1, 2, 0, 0, 0, 0, 0", "0, 0, 0, 0, 0, 0, 0, 0"}},
  };
  for (auto& c : rgCases) {
    SCOPED_TRACE(c.what);
    rpt::ExpectLines(rpt::Run("qztc", c.data), c.want);
  }
}

}  // namespace
