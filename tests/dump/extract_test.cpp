// zorvi-dump --extract: the names of the files, chunks listed twice, raw
// data, the folders of a walk and a folder of its own for every movie, a
// walk that leaves out its own output, a folder that holds what its
// manifest lists, and the safety of the writes: planted links, files that
// exist, movies of the run, a full disk, interrupted runs, corrupt movies
// with and without salvage, and the same files for any number of workers.
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>

#include "dump/digest/sha256.h"
#include "dump/extract/names.h"
#include "dump/extract/safefs.h"
#include "tests/dump/extract_fixture.h"

namespace {

using mb::Bytes;

Bytes Named(std::string_view name, size_t cbPayload = 6) {
  Bytes b = mb::NamedData(name);
  b.resize(b.size() + cbPayload, 0x5A);
  return b;
}

// A string table of one string.
Bytes Strings(std::string_view name) {
  Bytes b = mb::NamedData(name);
  mb::PutCounted(b, "hello");
  return b;
}

// The folder holds exactly the files its manifest lists, with the bytes it
// gives their digests of, and the manifest is that of strMovie.
void ExpectFolderAsItsManifest(const std::string& strFolder, const std::string& strMovie) {
  const std::string strManifest = ReadText(strFolder + "/manifest.json");
  EXPECT_EQ(strManifest.rfind("{\"file\": \"" + strMovie + "\"", 0), 0u) << strFolder;
  std::set<std::string> setListed{"manifest.json"};
  for (const MANIFESTOUT& out : ManifestOutputs(strManifest)) {
    setListed.insert(out.strFile);
    const std::string str = ReadText(strFolder + "/" + out.strFile);
    EXPECT_EQ(Sha256Hex({std::span(reinterpret_cast<const uint8_t*>(str.data()), str.size())}), out.strSha256)
        << strFolder << "/" << out.strFile;
  }
  std::set<std::string> setThere;
  for (const auto& e : std::filesystem::directory_iterator(strFolder)) setThere.insert(e.path().filename().string());
  EXPECT_EQ(setThere, setListed) << strFolder;
}

TEST(ExtractNames, OnlyTheIndexTheIdentifierAndAPlainName) {
  struct {
    std::string name;
    std::string want;
  } rgCases[] = {
      {"Door Slam", "0012-snd-Door Slam.wav"},
      {"../../etc/passwd", "0012-snd-.._.._etc_passwd.wav"},
      {".hidden", "0012-snd-.hidden.wav"},  // the index comes first: never a leading dot
      {"a/b\\c:d*e", "0012-snd-a_b_c_d_e.wav"},
      {std::string("\x1b[2J\x07\x00x", 7), "0012-snd-__2J__x.wav"},
      {"Caf\x8E", "0012-snd-Caf_.wav"},
      {"trailing. . ", "0012-snd-trailing.wav"},
      {"...", "0012-snd.wav"},
      {"", "0012-snd.wav"},
      {std::string(255, 'n'), "0012-snd-" + std::string(96, 'n') + ".wav"},
  };
  for (const auto& c : rgCases) {
    const Bytes image = mb::BuildChunks({{"snd ", Named(c.name)}});
    const HPBYTE hp = HpImage(image.data(), static_cast<DWORD>(image.size()));
    const HPBYTE hpChunk = hp + EntryPosition(EntryAt(hp, 1));
    EXPECT_EQ(ChunkFileName(12, 4, MAKECKID('s', 'n', 'd', ' '), hpChunk, ".wav"), c.want) << c.name;
  }
  // A name longer than its chunk is cut at the chunk's end; an identifier of
  // odd bytes keeps only plain characters; kinds without a name get none.
  Bytes cut = mb::NamedData("LongName");
  cut.resize(9);  // the unread 4 bytes, the length byte and 4 characters
  const Bytes image = mb::BuildChunks({{"clut", cut}, {"pict", Named("NotAName")}});
  const HPBYTE hp = HpImage(image.data(), static_cast<DWORD>(image.size()));
  EXPECT_EQ(ChunkFileName(1, 4, MAKECKID('c', 'l', 'u', 't'), hp + EntryPosition(EntryAt(hp, 1)), ".gpl"),
            "0001-clut-Long.gpl");
  EXPECT_EQ(ChunkFileName(2, 4, MAKECKID('p', 'i', 'c', 't'), hp + EntryPosition(EntryAt(hp, 2)), ".pict"),
            "0002-pict.pict");
  EXPECT_EQ(ChunkFileName(7, 4, MAKECKID(' ', '/', '.', '\x01'), hp, ".bin"), "0007- _._.bin");
  EXPECT_EQ(ChunkFileName(123456, IndexDigits(200000), MAKECKID('v', 'e', 'r', ' '), hp, ".bin"), "123456-ver.bin");
  EXPECT_EQ(IndexDigits(10000), 4);
  EXPECT_EQ(IndexDigits(10001), 5);
  EXPECT_EQ(IndexDigits(100001), 6);
}

TEST_F(ExtractTest, AChunkListedTwiceIsWrittenOnce) {
  mb::Movie m;
  m.chunks = {{"str ", Strings("Strings")}, {"qzcf", Named("Config")}, {"str ", Strings("Strings")}};
  Bytes image = mb::Build(m);
  // The third entry points at the chunk of the first.
  mb::PokeLE32(image, 24 + 16 * 3 + 12,
               EntryPosition(EntryAt(HpImage(image.data(), static_cast<DWORD>(image.size())), 1)));
  const std::string strMovie = Put("twice.rvk", image);
  const DUMPOUT r = DumpArgs({"--extract", Out(), strMovie});
  ASSERT_EQ(r.rc, 0) << r.strErr;
  EXPECT_EQ(Names(Out() + "/twice.rvk"), (std::vector<std::string>{"0000-cftc.bin", "0001-str-Strings.txt",
                                                                   "0002-qzcf-Config.bin", "manifest.json"}));
  const std::vector<MANIFESTOUT> rg = ManifestOutputs(ReadText(Out() + "/twice.rvk/manifest.json"));
  ASSERT_EQ(rg.size(), 4u);
  EXPECT_EQ(rg[3].strFile, "0001-str-Strings.txt");
  EXPECT_EQ(rg[3].strSha256, rg[1].strSha256);
}

TEST_F(ExtractTest, RawWritesEveryChunkAsStored) {
  const Bytes data = Named("Strings");
  const std::string strMovie = Put("raw.rvk", mb::BuildChunks({{"str ", data}}));
  ASSERT_EQ(DumpArgs({"--extract", Out(), "--raw", strMovie}).rc, 0);
  EXPECT_EQ(Names(Out() + "/raw.rvk"),
            (std::vector<std::string>{"0000-cftc.bin", "0001-str-Strings.bin", "manifest.json"}));
  EXPECT_EQ(ReadText(Out() + "/raw.rvk/0001-str-Strings.bin"), std::string(data.begin(), data.end()));
  EXPECT_NE(ReadText(Out() + "/raw.rvk/manifest.json").find("\"format\": \"bin\""), std::string::npos);
}

TEST_F(ExtractTest, AWalkIsMirroredAndFilesNamedGoByTheirNames) {
  const Bytes movie = mb::BuildChunks({{"str ", Strings("S")}});
  Put("tree/a/b/deep.rvk", movie);
  Put("tree/top.rvk", movie);
  const std::string strLone = Put("elsewhere/lone.rvk", movie);
  const DUMPOUT r = DumpArgs({"-r", "--extract", Out(), Path("tree") + "/", strLone});
  ASSERT_EQ(r.rc, 0) << r.strErr;
  EXPECT_EQ(Names(Out()), (std::vector<std::string>{"a", "lone.rvk", "top.rvk"}));
  EXPECT_EQ(Names(Out() + "/a/b/deep.rvk").size(), 3u);
}

TEST_F(ExtractTest, TwoMoviesOfOneNameNeverShareAFolder) {
  const std::string strC =
      Put("c/y.rvk", mb::BuildChunks({{"str ", Strings("S")}, {"qzcf", Named("C")}, {"stxt", Strings("T")}}));
  const std::string strD = Put("d/y.rvk", mb::BuildChunks({{"qzcf", Named("D", 40)}}));
  const auto putList = [&](const std::string& strName, const std::string& strLines) {
    return Put(strName, Bytes(strLines.begin(), strLines.end()));
  };
  const std::string strFiles = putList("files", strC + "\n" + strD + "\n");
  const std::string strFolders = putList("folders", Path("c") + "\n" + Path("d") + "\n");
  // Each walked folder leads its tree by its own name; the one folder
  // walked is mirrored as it is, and a file named beside it, as a second
  // file of a name, gets a "~2".
  struct {
    std::vector<std::string> rgArgs;
    std::string strC, strD;  // the folders of the two movies below out
  } rgCases[] = {
      {{strC, strD}, "y.rvk", "y.rvk~2"},
      {{"--files-from", strFiles}, "y.rvk", "y.rvk~2"},
      {{"-r", Path("c"), Path("d")}, "c/y.rvk", "d/y.rvk"},
      {{"-r", "--files-from", strFolders}, "c/y.rvk", "d/y.rvk"},
      {{"-r", Path("c"), strD}, "y.rvk", "y.rvk~2"},
      {{"-r", strD, Path("c")}, "y.rvk", "y.rvk~2"},
  };
  for (const auto& c : rgCases) {
    for (const char* pszJobs : {"1", "8"}) {
      std::filesystem::remove_all(Out());
      std::vector<std::string> rgArgs{"-j", pszJobs, "--overwrite", "--extract", Out()};
      rgArgs.insert(rgArgs.end(), c.rgArgs.begin(), c.rgArgs.end());
      const DUMPOUT r = DumpArgs(rgArgs);
      ASSERT_EQ(r.rc, 0) << c.rgArgs[0] << " " << r.strErr;
      ExpectFolderAsItsManifest(Out() + "/" + c.strC, strC);
      ExpectFolderAsItsManifest(Out() + "/" + c.strD, strD);
    }
  }
}

TEST_F(ExtractTest, TheWalkLeavesOutItsOwnExtraction) {
  // A chunk that holds a movie, which its extracted file then is.
  const Bytes inner = mb::BuildChunks({{"str ", Strings("Inner")}});
  Put("root/m.rvk", mb::BuildChunks({{"ver ", inner}, {"str ", Strings("S")}}));
  const std::vector<std::string> rgArgs{"--json", "-r", "--extract", Path("root/out"), Path("root")};
  const DUMPOUT first = DumpArgs(rgArgs);
  ASSERT_EQ(first.rc, 0) << first.strErr;
  ASSERT_EQ(ReadText(Path("root/out/m.rvk/0001-ver.bin")), std::string(inner.begin(), inner.end()));
  std::vector<std::string> rgAgain = rgArgs;
  rgAgain.insert(rgAgain.begin(), "--overwrite");
  const DUMPOUT again = DumpArgs(rgAgain);
  EXPECT_EQ(again.rc, 0) << again.strErr;
  EXPECT_EQ(again.strOut, first.strOut);
  EXPECT_EQ(Names(Path("root/out")), std::vector<std::string>{"m.rvk"});
  ExpectFolderAsItsManifest(Path("root/out/m.rvk"), Path("root/m.rvk"));
  // The folder of the extraction itself, named to be walked, is said to be not.
  const DUMPOUT self = DumpArgs({"-r", "--extract", Path("root/out"), Path("root/out")});
  EXPECT_EQ(self.strErr, "zorvi-dump: not walked: " + Path("root/out") + " is the folder of --extract\n");
  EXPECT_EQ(Names(Path("root/out")), std::vector<std::string>{"m.rvk"});
}

TEST_F(ExtractTest, NothingInTheExtractionIsReadHoweverItIsNamed) {
  // An extracted chunk that is a movie, in a folder below the extraction.
  const Bytes inner = mb::BuildChunks({{"str ", Strings("Inner")}});
  Put("root/m.rvk", mb::BuildChunks({{"ver ", inner}}));
  const std::string strOut = Path("root/out");
  ASSERT_EQ(DumpArgs({"-r", "--extract", strOut, Path("root")}).rc, 0);
  const std::string strChunk = strOut + "/m.rvk/0001-ver.bin";
  ASSERT_EQ(ReadText(strChunk), std::string(inner.begin(), inner.end()));
  std::filesystem::create_directory_symlink(strOut, Path("link"));
  std::filesystem::create_symlink(strChunk, Path("chunk.rvk"));
  const std::string strRelative = std::filesystem::relative(strOut + "/m.rvk").string();
  for (const std::string& strFolder :
       {strOut + "/m.rvk", strRelative, Path("link/m.rvk"), strOut + "/m.rvk/../m.rvk", Path("root/x/../out/m.rvk")}) {
    std::filesystem::create_directories(Path("root/x"));
    const DUMPOUT r = DumpArgs({"--json", "-r", "--overwrite", "--extract", strOut, strFolder});
    EXPECT_EQ(r.strOut, "") << strFolder;
    EXPECT_EQ(r.strErr, "zorvi-dump: not walked: " + strFolder + " lies in the folder of --extract\n");
  }
  // A list stands for a walk: its files in the extraction are left out too.
  const std::string strList = Put("list", Bytes{});
  std::ofstream(strList) << strChunk << "\n" << Path("link/m.rvk/0001-ver.bin") << "\n" << Path("chunk.rvk") << "\n";
  const DUMPOUT listed = DumpArgs({"--json", "-r", "--overwrite", "--extract", strOut, "--files-from", strList});
  EXPECT_EQ(listed.rc, 0) << listed.strErr;
  EXPECT_EQ(listed.strOut, "");
  EXPECT_EQ(Names(strOut), std::vector<std::string>{"m.rvk"});
}

TEST_F(ExtractTest, OnlyTheMoviesOfTheRunAreNeverReplaced) {
  const std::string strMovie = Put("tree/demo.rvk", mb::BuildChunks({{"str ", Strings("S")}}));
  const std::string strNotes = Put("tree/notes.txt", Bytes{'n', 'o', 't', 'e', 's'});
  ASSERT_EQ(DumpArgs({"-r", "--extract", Out(), Path("tree")}).rc, 0);
  // A file the walk saw, which is no movie, under the name of a chunk's
  // file: replaced, and the file the walk saw keeps its bytes.
  std::filesystem::remove(Out() + "/demo.rvk/0001-str-S.txt");
  std::filesystem::create_hard_link(strNotes, Out() + "/demo.rvk/0001-str-S.txt");
  DUMPOUT r = DumpArgs({"-r", "--overwrite", "--extract", Out(), Path("tree")});
  EXPECT_EQ(r.rc, 0) << r.strErr;
  EXPECT_EQ(ReadText(strNotes), "notes");
  ExpectFolderAsItsManifest(Out() + "/demo.rvk", strMovie);
  // The movie the walk found is never replaced.
  std::filesystem::remove(Out() + "/demo.rvk/0001-str-S.txt");
  std::filesystem::create_hard_link(strMovie, Out() + "/demo.rvk/0001-str-S.txt");
  r = DumpArgs({"-r", "--overwrite", "--extract", Out(), Path("tree")});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.strErr.find("0001-str-S.txt: it is a movie of this run"), std::string::npos) << r.strErr;
}

