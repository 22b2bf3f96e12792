// The member "media" of a sound, a bitmap or a picture: what its converter
// reads of it, from the parse that makes its file, so that a chunk it
// converts has no "refused" and one it writes raw has the converter's own
// reason.
#include "dump/formats/media_json.h"

#include <charconv>
#include <cstring>

#include "tests/convert/convert_fixture.h"

namespace {

using cvt::Bytes;

// Gives d in the shortest digits that read back as the same double, so an expected text can hold a
// quotient such as 1000.0 / 11127 without spelling out its digits. The text is built from the
// pointer pair because to_chars writes no terminating null; 32 chars hold the shortest form of any
// double.
std::string Seconds(double d) {
  char sz[32];
  return std::string(sz, std::to_chars(sz, sz + sizeof sz, d).ptr);
}

// The rate is 16.16 fixed point: 0x56220000 is 22,050 Hz, and 0x2B7745D1 is about 11,127.27 Hz,
// which the member gives as 11127. A frame is one sample for each channel, so 16-bit stereo takes
// 4 bytes a frame.
mb::Sound Tone(unsigned format, bool fExtended, uint32_t rate, unsigned channels, unsigned bits, uint32_t cFrames) {
  mb::Sound s;
  s.format = format;
  s.extended = fExtended;
  s.rate = rate;
  s.channels = channels;
  s.bits = bits;
  s.samples = mb::ToneSamples(cFrames, channels, bits, rate / 65536.0, 440);
  return s;
}

// The loop points are byte offsets into the samples, the end exclusive. With 4-byte frames, 400
// and 2000 are expected as first frame 100 and last frame 499 (2000 / 4 - 1). Points past the
// samples are stored as given; one case relies on that.
mb::Sound Looped(mb::Sound s, uint32_t loopStart, uint32_t loopEnd) {
  s.loopStart = loopStart;
  s.loopEnd = loopEnd;
  return s;
}

// An extended sound made compressed: its encode byte (header offset 20) set
// to 0xFE. The header is found by its rate, which no other bytes hold.
Bytes Compressed(const mb::Sound& s) {
  Bytes b = mb::SoundData("Packed", s);
  // The rate as it is stored, high byte first, whatever the byte order of the host.
  const uint8_t rgRate[4] = {uint8_t(s.rate >> 24), uint8_t(s.rate >> 16), uint8_t(s.rate >> 8), uint8_t(s.rate)};
  // The rate stands 8 bytes into the sound header, so a match at i puts the header's start at i -
  // 8. Starting at 8 keeps that from wrapping below zero, and the break leaves later bytes alone.
  // Without a match the sound would come back unchanged.
  for (size_t i = 8; i + 4 <= b.size(); ++i)
    if (std::memcmp(&b[i], rgRate, 4) == 0) {
      b[i - 8 + 20] = 0xFE;
      break;
    }
  return b;
}

// Without fColours the bitmap has no colour table of its own and depends on the movie's palette.
// Compression 1 goes through an 8-bit run-length encoder, so it is to be used with 8 bits only.
mb::Bitmap Indexed(int32_t w, int32_t h, unsigned bits, bool fColours, uint32_t compression = 0) {
  mb::Bitmap bm{w, h, bits, compression, {}, 0, {}};
  if (fColours)
    for (unsigned i = 0; i < (1u << bits); ++i) bm.colours.push_back(i * 0x010101u);
  // A diagonal ramp, wrapped so that each index lies within the 2^bits colours: at 4 bits, x + y =
  // 17 gives 1.
  const auto pixel = [bits](int32_t x, int32_t y) { return uint32_t(x + y) % (1u << bits); };
  bm.pixels = compression == 1 ? mb::RunLength8(w, h, pixel) : mb::BitmapPixels(w, h, bits, pixel);
  return bm;
}

// Puts the record straight after the chunk name. For "Squares" the name data takes 12 bytes, which
// with the 8-byte chunk header gives the record_offset of 20 expected below.
Bytes Named(std::string_view name, const Bytes& record) {
  Bytes b = mb::NamedData(name);
  b.insert(b.end(), record.begin(), record.end());
  return b;
}

// One chunk and the whole JSON object expected for it, braces included. A refusal has to be the
// object's last key, as the test compares everything from there to the end.
struct MEDIACASE {
  const char* what;
  const char* id;
  Bytes data;
  std::string media;
};

TEST(MediaJson, WhatTheConverterReads) {
  mb::Bitmap cut = Indexed(16, 16, 8, true);
  // 100 of the 256 pixel bytes are left. With a table of 256 colours at 4 bytes each, 1024 + 100 =
  // 1124 bytes follow the header, short of the 1280 needed.
  cut.pixels.resize(100);
  Bytes pictureCut = mb::PictureV1(20, 10);
  // The size word and the four words of the frame fill bytes 0 to 9, so the first opcode is at 10.
  pictureCut[10] = 0x99;  // no version opcode
  std::vector<mb::RGB16> grey;
  // Multiplying by 0x101 spreads 8 bits over 16, so that 255 becomes 0xFFFF.
  for (unsigned i = 0; i < 256; ++i) grey.push_back({i * 0x101, i * 0x101, i * 0x101});
  const MEDIACASE rgCases[] = {
      {"standard 8-bit mono at 11,127 Hz, format 1, looped", "snd ",
       mb::SoundData("Tone", Looped(Tone(1, false, 0x2B7745D1, 1, 8, 1000), 100, 600)),
       R"j({"encoding": "standard", "rate_hz": 11127, "channels": 1, "frames": 1000, "sample_bits": 8, "seconds": )j" +
           Seconds(1000.0 / 11127) +
           R"j(, "loop": {"start": 100, "end": 600, "first_frame": 100, "last_frame": 599}})j"},
      {"extended 16-bit stereo at 22,050 Hz, the loop in 4-byte frames", "snd ",
       mb::SoundData("Stereo", Looped(Tone(2, true, 0x56220000, 2, 16, 5513), 400, 2000)),
       R"j({"encoding": "extended", "rate_hz": 22050, "channels": 2, "frames": 5513, "sample_bits": 16, "seconds": )j" +
           Seconds(5513.0 / 22050) +
           R"j(, "loop": {"start": 400, "end": 2000, "first_frame": 100, "last_frame": 499}})j"},
      {"compressed: channels and frames, no sample size, refused", "snd ",
       Compressed(Tone(2, true, 0x1F400000, 2, 8, 800)),
       R"j({"encoding": "compressed", "rate_hz": 8000, "channels": 2, "frames": 800, "seconds": 0.1, "loop": null, )j"
       R"j("refused": "compressed sound (encode 0xFE)"})j"},
      {"a loop past the sound: stored, no frames", "snd ",
       mb::SoundData("Tone", Looped(Tone(2, false, 0xAC440000, 1, 8, 441), 0, 500)),
       R"j({"encoding": "standard", "rate_hz": 44100, "channels": 1, "frames": 441, "sample_bits": 8, "seconds": 0.01, )j"
       R"j("loop": {"start": 0, "end": 500}})j"},
      {"format 3: nothing read", "snd ", Named("Odd", {0, 3, 0, 0}), R"j({"refused": "format 3 sound resource"})j"},
      {"1 bit with its colours", "dib ", mb::BitmapData("One", Indexed(17, 5, 1, true)),
       R"j({"header_size": 40, "width": 17, "height": 5, "top_down": false, "depth": 1, "compression": "rgb", )j"
       R"j("colours": 2, "colour_table": true})j"},
      {"4 bits, colours from the movie's palette", "dib ", mb::BitmapData("Four", Indexed(9, 7, 4, false)),
       R"j({"header_size": 40, "width": 9, "height": 7, "top_down": false, "depth": 4, "compression": "rgb", )j"
       R"j("colours": 16, "colour_table": false})j"},
      {"8 bits in run lengths", "dib ", mb::BitmapData("Runs", Indexed(30, 12, 8, true, 1)),
       R"j({"header_size": 40, "width": 30, "height": 12, "top_down": false, "depth": 8, "compression": "rle8", )j"
       R"j("colours": 256, "colour_table": true})j"},
      {"24 bits top-down", "dib ",
       mb::BitmapData(
           "True", mb::Bitmap{6, -4, 24, 0, {}, 0, mb::BitmapPixels(6, -4, 24, [](int32_t, int32_t) { return 0u; })}),
       R"j({"header_size": 40, "width": 6, "height": 4, "top_down": true, "depth": 24, "compression": "rgb", )j"
       R"j("colours": 0, "colour_table": true})j"},
      {"pixels cut short: the header, and the converter's reason", "dib ", mb::BitmapData("Cut", cut),
       R"j({"header_size": 40, "width": 16, "height": 16, "top_down": false, "depth": 8, "compression": "rgb", )j"
       R"j("colours": 256, "refused": "the 1124 bytes after the bitmap header hold neither its colour table and pixels (1280) nor its pixels alone )j"
       R"j((256)"})j"},
      {"picture version 1 after the chunk header", "pict", mb::PictureV1(32, 24),
       R"j({"version": 1, "record_offset": 8, "frame": {"top": 0, "left": 0, "bottom": 24, "right": 32}})j"},
      {"picture version 2 after a chunk name", "pict",
       Named("Squares", mb::PictureV2(40, 30, {{0, 0, 0}}, [](int32_t, int32_t) { return 0u; })),
       R"j({"version": 2, "record_offset": 20, "frame": {"top": 0, "left": 0, "bottom": 30, "right": 40}})j"},
      {"no picture record", "pict", pictureCut,
       R"j({"refused": "no picture record after the chunk header or the chunk name"})j"},
  };
  // All cases share one movie, its palette first, so the bitmap without colours has one to use.
  // Chunks are added in the order of the table, which the index below depends on.
  std::vector<mb::Chunk> chunks{{"clut", mb::PaletteData("Grey", grey)}};
  for (const MEDIACASE& c : rgCases) chunks.push_back({c.id, c.data});
  const cvt::MOVIE m = cvt::Movie(chunks);
  // Moves on once a case, in the call to Convert, so the member and the conversion are taken from
  // the same entry.
  DWORD ndx = 2;  // after the table of contents and the palette
  for (const MEDIACASE& c : rgCases) {
    SCOPED_TRACE(c.what);
    const HPBYTE hpEntry = EntryAt(m.Start(), ndx);
    std::string str;
    JsonAppendMediaMember(&str, tolowerCKID(EntryCkid(hpEntry)), m.Start() + EntryPosition(hpEntry));
    // The text opens with a comma because the member is appended to an object that already has
    // others.
    EXPECT_EQ(str, ", \"media\": " + c.media);
    // The converter refuses exactly the chunks the member says it refuses, for the same reason.
    const convert::Conversion conv = m.Convert(ndx++);
    const size_t at = c.media.find("\"refused\": \"");
    // A chunk written raw has the format "bin"; here that must go with a refusal in the expected
    // text, and the lack of one with a converted file.
    EXPECT_EQ(conv.format == "bin", at != std::string::npos) << conv.rawReason;
    if (at != std::string::npos) {
      // The raw reason is compared unescaped, which holds as long as no reason in the table has a
      // quote, backslash or control character.
      EXPECT_EQ("\"refused\": \"" + conv.rawReason + "\"}", c.media.substr(at));
    }
  }
}

// Entry 0 is the table of contents, then come the palette and the string. For these nothing at all
// is appended, not even the comma, so the object being written stays valid.
TEST(MediaJson, OnlySoundsBitmapsAndPictures) {
  const cvt::MOVIE m = cvt::Movie({{"clut", mb::PaletteData("Grey", {{0, 0, 0}})}, {"STR ", Named("S", {1, 'x'})}});
  for (DWORD ndx = 0; ndx < 3; ++ndx) {
    const HPBYTE hpEntry = EntryAt(m.Start(), ndx);
    std::string str;
    JsonAppendMediaMember(&str, tolowerCKID(EntryCkid(hpEntry)), m.Start() + EntryPosition(hpEntry));
    EXPECT_EQ(str, "") << ndx;
  }
}

}  // namespace
