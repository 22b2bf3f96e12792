// Plausible chunk data for the font, tile, label, sound, bitmap and text kinds.
#include <algorithm>
#include <array>

#include "builder/builder.h"

namespace mb {

namespace {

struct FONT { unsigned wNumber; const char* pszName; };
constexpr std::array<FONT, 7> k_rgFonts = {{
    {0, "Chicago"}, {3, "Geneva"}, {2, "New York"}, {4, "Monaco"},
    {21, "Helvetica"}, {20, "Times"}, {0x4E2F, "Palatino Linotype"}}};

constexpr std::array<const char*, 6> k_rgLabels = {"Intro", "Main Menu", "Gallery", "Credits", "Loop", "End"};
constexpr std::array<const char*, 6> k_rgCommands = {
    "go to frame \"Main Menu\"", "pause", "puppetSound 3", "go loop", "set the stageColor to 255", "quit"};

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

// A sampled-sound header and its 8-bit samples: a short sawtooth.
void PutSampledSound(Bytes& b, uint32_t cSamples, uint32_t dwRate, bool fLoop) {
  PutBE32(b, 0);                          // samples follow the header
  PutBE32(b, cSamples);
  PutBE32(b, dwRate);                     // 16.16 samples per second
  PutBE32(b, fLoop ? cSamples / 4 : 0);   // loop start
  PutBE32(b, fLoop ? cSamples : 0);       // loop end
  PutByte(b, 0);                          // standard encoding
  PutByte(b, 60);                         // base frequency: middle C
  for (uint32_t i = 0; i < cSamples; ++i) PutByte(b, 0x80 + (i * 8) % 64);
}

// The header and its colours, a grey ramp.
void PutBitmapHeader(Bytes& b, int32_t width, int32_t height, unsigned bits, uint32_t compression,
                     uint32_t sizeImage) {
  PutBitmapInfoHeader(b, width, height, bits, compression, sizeImage);
  for (unsigned i = 0; i < 256; ++i) PutLE32(b, i * 0x010101u);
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
      PutBE16(b, 10 + i);          // cast number
      PutBE16(b, 0);               // top, left, bottom, right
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
    Bytes b = NamedData(seed % 2 ? "Chime" : "Click");
    if (seed % 2 == 0) {
      // Format 1: one sampled-sound synthesiser, one buffer command.
      PutBE16(b, 1);
      PutBE16(b, 1);
      PutBE16(b, 5);               // sampled synthesiser
      PutBE32(b, 0x80);            // initialisation options
      PutBE16(b, 1);
      PutBE16(b, 0x8051);          // buffer command, data offset in the resource
      PutBE16(b, 0);
      PutBE32(b, 20);
      PutSampledSound(b, 48, 0x2B7745D1, false);  // 11127.27 per second
    } else {
      // Format 2: no synthesiser, one buffer command.
      PutBE16(b, 2);
      PutBE16(b, 0);               // reference count
      PutBE16(b, 1);
      PutBE16(b, 0x8051);
      PutBE16(b, 0);
      PutBE32(b, 14);
      PutSampledSound(b, 96, 0x56EE8BA2, true);   // 22254.545 per second
    }
    return b;
  }
  if (id == "dib ") {
    Bytes b = NamedData("Bitmap");
    constexpr int32_t W = 64, H = 48;
    if (seed % 2 == 0) {
      PutBitmapHeader(b, W, H, 8, 0, W * H);
      for (int32_t i = 0; i < W * H; ++i) PutByte(b, static_cast<unsigned>(i % W * 4));
    } else {
      // 8-bit run lengths: two runs per row, an end of line each, an end of bitmap.
      Bytes rle;
      for (int32_t y = 0; y < H; ++y) {
        for (unsigned v : {static_cast<unsigned>(y), 255u - y}) {
          PutByte(rle, W / 2);
          PutByte(rle, v);
        }
        PutLE16(rle, 0x0000);
      }
      PutLE16(rle, 0x0100);
      PutBitmapHeader(b, W, H, 8, 1, static_cast<uint32_t>(rle.size()));
      b.insert(b.end(), rle.begin(), rle.end());
    }
    return b;
  }
  if (id == "clut") {
    const unsigned cEntries = seed % 2 ? 16 : 256;
    Bytes b = NamedData("System Palette");
    for (unsigned i = 0; i < cEntries; ++i) {
      const unsigned v = 0xFFFF - i * (0xFFFF / (cEntries - 1));
      PutBE16(b, v);  // red, green, blue, 16 bits each
      PutBE16(b, v);
      PutBE16(b, (v + 0x8000) & 0xFFFF);
    }
    return b;
  }
  if (id == "stxt") {
    constexpr std::array<const char*, 3> rgpsz = {
        "Welcome to the movie.",
        "Click a picture to see it larger, or press the arrow to go on.",
        "Credits\rDesign and animation by the studio team."};
    const std::string_view sv = rgpsz[seed % rgpsz.size()];
    Bytes b = NamedData("Text");
    PutBE32(b, 12);                             // the text follows these fields
    PutBE32(b, static_cast<uint32_t>(sv.size()));
    PutBE32(b, 2 + 20);                         // one style run
    PutText(b, sv);
    PutBE16(b, 1);
    PutBE32(b, 0);                              // from the first character
    PutBE16(b, 12);                             // line height, ascent
    PutBE16(b, 9);
    PutBE16(b, 3);                              // font, style, size
    PutByte(b, 1);
    PutByte(b, 0);
    PutBE16(b, 12);
    PutZeros(b, 6);                             // black
    return b;
  }
  if (id == "pict") {
    // A small version 1 picture: size, frame, version, a filled rectangle, end.
    Bytes b;
    PutBE16(b, 22);
    for (unsigned v : {0u, 0u, 32u, 32u}) PutBE16(b, v);
    PutBE16(b, 0x1101);
    PutByte(b, 0x34);  // paintRect
    for (unsigned v : {4u, 4u, 28u, 28u}) PutBE16(b, v);
    PutByte(b, 0xFF);
    return b;
  }
  if (id == "scqz") {
    // A score of two frames: the total size, then each frame's size and its updates.
    Bytes b;
    PutBE32(b, 4 + 2 + 6 + 2);
    PutBE16(b, 8);
    PutByte(b, 2);     // two words of updates at channel offset 20
    PutByte(b, 20);
    PutBE16(b, 0x0001);
    PutBE16(b, 0x0005);
    PutBE16(b, 2);     // a frame that changes nothing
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

}  // namespace mb
