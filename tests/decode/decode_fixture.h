// Decoded previews beside what ImageMagick makes of the converted files:
// both as 8-bit RGB, pixel for pixel.
#pragma once
#include <fstream>
#include <iterator>

#include "decode/decode.h"
#include "tests/convert/convert_fixture.h"

namespace dec {

class DecodeTest : public cvt::ToolTest {
 protected:
  // The RGB bytes ImageMagick reads from the file at strPath.
  std::vector<uint8_t> ImageMagickRgb(const std::string& strPath) {
    const std::string strOut = strPath + ".rgb";
    Tool("convert " + strPath + " -alpha off -depth 8 rgb:" + strOut);
    std::ifstream f(strOut, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }
  // The decoded pixels as RGB.
  static std::vector<uint8_t> Rgb(const decode::PIXELS& px) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < px.rgba.size(); i += 4) out.insert(out.end(), px.rgba.begin() + i, px.rgba.begin() + i + 3);
    return out;
  }
  // Writes the PNG of px; gives its path.
  std::string WritePng(const std::string& strName, const decode::PIXELS& px) {
    const std::vector<uint8_t> png = decode::EncodePng(px);
    EXPECT_FALSE(png.empty());
    const std::string strPath = Path(strName + ".png");
    std::ofstream(strPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return strPath;
  }
  // The PNG, read back by ImageMagick, equals the converted file as
  // ImageMagick reads it, and has the size px has.
  void ExpectSamePixels(const std::string& strWhat, const convert::Conversion& conv, const decode::PIXELS& px) {
    const std::string strName = "case" + std::to_string(m_cCases++);
    const std::string strConverted = Write(strName, conv);
    const std::string strPng = WritePng(strName, px);
    EXPECT_EQ(Tool("identify -format '%w %h' " + strPng), std::to_string(px.cx) + " " + std::to_string(px.cy));
    const std::vector<uint8_t> want = ImageMagickRgb(strConverted);
    EXPECT_EQ(want.size(), size_t{3} * px.cx * px.cy) << strWhat;
    EXPECT_TRUE(ImageMagickRgb(strPng) == want) << strWhat;
  }
  int m_cCases = 0;
};

}  // namespace dec