TEST_F(ExtractTest, OverwriteLeavesTheFolderAsItsManifestLists) {
  // The folder first holds a movie of more chunks: loaded, or salvaged
  // (whose manifest lists its files among "salvaged_chunks").
  mb::Movie corrupt;
  corrupt.chunks = {{"str ", Strings("S")}, {"qzcf", Named("C")}, {"stxt", Strings("T")}};
  const Bytes loaded = mb::BuildChunks(corrupt.chunks);
  corrupt.chunks[1].listedId = "qzcX";
  const struct {
    Bytes movie;
    int rc;
  } rgBefore[] = {{loaded, 0}, {mb::Build(corrupt), 1}};
  const std::string strLive = ".zorvi-" + std::to_string(getppid()) + "-7.tmp";
  for (const auto& before : rgBefore) {
    std::filesystem::remove_all(Out());
    const std::string strMovie = Put("m.rvk", before.movie);
    ASSERT_EQ(DumpArgs({"--salvage", "--extract", Out(), strMovie}).rc, before.rc);
    ASSERT_EQ(Names(Out() + "/m.rvk").size(), 5u);
    Put("m.rvk", mb::BuildChunks({{"qzcf", Named("D")}}));
    // A file of the user's, and temporary files of a run that ended and of
    // one that runs.
    for (const std::string name : {"notes.txt", ".zorvi-999999999-3.tmp", strLive.c_str()})
      Put("out/m.rvk/" + name, Bytes{'u'});
    const DUMPOUT r = DumpArgs({"--overwrite", "--extract", Out(), strMovie});
    EXPECT_EQ(r.rc, 0) << r.strErr;
    EXPECT_EQ(Names(Out() + "/m.rvk"),
              (std::vector<std::string>{strLive, "0000-cftc.bin", "0001-qzcf-D.bin", "manifest.json", "notes.txt"}));
    EXPECT_EQ(r.strErr, "zorvi-dump: warning: " + Out() + "/m.rvk/" + strLive +
                            " is not in the movie's manifest; left as it is\n"
                            "zorvi-dump: warning: " +
                            Out() + "/m.rvk/notes.txt is not in the movie's manifest; left as it is\n");
  }
  // Without --overwrite, a new folder's leftover temporary files go too.
  Put("out2/m.rvk/.zorvi-999999999-4.tmp", Bytes{'u'});
  EXPECT_EQ(DumpArgs({"--extract", Path("out2"), Path("m.rvk")}).rc, 0);
  ExpectFolderAsItsManifest(Path("out2/m.rvk"), Path("m.rvk"));
}

