// Makes the bundled sample movies: a sound movie that holds every kind of
// chunk the viewer knows, a movie of media that other programs open once
// converted, a larger movie, and a corrupt one.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "tests/builder/builder.h"

namespace {

const char* const k_rgKinds[] = {"ver ", "mcnm", "qzcf", "qzcr", "qzsc", "qztc", "qzfm", "qztl", "qzlb",
                                 "qzac", "snd ", "dib ", "clut", "stxt", "pict", "scqz", "STR#"};

mb::Chunk SampleChunk(const char* id, unsigned seed) {
  mb::Chunk c;
  c.id = id;
  c.data = mb::SampleData(id, seed);
  if (c.data.empty()) c.data = mb::NamedData("");
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc != 2 && argc != 3) || argv[1][0] == '-' || (argc == 3 && std::string(argv[2]) != "--seeds")) {
    std::fprintf(stderr, "usage: zorvi-make-samples DIR [--seeds]\n");
    return 2;
  }
  const std::string dir = argv[1];
  mkdir(dir.c_str(), 0755);

  mb::Movie sound;
  for (const char* id : k_rgKinds) sound.chunks.push_back(SampleChunk(id, 0));
  sound.chunks.push_back(SampleChunk("snd ", 1));
  sound.chunks.push_back(mb::Chunk{"CLU1", mb::NamedData("unknown kind"), "", -1, -1, -1, true});

  mb::Movie big;
  for (unsigned i = 0; i < 400; ++i) big.chunks.push_back(SampleChunk(k_rgKinds[i % 17], i));

  mb::Movie broken = sound;
  broken.chunks[3].listedId = "QZCR";  // the header's identifier differs in letter case

  // Seeds for the movie fuzz target: one small movie of each kind of chunk.
  if (argc == 3 && std::string(argv[2]) == "--seeds") {
    bool ok = true;
    for (const char* id : k_rgKinds) {
      mb::Movie m;
      m.chunks.push_back(SampleChunk(id, 0));
      std::string name = id;
      for (char& ch : name)
        if (ch == ' ' || ch == '#') ch = '_';
      ok = mb::WriteFile(dir + "/seed-" + name, mb::Build(m)) && ok;
    }
    return ok ? 0 : 1;
  }

  bool ok = mb::WriteFile(dir + "/sound.rvk", mb::Build(sound)) &&
            mb::WriteFile(dir + "/media.rvk", mb::Build(mb::MediaMovie())) &&
            mb::WriteFile(dir + "/big.rvk", mb::Build(big)) && mb::WriteFile(dir + "/broken.rvk", mb::Build(broken));
  if (!ok) {
    std::fprintf(stderr, "zorvi-make-samples: cannot write the samples in %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
