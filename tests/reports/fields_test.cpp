// The fields of every kind of report, the findings about malformed chunks,
// their JSON, and that recording them never changes a report line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dump/formats/fields_json.h"
#include "reports/reports.h"
#include "tests/builder/builder.h"

namespace {

using Strings = std::vector<std::string>;

// One report as seen from outside: the line number ReportEntry returned, a copy of the report
// lines, and what the sink gathered meanwhile. RecordingLeavesTheLines compares line and lines
// with a run that had no sink.
struct RECORDED {
  int16_t line = 0;
  Strings lines;
  std::string strKind;
  std::string strFields;  // the fields as JSON
  Strings rgProblems;
};

// Copies the shared szLine array, because the next ReportEntry writes its own lines there. A
// caller that compares two reports must take this copy before it runs the second one.
Strings ReportLines() { return Strings(std::begin(szLine), std::end(szLine)); }

// Picks the findings out of the sink in the order they were recorded. A field holds no text
// itself, only an offset and a length into the sink's strBytes.
Strings Problems(const FIELDSINK& sink) {
  Strings rg;
  for (const FIELD& f : sink.rgField)
    if (f.ft == FT_PROBLEM) rg.push_back(sink.strBytes.substr(f.ib, f.cb));
  return rg;
}

// Reports entry ndx of the image as the main dialog does, with a sink.
RECORDED Record(const mb::Bytes& image, DWORD ndx) {
  const HPBYTE hpStart = HpImage(image.data(), static_cast<DWORD>(image.size()));
  FIELDSINK sink;
  // The sink is a process-wide setting, so the previous one is kept and put back straight after
  // the report. Otherwise the setting would go on pointing at this local sink once the function
  // has returned.
  FIELDSINK* const psinkBefore = SetFieldSink(&sink);
  char szckID[5];
  RECORDED r;
  r.line = ReportEntry(hpStart, ndx, szckID);
  SetFieldSink(psinkBefore);
  r.lines = ReportLines();
  // ReportKind looks up lower-case identifiers, so the entry's own, which may be "DIB " or "STR#",
  // is lowered first.
  r.strKind = ReportKind(tolowerCKID(EntryCkid(EntryAt(hpStart, ndx))));
  JsonAppendFields(&r.strFields, sink);
  r.rgProblems = Problems(sink);
  return r;
}

// A movie of the one chunk, reported as its entry 1 (entry 0 is "cftc").
RECORDED RecordChunk(std::string_view id, const mb::Bytes& data, int64_t headerSize = -1) {
  // A headerSize of -1 leaves the header's size in step with the data. Another value changes the
  // header alone: the contents entry still lists the real length, which is why such cases often
  // expect a second finding about the two lengths.
  mb::Chunk c;
  c.id = std::string(id);
  c.data = data;
  c.headerSize = headerSize;
  return Record(mb::BuildChunks({c}), 1);
}

// ---- chunk data ------------------------------------------------------------------------------------
mb::Bytes Le32(uint32_t v) {
  // Used as the whole data of a version chunk, which has no name in front: its value sits at chunk
  // offset 8, right behind the chunk header.
  mb::Bytes b;
  mb::PutLE32(b, v);
  return b;
}

// Thirty bytes follow the name, the size that the findings give for the movie configuration. The
// words after the version are the rectangle as top, left, bottom, right, then the first and last
// cast number. 0xFFFF comes back as -1 since the words are read signed, while the byte 255 stays
// 255.
mb::Bytes Config() {
  mb::Bytes b = mb::NamedData("");
  mb::PutBE16(b, 0x7777);  // not read
  mb::PutBE16(b, 0x0407);
  for (unsigned v : {10u, 20u, 342u, 0xFFFFu, 1u, 48u}) mb::PutBE16(b, v);
  mb::PutByte(b, 255);
  mb::PutZeros(b, 11);
  mb::PutBE16(b, 8);
  return b;
}

// Records: a length byte, then the type and the rest.
mb::Bytes CastRecords(const std::vector<unsigned>& rgTypes) {
  // Every record has the length 3, which covers the type byte and two zeros but not the length
  // byte itself, so the walk advances 4 bytes for each. The type can be any byte value, including
  // those of 7 and up that no count takes.
  mb::Bytes b = mb::NamedData("Cast");
  for (unsigned bType : rgTypes) {
    mb::PutByte(b, 3);
    mb::PutByte(b, bType);
    mb::PutZeros(b, 2);
  }
  mb::PutByte(b, 0);  // an empty slot
  return b;
}

// One frame of size 10 with blocks at tape positions 8 and 20, the score size 14.
mb::Bytes Score(uint32_t dwScoreSize = 14, unsigned wFrameSize = 10) {
  // The score size counts its own 4 bytes and the frame size its own 2: 4 + 2 + two blocks of 4 =
  // 14, and 2 + 8 = 10. Passing other sizes leaves the bytes alone, so Score(14, 6) makes the
  // reader take the second block as frame 2, with the bytes 1 and 6 as a size of 262.
  mb::Bytes b = mb::NamedData("");
  mb::PutBE32(b, dwScoreSize);
  mb::PutBE16(b, wFrameSize);
  for (unsigned v : {1u, 4u, 0xAAu, 0xAAu, 1u, 6u, 0xBBu, 0xBBu}) mb::PutByte(b, v);
  return b;
}

// The frame count and the number of stored values are separate, so a test can announce more than
// it stores: 40 frames need 80 bytes, 10 values give 20, and the finding reports 60 bytes missing.
// Value 1 is 0xFFFF to show that codes are read signed; the others are 3 x i.
mb::Bytes TimeCodes(uint32_t dwFrames, unsigned cValues) {
  mb::Bytes b = mb::NamedData("");
  mb::PutBE32(b, dwFrames);
  mb::PutZeros(b, 6);
  mb::PutByte(b, 1);
  mb::PutByte(b, 0);
  for (unsigned i = 0; i < cValues; ++i) mb::PutBE16(b, i == 1 ? 0xFFFF : 3 * i);
  return b;
}

// A font's number and name are stored apart, the numbers in one table and the names after it,
// matched by position.
struct FONT {
  unsigned wNumber;
  std::string strName;
};
// A cCount of 0 or more replaces the count word without adding entries. With 0x7FFF the table
// would need 32767 x 4 = 131068 bytes while a single 4-byte entry is there.
mb::Bytes FontMap(const std::vector<FONT>& rgFonts, int cCount = -1) {
  mb::Bytes b = mb::NamedData("Fonts");
  mb::PutBE16(b, cCount >= 0 ? static_cast<unsigned>(cCount) : static_cast<unsigned>(rgFonts.size()));
  for (const FONT& f : rgFonts) {
    mb::PutBE16(b, f.wNumber);
    mb::PutBE16(b, 0);
  }
  // The names start only after the last number entry, so a wrong count also moves the place where
  // the reader looks for them.
  for (const FONT& f : rgFonts) mb::PutCounted(b, f.strName);
  return b;
}

// A tile record takes 14 bytes: 4 zeros, the cast number and four words of the rectangle. Tile i
// lies 16 x i pixels from the left, and tiles after the first have cast -1. A cbExtra below 14
// leaves a partial record at the end, as the 10 bytes of the finding about tiles[1] do.
mb::Bytes Tiles(unsigned cTiles, unsigned cbExtra = 0) {
  mb::Bytes b = mb::NamedData("Tiles");
  for (unsigned i = 0; i < cTiles; ++i) {
    mb::PutZeros(b, 4);
    mb::PutBE16(b, i == 0 ? 10 : 0xFFFF);
    for (unsigned v : {0u, 16 * i, 16u, 16 * i + 16}) mb::PutBE16(b, v);
  }
  mb::PutZeros(b, cbExtra);
  return b;
}

// Holds two 16-bit words. Labels show the first as one signed number; script commands split it
// into two bytes, so 0x030C becomes 3 and 12.
struct ENTRY {
  unsigned wField;
  unsigned wOffset;
};
// The count, count + 1 entries (first field, text offset), then the texts.
mb::Bytes TextTable(const std::vector<ENTRY>& rgEntries, const std::string& text, int cCount = -1) {
  // A text ends where the next entry's offset starts, so the last entry serves only as an end mark
  // and the stored count is one less than the entries. With offsets 0, 4, 5 the text "Menux"
  // splits into "Menu" and "x". At least one entry is needed unless cCount is given.
  mb::Bytes b = mb::NamedData("t");
  mb::PutBE16(b, cCount >= 0 ? static_cast<unsigned>(cCount) : static_cast<unsigned>(rgEntries.size() - 1));
  for (const ENTRY& e : rgEntries) {
    mb::PutBE16(b, e.wField);
    mb::PutBE16(b, e.wOffset);
  }
  mb::PutText(b, text);
  return b;
}

// Counts of 256 or more are not followed by as many entries.
mb::Bytes SoundFirst(unsigned k, unsigned cCommands) {
  // Format 1 puts k modifiers of 6 bytes each before the command count. With k = 0x7FFF and none
  // of them stored, the reader looks for that count at 20 + 6 x 32767 = 196622, far past the
  // chunk's end at 22.
  mb::Bytes b = mb::NamedData("one");
  mb::PutBE16(b, 1);
  mb::PutBE16(b, k);
  mb::PutZeros(b, k < 256 ? 6 * k : 0);
  mb::PutBE16(b, cCommands);
  return b;
}

// The defaults make a consistent sound: the loop from 10 to 90 lies inside 100 samples and all 100
// bytes follow. dwRate is a fixed-point number with 16 fraction bits, so 0x56220000 is 22050 Hz.
struct SAMPLED {
  uint32_t cSamples = 100, dwRate = 0x56EE8BA2, dwLoopStart = 10, dwLoopEnd = 90;
  unsigned cbSamples = 100;  // the samples that follow the header
};
// Format 2 stores c commands of 8 bytes each, and the sampled-sound header begins behind them, so
// the count decides where every later value is read. A count of 256 or more is written without its
// commands. The header's sample count and s.cbSamples are independent, which lets a test announce
// 100 samples and store 40.
mb::Bytes SoundSecond(unsigned c, SAMPLED s = {}) {
  mb::Bytes b = mb::NamedData("two");
  mb::PutBE16(b, 2);
  mb::PutBE16(b, 0);
  mb::PutBE16(b, c);
  mb::PutZeros(b, c < 256 ? 8 * c : 0);
  mb::PutBE32(b, 0);
  for (uint32_t v : {s.cSamples, s.dwRate, s.dwLoopStart, s.dwLoopEnd}) mb::PutBE32(b, v);
  mb::PutByte(b, 0);  // standard encoding: a byte per sample
  mb::PutByte(b, 60);
  mb::PutZeros(b, s.cbSamples);
  return b;
}

// Unlike a bitmap with a stored size, the defaults are uncompressed with an image size of 0, so a
// plain Dib({}) is well formed and brings no ratio. biSize can be changed to give a header that
// misstates its own size.
struct DIB {
  int32_t w = 100, h = 100;
  unsigned bits = 8;
  uint32_t compression = 0, sizeImage = 0, biSize = 40;
  unsigned cbPixels = 0;  // the bytes that follow the header
};
// A name of 6 characters puts the bitmap header at chunk offset 20, the offset that the expected
// findings quote. The table of contents test passes n = 0 to get known file sizes.
mb::Bytes Dib(DIB d, int n = 6) {
  mb::Bytes b = mb::NamedData(std::string(n, 'b'));
  mb::PutBitmapInfoHeader(b, d.w, d.h, d.bits, d.compression, d.sizeImage, d.biSize);
  mb::PutZeros(b, d.cbPixels);
  return b;
}

// An entry takes 6 bytes. Name and entries together make the chunk size shown: 8 + 16 x 6 = 104. A
// cbExtra of 1 to 5 stays behind as the remainder that a finding names.
mb::Bytes Clut(unsigned cEntries, unsigned cbExtra = 0) {
  mb::Bytes b = mb::NamedData("Pal");
  mb::PutZeros(b, 6 * cEntries + cbExtra);
  return b;
}

// The text starts 12 bytes after the name, behind the three lengths, and the format info follows
// it. The two lengths need not match the bytes of text: with a length of 5, "Hello world" gives
// "Hello", and the rest is left over.
mb::Bytes Stxt(uint32_t dwTextLen, uint32_t dwScrapLen, const std::string& text) {
  mb::Bytes b = mb::NamedData("Text");
  mb::PutBE32(b, 12);
  mb::PutBE32(b, dwTextLen);
  mb::PutBE32(b, dwScrapLen);
  mb::PutText(b, text);
  return b;
}

// The string's length byte lies at chunk offset 20 and its characters from 21, the offsets that
// the findings about cut strings quote.
mb::Bytes Str(const std::string& s) {
  mb::Bytes b = mb::NamedData("Strings");
  mb::PutCounted(b, s);
  return b;
}

// ---- every kind, well formed --------------------------------------------------------------------
struct KINDCASE {
  // The description is only the trace label; id goes into the chunk as spelled, and fields is the
  // exact JSON, including the order of members and the spacing.
  const char* what;
  const char* id;
  mb::Bytes data;
  const char* kind;
  const char* fields;
};

// Built anew on each call and used twice: EveryKind checks the fields and Fixtures turns the same
// chunks into images. Both upper-case and lower-case identifiers appear, since the lookup ignores
// case. For 16 frames the time codes hold 13 values, 0 to 36, although 16 are stored.
std::vector<KINDCASE> KindCases() {
  return {
      {"version", "ver ", Le32(0x2000A), "version", R"({"version": 131082})"},
      {"movie name", "mcnm", mb::NamedData("Zorvi Tour"), "mac_name",
       R"({"name": "Zorvi Tour", "name_mac": "Zorvi Tour"})"},
      {"configuration", "qzcf", Config(), "config",
       R"({"file_version": 1031, "movie_rect": {"top": 10, "left": 20, "bottom": 342, "right": -1}, )"
       R"("cast_range": {"first": 1, "last": 48}, "initial_frame_rate": 255, "bit_depth": 8})"},
      {"cast records", "qzcr", CastRecords({1, 1, 3, 4, 6, 0, 2, 5}), "cast_records",
       R"({"type_counts": [1, 2, 1, 1, 1, 1, 1], "bitmap_members": 2, "text_members": 1, "palette_members": 1, )"
       R"("sound_members": 1})"},
      {"score", "qzsc", Score(), "score",
       R"({"score_size": 14, "frame_count": 1, "update_block_count": 2, "palette_update_blocks": 1, )"
       R"("channel_update_blocks": 1})"},
      {"time codes", "qztc", TimeCodes(16, 16), "time_codes",
       R"({"frame_count": 16, "active": 1, "filled": 0, )"
       R"("time_codes": [0, -1, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36]})"},
      {"font map", "qzfm", FontMap({{0x12, "Geneva"}, {0x4E2F, "Palatino"}}), "font_map",
       R"({"font_count": 2, "fonts": [{"number": 18, "name": "Geneva", "name_mac": "Geneva"}, )"
       R"({"number": 20015, "name": "Palatino", "name_mac": "Palatino"}]})"},
      {"tiles", "qztl", Tiles(2), "tiles",
       R"({"tiles": [{"cast": 10, "rect": {"top": 0, "left": 0, "bottom": 16, "right": 16}}, )"
       R"({"cast": -1, "rect": {"top": 0, "left": 16, "bottom": 16, "right": 32}}]})"},
      {"labels", "qzlb", TextTable({{7, 0}, {0xFFFF, 4}, {0, 5}}, "Menux"), "labels",
       R"({"label_count": 2, "labels": [{"number": 7, "text_start": 0, "text_end": 4, "text": "Menu", )"
       R"("text_mac": "Menu"}, )"
       R"({"number": -1, "text_start": 4, "text_end": 5, "text": "x", "text_mac": "x"}]})"},
      {"script commands", "qzac", TextTable({{0x030C, 0}, {0, 5}}, "pause"), "script_commands",
       R"({"command_count": 1, "commands": [{"first_byte": 3, "second_byte": 12, "text_start": 0, )"
       R"("text_end": 5, "text": "pause", "text_mac": "pause"}]})"},
      {"sound, format 1", "snd ", SoundFirst(1, 2), "sound",
       R"({"format": 1, "modifier_count": 1, "command_count": 2})"},
      {"sound, format 2", "snd ", SoundSecond(1), "sound",
       R"({"format": 2, "command_count": 1, "sample_count": 100, "sample_rate": 1458473890, )"
       R"("sample_rate_hz": 22254.545440673828, "loop_start": 10, "loop_end": 90})"},
      {"sound at 22050 Hz", "snd ", SoundSecond(0, {8, 0x56220000, 0, 8, 8}), "sound",
       R"({"format": 2, "command_count": 0, "sample_count": 8, "sample_rate": 1445068800, )"
       R"("sample_rate_hz": 22050, "loop_start": 0, "loop_end": 8})"},
      {"bitmap", "DIB ", Dib({640, -480, 8, 0, 0}), "bitmap",
       R"({"width": 640, "height": -480, "bit_count": 8, "compression": 0, "compressed": false, "image_size": 0})"},
      {"compressed bitmap", "dib ", Dib({100, 100, 8, 1, 5000, 40, 5000}), "bitmap",
       R"({"width": 100, "height": 100, "bit_count": 8, "compression": 1, "compressed": true, "image_size": 5000, )"
       R"("uncompressed_size": 10000, "ratio_percent": 50})"},
      {"colour table", "clut", Clut(16), "palette", R"({"chunk_size": 104, "palette_entries": 16})"},
      {"styled text", "stxt", Stxt(5, 0, "Hello world"), "styled_text",
       R"({"format_info_length": 0, "text_length": 5, "text": "Hello", "text_mac": "Hello"})"},
      {"picture", "pict", mb::Bytes(30, 0xFF), "picture", "{}"},
      {"score cast member", "SCQZ", {}, "score_cast_member", "{}"},
      {"string table", "STR#", Str("Press any key"), "string_table",
       R"({"string": "Press any key", "string_mac": "Press any key"})"},
      {"unknown", "CLU1", mb::NamedData("x"), "unknown", "{}"},
      {"xxxx is unknown", "XXXX", {}, "unknown", "{}"},
  };
}

// An empty list of findings is part of the check: a finding on a well-formed chunk fails the test
// as much as a wrong field does.
TEST(Fields, EveryKind) {
  for (const KINDCASE& c : KindCases()) {
    SCOPED_TRACE(c.what);
    const RECORDED r = RecordChunk(c.id, c.data);
    EXPECT_EQ(r.strKind, c.kind);
    EXPECT_EQ(r.strFields, c.fields);
    EXPECT_EQ(r.rgProblems, Strings{});
  }
}

TEST(Fields, TableOfContents) {
  // Three entries: the table itself (76 bytes listed), a version chunk (12)
  // and a 4-bit bitmap of 100 x 50, estimated at (52 + 16) x 50 = 3400.
  mb::Movie m;
  // The empty bitmap name keeps that chunk at 8 + 6 + 40 = 54 bytes, on which the image size
  // checked next depends.
  m.chunks = {{"ver ", Le32(0x104)}, {"DIB ", Dib({100, 50, 4}, 0)}};
  const mb::Bytes image = mb::Build(m);
  // 12 bytes of file header, 76 of table, 12 of version chunk and 54 of bitmap. The RIFF size
  // leaves out its first 8 bytes, 154 - 8 = 146. If the builder's layout changes, the test stops
  // here rather than at a less telling JSON difference.
  ASSERT_EQ(image.size(), 154u);
  const RECORDED r = Record(image, 0);
  EXPECT_EQ(r.strKind, "toc");
  // The estimate adds 76 + 12 + 3400 = 3488: the bitmap counts with its expanded size, the other
  // two with their listed lengths.
  EXPECT_EQ(r.strFields, R"({"chunk_count": 3, "dib_count": 1, "riff_size": 146, "estimated_memory_size": 3488})");
  EXPECT_EQ(r.rgProblems, Strings{});
}

TEST(Fields, KindNames) {
  // Every identifier of the table has its own kind; anything else is unknown.
  std::vector<std::string> rgKinds;
  // A type number is also the index into rgChunkKinds, so a new row must keep its place in step
  // with the type constants. RTYPE_UNKNOWN marks the end and has no kind of its own here.
  for (int16_t rType = 0; rType < RTYPE_UNKNOWN; ++rType) {
    const DWORD ckid = rgChunkKinds[rType].ckid;
    EXPECT_EQ(ReportType(ckid), rType);
    const std::string strKind = ReportKind(ckid);
    EXPECT_NE(strKind, "unknown");
    // Compares with the names found so far, so each pair of kinds is checked once.
    for (const std::string& str : rgKinds) EXPECT_NE(str, strKind);
    rgKinds.push_back(strKind);
  }
  EXPECT_STREQ(ReportKind(MAKECKID('x', 'x', 'x', 'x')), "unknown");
  // An identifier that shares just its first three letters with "clut" must not match: all four
  // characters count.
  EXPECT_STREQ(ReportKind(MAKECKID('c', 'l', 'u', ' ')), "unknown");
  // The table holds its identifiers in lower case, so a mixed or upper-case one has to go through
  // tolowerCKID first.
  EXPECT_STREQ(ReportKind(tolowerCKID(MAKECKID('S', 'T', 'R', '#'))), "string_table");
}

TEST(Fields, Texts) {
  // Decoded as the lines decode them (up to a 0 byte, Windows-1252), with the
  // bytes wherever that loses some; the whole stored text, not the line's 127.
  // Beside each, its Mac Roman reading up to the same 0 byte, as the
  // extraction writes it: Apple's characters for 0xC6 and 0xF0, line feeds
  // for carriage returns.
  const std::string s200(200, 'z');
  // The movie name chunk carries these cases because it is a name and nothing else, so the JSON
  // shows one text. The hex bytes are expected only where the reading loses something: the quotes
  // 0x93 and 0x94 decode fully and get none, while a control byte or a 0 byte brings them.
  struct {
    const char* what;
    mb::Bytes data;
    std::string fields;
    int64_t headerSize = -1;
  } rgCases[] = {
      {"a 0 byte and a control byte", mb::NamedData(std::string("ab\0c\x01", 5)),
       R"({"name": "ab", "name_mac": "ab", "name_bytes": "6162006301"})"},
      {"a control byte alone", mb::NamedData("a\tb"),
       R"({"name": "a\u0009b", "name_mac": "a\u0009b", "name_bytes": "610962"})"},
      {"Windows-1252 quotes", mb::NamedData("\x93Hi\x94"),
       "{\"name\": \"\xE2\x80\x9CHi\xE2\x80\x9D\", \"name_mac\": \"\xC3\xACHi\xC3\xAE\"}"},
      {"an undefined byte is a C1 control", mb::NamedData("\x81"),
       "{\"name\": \"\\u0081\", \"name_mac\": \"\xC3\x85\", \"name_bytes\": \"81\"}"},
      {"Mac text: e acute, increment, the Apple logo, a line end, a 0 byte",
       mb::NamedData(std::string("Caf\x8E \xC6\xF0\rx\0y", 11)),
       "{\"name\": \"Caf\xC5\xBD \xC3\x86\xC3\xB0\\u000dx\", "
       "\"name_mac\": \"Caf\xC3\xA9 \xE2\x88\x86\xEF\xA3\xBF\\u000ax\", \"name_bytes\": \"4361668e20c6f00d780079\"}"},
      {"quote and backslash", mb::NamedData("\"\\"), R"({"name": "\"\\", "name_mac": "\"\\"})"},
      {"longer than a line", mb::NamedData(s200), R"({"name": ")" + s200 + R"(", "name_mac": ")" + s200 + R"("})"},
      {"empty", mb::NamedData(""), R"({"name": "", "name_mac": ""})"},
      // Only the bytes inside the chunk are the text's (a finding says so).
      {"cut at the chunk's end", mb::NamedData("Zorvi"), R"({"name": "Z", "name_mac": "Z"})", 6},
  };
  for (auto& c : rgCases) {
    SCOPED_TRACE(c.what);
    const RECORDED r = RecordChunk("mcnm", c.data, c.headerSize);
    EXPECT_EQ(r.strFields, c.fields);
    // Findings are due in just the case that sets a header size. There the text starts at chunk
    // offset 13 and the chunk ends at 8 + 6 = 14, so one letter, "Z", is left.
    EXPECT_EQ(r.rgProblems.empty(), c.headerSize < 0);
  }
}