TEST_F(ExtractTest, AnInterruptedRunRemovesItsTemporaryFiles) {
  for (const int iSignal : {SIGINT, SIGTERM, SIGHUP}) {
    std::filesystem::create_directories(Out());
    const pid_t pid = fork();
    if (pid == 0) {
      RemoveTemporariesOnSignals();
      FolderHandle folder;
      NewFile file;
      const uint8_t rgb[] = {1, 2, 3};
      if (OpenUserFolder(Out(), &folder) != 0 || file.Create(folder, "chunk.bin") != 0 || file.Write(rgb) != 0)
        _exit(99);
      raise(iSignal);
      _exit(98);
    }
    int iStatus = 0;
    waitpid(pid, &iStatus, 0);
    EXPECT_TRUE(WIFSIGNALED(iStatus) && WTERMSIG(iStatus) == iSignal) << iSignal << " " << iStatus;
    EXPECT_EQ(Names(Out()), std::vector<std::string>{}) << iSignal;
  }
}

TEST_F(ExtractTest, APlantedLinkIsNeverFollowed) {
  const std::string strMovie = Put("demo.rvk", mb::BuildChunks({{"str ", Strings("S")}}));
  std::filesystem::create_directories(Path("victim"));
  std::filesystem::create_directories(Out());
  // The movie's folder is a link to another folder.
  std::filesystem::create_directory_symlink(Path("victim"), Out() + "/demo.rvk");
  DUMPOUT r = DumpArgs({"--extract", Out(), "--overwrite", strMovie});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.strErr.find("cannot extract"), std::string::npos) << r.strErr;
  EXPECT_TRUE(std::filesystem::is_empty(Path("victim")));
  // A chunk's file is a link to a file elsewhere: refused, and with
  // --overwrite the link itself is replaced, its target left alone.
  std::filesystem::remove(Out() + "/demo.rvk");
  std::filesystem::create_directories(Out() + "/demo.rvk");
  Put("victim/file", Bytes{'k', 'e', 'e', 'p'});
  std::filesystem::create_symlink(Path("victim/file"), Out() + "/demo.rvk/0001-str-S.txt");
  r = DumpArgs({"--extract", Out(), strMovie});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.strErr.find("0001-str-S.txt: File exists"), std::string::npos) << r.strErr;
  r = DumpArgs({"--extract", Out(), "--overwrite", strMovie});
  EXPECT_EQ(r.rc, 0) << r.strErr;
  EXPECT_EQ(ReadText(Path("victim/file")), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(Out() + "/demo.rvk/0001-str-S.txt"));
}

