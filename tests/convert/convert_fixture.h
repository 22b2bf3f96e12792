// Movies built for the converters, their conversions, and the programs of
// other makers (sox, soxi, ImageMagick's identify) that open what comes out.
#pragma once
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "tests/builder/builder.h"
#include "tests/convert/bounds.h"

namespace cvt {

using mb::Bytes;

// A movie image kept in one place, so that conversions may point into it.
struct MOVIE {
  std::shared_ptr<const Bytes> image;
  HPBYTE Start() const { return HpImage(image->data(), static_cast<DWORD>(image->size())); }
  // The data of entry ndx's chunk that lie inside the image, as stored;
  // none when its header does not lie whole in the image.
  Bytes Data(DWORD ndx) const {
    const HPBYTE hpChunk = Start() + EntryPosition(EntryAt(Start(), ndx));
    if (HpAvail(hpChunk) < 8) return {};
    const DWORD cbSize = HpDword(hpChunk, 4);
    const DWORD cbAvail = HpAvail(hpChunk, 8);
    const std::span<const BYTE> s = HpSpan(hpChunk + 8, cbSize < cbAvail ? cbSize : cbAvail);
    return Bytes(s.begin(), s.end());
  }
  convert::Conversion Convert(DWORD ndx, bool fRaw = false) const {
    return convert::ConvertEntry(Start(), ndx, convert::ScanMovie(Start()), fRaw);
  }
};

inline MOVIE Movie(const std::vector<mb::Chunk>& chunks) {
  return MOVIE{std::make_shared<const Bytes>(mb::BuildChunks(chunks))};
}
inline MOVIE MovieOf(const mb::Movie& m) { return MOVIE{std::make_shared<const Bytes>(mb::Build(m))}; }

// Entry ndx came out raw: its data as stored, with the reason given
// containing pszReason (or any reason, for "").
inline void ExpectRaw(const MOVIE& m, DWORD ndx, const char* pszReason) {
  const convert::Conversion c = m.Convert(ndx);
  EXPECT_EQ(c.format, "bin");
  EXPECT_EQ(c.ext, ".bin");
  EXPECT_NE(c.rawReason, "");
  EXPECT_NE(c.rawReason.find(pszReason), std::string::npos) << c.rawReason;
  EXPECT_EQ(c.bytes.Flatten(), m.Data(ndx));
}

// The pieces of an output as Write hands them out (those of made bytes
// point into a buffer that is gone by then).
inline std::vector<std::span<const uint8_t>> Pieces(const convert::Output& o) {
  std::vector<std::span<const uint8_t>> rg;
  o.Write([&](std::span<const uint8_t> s) {
    rg.push_back(s);
    return true;
  });
  return rg;
}

// The output is within the bound of its format.
inline void ExpectBounded(const MOVIE& m, DWORD ndx, const convert::Conversion& c) {
  EXPECT_LE(c.bytes.Size(), MaxOutputSize(c.format, m.Data(ndx).size())) << c.format;
}

// Runs a shell command; gives what it wrote to standard output and error.
inline std::string RunCommand(const std::string& strCommand, int* prc) {
  std::string out;
  FILE* pf = popen((strCommand + " 2>&1").c_str(), "r");
  if (pf == nullptr) {
    *prc = -1;
    return out;
  }
  char buf[4096];
  size_t cb;
  while ((cb = fread(buf, 1, sizeof buf, pf)) > 0) out.append(buf, cb);
  const int status = pclose(pf);
  *prc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

struct POINT {
  int32_t x, y;
};

// An identify format that gives "r,g,b " (0 to 255) of each point.
inline std::string PixelQuery(const std::vector<POINT>& points) {
  std::string s;
  for (const POINT& p : points) {
    const std::string at = "p{" + std::to_string(p.x) + "," + std::to_string(p.y) + "}";
    for (const char* pszPart : {".r", ".g", ".b"})
      s += "%[fx:floor(255*" + at + pszPart + "+0.5)]" + (pszPart[1] == 'b' ? " " : ",");
  }
  return "'" + s + "'";
}

// What PixelQuery gives for a colour 0xRRGGBB.
inline std::string RgbText(uint32_t rgb) {
  return std::to_string(rgb >> 16) + "," + std::to_string((rgb >> 8) & 0xFF) + "," + std::to_string(rgb & 0xFF) + " ";
}

// A test that writes conversions into a folder of its own and opens them
// with other programs, which must be installed (scripts/check-tools.sh
// installs them as root).
class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int rc = 0;
    RunCommand("command -v sox && command -v soxi && command -v identify", &rc);
    ASSERT_EQ(rc, 0) << "sox, soxi and ImageMagick's identify are needed (Debian packages sox, imagemagick); "
                        "scripts/check-tools.sh installs them when run as root";
    std::string strTemplate = (std::filesystem::temp_directory_path() / "zorvi-convert-XXXXXX").string();
    ASSERT_NE(mkdtemp(strTemplate.data()), nullptr);
    m_dir = strTemplate;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }

  // Writes the conversion's pieces one after the other; gives the path.
  std::string Write(const std::string& strName, const convert::Conversion& c) {
    const std::string strPath = (m_dir / (strName + c.ext)).string();
    std::ofstream f(strPath, std::ios::binary);
    c.bytes.Write([&](std::span<const uint8_t> s) {
      f.write(reinterpret_cast<const char*>(s.data()), static_cast<std::streamsize>(s.size()));
      return true;
    });
    return strPath;
  }
  std::string Path(const std::string& strName) const { return (m_dir / strName).string(); }

  // What a program says of a file; the test fails when it does not end well.
  std::string Tool(const std::string& strCommand) {
    int rc = 0;
    const std::string out = RunCommand(strCommand, &rc);
    EXPECT_EQ(rc, 0) << strCommand << ":\n" << out;
    return out;
  }

  std::filesystem::path m_dir;
};

}  // namespace cvt