// ---- findings -------------------------------------------------------------------------------------
struct PROBLEMCASE {
  // The label for the trace; the cases also serve Fixtures, which uses the id, data and header
  // size and ignores the expected findings.
  const char* what;
  const char* id;
  mb::Bytes data;
  // -1 for a header that agrees with the data; any other value is written in place of the real
  // size.
  int64_t headerSize;
  Strings problems;
};

// The findings are compared as a whole list, so their order matters. Offsets in them count from
// the chunk's start, with its 8-byte header included. One bad value often causes several findings:
// the -1 command count also moves the sound header, so the loop and the samples are judged from
// the wrong words.
std::vector<PROBLEMCASE> ProblemCases() {
  const std::string s300(300, 'T');
  mb::Bytes scoreShort = Score();
  // Takes 4 bytes off the last block while the score size still says 14. The score starts at
  // offset 14 and needs to reach 28, but the chunk ends at 24.
  scoreShort.resize(scoreShort.size() - 4);
  // Announces 100 samples from offset 44 and stores 40, so the chunk ends at 84 and 60 bytes are
  // missing.
  mb::Bytes soundTruncated = SoundSecond(0, {100, 0x56EE8BA2, 0, 100, 40});
  return {
      {"a version chunk without its value",
       "ver ",
       {},
       -1,
       {"the version number, 4 bytes at chunk offset 8, runs 4 bytes past the chunk's end at 8"}},
      {"a name past the chunk's size",
       "mcnm",
       mb::NamedData("Zorvi"),
       6,
       {"name: the text, 5 bytes at chunk offset 13, runs 4 bytes past the chunk's end at 14",
        "the contents entry lists a length of 18, the chunk's header 8 + 6 bytes"}},
      {"a configuration of its name alone",
       "qzcf",
       mb::NamedData(""),
       -1,
       {"the movie configuration, 30 bytes at chunk offset 14, runs 30 bytes past the chunk's end at 14"}},
      {"a chunk too short for its name",
       "qzcf",
       {0, 0, 0, 0, 9},
       -1,
       {"the chunk name, 10 bytes at chunk offset 12, runs 9 bytes past the chunk's end at 13",
        "the movie configuration, 30 bytes at chunk offset 22, lies outside the chunk, which ends at 13"}},
      {"cast types without a count",
       "qzcr",
       CastRecords({1, 7, 200}),
       -1,
       {"2 records of a type of 7 or more, which no count takes"}},
      {"a cast record past the chunk's end",
       "qzcr",
       [] {
         // A whole record of 2 bytes comes first, so that the faulty one starts at chunk offset
         // 16. Its 1 + 9 = 10 bytes would reach 26, and the chunk ends at 18.
         mb::Bytes b = mb::NamedData("");
         mb::PutByte(b, 1);
         mb::PutByte(b, 3);
         mb::PutByte(b, 9);  // 9 bytes announced, 1 there
         mb::PutByte(b, 1);
         return b;
       }(),
       -1,
       {"the last record, 10 bytes at chunk offset 16, runs 8 bytes past the chunk's end at 18"}},
      {"a cast count beyond 16 bits",
       "qzcr",
       [] {
         mb::Bytes b = mb::NamedData("");
         // One more than 65536 records, so that the 16-bit count wraps to 1. A wrapped figure
         // looks plausible on its line, and only the finding gives the true number.
         for (unsigned i = 0; i < 65537; ++i) {
           mb::PutByte(b, 1);
           mb::PutByte(b, 1);
         }
         return b;
       }(),
       -1,
       {"65537 records of type 1; the 16-bit count shows 1"}},
      {"a score larger than its chunk",
       "qzsc",
       scoreShort,
       -1,
       {"the score, 14 bytes at chunk offset 14, runs 4 bytes past the chunk's end at 24"}},
      {"a score size below 4", "qzsc", Score(2), -1, {"the score size 2 is less than its own 4 bytes"}},
      {"a frame past the score size", "qzsc", Score(8), -1, {"frame 1 runs past the score size"}},
      {"a frame size below 2", "qzsc", Score(14, 1), -1, {"frame 1 has a size below its own 2 bytes"}},
      {"update blocks past the frame size",
       "qzsc",
       Score(14, 6),
       -1,
       {"frame 2 runs past the score size", "the update blocks of frame 2 run past its frame size"}},
      {"a frame count beyond 16 bits",
       "qztc",
       TimeCodes(65536 + 8, 8),
       -1,
       {"the frame count 65544 is used by its low 16 bits, 8"}},
      {"time codes past the chunk's end",
       "qztc",
       TimeCodes(40, 10),
       -1,
       {"the time codes of the frame count, 80 bytes at chunk offset 26, runs 60 bytes past the chunk's end at 46"}},
      {"a font count that cannot fit",
       "qzfm",
       FontMap({{1, "Chicago"}}, 0x7FFF),
       -1,
       {"the font-number table, 131068 bytes at chunk offset 20, runs 131056 bytes past the chunk's end at 32"}},
      {"a font name past the chunk's end",
       "qzfm",
       FontMap({{1, "Chicago"}, {2, "Geneva"}}),
       30,
       {"fonts[1].name: the text, 6 bytes at chunk offset 37, runs 5 bytes past the chunk's end at 38",
        "the contents entry lists a length of 43, the chunk's header 8 + 30 bytes"}},
      {"a partial tile record",
       "qztl",
       Tiles(1, 10),
       -1,
       {"tiles[1]: the tile record, 14 bytes at chunk offset 32, runs 4 bytes past the chunk's end at 42"}},
      {"decreasing text offsets",
       "qzlb",
       TextTable({{1, 3}, {0, 1}}, "abc"),
       -1,
       {"labels[0]: the text ends at offset 1, before it starts at 3",
        "labels[0].text: the text, 65534 bytes at chunk offset 27, runs 65534 bytes past the chunk's end at 27"}},
      {"a command count that cannot fit",
       "qzac",
       TextTable({{0x0101, 0}, {0, 2}}, "go", 3),
       -1,
       {"the entry table of the count + 1 entries, 16 bytes at chunk offset 16, runs 6 bytes past the chunk's end "
        "at 26",
        "commands[0].text: the text, 2 bytes at chunk offset 32, lies outside the chunk, which ends at 26",
        "commands[1]: the text ends at offset 0, before it starts at 2",
        "commands[1].text: the text, 65534 bytes at chunk offset 34, lies outside the chunk, which ends at 26"}},
      {"a negative command count",
       "snd ",
       SoundSecond(0xFFFF, {100, 0x56EE8BA2, 10, 90, 0}),
       -1,
       // -1 puts the header 8 bytes early: its sample count is the unread
       // word and the count, its loop end the true rate.
       {"the count of sound commands, -1, is negative", "the sampling loop ends at 1458473890, past the 65535 samples",
        "the samples of the sample count, 65535 bytes at chunk offset 36, runs 65527 bytes past the chunk's end "
        "at 44"}},
      {"a modifier count past the chunk",
       "snd ",
       SoundFirst(0x7FFF, 0),
       -1,
       {"the count of sound commands, 2 bytes at chunk offset 196622, lies outside the chunk, which ends at 22"}},
      {"a negative modifier count",
       "snd ",
       SoundFirst(0xFFFE, 0),
       -1,
       {"the count of modifiers/synths, -2, is negative"}},
      {"loop points that do not fit",
       "snd ",
       SoundSecond(0, {100, 0x56EE8BA2, 120, 110, 100}),
       -1,
       {"the sampling loop starts at 120, after its end at 110",
        "the sampling loop ends at 110, past the 100 samples"}},
      {"samples past the chunk's end",
       "snd ",
       soundTruncated,
       -1,
       {"the samples of the sample count, 100 bytes at chunk offset 44, runs 60 bytes past the chunk's end at 84"}},
      {"a sampled-sound header past the chunk",
       "snd ",
       [] {
         mb::Bytes b = mb::NamedData("");
         // Format 2, an unread word and a count of one command, with no command behind them. The
         // reader skips 8 bytes from offset 20 to 28 and 4 more to the sample count, so the 16
         // bytes looked for at 32 begin beyond the end at 20.
         for (unsigned v : {2u, 0u, 1u}) mb::PutBE16(b, v);
         return b;
       }(),
       -1,
       {"the sampled-sound header, 16 bytes at chunk offset 32, lies outside the chunk, which ends at 20"}},
      {"a bitmap header past the chunk's end",
       "dib ",
       Dib({}),
       20,
       {"the bitmap header, 40 bytes at chunk offset 20, runs 32 bytes past the chunk's end at 28",
        "the contents entry lists a length of 60, the chunk's header 8 + 20 bytes"}},
      {"an impossible header",
       "dib ",
       Dib({-5, 0, 3, 3, 0, 12, 40}),
       -1,
       {"the bitmap header gives its own size as 12, not 40", "the bitmap is -5 pixels wide",
        "the bitmap is 0 pixels high", "3 bits per pixel is no bitmap's depth",
        "compression 3 is no run-length encoding, though shown as RLE"}},
      {"a bitmap too large for 32 bits",
       "dib ",
       Dib({70000, 70000, 32}),
       -1,
       {"the uncompressed size, 19600000000 bytes, does not fit 32 bits"}},
      {"compressed pixels past the chunk's end",
       "dib ",
       Dib({10, 10, 8, 1, 500, 40, 100}),
       -1,
       {"the bitmap header and its stored size, 540 bytes at chunk offset 20, runs 400 bytes past the chunk's end "
        "at 160"}},
      {"a partial palette entry", "clut", Clut(2, 5), -1, {"5 bytes follow the last whole palette entry"}},
      {"a text length beyond 16 bits",
       "stxt",
       Stxt(65536 + 3, 65536 + 2, "abcde"),
       -1,
       {"the text length 65539 is used by its low 16 bits, 3",
        "the format info length 65538 is used by its low 16 bits, 2"}},
      {"a text past the chunk's end",
       "stxt",
       Stxt(300, 0, "abc"),
       -1,
       {"text: the text, 300 bytes at chunk offset 30, runs 297 bytes past the chunk's end at 33"}},
      {"format info past the chunk's end",
       "stxt",
       Stxt(3, 20, "abcdef"),
       -1,
       {"the format info after the text, 20 bytes at chunk offset 33, runs 17 bytes past the chunk's end at 36"}},
      {"a string past the chunk's end",
       "STR#",
       mb::NamedData("Strings"),
       -1,
       {"the string's length byte, 1 byte at chunk offset 20, runs 1 byte past the chunk's end at 20"}},
      {"string characters past the chunk's end",
       "str ",
       Str(s300.substr(0, 20)),
       30,
       {"string: the text, 20 bytes at chunk offset 21, runs 3 bytes past the chunk's end at 38",
        "the contents entry lists a length of 41, the chunk's header 8 + 30 bytes"}},
  };
}