TEST_F(ExtractTest, WhatStandsAtAMovieFolderNameIsSaid) {
  const std::string strMovie = Put("demo.rvk", mb::BuildChunks({{"str ", Strings("S")}}));
  std::filesystem::create_directories(Path("elsewhere"));
  const struct {
    std::function<void()> put;
    const char* pszWhy;
  } rgCases[] = {
      {[&] { Put("out/demo.rvk", Bytes{'f'}); }, "it is a file, not a folder"},
      {[&] { std::filesystem::create_directory_symlink(Path("elsewhere"), Out() + "/demo.rvk"); },
       "it is a symbolic link, which is never followed"},
      {[&] { std::filesystem::create_symlink(Path("nowhere"), Out() + "/demo.rvk"); },
       "it is a symbolic link, which is never followed"},
  };
  for (const auto& c : rgCases) {
    std::filesystem::remove_all(Out());
    std::filesystem::create_directories(Out());
    c.put();
    for (const char* pszOverwrite : {"--json", "--overwrite"}) {
      const DUMPOUT r = DumpArgs({pszOverwrite, "--extract", Out(), strMovie});
      EXPECT_EQ(r.rc, 1);
      EXPECT_EQ(r.strErr, "zorvi-dump: cannot extract " + strMovie + ": cannot make folder " + Out() +
                              "/demo.rvk: " + c.pszWhy + "\n");
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(Path("elsewhere")));
}

TEST_F(ExtractTest, NothingIsOverwrittenUnlessAsked) {
  const std::string strMovie = Put("demo.rvk", mb::BuildChunks({{"str ", Strings("S")}, {"qzcf", Named("D")}}));
  ASSERT_EQ(DumpArgs({"--extract", Out(), strMovie}).rc, 0);
  // The folder holds the extraction of another movie of the same name.
  Put("demo.rvk", mb::BuildChunks({{"str ", Strings("S")}, {"qzcf", Named("C")}}));
  Put("out/demo.rvk/0002-qzcf-C.bin", Bytes{'o', 'l', 'd'});
  const auto before = ReadTree(Out());
  DUMPOUT r = DumpArgs({"--json", "--extract", Out(), strMovie});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.strErr, "zorvi-dump: cannot extract " + strMovie + ": " + Out() +
                          "/demo.rvk holds the extraction of another movie (--overwrite replaces it)\n");
  EXPECT_NE(r.strOut.find("\"status\": \"loaded\""), std::string::npos);  // the report is made all the same
  EXPECT_EQ(ReadTree(Out()), before);
  r = DumpArgs({"--extract", Out(), "--overwrite", strMovie});
  EXPECT_EQ(r.rc, 0) << r.strErr;
  EXPECT_EQ(ReadText(Out() + "/demo.rvk/0002-qzcf-C.bin").size(), 12u);
  // A movie of the run is never replaced, even with --overwrite.
  std::filesystem::remove(Out() + "/demo.rvk/0001-str-S.txt");
  std::filesystem::copy_file(strMovie, Out() + "/demo.rvk/0001-str-S.txt");
  r = DumpArgs({"--extract", Out(), "--overwrite", strMovie, Out() + "/demo.rvk/0001-str-S.txt"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.strErr.find("it is a movie of this run"), std::string::npos) << r.strErr;
}

// No file is left half-written or under a temporary name after a write fails.
void ExpectNoTemporaries(const std::map<std::string, std::string>& tree) {
  for (const auto& [strRel, _] : tree) EXPECT_EQ(strRel.find("/."), std::string::npos) << strRel;
}

TEST_F(ExtractTest, AFailedWriteStopsTheMovieAndLeavesNoHalfFile) {
  // Files may grow to 4 KiB at most: the big sound fails, on a write.
  const std::string strMovie =
      Put("demo.rvk", mb::BuildChunks({{"str ", Strings("S")}, {"qzcf", Named("Big", 9000)}, {"str ", Strings("T")}}));
  const std::string strOther = Put("other.rvk", mb::BuildChunks({{"str ", Strings("S")}}));
  DUMPCALL call({"-j", "1", "--extract", Out(), strMovie, strOther});
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit lim{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &lim);
    _exit(call.Run());
  }
  int iStatus = 0;
  waitpid(pid, &iStatus, 0);
  const DUMPOUT r = call.Result(WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1);
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.strErr.find("0002-qzcf-Big.bin: File too large"), std::string::npos) << r.strErr;
  const auto tree = ReadTree(Out());
  ExpectNoTemporaries(tree);
  EXPECT_FALSE(tree.count("demo.rvk/0002-qzcf-Big.bin"));
  EXPECT_FALSE(tree.count("demo.rvk/manifest.json"));  // the movie stopped
  EXPECT_TRUE(tree.count("other.rvk/manifest.json"));  // the next one did not
}

