// Every option of the command line's table is described in the manual page
// and listed in the README, under the same names.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dump/cli/options.h"

namespace {

std::vector<std::string> Lines(const std::string& strPath) {
  std::ifstream in(strPath);
  std::vector<std::string> rg;
  for (std::string str; std::getline(in, str);) rg.push_back(str);
  return rg;
}

// The words of a line, split at spaces and quotes.
std::vector<std::string> Words(const std::string& strLine) {
  std::vector<std::string> rg;
  std::string str;
  for (char ch : strLine + ' ') {
    if (ch == ' ' || ch == '"') {
      if (!str.empty()) rg.push_back(str);
      str.clear();
    } else {
      str += ch;
    }
  }
  return rg;
}

bool HasWord(const std::string& strLine, const std::string& strWord) {
  for (const std::string& str : Words(strLine))
    if (str == strWord) return true;
  return false;
}

// A name as roff writes it: each '-' as "\-".
std::string Roff(std::string_view sv) {
  std::string str;
  for (char ch : sv) str += ch == '-' ? std::string("\\-") : std::string(1, ch);
  return str;
}

// The lines of the manual page that name an option: those after a ".TP".
std::vector<std::string> ManTags() {
  const std::vector<std::string> rgLines = Lines(ZORVI_SOURCE_DIR "/docs/zorvi-dump.1.in");
  std::vector<std::string> rg;
  for (size_t i = 1; i < rgLines.size(); ++i)
    if (rgLines[i - 1] == ".TP") rg.push_back(rgLines[i]);
  return rg;
}

// The first cells of the README's table of options, each name in backquotes.
std::vector<std::string> ReadmeCells() {
  std::vector<std::string> rg;
  for (const std::string& str : Lines(ZORVI_SOURCE_DIR "/README.md")) {
    if (!str.starts_with("| `")) continue;
    std::string strCell = str.substr(2, str.find(" |", 2) - 2);
    for (char& ch : strCell)
      if (ch == '`' || ch == ',') ch = ' ';
    rg.push_back(strCell);
  }
  return rg;
}

TEST(OptionDocs, EveryOptionIsInTheManualPageAndTheReadme) {
  const std::vector<std::string> rgTags = ManTags();
  const std::vector<std::string> rgCells = ReadmeCells();
  ASSERT_FALSE(rgTags.empty());
  ASSERT_FALSE(rgCells.empty());
  for (const DUMPOPTION& o : DumpOptions()) {
    const std::string strShort = o.chShort ? std::string{'-', o.chShort} : "";
    const auto described = [&](const std::vector<std::string>& rg, const std::string& strLong,
                               const std::string& strShortName) {
      for (const std::string& str : rg)
        if (HasWord(str, strLong) && (strShortName.empty() || HasWord(str, strShortName))) return true;
      return false;
    };
    EXPECT_TRUE(described(rgTags, Roff(o.svLong), o.chShort ? Roff(strShort) : ""))
        << o.svLong << " is not described in docs/zorvi-dump.1.in";
    EXPECT_TRUE(described(rgCells, std::string(o.svLong), strShort)) << o.svLong << " is not listed in README.md";
  }
}

}  // namespace