// Goes through the report like any other chunk, so malformed data must both yield the listed
// findings and let ReportEntry return.
TEST(Problems, MalformedChunks) {
  for (const PROBLEMCASE& c : ProblemCases()) {
    SCOPED_TRACE(c.what);
    const RECORDED r = RecordChunk(c.id, c.data, c.headerSize);
    EXPECT_EQ(r.rgProblems, c.problems);
  }
}

TEST(Problems, ChunkAndTable) {
  // A chunk whose size field reaches 8 bytes past the file: the load's check
  // lets it pass, since it does not count the header.
  {
    mb::Chunk c{"qzcr", CastRecords({1})};
    // The data is 10 bytes of name, one record of 4 and the empty slot, 15 in all, so the header
    // says 23. The file ends after 16 bytes, as the odd chunk is padded, which leaves 23 - 16 = 7
    // bytes outside.
    c.headerSize = static_cast<int64_t>(c.data.size()) + 8;
    // The listed length is raised along with the header, 15 + 16 = 8 + 23. Without this a second
    // finding about differing lengths would appear.
    c.listedLength = static_cast<int64_t>(c.data.size()) + 16;
    const mb::Bytes image = mb::BuildChunks({c});
    const HPBYTE hp = HpImage(image.data(), static_cast<DWORD>(image.size()));
    // Shows that an image like this gets through the load check, where 0 means accepted, so the
    // report does meet it and has to name the problem itself.
    ASSERT_EQ(CurruptFile(hp, static_cast<DWORD>(image.size())), 0);
    EXPECT_EQ(Record(image, 1).rgProblems,
              Strings{"the chunk's size field gives 23 bytes of data, which run 7 bytes past the end of the file"});
  }
  // A table of contents whose size field ends before its entries do.
  {
    mb::Bytes image = mb::BuildChunks({{"ver ", Le32(1)}});
    // Offset 16 is the size field of the table's chunk: 12 bytes of file header, then its
    // identifier. With 20 in place of 52 the chunk ends at 8 + 20 = 28, inside its entries, while
    // its entry still lists 60.
    mb::PokeLE32(image, 16, 20);
    EXPECT_EQ(Record(image, 0).rgProblems,
              (Strings{"the contents entries up to the end marker, 33 bytes at chunk offset 12, runs 17 bytes past "
                       "the chunk's end at 28",
                       "the contents entry lists a length of 60, the chunk's header 8 + 20 bytes"}));
  }
  // Figures of 32768 KB and more do not fit the line's signed 16 bits.
  {
    mb::Movie m;
    m.chunks = {{"ver ", Le32(1)}, {"qzcf", mb::NamedData("")}};
    m.chunks[0].listedLength = 8 + 4;
    // Only the listed length grows; no such data is built. The estimate takes the lengths from the
    // table, so 32768 x 1024 bytes plus the small chunks come to 32768 KB, the first figure past
    // the signed 16-bit range.
    m.chunks[1].listedLength = 32768LL * 1024;
    m.riffSize = 40000LL * 1024;
    const RECORDED r = Record(mb::Build(m), 0);
    // Both figures wrap: 40000 - 65536 = -25536, and 32768 - 65536 = -32768.
    EXPECT_EQ(r.lines[5], "  -25536kb >> -32768kb");
    EXPECT_EQ(r.rgProblems, (Strings{"the RIFF size, 40000 KB, is shown as a signed 16-bit figure",
                                     "the estimated memory size, 32768 KB, is shown as a signed 16-bit figure"}));
  }
  // 65537 entries, the table's own and 65536 more: the 16-bit count wraps.
  {
    mb::Movie m;
    // All the entries are equal version chunks, the smallest useful content, since only their
    // number matters.
    m.chunks.assign(65536, mb::Chunk{"ver ", Le32(1)});
    const RECORDED r = Record(mb::Build(m), 0);
    EXPECT_EQ(r.lines[2], "Chunks in file: 1");
    // Stops the test before the next line indexes an empty list. Only the first finding is
    // compared, so others may follow it.
    ASSERT_FALSE(r.rgProblems.empty());
    EXPECT_EQ(r.rgProblems[0], "the table lists 65537 entries; the 16-bit count shows 1");
  }
}

