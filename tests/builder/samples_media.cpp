// Plausible chunk data for the font, tile, label, sound, bitmap and text
// kinds, and a movie of media that other programs open once converted.
#include <algorithm>
#include <array>

#include "tests/builder/builder.h"

namespace mb {

namespace {

struct FONT {
  unsigned wNumber;
  const char* pszName;
};
constexpr std::array<FONT, 7> k_rgFonts = {{{0, "Chicago"},
                                            {3, "Geneva"},
                                            {2, "New York"},
                                            {4, "Monaco"},
                                            {21, "Helvetica"},
                                            {20, "Times"},
                                            {0x4E2F, "Palatino Linotype"}}};

constexpr std::array<const char*, 6> k_rgLabels = {"Intro", "Main Menu", "Gallery", "Credits", "Loop", "End"};
constexpr std::array<const char*, 6> k_rgCommands = {"go to frame \"Main Menu\"", "pause", "puppetSound 3", "go loop",
                                                     "set the stageColor to 255", "quit"};

// A table of count + 1 entries (a 16-bit first field, the big-endian offset
// of the text) and the texts back to back; the last entry ends the last text.
template <class FIELD>
Bytes TextTable(std::string_view name, size_t cEntries, const char* const* rgpsz, FIELD field) {
  Bytes b = NamedData(name);
  PutBE16(b, static_cast<unsigned>(cEntries));
  unsigned wOffset = 0;
  for (size_t i = 0; i <= cEntries; ++i) {
    PutBE16(b, i < cEntries ? field(i) : 0);
    PutBE16(b, wOffset);
    if (i < cEntries) wOffset += static_cast<unsigned>(std::string_view(rgpsz[i]).size());
  }
  for (size_t i = 0; i < cEntries; ++i) PutText(b, rgpsz[i]);
  return b;
}

// A short sawtooth of 8-bit samples.
Bytes Sawtooth(uint32_t cSamples) {
  Bytes b;
  for (uint32_t i = 0; i < cSamples; ++i) PutByte(b, 0x80 + (i * 8) % 64);
  return b;
}

std::vector<uint32_t> GreyRamp() {
  std::vector<uint32_t> rg;
  for (uint32_t i = 0; i < 256; ++i) rg.push_back(i * 0x010101u);
  return rg;
}

}  // namespace

Bytes SampleDataMedia(std::string_view id, unsigned seed) {
  if (id == "qzfm") {
    const size_t cFonts = 3 + seed % 5;
    Bytes b = NamedData("Font Map");
    PutBE16(b, static_cast<unsigned>(cFonts));
    for (size_t i = 0; i < cFonts; ++i) {
      PutBE16(b, k_rgFonts[i].wNumber);
      PutBE16(b, 0);
    }
    for (size_t i = 0; i < cFonts; ++i) PutCounted(b, k_rgFonts[i].pszName);
    return b;
  }
  if (id == "qztl") {
    const unsigned cTiles = 2 + seed % 7;
    Bytes b = NamedData("Tiles");
    for (unsigned i = 0; i < cTiles; ++i) {
      PutZeros(b, 4);
      PutBE16(b, 10 + i);  // cast number
      PutBE16(b, 0);       // top, left, bottom, right
      PutBE16(b, 16 * i);
      PutBE16(b, 16);
      PutBE16(b, 16 * i + 16);
    }
    return b;
  }
  if (id == "qzlb") {
    const size_t cLabels = 2 + seed % 5;
    return TextTable("Labels", cLabels, k_rgLabels.data(), [](size_t i) { return static_cast<unsigned>(1 + 10 * i); });
  }
  if (id == "qzac") {
    const size_t cCommands = 2 + seed % 5;
    // The first field holds the two prefix bytes: a kind and a channel.
    return TextTable("Scripts", cCommands, k_rgCommands.data(),
                     [](size_t i) { return static_cast<unsigned>(((1 + i % 3) << 8) | (i + 1)); });
  }
  if (id == "snd ") {
    Sound s;
    if (seed % 2 == 0) {
      // Format 1: one sampled-sound synthesiser, one buffer command.
      s.format = 1;
      s.rate = 0x2B7745D1;  // 11127.27 per second
      s.samples = Sawtooth(48);
    } else {
      // Format 2: no synthesiser, one buffer command.
      s.rate = 0x56EE8BA2;  // 22254.545 per second
      s.samples = Sawtooth(96);
      s.loopStart = 96 / 4;
      s.loopEnd = 96;
    }
    return SoundData(seed % 2 ? "Chime" : "Click", s);
  }
  if (id == "dib ") {
    constexpr int32_t W = 64, H = 48;
    Bitmap bm{W, H, 8, 0, GreyRamp(), 256, {}};
    if (seed % 2 == 0) {
      for (int32_t i = 0; i < W * H; ++i) PutByte(bm.pixels, static_cast<unsigned>(i % W * 4));
    } else {
      // 8-bit run lengths: two runs per row, an end of line each, an end of bitmap.
      bm.compression = 1;
      for (int32_t y = 0; y < H; ++y) {
        for (unsigned v : {static_cast<unsigned>(y), 255u - y}) {
          PutByte(bm.pixels, W / 2);
          PutByte(bm.pixels, v);
        }
        PutLE16(bm.pixels, 0x0000);
      }
      PutLE16(bm.pixels, 0x0100);
    }
    return BitmapData("Bitmap", bm);
  }
  if (id == "clut") {
    const unsigned cEntries = seed % 2 ? 16 : 256;
    std::vector<RGB16> rg;
    for (unsigned i = 0; i < cEntries; ++i) {
      const unsigned v = 0xFFFF - i * (0xFFFF / (cEntries - 1));
      rg.push_back({v, v, (v + 0x8000) & 0xFFFF});
    }
    return PaletteData("System Palette", rg);
  }
  if (id == "stxt") {
    constexpr std::array<const char*, 3> rgpsz = {"Welcome to the movie.",
                                                  "Click a picture to see it larger, or press the arrow to go on.",
                                                  "Credits\rDesign and animation by the studio team."};
    return StyledTextData("Text", rgpsz[seed % rgpsz.size()]);
  }
  if (id == "pict") return PictureV1(32, 32);  // a painted rectangle
  if (id == "scqz") {
    // A score of two frames: the total size, then each frame's size and its updates.
    Bytes b;
    PutBE32(b, 4 + 2 + 6 + 2);
    PutBE16(b, 8);
    PutByte(b, 2);  // two words of updates at channel offset 20
    PutByte(b, 20);
    PutBE16(b, 0x0001);
    PutBE16(b, 0x0005);
    PutBE16(b, 2);  // a frame that changes nothing
    return b;
  }
  if (id == "STR#" || id == "str ") {
    constexpr std::array<const char*, 2> rgpsz = {"Press any key to continue", "Insert the second disk"};
    Bytes b = NamedData("Strings");
    PutCounted(b, rgpsz[seed % rgpsz.size()]);
    return b;
  }
  return {};
}

Movie MediaMovie() {
  constexpr double D_MAC_RATE = 22254.545;
  Sound tone;  // a quarter of a second at 440 Hz, looped from its second quarter
  tone.samples = ToneSamples(5564, 1, 8, D_MAC_RATE, 440);
  tone.loopStart = 1391;
  tone.loopEnd = 5564;
  Sound stereo;  // the same time in 16-bit stereo at 22,050 Hz, the right channel a fifth higher
  stereo.format = 1;
  stereo.extended = true;
  stereo.rate = 0x56220000;
  stereo.channels = 2;
  stereo.bits = 16;
  stereo.samples = ToneSamples(5513, 2, 16, 22050, 440);

  // Sixteen colours: black, white, and fourteen between red and blue.
  std::vector<RGB16> palette = {{0, 0, 0}, {0xFFFF, 0xFFFF, 0xFFFF}};
  for (unsigned i = 0; i < 14; ++i) palette.push_back({0xFFFF - i * 0x1249, 0x4000, i * 0x1249});
  const auto diagonal = [](int32_t x, int32_t y) { return static_cast<uint32_t>((x + y) % 16); };
  Bitmap grey{48, 32, 8, 0, GreyRamp(), 256, BitmapPixels(48, 32, 8, [](int32_t x, int32_t y) {
                return static_cast<uint32_t>(x * 5 + y);
              })};
  Bitmap stripes{33, 20, 4, 0, {}, 0, BitmapPixels(33, 20, 4, diagonal)};  // its colours are the movie's palette

  Movie m;
  m.chunks = {
      {"ver ", SampleData("ver ", 0)},
      {"mcnm", NamedData("Caf\x8E Tour")},  // Mac Roman: "Café Tour"
      {"snd ", SoundData("Tone", tone)},
      {"snd ", SoundData("Stereo Tone", stereo)},
      {"clut", PaletteData("Sixteen Colours", palette)},
      {"dib ", BitmapData("Grey Ramp", grey)},
      {"dib ", BitmapData("Stripes", stripes)},
      {"pict", PictureV2(40, 30, {palette.begin(), palette.begin() + 4},
                         [](int32_t x, int32_t y) { return static_cast<uint32_t>((x / 10 + y / 10) % 4); })},
      {"stxt", StyledTextData("Menu", "Caf\x8E au lait\r\xD2Quoted\xD3 \xA5 and a bullet\rThe end")},
      {"STR#",
       [] {
         Bytes b = NamedData("Strings");
         PutCounted(b, "Press any key\xC9");
         return b;
       }()},
  };
  return m;
}

}  // namespace mb
