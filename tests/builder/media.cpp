// Decodable media for chunk data: sound resources with sampled sounds,
// bitmaps, palettes, picture records and styled text.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "tests/builder/builder.h"

namespace mb {

namespace {

// The sampled-sound header and the samples.
void PutSampled(Bytes& b, const Sound& s) {
  const uint32_t cbFrame = s.channels * (s.bits / 8);
  const uint32_t cFrames = cbFrame ? static_cast<uint32_t>(s.samples.size() / cbFrame) : 0;
  PutBE32(b, 0);  // the samples follow the header
  PutBE32(b, s.extended ? s.channels : static_cast<uint32_t>(s.samples.size()));
  PutBE32(b, s.rate);
  PutBE32(b, s.loopStart);
  PutBE32(b, s.loopEnd);
  PutByte(b, s.extended ? 0xFF : 0x00);
  PutByte(b, 60);  // base frequency: middle C
  if (s.extended) {
    PutBE32(b, cFrames);
    PutZeros(b, 10);  // the rate as an 80-bit float: not read
    PutZeros(b, 12);  // marker and instrument chunks, AES recording
    PutBE16(b, s.bits);
    PutZeros(b, 14);  // reserved
  }
  b.insert(b.end(), s.samples.begin(), s.samples.end());
}

void PutBitmapRow(Bytes& b, int32_t width, unsigned bits, const std::function<uint32_t(int32_t)>& pixel) {
  const size_t cbStart = b.size();
  if (bits >= 8) {
    for (int32_t x = 0; x < width; ++x)
      for (unsigned k = 0; k < bits / 8; ++k) PutByte(b, (pixel(x) >> (8 * k)) & 0xFF);  // blue, green, red
  } else {
    unsigned acc = 0, cAcc = 0;
    for (int32_t x = 0; x < width; ++x) {
      acc = (acc << bits) | (pixel(x) & ((1u << bits) - 1));
      cAcc += bits;
      if (cAcc == 8) {
        PutByte(b, acc);
        acc = 0;
        cAcc = 0;
      }
    }
    if (cAcc) PutByte(b, acc << (8 - cAcc));
  }
  while ((b.size() - cbStart) % 4) PutByte(b, 0);
}

}  // namespace

Bytes SoundData(std::string_view name, const Sound& s) {
  Bytes b = NamedData(name);
  const bool fCommand = s.headerCommand != 0;
  // The header's offset from the resource's first byte, after the commands.
  unsigned offHeader = 0;
  if (s.format == 1) {
    PutBE16(b, 1);
    PutBE16(b, 1);  // one modifier: the sampled synthesiser
    PutBE16(b, 5);
    PutBE32(b, 0x80);  // its initialisation options
    offHeader = 2 + 2 + 6 + 2 + (fCommand ? 8 : 0) + s.cbGap;
  } else {
    PutBE16(b, s.format);
    PutBE16(b, 0);  // reference count
    offHeader = 2 + 2 + 2 + (fCommand ? 8 : 0) + s.cbGap;
  }
  PutBE16(b, fCommand ? 1 : 0);
  if (fCommand) {
    PutBE16(b, s.headerCommand);
    PutBE16(b, 0);
    PutBE32(b, offHeader);
  }
  b.insert(b.end(), s.cbGap, 0xEE);
  PutSampled(b, s);
  return b;
}

Bytes ToneSamples(uint32_t cFrames, unsigned channels, unsigned bits, double dRate, double dHz) {
  Bytes b;
  for (uint32_t i = 0; i < cFrames; ++i) {
    for (unsigned ch = 0; ch < channels; ++ch) {
      // Each further channel a fifth above the one before.
      const double d = std::sin(2 * std::numbers::pi * dHz * std::pow(1.5, ch) * i / dRate) * 0.8;
      if (bits == 8) {
        PutByte(b, static_cast<unsigned>(std::lround(128 + 127 * d)));  // offset binary
      } else {
        PutBE16(b, static_cast<uint16_t>(static_cast<int16_t>(std::lround(32767 * d))));
      }
    }
  }
  return b;
}

Bytes BitmapPixels(int32_t width, int32_t height, unsigned bits,
                   const std::function<uint32_t(int32_t, int32_t)>& pixel) {
  Bytes b;
  const int32_t cRows = height < 0 ? -height : height;
  for (int32_t i = 0; i < cRows; ++i) {
    const int32_t y = height < 0 ? i : cRows - 1 - i;
    PutBitmapRow(b, width, bits, [&](int32_t x) { return pixel(x, y); });
  }
  return b;
}

Bytes RunLength8(int32_t width, int32_t height, const std::function<uint32_t(int32_t, int32_t)>& pixel) {
  Bytes b;
  for (int32_t y = height - 1; y >= 0; --y) {
    for (int32_t x = 0; x < width;) {
      const uint32_t v = pixel(x, y);
      int32_t n = 1;
      while (x + n < width && n < 255 && pixel(x + n, y) == v) ++n;
      PutByte(b, static_cast<unsigned>(n));
      PutByte(b, v);
      x += n;
    }
    PutLE16(b, 0x0000);  // end of line
  }
  PutLE16(b, 0x0100);  // end of bitmap
  return b;
}

Bytes BitmapData(std::string_view name, const Bitmap& bm) {
  Bytes b = NamedData(name);
  PutBitmapInfoHeader(b, bm.width, bm.height, bm.bits, bm.compression, static_cast<uint32_t>(bm.pixels.size()), 40,
                      bm.clrUsed);
  for (uint32_t rgb : bm.colours) PutLE32(b, rgb);  // blue, green, red, 0
  b.insert(b.end(), bm.pixels.begin(), bm.pixels.end());
  return b;
}

Bytes PaletteData(std::string_view name, const std::vector<RGB16>& colours) {
  Bytes b = NamedData(name);
  for (const RGB16& c : colours) {
    PutBE16(b, c.r);
    PutBE16(b, c.g);
    PutBE16(b, c.b);
  }
  return b;
}

Bytes PictureV1(int16_t width, int16_t height) {
  Bytes b;
  PutBE16(b, 22);
  for (int v : {0, 0, static_cast<int>(height), static_cast<int>(width)}) PutBE16(b, static_cast<unsigned>(v));
  PutBE16(b, 0x1101);  // version 1
  PutByte(b, 0x34);    // paintRect
  for (int v : {height / 8, width / 8, height - height / 8, width - width / 8}) PutBE16(b, static_cast<unsigned>(v));
  PutByte(b, 0xFF);  // end of picture
  return b;
}

Bytes PictureV2(int16_t width, int16_t height, const std::vector<RGB16>& colours,
                const std::function<uint32_t(int32_t, int32_t)>& index) {
  const auto putRect = [](Bytes& b, int top, int left, int bottom, int right) {
    for (int v : {top, left, bottom, right}) PutBE16(b, static_cast<unsigned>(v));
  };
  Bytes b;
  PutBE16(b, 0);  // the size, filled in below
  putRect(b, 0, 0, height, width);
  PutBE32(b, 0x001102FF);  // version 2
  PutBE16(b, 0x0C00);      // its header: extended, 72 pixels per inch, the source rectangle
  PutBE16(b, 0xFFFE);
  PutBE16(b, 0);
  PutBE32(b, 0x00480000);
  PutBE32(b, 0x00480000);
  putRect(b, 0, 0, height, width);
  PutBE32(b, 0);
  PutBE16(b, 0x001E);  // default highlight
  PutBE16(b, 0x0001);  // clip region: the frame
  PutBE16(b, 10);
  putRect(b, 0, 0, height, width);
  // PackBitsRect: an 8-bit indexed pixel map, its colour table, source and
  // destination, copy mode, then the rows.
  const unsigned cbRow = (static_cast<unsigned>(width) + 1) & ~1u;
  PutBE16(b, 0x0098);
  PutBE16(b, 0x8000 | cbRow);
  putRect(b, 0, 0, height, width);
  PutBE16(b, 0);  // pixel map version, pack type, pack size
  PutBE16(b, 0);
  PutBE32(b, 0);
  PutBE32(b, 0x00480000);
  PutBE32(b, 0x00480000);
  PutBE16(b, 0);  // indexed pixels of 8 bits, one component
  PutBE16(b, 8);
  PutBE16(b, 1);
  PutBE16(b, 8);
  PutZeros(b, 12);  // plane bytes, table handle, reserved
  PutBE32(b, 0);    // the colour table: seed, flags, entries - 1
  PutBE16(b, 0);
  PutBE16(b, static_cast<unsigned>(colours.size() - 1));
  for (size_t i = 0; i < colours.size(); ++i) {
    PutBE16(b, static_cast<unsigned>(i));
    PutBE16(b, colours[i].r);
    PutBE16(b, colours[i].g);
    PutBE16(b, colours[i].b);
  }
  putRect(b, 0, 0, height, width);
  putRect(b, 0, 0, height, width);
  PutBE16(b, 0);  // srcCopy
  for (int32_t y = 0; y < height; ++y) {
    Bytes row;
    for (unsigned x = 0; x < cbRow; ++x)
      PutByte(row, x < static_cast<unsigned>(width) ? index(static_cast<int32_t>(x), y) : 0);
    if (cbRow < 8) {
      b.insert(b.end(), row.begin(), row.end());  // short rows are not packed
      continue;
    }
    // Packed as literal runs of at most 128 bytes, after the row's byte count.
    Bytes packed;
    for (size_t at = 0; at < row.size(); at += 128) {
      const size_t n = std::min<size_t>(128, row.size() - at);
      PutByte(packed, static_cast<unsigned>(n - 1));
      packed.insert(packed.end(), row.begin() + static_cast<ptrdiff_t>(at),
                    row.begin() + static_cast<ptrdiff_t>(at + n));
    }
    if (cbRow > 250)
      PutBE16(b, static_cast<unsigned>(packed.size()));
    else
      PutByte(b, static_cast<unsigned>(packed.size()));
    b.insert(b.end(), packed.begin(), packed.end());
  }
  if (b.size() % 2) PutByte(b, 0);
  PutBE16(b, 0x00FF);  // end of picture
  b[0] = static_cast<uint8_t>(b.size() >> 8);
  b[1] = static_cast<uint8_t>(b.size());
  return b;
}

Bytes StyledTextData(std::string_view name, std::string_view text) {
  Bytes b = NamedData(name);
  PutBE32(b, 12);  // the text follows these fields
  PutBE32(b, static_cast<uint32_t>(text.size()));
  PutBE32(b, 2 + 20);  // one style run
  PutText(b, text);
  PutBE16(b, 1);
  PutBE32(b, 0);   // from the first character
  PutBE16(b, 12);  // line height, ascent
  PutBE16(b, 9);
  PutBE16(b, 3);  // font, style, size
  PutByte(b, 1);
  PutByte(b, 0);
  PutBE16(b, 12);
  PutZeros(b, 6);  // black
  return b;
}

}  // namespace mb
