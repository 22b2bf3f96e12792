// Makes the movies the browser tests of --html open: one with a bitmap of
// every depth and compression, a picture of every kind of pixel map, one
// picture the preview does not draw, sounds with loops, a palette and a
// text; one whose names and texts (and file name) are hostile markup; and
// one of 2,500 entries, on pages of its own. Usage: make_page_movies DIR
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "tests/builder/pictures.h"

namespace {

mb::Bytes Kinds() {
  std::vector<mb::Chunk> chunks = {{"qzcf", mb::SampleData("qzcf", 0)},
                                   {"clut", mb::PaletteData("Sixteen", mb::SixteenColours())}};
  for (const mb::BitmapKind& k : mb::BitmapKinds()) chunks.push_back({"dib ", mb::BitmapData(k.what, k.bm)});
  chunks.push_back({"dib ", mb::BitmapData("the palette's colours", mb::WithoutTable())});
  for (const mb::PictureKind& k : mb::PictureKinds()) {
    mb::Bytes data = mb::NamedData(k.what);
    const mb::Bytes record = mb::PixelPictureRecord(k.w, k.h, k.p, k.pixel);
    data.insert(data.end(), record.begin(), record.end());
    chunks.push_back({"pict", data});
  }
  mb::Bytes undrawn = mb::NamedData("a painted rectangle");
  const mb::Bytes record = mb::PictureV1(40, 30);
  undrawn.insert(undrawn.end(), record.begin(), record.end());
  chunks.push_back({"pict", undrawn});
  mb::Sound mono;
  mono.loopStart = 1000, mono.loopEnd = 2000;
  mono.samples = mb::ToneSamples(3000, 1, 8, 22254.545, 440);
  chunks.push_back({"snd ", mb::SoundData("Mono", mono)});
  mb::Sound stereo;
  stereo.extended = true, stereo.channels = 2, stereo.bits = 16, stereo.rate = 0x2B110000;  // 11025 Hz
  stereo.loopStart = 2000, stereo.loopEnd = 6000;
  stereo.samples = mb::ToneSamples(2000, 2, 16, 11025, 300);
  chunks.push_back({"snd ", mb::SoundData("Stereo", stereo)});
  chunks.push_back(
      {"stxt", mb::StyledTextData("Text", std::string(300, 'a') + "\r" + std::string(200, 'b') + " \x8E")});
  return mb::BuildChunks(chunks);
}

// Names and texts that would run as script or break the markup if the
// page took them as markup.
mb::Bytes Hostile() {
  const std::string strPayload =
      "<script>window.zorviCanary=1</script>\"><img src=x onerror=\"window.zorviCanary=2\"></title>"
      "<a href=\"javascript:window.zorviCanary=3\">x</a>\xE2\x80\xAE\x01\x1b[31m";
  std::vector<mb::Chunk> chunks = {
      {"mcnm", mb::NamedData(strPayload.substr(0, 120))},
      {"stxt", mb::StyledTextData(strPayload.substr(0, 40), strPayload + std::string(1, '\0') + strPayload)},
      {"clut", mb::PaletteData("\"><svg onload=window.zorviCanary=4>", mb::SixteenColours())},
      {"dib ", mb::BitmapData("<img src=x onerror=window.zorviCanary=5>", mb::WithoutTable())},
  };
  return mb::BuildChunks(chunks);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_page_movies DIR\n");
    return 2;
  }
  const std::string strDir = argv[1];
  mkdir(strDir.c_str(), 0777);
  const bool fOk = mb::WriteFile(strDir + "/kinds.rvk", Kinds()) &&
                   mb::WriteFile(strDir + "/\"><img src=x onerror=window.zorviCanary=9>.rvk", Hostile()) &&
                   mb::WriteFile(strDir + "/many.rvk", mb::ManyEntries(2500));
  return fOk ? 0 : 1;
}
