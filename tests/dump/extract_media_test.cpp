// Extracted media opened by other programs: sox and ImageMagick read what
// the typed fields say of each sound and bitmap (and what was built of the
// others), and every file is the size and SHA-256 its manifest gives.
#include <cmath>

#include "tests/dump/extract_fixture.h"

namespace {

using mb::Bytes;
using PIXEL = std::function<uint32_t(int32_t, int32_t)>;

// Each test extracts movies into Out() and then holds three accounts of the same file against one
// another: the manifest's text, the values the movie was built from, and what an outside program
// reads from the extracted file.
class ExtractMediaTest : public ExtractTest {
 protected:
  // The && chain fails when one of the tools is missing, and a fatal failure in SetUp keeps the
  // test body from running, so a missing tool shows as this one message.
  void SetUp() override {
    ExtractTest::SetUp();
    int rc = 0;
    cvt::RunCommand("command -v sox && command -v soxi && command -v identify && command -v sha256sum", &rc);
    ASSERT_EQ(rc, 0) << "sox, soxi, identify and sha256sum are needed; scripts/check-tools.sh installs them as root";
  }
  // Returns the output unchanged, final newline included where the tool prints one. A failing
  // command is a non-fatal failure, so the caller's comparison still runs on whatever was printed.
  std::string Tool(const std::string& strCommand) {
    int rc = 0;
    const std::string out = cvt::RunCommand(strCommand, &rc);
    EXPECT_EQ(rc, 0) << strCommand << ":\n" << out;
    return out;
  }
  // Keeps names with spaces, such as "0004-snd-Stereo Tone.wav", one shell argument. The text must
  // hold no single quote itself.
  static std::string Quoted(const std::string& s) { return "'" + s + "'"; }