// ---- the JSON of the sink -------------------------------------------------------------------
TEST(FieldsJson, Values) {
  // A chunk of 4 bytes of data: a text with a 0 byte.
  const uint8_t rgb[] = {'x', 'x', 'x', 'x', 4, 0, 0, 0, 'a', 0, 'b', 0x93};
  FIELDSINK sink;
  FIELDSINK* const psinkBefore = SetFieldSink(&sink);
  // Tells the sink which chunk the following fields belong to, so that text positions can be
  // checked against that chunk's bounds.
  FieldsChunk(HpImage(rgb, sizeof rgb));
  // Field hands its value back, so reporting code can record a number and use it in one
  // expression. The smallest int is written as a difference because the literal 2147483648 does
  // not fit an int.
  EXPECT_EQ(Field("i", static_cast<int32_t>(-2147483647 - 1)), -2147483647 - 1);
  Field("u", 0xFFFFFFFFu);
  Field("r", 0.5);
  Field("f", true);
  FieldArray("a");
  // Elements of an array have no name, so they pass nullptr; members of an object pass one.
  Field(nullptr, static_cast<WORD>(1));
  FieldObject(nullptr);
  // Starts behind the 8-byte header and takes exactly the 4 bytes of data, so the text ends at the
  // chunk's end without a finding. The reading stops at the 0 byte and gives "a"; the hex form
  // 61006293 keeps all four bytes.
  FieldText("t", HpImage(rgb, sizeof rgb) + 8, 4);
  FieldEnd();
  // An array opened and closed at once must come out as [] and still be separated by a comma from
  // the object before it.
  FieldArray(nullptr);
  FieldEnd();
  FieldEnd();
  // Recorded at the top level, so the finding has no path in front of it. Its quotes and control
  // byte test the escaping.
  Problem("a \"quoted\" finding\x01");
  // Never closed on purpose: the JSON writer has to close what is still open when the fields end.
  FieldObject("left open");
  SetFieldSink(psinkBefore);
  std::string str;
  // The kind is derived from the identifier given here, not from the sink, whose chunk bears the
  // identifier "xxxx".
  JsonAppendFieldMembers(&str, MAKECKID('s', 'n', 'd', ' '), sink);
  EXPECT_EQ(str,
            "\"kind\": \"sound\", \"fields\": {\"i\": -2147483648, \"u\": 4294967295, \"r\": 0.5, \"f\": true, "
            "\"a\": [1, {\"t\": \"a\", \"t_mac\": \"a\", \"t_bytes\": \"61006293\"}, []], \"left open\": {}}, "
            "\"problems\": [\"a \\\"quoted\\\" finding\\u0001\"]");
}

