// Which conversion each chunk gets, the raw data of the rest and with
// --raw, chunks that leave the image, the movie's palettes, and the sample
// movies converted whole and opened by other programs.
#include <cstdio>
#include <map>

#include "convert/kinds.h"
#include "convert/parts.h"
#include "reports/reports.h"
#include "tests/convert/convert_fixture.h"

namespace {

using cvt::Bytes;

const char* const k_rgKinds[] = {"ver ", "mcnm", "qzcf", "qzcr", "qzsc", "qztc", "qzfm", "qztl", "qzlb",
                                 "qzac", "snd ", "dib ", "clut", "stxt", "pict", "scqz", "STR#"};

// The sample chunk of every kind, and one of an unknown kind.
cvt::MOVIE EveryKind() {
  std::vector<mb::Chunk> chunks;
  for (const char* id : k_rgKinds) chunks.push_back({id, mb::SampleData(id, 0)});
  chunks.push_back({"CLU1", mb::NamedData("unknown kind")});
  return cvt::Movie(chunks);
}

TEST(Convert, EachKindItsFormat) {
  const std::map<std::string, std::string> formats = {{"snd ", "wav"}, {"dib ", "bmp"},  {"clut", "gpl"},
                                                      {"stxt", "txt"}, {"pict", "pict"}, {"STR#", "txt"}};
  const cvt::MOVIE m = EveryKind();
  for (DWORD ndx = 0; ndx < CountEntries(m.Start()); ++ndx) {
    char szId[5];
    CkidToText(EntryCkid(EntryAt(m.Start(), ndx)), szId);
    SCOPED_TRACE(szId);
    const convert::Conversion c = m.Convert(ndx);
    const auto it = formats.find(szId);
    EXPECT_EQ(c.format, it == formats.end() ? "bin" : it->second);
    EXPECT_EQ(c.ext, "." + c.format);
    EXPECT_EQ(c.rawReason, "");
    cvt::ExpectBounded(m, ndx, c);
    // Every other kind, the table of contents included, is its data after the header.
    if (it == formats.end()) {
      EXPECT_EQ(c.bytes.Flatten(), m.Data(ndx));
    }
  }
}

TEST(Convert, RawGivesEveryChunkAsStored) {
  const cvt::MOVIE m = EveryKind();
  for (DWORD ndx = 0; ndx < CountEntries(m.Start()); ++ndx) {
    SCOPED_TRACE(ndx);
    const convert::Conversion c = m.Convert(ndx, true);
    EXPECT_EQ(c.format, "bin");
    EXPECT_EQ(c.ext, ".bin");
    EXPECT_EQ(c.rawReason, "");
    EXPECT_EQ(c.bytes.Flatten(), m.Data(ndx));
    // The data are handed on from the image in one piece.
    ASSERT_EQ(cvt::Pieces(c.bytes).size(), 1u);
    EXPECT_EQ(cvt::Pieces(c.bytes)[0].data(), m.image->data() + EntryPosition(EntryAt(m.Start(), ndx)) + 8);
    if (ndx != 2) {  // entry 2 is the movie's name
      EXPECT_TRUE(c.notes.empty());
    }
  }
}

// The converters' rows name kinds that the reports know, each once.
TEST(Convert, EveryRowIsAKindOfTheReports) {
  for (const convert::CONVERTKIND& kind : convert::RG_CONVERT_KINDS) {
    char szId[5];
    CkidToText(kind.ckid, szId);
    EXPECT_NE(ReportType(kind.ckid), RTYPE_UNKNOWN) << szId;
    size_t c = 0;
    for (const convert::CONVERTKIND& other : convert::RG_CONVERT_KINDS) c += other.ckid == kind.ckid;
    EXPECT_EQ(c, 1u) << szId;
  }
}

// Chunks whose size field runs past the image give the data up to its end;
// a chunk whose header lies outside the image gives nothing.
TEST(Convert, ChunksThatLeaveTheImage) {
  // 96 samples with a loop: the WAV header, the samples and the sampler chunk.
  const Bytes sound = mb::SampleData("snd ", 1);
  struct {
    const char* what;
    mb::Chunk chunk;
    size_t cbWant;
    const char* format;
  } rgCases[] = {
      {"a size 4 GiB long", {"qzcf", Bytes(20, 7), "", -1, -1, 0xFFFFFFFF}, 20, "bin"},
      {"a size that wraps past 2^32 with the header", {"qzcf", Bytes(20, 7), "", -1, -1, 0xFFFFFFFC}, 20, "bin"},
      {"a position past the image", {"qzcf", Bytes(20, 7), "", -1, 0x7FFFFFFF}, 0, "bin"},
      {"a header that wraps past 2^32", {"qzcf", Bytes(20, 7), "", -1, 0xFFFFFFFC}, 0, "bin"},
      {"a sound whose size runs past the image still converts",
       {"snd ", sound, "", -1, -1, 0x7FFFFFFF},
       44 + 96 + 68,
       "wav"},
  };
  for (const auto& k : rgCases) {
    SCOPED_TRACE(k.what);
    const cvt::MOVIE m = cvt::Movie({k.chunk});
    for (const bool fRaw : {false, true}) {
      const convert::Conversion c = m.Convert(1, fRaw);
      EXPECT_EQ(c.format, fRaw ? "bin" : k.format);
      EXPECT_EQ(c.bytes.Size(), fRaw ? m.Data(1).size() : k.cbWant);
      cvt::ExpectBounded(m, 1, c);
      if (c.format == "bin") {
        EXPECT_EQ(c.bytes.Flatten(), m.Data(1));
      }
    }
  }
}

// Samples, texts and palette lines of chunks larger than a piece are made
// a part at a time: every piece is at most CB_PIECE bytes, and together
// they are what the chunk converts to, across every part's end.
TEST(Convert, LargeChunksAreMadeInPieces) {
  std::string text;
  for (size_t i = 0; i < 700000; ++i) text += static_cast<char>(i * 7 % 256);
  std::string wantText, why;
  for (const char ch : text) {
    std::string one;
    ASSERT_TRUE(convert::MacRomanToUtf8({reinterpret_cast<const uint8_t*>(&ch), 1}, &one, &why)) << why;
    wantText += one;
  }
  mb::Sound sound;
  sound.extended = true;
  sound.channels = 2;
  sound.bits = 16;
  for (size_t i = 0; i < 4 * 300001; ++i) sound.samples.push_back(static_cast<uint8_t>(i * 13 % 251));
  Bytes wantSound(sound.samples.size());
  for (size_t i = 0; i < wantSound.size(); i += 2) {
    wantSound[i] = sound.samples[i + 1];
    wantSound[i + 1] = sound.samples[i];
  }
  std::vector<mb::RGB16> palette;
  std::string wantLines;
  for (unsigned i = 0; i < 200001; ++i) {
    palette.push_back({(i % 256) << 8 | 0x7F, (i * 3 % 256) << 8, (i * 5 % 256) << 8 | 0xFF});
    char sz[16];
    std::snprintf(sz, sizeof sz, "%3u %3u %3u\n", i % 256, i * 3 % 256, i * 5 % 256);
    wantLines += sz;
  }
  const cvt::MOVIE m = cvt::Movie({{"stxt", mb::StyledTextData("Long", text)},
                                   {"snd ", mb::SoundData("Long", sound)},
                                   {"clut", mb::PaletteData("Many", palette)}});
  const auto tail = [](const Bytes& b, size_t cb) {
    return std::string(b.end() - static_cast<ptrdiff_t>(cb), b.end());
  };
  struct {
    DWORD ndx;
    const char* format;
    std::function<bool(const Bytes&)> whole;
  } rgCases[] = {
      {1, "txt", [&](const Bytes& b) { return std::string(b.begin(), b.end()) == wantText; }},
      {2, "wav",
       [&](const Bytes& b) {
         return b.size() == 44 + wantSound.size() && Bytes(b.begin() + 44, b.end()) == wantSound;
       }},
      {3, "gpl", [&](const Bytes& b) { return b.size() > wantLines.size() && tail(b, wantLines.size()) == wantLines; }},
  };
  for (const auto& k : rgCases) {
    SCOPED_TRACE(k.format);
    const convert::Conversion c = m.Convert(k.ndx);
    ASSERT_EQ(c.format, k.format) << c.rawReason;
    Bytes all;
    size_t cPieces = 0;
    c.bytes.Write([&](std::span<const uint8_t> s) {
      EXPECT_LE(s.size(), convert::Output::CB_PIECE);
      all.insert(all.end(), s.begin(), s.end());
      ++cPieces;
      return true;
    });
    EXPECT_GT(cPieces, 2u);
    EXPECT_TRUE(k.whole(all));
    EXPECT_EQ(c.bytes.Size(), all.size());
  }
}

TEST(Convert, ThePalettesOfAMovie) {
  const Bytes clut = mb::SampleData("clut", 1);
  const auto scan = [](const cvt::MOVIE& m) { return convert::ScanMovie(m.Start()); };
  EXPECT_EQ(scan(cvt::Movie({{"dib ", mb::SampleData("dib ", 0)}})).cPalettes, 0u);
  const cvt::MOVIE one = cvt::Movie({{"dib ", mb::SampleData("dib ", 0)}, {"CLUT", clut}});
  const convert::MovieContext ctx = scan(one);
  EXPECT_EQ(ctx.cPalettes, 1u);  // identifiers are compared normalised
  EXPECT_EQ(ctx.ndxPalette, 2u);
  EXPECT_EQ(ctx.dwPalettePosition, EntryPosition(EntryAt(one.Start(), 2)));
  EXPECT_EQ(scan(cvt::Movie({{"clut", clut}, {"dib ", mb::SampleData("dib ", 0)}, {"clut", clut}})).cPalettes, 2u);
  EXPECT_EQ(scan(cvt::Movie({{"clut", clut}, {"clut", clut}, {"clut", clut}})).cPalettes, 2u);
  // The same chunk listed again is one palette.
  Bytes image = mb::BuildChunks({{"clut", clut}, {"clut", clut}});
  mb::PokeLE32(image, 24 + 16 * 2 + 12,
               EntryPosition(EntryAt(HpImage(image.data(), static_cast<DWORD>(image.size())), 1)));
  EXPECT_EQ(scan(cvt::MOVIE{std::make_shared<const Bytes>(image)}).cPalettes, 1u);
  // A table without its end marker ends with the image.
  mb::Movie m;
  m.chunks = {{"qzcf", Bytes(40, 'x')}};
  m.endMarker = false;
  EXPECT_EQ(scan(cvt::MovieOf(m)).cPalettes, 0u);
}

// The sample movies convert whole, and every sound, bitmap and picture in
// them opens.
class SampleMovieTest : public cvt::ToolTest {};

TEST_F(SampleMovieTest, EveryChunkConvertsAndOpens) {
  const std::map<std::string, std::string> rgWant = {
      {"sound.rvk", "bin bin bin bin bin bin bin bin bin bin bin wav bmp gpl txt pict bin txt wav bin"},
      {"media.rvk", "bin bin bin wav wav gpl bmp bmp pict txt txt"}};
  for (const auto& [strName, strWant] : rgWant) {
    SCOPED_TRACE(strName);
    std::ifstream f(std::string(ZORVI_SAMPLES_DIR) + "/" + strName, std::ios::binary);
    const cvt::MOVIE m{
        std::make_shared<const Bytes>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>())};
    ASSERT_EQ(CurruptFile(m.Start(), static_cast<DWORD>(m.image->size())), 0);
    std::string strFormats;
    for (DWORD ndx = 0; ndx < CountEntries(m.Start()); ++ndx) {
      const convert::Conversion c = m.Convert(ndx);
      EXPECT_EQ(c.rawReason, "") << ndx;
      strFormats += (ndx ? " " : "") + c.format;
      const std::string strPath = Write(strName + std::to_string(ndx), c);
      if (c.format == "wav") {
        EXPECT_NE(Tool("soxi -s " + strPath), "0\n");
      }
      if (c.format == "bmp") {
        EXPECT_EQ(Tool("identify -format %m " + strPath), "BMP3");
      }
      if (c.format == "pict") {
        EXPECT_EQ(Tool("identify -format %m " + strPath), "PICT");
      }
    }
    EXPECT_EQ(strFormats, strWant);
  }
}

}  // namespace
