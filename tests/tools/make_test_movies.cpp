// Makes a set of movies for tests of the output as a whole: every kind of
// chunk in several variants, each also with its data cut short (the fields
// then run past the chunk) and with a listed length that is not its own,
// texts with control characters, and a corrupt movie for each test of the
// integrity check. Usage: make_test_movies DIR
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "tests/builder/builder.h"

namespace {

const char* const k_rgKinds[] = {"cftc", "ver ", "mcnm", "qzcf", "qzcr", "qzsc", "qztc", "qzfm", "qztl", "qzlb",
                                 "qzac", "snd ", "dib ", "clut", "stxt", "pict", "scqz", "STR#", "CLU1"};
constexpr unsigned C_SEEDS = 6;

mb::Chunk KindChunk(const char* id, unsigned seed) {
  mb::Chunk c{id, mb::SampleData(id, seed)};
  if (c.data.empty()) c.data = mb::NamedData("");
  return c;
}

std::string FileName(std::string str) {
  for (char& ch : str)
    if (ch == ' ' || ch == '#') ch = '_';
  return str;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_test_movies DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  mkdir(dir.c_str(), 0755);
  bool ok = true;
  const auto put = [&](const std::string& name, const mb::Bytes& b) { ok = mb::WriteFile(dir + "/" + name, b) && ok; };

  for (const char* id : k_rgKinds) {
    for (unsigned seed = 0; seed < C_SEEDS; ++seed) {
      const std::string name = FileName(id) + "-" + std::to_string(seed);
      mb::Movie m;
      m.chunks = {KindChunk(id, seed), KindChunk("ver ", seed)};
      put(name + ".rvk", mb::Build(m));
      // The data cut to its first half, the chunk's size field saying so.
      mb::Movie mCut = m;
      mCut.chunks[0].data.resize(mCut.chunks[0].data.size() / 2);
      put(name + "-cut.rvk", mb::Build(mCut));
      // A listed length other than the chunk's own, and the chunk listed twice.
      mb::Movie mListed = m;
      mListed.chunks[0].listedLength = 3;
      mListed.chunks.push_back(m.chunks[0]);
      put(name + "-listed.rvk", mb::Build(mListed));
    }
  }
  // Texts of the file with control characters and a 0 byte.
  mb::Bytes name(4, 0);
  mb::PutCounted(name, std::string("a\x1b[1m\0b\x85", 7));
  put("mcnm-control.rvk", mb::BuildChunks({{"mcnm", name}}));

  // A corrupt movie for each test of the check.
  const mb::Movie sound{{KindChunk("ver ", 0), KindChunk("qzcf", 0), KindChunk("snd ", 0)}};
  mb::Movie m = sound;
  m.riffSize = 5;
  put("corrupt-riff-size.rvk", mb::Build(m));
  m = sound;
  m.chunks[1].listedPosition = 0x7FFFFFFF;
  put("corrupt-position.rvk", mb::Build(m));
  m = sound;
  m.chunks[2].headerSize = 0x100000;
  put("corrupt-chunk-size.rvk", mb::Build(m));
  m = sound;
  m.chunks[2].listedId = "SND ";
  put("corrupt-identifier.rvk", mb::Build(m));
  m = sound;
  m.endMarker = false;
  mb::Bytes b = mb::Build(m);
  b.resize(24 + 16 * 4);
  mb::PokeLE32(b, 4, static_cast<uint32_t>(b.size() - 8));
  put("corrupt-table-cut.rvk", b);
  b.resize(24 + 16 * 4 - 3);
  mb::PokeLE32(b, 4, static_cast<uint32_t>(b.size() - 8));
  put("corrupt-table-cut-odd.rvk", b);
  b = mb::Build(sound);
  mb::PokeLE32(b, 24 + 16 * 3 + 12, static_cast<uint32_t>(b.size() - 4));
  put("corrupt-header-cut.rvk", b);
  b = mb::Build(sound);
  b.resize(20);
  put("corrupt-short.rvk", b);
  put("not-a-movie.txt", mb::Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
  return ok ? 0 : 1;
}