// Opens C_FIELD_DEPTH + 3 arrays. The path of the finding stops after "a" and five indexes, while
// the JSON shows all nine levels, so levels beyond the limit are still counted even though they
// have no place in the path.
TEST(FieldsJson, DeeperThanTheSinkFollows) {
  // Nesting past the depth that finding texts name still makes valid JSON.
  FIELDSINK sink;
  FIELDSINK* const psinkBefore = SetFieldSink(&sink);
  FieldArray("a");
  for (int i = 0; i < C_FIELD_DEPTH + 2; ++i) FieldArray(nullptr);
  Field(nullptr, 7);
  Problem("deep");
  // Closes the named array and the C_FIELD_DEPTH + 2 nested ones, one call for each.
  for (int i = 0; i < C_FIELD_DEPTH + 3; ++i) FieldEnd();
  // With nothing left open this call must do nothing. If it moved the level below zero, "b" would
  // not end up beside "a" as expected.
  FieldEnd();  // one too many
  Field("b", 1);
  SetFieldSink(psinkBefore);
  std::string str;
  JsonAppendFields(&str, sink);
  EXPECT_EQ(str, R"({"a": [[[[[[[[[7]]]]]]]]], "b": 1})");
  EXPECT_EQ(Problems(sink), Strings{"a[0][0][0][0][0]: deep"});
}

