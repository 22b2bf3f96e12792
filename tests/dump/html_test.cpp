// zorvi-dump --extract DIR --html: the pages beside the extracted files,
// which change nothing else; every text of a hostile movie escaped; a
// movie of many entries on pages of a bounded size.
#include "decode/decode.h"
#include "dump/extract/htmltext.h"
#include "tests/dump/extract_fixture.h"

namespace {

class HtmlTest : public ExtractTest {};

// The payloads a hostile movie carries in its names and texts.
constexpr const char* k_rgszPayloads[] = {
    "<script>window.zorviCanary=1</script>",
    "\"><img src=x onerror=window.zorviCanary=2>",
    "</title><b>",
    "javascript:window.zorviCanary=3",
    "\xE2\x80\xAE\x65vil",
    "nul\x01\x1b[31m",
};

mb::Bytes HostileMovie() {
  std::vector<mb::Chunk> chunks;
  std::string strAll;
  for (const char* psz : k_rgszPayloads) strAll += psz;
  chunks.push_back({"mcnm", mb::NamedData(strAll.substr(0, 200))});
  chunks.push_back({"stxt", mb::StyledTextData("<script>", strAll)});
  chunks.push_back({"dib ", mb::BitmapData(k_rgszPayloads[1], mb::Bitmap{2, 2, 24, 0, {}, 0, mb::Bytes(16, 0x80)})});
  return mb::BuildChunks(chunks);
}

TEST_F(HtmlTest, HtmlGoesWithExtractAndChangesNoOtherFile) {
  const std::string strMovie = Put("in/media.rvk", mb::Build(mb::MediaMovie()));
  const DUMPOUT usage = DumpArgs({"--html", strMovie});
  EXPECT_EQ(usage.rc, 2);
  EXPECT_NE(usage.strErr.find("--html goes with --extract"), std::string::npos) << usage.strErr;

  const DUMPOUT plain = DumpArgs({"-q", "--extract", Path("plain"), strMovie});
  const DUMPOUT html = DumpArgs({"-q", "--extract", Path("html"), "--html", strMovie});
  EXPECT_EQ(html.rc, plain.rc) << html.strErr;
  EXPECT_EQ(html.strOut, plain.strOut);
  std::map<std::string, std::string> tree = ReadTree(Path("html"));
  size_t cPages = 0, cPreviews = 0;
  for (auto it = tree.begin(); it != tree.end();) {
    const std::string& s = it->first;
    const bool fSite = s.ends_with(".html") || s.ends_with(".png") || s.find("/previews") != std::string::npos ||
                       s.starts_with("zorvi-site.");
    cPages += s.ends_with(".html"), cPreviews += s.ends_with(".png");
    it = fSite ? tree.erase(it) : std::next(it);
  }
  // The manifests' provenance names the run's options and time; the rest is the same.
  std::map<std::string, std::string> plainTree = ReadTree(Path("plain"));
  for (auto* pTree : {&tree, &plainTree})
    for (auto& [strName, strContent] : *pTree)
      if (strName.ends_with("manifest.json"))
        strContent.resize(std::min(strContent.size(), strContent.find("\"provenance\"")));
  EXPECT_EQ(tree, plainTree);
  EXPECT_EQ(cPages, 2u);  // the movie's and the collection's
  EXPECT_GT(cPreviews, 0u);
}

// A movie extracted whole by an earlier run is passed over, its files and
// manifest untouched; --html over that extraction still gives it the page a
// fresh run gives, and a row that links it.
TEST_F(HtmlTest, AMovieExtractedBeforeGetsItsPage) {
  const std::string strMovie = Put("in/media.rvk", mb::Build(mb::MediaMovie()));
  ASSERT_EQ(DumpArgs({"-q", "--extract", Path("out"), strMovie}).rc, 0);
  const std::map<std::string, std::string> before = ReadTree(Path("out"));
  const DUMPOUT again = DumpArgs({"-q", "--extract", Path("out"), "--html", strMovie});
  EXPECT_EQ(again.rc, 0) << again.strErr;
  EXPECT_NE(again.strErr.find("1 movie was extracted whole before"), std::string::npos) << again.strErr;
  std::map<std::string, std::string> after = ReadTree(Path("out"));
  for (const auto& [strName, strContent] : before) EXPECT_EQ(after[strName], strContent) << strName;

  ASSERT_EQ(DumpArgs({"-q", "--extract", Path("fresh"), "--html", strMovie}).rc, 0);
  const std::map<std::string, std::string> fresh = ReadTree(Path("fresh"));
  size_t cSite = 0;
  for (const auto& [strName, strContent] : fresh)
    if (!before.contains(strName) && strName != "media.rvk/manifest.json") {
      EXPECT_EQ(after[strName], strContent) << strName;
      ++cSite;
    }
  EXPECT_GT(cSite, 2u);  // the pages and the previews
  EXPECT_NE(after["index.html"].find("href=\"media.rvk/index.html\""), std::string::npos);
}

// With --raw the sounds' files are their data as stored: no audio control
// points at them, and their facts and waveforms are still shown.
TEST_F(HtmlTest, RawSoundsGetNoAudioControl) {
  const std::string strMovie = Put("in/media.rvk", mb::Build(mb::MediaMovie()));
  for (const bool fRaw : {false, true}) {
    const std::string strOut = Path(fRaw ? "raw" : "converted");
    std::vector<std::string> rgArgs = {"-q", "--extract", strOut, "--html", strMovie};
    if (fRaw) rgArgs.push_back("--raw");
    ASSERT_EQ(DumpArgs(rgArgs).rc, 0);
    const std::string strPage = ReadText(strOut + "/media.rvk/index.html");
    EXPECT_EQ(strPage.find("<audio") != std::string::npos, !fRaw);
    EXPECT_NE(strPage.find("<dt>Duration</dt>"), std::string::npos);
  }
}

TEST_F(HtmlTest, HostileTextsAndNamesAreShownAsText) {
  const std::string strMovie = Put(std::string("in/\"><img src=x onerror=alert(1)>\xE2\x80\xAE.rvk"), HostileMovie());
  const DUMPOUT out = DumpArgs({"-q", "--extract", Path("out"), "--html", strMovie});
  ASSERT_EQ(out.rc, 0) << out.strErr;
  for (const auto& [strRel, strBytes] : ReadTree(Path("out"))) {
    if (!strRel.ends_with(".html")) continue;
    EXPECT_EQ(strBytes.find("<img src=x"), std::string::npos) << strRel;
    EXPECT_EQ(strBytes.find("<script>"), std::string::npos) << strRel;
    EXPECT_EQ(strBytes.find("<b>"), std::string::npos) << strRel;
    EXPECT_EQ(strBytes.find("\xE2\x80\xAE"), std::string::npos) << strRel;
    EXPECT_EQ(strBytes.find("href=\"javascript"), std::string::npos) << strRel;
    for (const char ch : strBytes) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 && ch != '\n') << strRel;
    EXPECT_NE(strBytes.find("&quot;&gt;&lt;img src=x onerror=alert(1)&gt;[U+202E].rvk"), std::string::npos) << strRel;
    if (strRel.find('/') != std::string::npos) {
      EXPECT_NE(strBytes.find("&lt;script&gt;window.zorviCanary=1&lt;/script&gt;"), std::string::npos) << strRel;
    }
  }
}

