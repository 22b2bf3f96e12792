// Extractions into a folder of the test's own: the files they made, their
// bytes, and the members of the manifests.
#pragma once
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/convert/convert_fixture.h"
#include "tests/dump/dump_fixture.h"

// Every file and folder under root, by its path below it: the bytes of a
// file, "<folder>" or "<link>".
inline std::map<std::string, std::string> ReadTree(const std::string& strRoot) {
  std::map<std::string, std::string> tree;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(strRoot, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string strRel = std::filesystem::relative(it->path(), strRoot).string();
    if (it->is_symlink())
      tree[strRel] = "<link>";
    else if (it->is_directory())
      tree[strRel] = "<folder>";
    else {
      std::ifstream f(it->path(), std::ios::binary);
      tree[strRel] = std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
  }
  return tree;
}

inline std::string ReadText(const std::string& strPath) {
  std::ifstream f(strPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A manifest without the members that say how it was made, when, and
// which movie it names (which --json gives only with --hash).
inline std::string WithoutProvenance(const std::string& strManifest) {
  static const std::regex re(
      R"re(, "sha256": "[0-9a-f]{64}"(?=, "(reason|schema_version)")|, "raw": (true|false), )re"
      R"re("selection": (null|\{"ids": \[[^\]]*\], "indexes": \[[^\]]*\]\}), "provenance": \{[^}]*\})re");
  return std::regex_replace(strManifest, re, "");
}

// One output of a manifest's entry, and the range of the movie it came from.
struct MANIFESTOUT {
  std::string strFile, strFormat, strSha256;
  uint64_t cb;
  uint64_t offSource, cbSource;
};
// The outputs of a manifest, in the order they stand in it (one per entry).
inline std::vector<MANIFESTOUT> ManifestOutputs(const std::string& strManifest) {
  static const std::regex re(
      R"re("outputs": \[\{"file": "([^"]*)", "format": "([a-z]+)", "size": ([0-9]+), "sha256": "([0-9a-f]{64})", )re"
      R"re("source": \{"offset": ([0-9]+), "length": ([0-9]+)\}\}\])re");
  std::vector<MANIFESTOUT> rg;
  for (auto it = std::sregex_iterator(strManifest.begin(), strManifest.end(), re); it != std::sregex_iterator(); ++it)
    rg.push_back(
        MANIFESTOUT{(*it)[1], (*it)[2], (*it)[4], std::stoull((*it)[3]), std::stoull((*it)[5]), std::stoull((*it)[6])});
  return rg;
}

class ExtractTest : public DumpTest {
 protected:
  std::string Out() const { return Path("out"); }
  // The names in a folder, sorted.
  std::vector<std::string> Names(const std::string& strFolder) const {
    std::vector<std::string> rg;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(strFolder, ec)) rg.push_back(e.path().filename().string());
    std::sort(rg.begin(), rg.end());
    return rg;
  }
};