TEST_F(ExtractTest, AFullDisk) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  std::filesystem::create_directories(Out());
  if (mount("zorvi-test", Out().c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "no tmpfs here";
  const std::string strMovie =
      Put("demo.rvk", mb::BuildChunks({{"str ", Strings("S")}, {"qzcf", Named("Big", 200000)}}));
  const DUMPOUT r = DumpArgs({"--extract", Out(), strMovie});
  const auto tree = ReadTree(Out());
  umount(Out().c_str());
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.strErr.find("0002-qzcf-Big.bin: No space left on device"), std::string::npos) << r.strErr;
  ExpectNoTemporaries(tree);
  EXPECT_FALSE(tree.count("demo.rvk/0002-qzcf-Big.bin"));
  EXPECT_FALSE(tree.count("demo.rvk/manifest.json"));
}

TEST_F(ExtractTest, ACorruptMovieWithAndWithoutSalvage) {
  mb::Movie m;
  m.chunks = {{"str ", Strings("S")}, {"qzcf", Named("C")}, {"str ", Strings("T")}};
  m.chunks[1].listedId = "qzcX";  // the table does not fit the file
  const std::string strMovie = Put("bad.rvk", mb::Build(m));
  DUMPOUT r = DumpArgs({"--json", "--extract", Out(), strMovie});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.strOut.find("\"status\": \"corrupt\""), std::string::npos);
  EXPECT_EQ(r.strErr, "");
  EXPECT_FALSE(std::filesystem::exists(Out() + "/bad.rvk"));

  r = DumpArgs({"--json", "--extract", Out(), "--salvage", strMovie});
  EXPECT_EQ(r.rc, 1);  // still corrupt
  EXPECT_EQ(Names(Out() + "/bad.rvk"), (std::vector<std::string>{"0000-cftc.bin", "0001-str-S.txt", "0002-qzcf-C.bin",
                                                                 "0003-str-T.txt", "manifest.json"}));
  const std::string strManifest = ReadText(Out() + "/bad.rvk/manifest.json");
  EXPECT_EQ(strManifest.rfind("{\"file\": ", 0), 0u);
  EXPECT_NE(strManifest.find("\"status\": \"corrupt\", \"message\": \"Reconvert the Movie\", \"entries\": [], "),
            std::string::npos)
      << strManifest;
  EXPECT_NE(strManifest.find("\"schema_version\": 1, \"salvaged\": true, \"salvaged_chunks\": [{\"index\": 0, "
                             "\"id\": \"cftc\""),
            std::string::npos)
      << strManifest;
  EXPECT_EQ(ManifestOutputs(strManifest).size(), 4u);
}

