// zorvi-dump --extract run again over its own folders: --id and --index
// narrow what is written, each manifest says which movie it names and how
// it was made, a folder whose manifest names the same movie is passed over
// and counted, one without a manifest is completed, and a previous
// manifest too large for one is refused.
#include <unistd.h>

#include "dump/digest/sha256.h"
#include "tests/dump/extract_fixture.h"

namespace {

using mb::Bytes;

Bytes Named(std::string_view name) {
  Bytes b = mb::NamedData(name);
  b.resize(b.size() + 6, 0x5A);
  return b;
}

Bytes Strings(std::string_view name) {
  Bytes b = mb::NamedData(name);
  mb::PutCounted(b, "hello");
  return b;
}

// Entries 1 to 5: a string table, two sounds, a configuration and the
// first sound listed again.
Bytes FiveEntries() {
  Bytes image = mb::BuildChunks(
      {{"str ", Strings("S")}, {"snd ", Named("A")}, {"snd ", Named("B")}, {"qzcf", Named("C")}, {"snd ", Named("A")}});
  // Entry 5 points at the chunk of entry 2.
  mb::PokeLE32(image, 24 + 16 * 5 + 12,
               EntryPosition(EntryAt(HpImage(image.data(), static_cast<DWORD>(image.size())), 2)));
  return image;
}

TEST_F(ExtractTest, IdAndIndexNarrowTheFilesWritten) {
  const std::string strMovie = Put("m.rvk", FiveEntries());
  const struct {
    std::vector<std::string> rgArgs;
    std::vector<std::string> rgWant;  // besides manifest.json
    std::string strSelection;
  } rgCases[] = {
      {{}, {"0000-cftc.bin", "0001-str-S.txt", "0002-snd-A.bin", "0003-snd-B.bin", "0004-qzcf-C.bin"}, "null"},
      {{"--id", "snd"}, {"0002-snd-A.bin", "0003-snd-B.bin"}, R"({"ids": ["snd "], "indexes": []})"},
      // Entry 5 lists the first sound again: its chunk is written once, by its first entry's name.
      {{"--index", "5,0"},
       {"0000-cftc.bin", "0002-snd-A.bin"},
       R"({"ids": [], "indexes": [{"first": 0, "last": 0}, {"first": 5, "last": 5}]})"},
      {{"--id", "STR,qzcf", "--index", "1-3"},
       {"0001-str-S.txt"},
       R"({"ids": ["qzcf", "str "], "indexes": [{"first": 1, "last": 3}]})"},
  };
  for (const auto& c : rgCases) {
    std::filesystem::remove_all(Out());
    std::vector<std::string> rgArgs = c.rgArgs;
    for (const std::string& s : {std::string("--extract"), Out(), strMovie}) rgArgs.push_back(s);
    const DUMPOUT r = DumpArgs(rgArgs);
    EXPECT_EQ(r.rc, 0) << r.strErr;
    std::vector<std::string> rgWant = c.rgWant;
    rgWant.push_back("manifest.json");
    EXPECT_EQ(Names(Out() + "/m.rvk"), rgWant) << c.strSelection;
    // The manifest lists the entries chosen, and says what was chosen.
    const std::string strManifest = ReadText(Out() + "/m.rvk/manifest.json");
    EXPECT_NE(strManifest.find("\"selection\": " + c.strSelection + ", \"provenance\""), std::string::npos)
        << strManifest;
    std::set<std::string> setListed;
    for (const MANIFESTOUT& out : ManifestOutputs(strManifest)) setListed.insert(out.strFile);
    EXPECT_EQ(setListed, std::set<std::string>(c.rgWant.begin(), c.rgWant.end()));
  }
  // Of a corrupt movie salvaged, the chunks found whose place and identifier are chosen.
  mb::Movie corrupt;
  corrupt.chunks = {{"str ", Strings("S")}, {"snd ", Named("A")}, {"qzcf", Named("C")}};
  corrupt.chunks[2].listedId = "qzcX";
  const std::string strCorrupt = Put("bad.rvk", mb::Build(corrupt));
  EXPECT_EQ(DumpArgs({"--salvage", "--id", "snd,qzcf", "--extract", Out(), strCorrupt}).rc, 1);
  EXPECT_EQ(Names(Out() + "/bad.rvk"),
            (std::vector<std::string>{"0002-snd-A.bin", "0003-qzcf-C.bin", "manifest.json"}));
}

TEST_F(ExtractTest, EveryManifestSaysWhichMovieAndHowItWasMade) {
  const Bytes image = FiveEntries();
  const std::string strMovie = Put("m.rvk", image);
  ASSERT_EQ(DumpArgs({"-j", "2", "--extract", Out(), strMovie}).rc, 0);
  const std::string strManifest = ReadText(Out() + "/m.rvk/manifest.json");
  EXPECT_NE(strManifest.find("\"size\": " + std::to_string(image.size()) + ", \"sha256\": \"" +
                             Sha256Hex({std::span(image.data(), image.size())}) + "\""),
            std::string::npos);
  EXPECT_TRUE(std::regex_search(strManifest,
                                std::regex(R"("raw": false, "selection": null, "provenance": )"
                                           R"(\{"program": "zorvi-dump", "version": "[0-9.]+", )"
                                           R"("time": "20[0-9]{2}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z", )"
                                           R"("options": \["-j", "2", "--extract", ")" +
                                           Out() + R"("\]\}\}\n$)")))
      << strManifest;
  // Each file's range of the movie: the chunk's data, which a raw file holds byte for byte.
  for (const MANIFESTOUT& out : ManifestOutputs(strManifest)) {
    ASSERT_LE(out.offSource + out.cbSource, image.size());
    if (out.strFormat != "bin") continue;
    EXPECT_EQ(ReadText(Out() + "/m.rvk/" + out.strFile),
              std::string(image.begin() + static_cast<ptrdiff_t>(out.offSource),
                          image.begin() + static_cast<ptrdiff_t>(out.offSource + out.cbSource)))
        << out.strFile;
  }
}