  // Every output of the manifest in folder exists with its size and digest.
  std::vector<MANIFESTOUT> CheckOutputs(const std::string& strFolder) {
    // A missing or unmatched manifest gives an empty list and no failure here, so the count has to
    // be checked separately.
    const std::vector<MANIFESTOUT> rg = ManifestOutputs(ReadText(strFolder + "/manifest.json"));
    for (const MANIFESTOUT& o : rg) {
      const std::string strPath = strFolder + "/" + o.strFile;
      EXPECT_EQ(std::filesystem::file_size(strPath), o.cb) << o.strFile;
      // sha256sum prints the 64 hex digits first and the file name after them, so the name is cut
      // off.
      EXPECT_EQ(Tool("sha256sum " + Quoted(strPath)).substr(0, 64), o.strSha256) << o.strFile;
    }
    return rg;
  }
};

// The palette has an entry for each of the 2^bits indexes, and pixel must return values below
// that. The odd multiplier keeps the entries distinct within 24 bits: entry 1 is 0x2F1B07, and
// entry 6 wraps round to 0x1AA22A.
mb::Bitmap Indexed(int32_t w, int32_t h, unsigned bits, const PIXEL& pixel) {
  std::vector<uint32_t> colours;
  for (unsigned i = 0; i < (1u << bits); ++i) colours.push_back((i * 0x2F1B07u) & 0xFFFFFF);
  return mb::Bitmap{w, h, bits, 0, colours, 0, mb::BitmapPixels(w, h, bits, pixel)};
}

TEST_F(ExtractMediaTest, SoundsBitmapsAndPicturesOpenAsTheFieldsSay) {
  mb::Sound mono;
  mono.samples = mb::ToneSamples(3000, 1, 8, 22254.545, 440);
  mb::Sound stereo;
  stereo.format = 1;
  stereo.extended = true;
  // The whole Hz sit in the upper 16 bits and the fraction in the lower 16, so this is exactly
  // 11025 Hz.
  stereo.rate = 11025u << 16;
  stereo.channels = 2;
  stereo.bits = 16;
  stereo.samples = mb::ToneSamples(2000, 2, 16, 11025, 300);
  const PIXEL diagonal = [](int32_t x, int32_t y) { return static_cast<uint32_t>(x + y); };
  // The 1, where the other bitmaps have 0, goes with run-length coded pixels. The largest index is
  // 29 / 4 + 11 = 18, well inside the 256 greys added next.
  mb::Bitmap rle{30, 12, 8, 1, {}, 0, mb::RunLength8(30, 12, [](int32_t x, int32_t y) { return uint32_t(x / 4 + y); })};
  for (unsigned i = 0; i < 256; ++i) rle.colours.push_back(i * 0x010101u);
  std::vector<mb::RGB16> palette;
  // Red climbs from 0 to 0xE000 while green falls from 0xFFFF to 0x1FFF, so the entries differ and
  // stay within 16 bits.
  for (unsigned i = 0; i < 8; ++i) palette.push_back({i * 0x2000, 0xFFFF - i * 0x2000, 0x8000});
  // The order of these chunks fixes the indexes used below. Output 0 comes before them, so the
  // sounds are outputs 1 and 2, the bitmaps 3 to 7, the palette 8, the picture 9 and the text 10.
  const std::string strMovie = Put(
      "media.rvk",
      mb::BuildChunks({
          {"snd ", mb::SoundData("Mono", mono)},
          {"snd ", mb::SoundData("Stereo", stereo)},
          {"dib ", mb::BitmapData("One", Indexed(17, 5, 1, [](int32_t x, int32_t) { return uint32_t(x % 2); }))},
          {"dib ", mb::BitmapData("Four", Indexed(9, 7, 4, [&](int32_t x, int32_t y) { return diagonal(x, y) % 16; }))},
          {"dib ", mb::BitmapData("Eight", Indexed(21, 3, 8, diagonal))},
          {"dib ", mb::BitmapData("True", mb::Bitmap{6,
                                                     4,
                                                     24,
                                                     0,
                                                     {},
                                                     0,
                                                     mb::BitmapPixels(6, 4, 24,
                                                                      [](int32_t x, int32_t y) {
                                                                        // The product is shifted before the or, giving red
                                                                        // from x and blue from y: pixel (5, 3) is 200 << 16
                                                                        // | 180, or 0xC800B4.
                                                                        return uint32_t(x * 40 << 16 | y * 60);
                                                                      })})},
          {"dib ", mb::BitmapData("Runs", rle)},
          {"clut", mb::PaletteData("Eight Colours", palette)},
          {"pict", mb::PictureV2(24, 10, {palette.begin(), palette.begin() + 4},
                                 [](int32_t x, int32_t) { return uint32_t(x / 6); })},
          {"stxt", mb::StyledTextData("Note", "Caf\x8E\rend")},
      }));
  const DUMPOUT r = DumpArgs({"--extract", Out(), "--json", strMovie});
  ASSERT_EQ(r.rc, 0) << r.strErr;
  const std::string strFolder = Out() + "/media.rvk";
  const std::vector<MANIFESTOUT> rgOut = CheckOutputs(strFolder);
  // Fatal, because the checks below index rgOut up to 10.
  ASSERT_EQ(rgOut.size(), 11u);
  // The manifest's file object is the one --json printed, with the outputs added.
  const std::string strManifest = ReadText(strFolder + "/manifest.json");
  // The outputs pattern stops at the first closing bracket and the notes pattern at the first
  // closing brace, so neither may hold a nested one.
  EXPECT_EQ(std::regex_replace(WithoutProvenance(strManifest),
                               std::regex(R"(, "outputs": \[[^\]]*\]|, "notes": \{[^}]*\}|, "salvaged": false)"), ""),
            r.strOut);

  // The path comes back already quoted, ready to be put into a command.
  const auto path = [&](size_t i) { return Quoted(strFolder + "/" + rgOut[i].strFile); };
  EXPECT_EQ(rgOut[1].strFile, "0001-snd-Mono.wav");
  // The standard sound as its typed fields say: the rate in whole Hz and
  // the samples; the format-1 sound's report reads no rate, so it is held
  // to what was built.
  std::smatch m;
  // The match keeps iterators into strManifest, which must outlive m. The search stops at the
  // first sound that has these three fields side by side.
  ASSERT_TRUE(std::regex_search(
      strManifest, m,
      std::regex(R"re("sample_count": ([0-9]+), "sample_rate": [0-9]+, "sample_rate_hz": ([0-9.]+))re")));
  const std::string strRate = std::to_string(std::lround(std::stod(m[2])));
  EXPECT_EQ(strRate, "22255");
  // soxi prints one line per option: rate, channels, samples and bits.
  EXPECT_EQ(Tool("for o in r c s b; do soxi -$o " + path(1) + "; done"),
            strRate + "\n1\n" + std::string(m[1]) + "\n8\n");
  // The sample count is per channel, so 2000 and not 4000.
  EXPECT_EQ(Tool("for o in r c s b; do soxi -$o " + path(2) + "; done"), "11025\n2\n2000\n16\n");
  // Each bitmap as its typed fields say.
  const std::regex reDims(
      R"re("kind": "bitmap", "fields": \{"width": ([0-9]+), "height": ([0-9]+), "bit_count": ([0-9]+))re");
  std::vector<std::string> rgDims;
  for (auto it = std::sregex_iterator(strManifest.begin(), strManifest.end(), reDims); it != std::sregex_iterator();
       ++it)
    rgDims.push_back(std::string((*it)[1]) + " " + std::string((*it)[2]) + " " + std::string((*it)[3]));
  // Fatal, because the next line writes to the fourth entry and the loop pairs entry i with output
  // 3 + i.
  ASSERT_EQ(rgDims, (std::vector<std::string>{"17 5 1", "9 7 4", "21 3 8", "6 4 24", "30 12 8"}));
  rgDims[3] = "6 4 8";  // ImageMagick gives the depth of a true-colour image per channel
  for (size_t i = 0; i < rgDims.size(); ++i) {
    ASSERT_EQ(rgOut[3 + i].strFormat, "bmp") << i;
    EXPECT_EQ(Tool("identify -format '%w %h %z' " + path(3 + i)), rgDims[i]) << rgOut[3 + i].strFile;
  }
  // What "media" says of each sound and bitmap, the format-1 sound's too,
  // is what sox and ImageMagick read of its file.
  const std::regex reSound(
      R"re("media": \{"encoding": "[a-z]+", "rate_hz": ([0-9]+), "channels": ([0-9]+), "frames": ([0-9]+), "sample_bits": ([0-9]+))re");
  // Runs on through both loops, so each match is paired with the next output in manifest order.
  size_t iOut = 1;
  for (auto it = std::sregex_iterator(strManifest.begin(), strManifest.end(), reSound); it != std::sregex_iterator();
       ++it)
    EXPECT_EQ(Tool("for o in r c s b; do soxi -$o " + path(iOut++) + "; done"),
              std::string((*it)[1]) + "\n" + std::string((*it)[2]) + "\n" + std::string((*it)[3]) + "\n" +
                  std::string((*it)[4]) + "\n");
  // Two sounds matched. Without this check, a pattern that found nothing would pass unnoticed.
  EXPECT_EQ(iOut, 3u);
  const std::regex reBitmap(
      R"re("media": \{"header_size": 40, "width": ([0-9]+), "height": ([0-9]+), "top_down": false, "depth": ([0-9]+))re");
  for (auto it = std::sregex_iterator(strManifest.begin(), strManifest.end(), reBitmap); it != std::sregex_iterator();
       ++it) {
    const std::string strDepth = (*it)[3] == "24" ? "8" : std::string((*it)[3]);  // per channel, as above
    EXPECT_EQ(Tool("identify -format '%w %h %z' " + path(iOut++)),
              std::string((*it)[1]) + " " + std::string((*it)[2]) + " " + strDepth);
  }
  // Five bitmaps matched, which leaves iOut at the palette.
  EXPECT_EQ(iOut, 8u);
  EXPECT_NE(
      strManifest.find(
          R"("media": {"version": 2, "record_offset": 8, "frame": {"top": 0, "left": 0, "bottom": 10, "right": 24}})"),
      std::string::npos);
  EXPECT_EQ(Tool("identify -format '%m %w %h' " + path(9)), "PICT 24 10");
  EXPECT_EQ(rgOut[8].strFormat, "gpl");
  // The Mac Roman byte 0x8E comes out as the two UTF-8 bytes of é, and the carriage return as a
  // line feed.
  EXPECT_EQ(ReadText(strFolder + "/" + rgOut[10].strFile), "Caf\xC3\xA9\nend");
}

// The sample movies: the files made, and each sound, bitmap and picture opens.
TEST_F(ExtractMediaTest, TheSampleMovies) {
  const std::string strSamples = ZORVI_SAMPLES_DIR;
  // One run takes both movies, and each gets a folder of its own name under Out().
  const DUMPOUT r = DumpArgs({"-q", "--extract", Out(), strSamples + "/sound.rvk", strSamples + "/media.rvk"});
  ASSERT_EQ(r.rc, 0) << r.strErr;
  // The whole listing is compared, so an extra file fails as well as a missing one. The manifest
  // sorts last because letters follow digits.
  EXPECT_EQ(Names(Out() + "/media.rvk"),
            (std::vector<std::string>{"0000-cftc.bin", "0001-ver.bin", "0002-mcnm-Caf_ Tour.bin", "0003-snd-Tone.wav",
                                      "0004-snd-Stereo Tone.wav", "0005-clut-Sixteen Colours.gpl",
                                      "0006-dib-Grey Ramp.bmp", "0007-dib-Stripes.bmp", "0008-pict.pict",
                                      "0009-stxt-Menu.txt", "0010-str-Strings.txt", "manifest.json"}));
  for (const char* pszMovie : {"sound.rvk", "media.rvk"}) {
    const std::string strFolder = Out() + "/" + pszMovie;
    // Formats without a branch below are checked for size and digest only.
    for (const MANIFESTOUT& o : CheckOutputs(strFolder)) {
      const std::string strPath = Quoted(strFolder + "/" + o.strFile);
      if (o.strFormat == "wav") {
        EXPECT_NE(Tool("soxi -s " + strPath), "0\n");
      } else if (o.strFormat == "bmp") {
        EXPECT_EQ(Tool("identify -format %m " + strPath), "BMP3");
      } else if (o.strFormat == "pict") {
        EXPECT_EQ(Tool("identify -format %m " + strPath), "PICT");
      }
    }
  }
  // Guards against an empty list, over which the loop above would pass without checking a file.
  EXPECT_EQ(ManifestOutputs(ReadText(Out() + "/sound.rvk/manifest.json")).size(), 20u);
}

}  // namespace