// A sink that recorded nothing still gives both members, an empty object and an empty list, so
// readers of the JSON can rely on finding them.
TEST(FieldsJson, Empty) {
  FIELDSINK sink;
  std::string str;
  JsonAppendFieldMembers(&str, MAKECKID('p', 'i', 'c', 't'), sink);
  EXPECT_EQ(str, R"("kind": "picture", "fields": {}, "problems": [])");
}

// The same report runs twice, first without and then with a sink, so an empty sink after the first
// run is due to the missing setting and not to a chunk that has no fields.
TEST(Fields, OnlyWithASink) {
  // Without a sink nothing is recorded; FieldsClear empties a sink for reuse.
  const mb::Bytes image = mb::BuildChunks({{"snd ", SoundSecond(1)}});
  FIELDSINK sink;
  char szckID[5];
  ReportEntry(HpImage(image.data(), static_cast<DWORD>(image.size())), 1, szckID);
  EXPECT_TRUE(sink.rgField.empty());
  SetFieldSink(&sink);
  ReportEntry(HpImage(image.data(), static_cast<DWORD>(image.size())), 1, szckID);
  // The sink is a local, so the setting is cleared before the function ends; later tests also
  // expect to start without one.
  SetFieldSink(nullptr);
  EXPECT_FALSE(sink.rgField.empty());
  // Both parts must be emptied together: fields point into strBytes by offset, so leftovers in one
  // would not fit the other.
  FieldsClear(&sink);
  EXPECT_TRUE(sink.rgField.empty());
  EXPECT_TRUE(sink.strBytes.empty());
}