TEST_F(ExtractTest, AnInterruptedExtractionIsCompletedAndAWholeOnePassedOver) {
  const std::string strMovie = Put("m.rvk", FiveEntries());
  ASSERT_EQ(DumpArgs({"--extract", Path("clean"), strMovie}).rc, 0);
  const auto clean = ReadTree(Path("clean"));
  ASSERT_EQ(DumpArgs({"--extract", Out(), strMovie}).rc, 0);
  // What an interrupted run leaves: no manifest, a file cut short, one
  // never written, a temporary file; and a file of the user's.
  const std::string strFolder = Out() + "/m.rvk";
  std::filesystem::remove(strFolder + "/manifest.json");
  std::filesystem::remove(strFolder + "/0003-snd-B.bin");
  Put("out/m.rvk/0002-snd-A.bin", Bytes{'c', 'u', 't'});
  Put("out/m.rvk/.zorvi-999999999-1.tmp", Bytes{'t'});
  Put("out/m.rvk/notes.txt", Bytes{'u'});
  DUMPOUT r = DumpArgs({"--extract", Out(), strMovie});
  EXPECT_EQ(r.rc, 0) << r.strErr;
  EXPECT_EQ(r.strErr,
            "zorvi-dump: warning: " + strFolder + "/notes.txt is not in the movie's manifest; left as it is\n");
  std::filesystem::remove(strFolder + "/notes.txt");
  auto tree = ReadTree(Out());
  const auto without = [](std::map<std::string, std::string> t) {
    for (auto& [strRel, str] : t)
      if (strRel.ends_with("manifest.json")) str = WithoutProvenance(str);
    return t;
  };
  EXPECT_TRUE(without(tree) == without(clean));
  // Run again, the folder is whole: passed over, counted, left as it is.
  for (const char* pszFormat : {"--summary", "--json"}) {
    r = DumpArgs({pszFormat, "--summary", "--extract", Out(), strMovie, Path("clean/m.rvk/0001-str-S.txt")});
    EXPECT_EQ(r.rc, 1) << r.strErr;  // the text is no movie
    EXPECT_NE(r.strErr.find(
                  "zorvi-dump: 1 movie was extracted whole before (the manifest names the same movie); passed over\n"),
              std::string::npos)
        << r.strErr;
    EXPECT_NE(
        r.strOut.find(pszFormat == std::string("--json") ? "\"extracted before\": 1," : "\n  extracted before     1\n"),
        std::string::npos)
        << r.strOut;
    EXPECT_TRUE(ReadTree(Out()) == tree);
  }
  // Other choices are another extraction, which only --overwrite replaces.
  for (const std::vector<std::string>& rgChoice : {std::vector<std::string>{"--raw"}, {"--id", "snd"}}) {
    std::vector<std::string> rgArgs = rgChoice;
    for (const std::string& s : {std::string("--extract"), Out(), strMovie}) rgArgs.push_back(s);
    r = DumpArgs(rgArgs);
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(
        r.strErr,
        "zorvi-dump: cannot extract " + strMovie + ": " + strFolder +
            " holds its extraction made with other choices of --raw, --id or --index (--overwrite replaces it)\n");
    EXPECT_TRUE(ReadTree(Out()) == tree);
  }
  // A file of its naming that is no regular file is not replaced.
  std::filesystem::remove(strFolder + "/manifest.json");
  std::filesystem::remove(strFolder + "/0002-snd-A.bin");
  std::filesystem::create_symlink("0001-str-S.txt", strFolder + "/0002-snd-A.bin");
  r = DumpArgs({"--extract", Out(), strMovie});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.strErr.find("0002-snd-A.bin: File exists (--overwrite replaces it)"), std::string::npos) << r.strErr;
}

TEST_F(ExtractTest, APreviousManifestTooLargeForOneIsNotRead) {
  const std::string strMovie = Put("m.rvk", FiveEntries());
  Put("out/m.rvk/manifest.json", Bytes{'{'});
  ASSERT_EQ(truncate((Out() + "/m.rvk/manifest.json").c_str(), 64 * 1024 * 1024 + 1), 0);
  for (const char* pszOverwrite : {"-q", "--overwrite"}) {
    const DUMPOUT r = DumpArgs({pszOverwrite, "--extract", Out(), strMovie});
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.strErr, "zorvi-dump: cannot extract " + strMovie + ": cannot read " + Out() +
                            "/m.rvk/manifest.json: it is larger than 64 MiB, which no manifest is; not read\n");
    EXPECT_EQ(Names(Out() + "/m.rvk"), std::vector<std::string>{"manifest.json"});
  }
}

}  // namespace