TEST(HtmlTextTest, EscapesForTextAttributesAndLinks) {
  std::string s;
  HtmlAppendUtf8(&s, std::string_view("a<b>&\"'\x00\x7F\xC2\x85\xE2\x81\xA6z\n", 16), false);
  EXPECT_EQ(s, "a&lt;b&gt;&amp;&quot;&#39;[U+0000][U+007F][U+0085][U+2066]z[U+000A]");
  s.clear();
  HtmlAppendUrlSegment(&s, "0001-dib-a b?#%/\"<.bmp");
  EXPECT_EQ(s, "0001-dib-a%20b%3F%23%25%2F%22%3C.bmp");
}

// A corrupt movie's page gives its reason and, with --salvage, its chunks.
TEST_F(HtmlTest, ACorruptMovieShowsItsReasonAndWhatWasSalvaged) {
  mb::Movie movie = mb::MediaMovie();
  movie.riffSize = 5;
  const std::string strMovie = Put("in/corrupt.rvk", mb::Build(movie));
  const DUMPOUT out = DumpArgs({"-q", "--extract", Path("out"), "--html", "--salvage", strMovie});
  EXPECT_EQ(out.rc, 1) << out.strErr;
  const std::string strPage = ReadText(Path("out/corrupt.rvk/index.html"));
  EXPECT_NE(strPage.find(
                "<dt>Status</dt><dd>corrupt</dd><dt>Reason</dt><dd><span class=\"bad\">RIFF size field 0x5 is neither"),
            std::string::npos)
      << strPage.substr(strPage.find("<dt>Status"), 300);
  EXPECT_NE(strPage.find("<h2>Salvaged chunks 0 to "), std::string::npos);
  EXPECT_NE(strPage.find("previews/0/"), std::string::npos);  // its bitmaps drawn all the same
  EXPECT_NE(ReadText(Path("out/index.html")).find("href=\"corrupt.rvk/index.html\""), std::string::npos);
}

