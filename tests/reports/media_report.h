// Runs one report on a movie that holds a single chunk, as the main dialog
// does, and gives the seven lines and the cursor.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "reports/reports.h"
#include "tests/builder/builder.h"

namespace rpt {

struct REPORT {
  int16_t line;                    // the cursor chunkData returned
  std::vector<std::string> lines;  // all seven report lines
};

// The chunk is the last of the file, so a read past its data soon leaves
// the image. headerSize < 0 keeps the true size of the data.
inline REPORT Run(std::string_view id, const mb::Bytes& data, int64_t headerSize = -1) {
  mb::Chunk c;
  c.id = std::string(id);
  c.data = data;
  c.headerSize = headerSize;
  const mb::Bytes image = mb::BuildChunks({c});
  char szckID[5];
  REPORT r;
  r.line = ReportEntry(HpImage(image.data(), static_cast<DWORD>(image.size())), 1, szckID);
  r.lines.assign(std::begin(szLine), std::end(szLine));
  return r;
}

// Lines 1 to 6 are want, then empty, and the cursor is the line after the last.
inline void ExpectLines(const REPORT& r, const std::vector<std::string>& want) {
  EXPECT_EQ(r.line, static_cast<int16_t>(1 + want.size()));
  for (size_t i = 1; i < 7; ++i) EXPECT_EQ(r.lines[i], i <= want.size() ? want[i - 1] : "") << "line " << i;
}

}  // namespace rpt