TEST_F(ExtractTest, AHostileMovieIsSalvagedWithinItsBytes) {
  // Sizes that run past the image and wrap: the walk ends, and nothing is
  // written beyond the bytes of the image.
  mb::Movie m;
  m.chunks = {{"snd ", Named("S", 40)}, {"dib ", Named("D", 40)}, {"clut", Named("C", 40)}};
  m.chunks[0].headerSize = 0xFFFFFFF8;
  m.riffSize = 1;
  const Bytes image = mb::Build(m);
  const std::string strMovie = Put("hostile.rvk", image);
  ASSERT_EQ(DumpArgs({"--extract", Out(), "--salvage", strMovie}).rc, 1);
  uint64_t cb = 0;
  for (const auto& [strRel, str] : ReadTree(Out() + "/hostile.rvk"))
    if (strRel != "manifest.json") cb += str.size();
  EXPECT_LE(cb, image.size());
  EXPECT_EQ(Names(Out() + "/hostile.rvk").size(), 3u);  // the table, the sound to the end, the manifest
}

TEST_F(ExtractTest, OneAndManyWorkersMakeTheSameFiles) {
  std::vector<mb::Chunk> rgChunks;
  for (unsigned i = 0; i < 1500; ++i) {
    const char* rgpszId[] = {"snd ", "dib ", "clut", "stxt", "str ", "qzcf"};
    const std::string strId = rgpszId[i % 6];
    rgChunks.push_back({strId, mb::SampleData(strId, i)});
  }
  Put("tree/many.rvk", mb::BuildChunks(rgChunks));
  for (int i = 0; i < 6; ++i) Put("tree/small" + std::to_string(i) + ".rvk", mb::BuildChunks({{"str ", Strings("S")}}));
  ASSERT_EQ(DumpArgs({"-r", "-j", "1", "--extract", Path("one"), Path("tree")}).rc, 0);
  ASSERT_EQ(DumpArgs({"-r", "-j", "8", "--extract", Path("eight"), Path("tree")}).rc, 0);
  // The same but for the options of the run and its time.
  const auto without = [](std::map<std::string, std::string> tree) {
    for (auto& [strRel, str] : tree)
      if (strRel.ends_with("manifest.json")) str = WithoutProvenance(str);
    return tree;
  };
  const auto one = without(ReadTree(Path("one")));
  EXPECT_EQ(one.size(), 7 + 1 + 1501 + 6 * 3u);
  EXPECT_TRUE(one == without(ReadTree(Path("eight"))));
}

TEST_F(ExtractTest, TheOptionsGoTogether) {
  for (const char* psz : {"--raw", "--salvage", "--overwrite"}) {
    const DUMPOUT r = DumpArgs({psz, Path("x.rvk")});
    EXPECT_EQ(r.rc, 2) << psz;
    EXPECT_NE(r.strErr.find("go with --extract"), std::string::npos);
  }
  EXPECT_EQ(DumpArgs({"--extract"}).rc, 2);
  EXPECT_EQ(DumpArgs({"--extract=", Path("x.rvk")}).rc, 2);
  // A folder that cannot be made stops the run before any work.
  const std::string strMovie = Put("demo.rvk", mb::BuildChunks({{"str ", Strings("S")}}));
  const DUMPOUT r = DumpArgs({"--extract", Path("no/such/folder"), strMovie});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.strErr.find("cannot open folder"), std::string::npos);
}

}  // namespace