// ---- recording never changes a line -------------------------------------------------------
std::vector<mb::Bytes> Fixtures() {
  // The identifiers that SampleData can make chunks for, one per kind apart from the table of
  // contents, which the builder adds to each image.
  static const char* const k_rgIds[] = {"ver ", "mcnm", "qzcf", "qzcr", "qzsc", "qztc", "qzfm", "qztl", "qzlb",
                                        "qzac", "snd ", "dib ", "clut", "stxt", "pict", "scqz", "STR#"};
  std::vector<mb::Bytes> rg;
  std::vector<mb::Chunk> rgAll;
  for (const char* id : k_rgIds) {
    for (unsigned seed = 0; seed < 8; ++seed) {
      // Each sample goes into an image of its own and into the list for one large image, so it is
      // reported both as the only chunk and among many others.
      mb::Chunk c{id, mb::SampleData(id, seed)};
      rg.push_back(mb::BuildChunks({c}));
      rgAll.push_back(c);
    }
  }
  rg.push_back(mb::BuildChunks(rgAll));
  for (const KINDCASE& c : KindCases()) rg.push_back(mb::BuildChunks({{c.id, c.data}}));
  for (const PROBLEMCASE& c : ProblemCases()) {
    mb::Chunk ch{c.id, c.data};
    // The malformed cases must keep their false sizes here, since the comparison has to cover the
    // reports that record findings too.
    ch.headerSize = c.headerSize;
    rg.push_back(mb::BuildChunks({ch}));
  }
  // The sample movies of the build, when the tests run in it.
  if (const char* pszSamples = std::getenv("ZORVI_SAMPLES")) {
    for (const char* pszName : {"/sound.rvk", "/big.rvk", "/broken.rvk"}) {
      std::ifstream in(std::string(pszSamples) + pszName, std::ios::binary);
      // A sample file that cannot be opened is passed over, so the tests also run where some of
      // them are absent.
      if (in) rg.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  return rg;
}

// Starts at type 1 because type 0 is the table. A failure means that either the builder writes a
// bad chunk or the report finds fault with a good one; the trace gives the identifier and seed to
// repeat it.
TEST(Fields, SampleChunksHaveNoProblems) {
  // The builder's plausible chunks of every kind but the table and the unknown are well formed.
  for (int16_t rType = 1; rType < RTYPE_UNKNOWN; ++rType) {
    // Four characters of the identifier and the closing 0.
    char id[5];
    CkidToText(rgChunkKinds[rType].ckid, id);
    for (unsigned seed = 0; seed < 8; ++seed) {
      SCOPED_TRACE(std::string(id) + " seed " + std::to_string(seed));
      EXPECT_EQ(RecordChunk(id, mb::SampleData(id, seed)).rgProblems, Strings{});
    }
  }
}

// Each entry is reported without a sink first and then through Record, and both the returned line
// number and all lines must agree. This protects the displayed text when calls that record fields
// are added to the report code.
TEST(Fields, RecordingLeavesTheLines) {
  size_t cEntries = 0;
  for (const mb::Bytes& image : Fixtures()) {
    const HPBYTE hpStart = HpImage(image.data(), static_cast<DWORD>(image.size()));
    // The limit of 4096 bounds the work on an image whose table lists very many entries.
    for (DWORD ndx = 0; ndx < CountEntries(hpStart) && ndx < 4096; ++ndx) {
      char szckID[5];
      const int16_t line = ReportEntry(hpStart, ndx, szckID);
      // Has to come before Record, which runs the report again and overwrites the shared lines;
      // after it both copies would show the second run.
      const Strings lines = ReportLines();
      const RECORDED r = Record(image, ndx);
      EXPECT_EQ(r.line, line) << "entry " << ndx;
      EXPECT_EQ(r.lines, lines) << "entry " << ndx;
      ++cEntries;
    }
  }
  // Guards against a loop that passes because it compared nothing. The built images alone give 523
  // entries: 136 samples, 22 kinds and 35 problem cases with 2 each, plus 137 in the joint image.
  // Removing a few cases can therefore bring the count down to this limit.
  EXPECT_GT(cEntries, 500u);
}

}  // namespace