// Seven labels, of which the report lines show five: the page lists all,
// and says which text lies past the chunk.
TEST_F(HtmlTest, EveryLabelIsListed) {
  mb::Bytes data = mb::NamedData("Labels");
  mb::PutBE16(data, 7);
  for (unsigned k = 0; k <= 7; ++k) {
    mb::PutBE16(data, 100 + k);
    mb::PutBE16(data, k < 7 ? 6 * k : 200);  // the last text runs past the chunk
  }
  for (unsigned k = 0; k < 6; ++k) mb::PutText(data, "label" + std::to_string(k));
  const std::string strMovie = Put("in/labels.rvk", mb::BuildChunks({{"qzlb", data}}));
  const DUMPOUT out = DumpArgs({"-q", "--extract", Path("out"), "--html", strMovie});
  ASSERT_EQ(out.rc, 0) << out.strErr;
  const std::string strPage = ReadText(Path("out/labels.rvk/index.html"));
  for (unsigned k = 0; k < 6; ++k)
    EXPECT_NE(strPage.find("<td>" + std::to_string(100 + k) + "</td><td>label" + std::to_string(k) + "</td>"),
              std::string::npos)
        << k;
  EXPECT_NE(strPage.find("<td>106</td><td><span class=\"bad\">its text lies past the chunk's end"), std::string::npos);
}

TEST_F(HtmlTest, ManyEntriesGoOnPagesOfTheirOwn) {
  const std::string strMovie = Put("in/many.rvk", mb::ManyEntries(2500));
  const DUMPOUT out = DumpArgs({"-q", "--extract", Path("out"), "--html", strMovie});
  ASSERT_EQ(out.rc, 0) << out.strErr;
  std::vector<size_t> rgSeen(2500);
  for (const char* psz : {"index.html", "entries-2.html", "entries-3.html"}) {
    const std::string strPage = ReadText(Path(std::string("out/many.rvk/") + psz));
    ASSERT_FALSE(strPage.empty()) << psz;
    for (size_t at = 0; (at = strPage.find("<section class=\"chunk\" id=\"e", at)) != std::string::npos; ++at)
      ++rgSeen.at(std::stoul(strPage.substr(at + 28)));
  }
  EXPECT_EQ(std::count(rgSeen.begin(), rgSeen.end(), 1u), 2500);
  EXPECT_FALSE(std::filesystem::exists(Path("out/many.rvk/entries-4.html")));
}

}  // namespace
