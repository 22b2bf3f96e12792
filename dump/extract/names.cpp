// File names of extracted chunks, and the folders of the movies.
#include "dump/extract/names.h"

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>

#include "dump/item/item.h"

namespace {
// Chunk name and identifier parts are cut to these lengths, which keeps a
// whole name far below the 255 bytes file systems allow.
constexpr size_t CCH_CHUNK_NAME_MAX = 96;
constexpr size_t CCH_ID_MAX = 4;

// The kinds whose data begin with the 4 unread bytes and a chunk name.
constexpr std::array<DWORD, 14> k_rgNamedKinds = {
    MAKECKID('q', 'z', 'c', 'f'), MAKECKID('q', 'z', 'c', 'r'), MAKECKID('q', 'z', 's', 'c'),
    MAKECKID('q', 'z', 't', 'c'), MAKECKID('q', 'z', 'f', 'm'), MAKECKID('q', 'z', 't', 'l'),
    MAKECKID('q', 'z', 'l', 'b'), MAKECKID('q', 'z', 'a', 'c'), MAKECKID('s', 'n', 'd', ' '),
    MAKECKID('d', 'i', 'b', ' '), MAKECKID('c', 'l', 'u', 't'), MAKECKID('s', 't', 'x', 't'),
    MAKECKID('s', 't', 'r', ' '), MAKECKID('m', 'c', 'n', 'm')};

bool IsKept(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ' || ch == '.' ||
         ch == '-' || ch == '_';
}

// The chunk name's bytes that lie inside the chunk by its size field.
std::string ChunkName(HPBYTE hpChunk) {
  const DWORD cbSize = HpDword(hpChunk, 4);
  const DWORD cbInChunk = cbSize > 5 ? cbSize - 5 : 0;  // the name's characters start at chunk offset 13
  const std::span<const BYTE> name = HpSpan(hpChunk + 13, std::min<DWORD>(HpByte(hpChunk, 12), cbInChunk));
  return std::string(name.begin(), name.end());
}

// The last name of a path, slashes at its end left out.
std::string_view LastName(std::string_view sv) {
  while (sv.size() > 1 && sv.back() == '/') sv.remove_suffix(1);
  if (const size_t at = sv.rfind('/'); at != std::string_view::npos) sv.remove_prefix(at + 1);
  return sv;
}

// The path of an item found in a walk below the folder walked; empty for
// an item named.
std::string_view BelowRoot(const DUMPITEM& item) {
  std::string_view sv = item.strPath;
  if (item.cchRoot == 0 || item.cchRoot >= sv.size()) return {};
  return sv.substr(item.cchRoot);
}

void AppendNames(std::string_view sv, std::vector<std::string>* prg) {
  for (size_t i = 0; i < sv.size();) {
    const size_t j = std::min(sv.find('/', i), sv.size());
    if (j > i) prg->emplace_back(sv.substr(i, j - i));
    i = j + 1;
  }
}

// A walked folder's own name: the last of its path, or for a path that
// ends in none ("." or ".."), the last of the folder's real path.
std::string FolderOwnName(std::string_view svRoot) {
  const std::string_view svName = LastName(svRoot);
  if (IsFolderName(svName)) return std::string(svName);
  const std::unique_ptr<char, decltype(&free)> pszReal(realpath(std::string(svRoot).c_str(), nullptr), &free);
  const std::string_view svReal = pszReal ? LastName(pszReal.get()) : std::string_view();
  return IsFolderName(svReal) ? std::string(svReal) : "_";
}
}  // namespace

std::string SafeNamePart(std::string_view bytes, size_t cchMax) {
  std::string s(bytes.substr(0, cchMax));
  for (char& ch : s)
    if (!IsKept(ch)) ch = '_';
  while (!s.empty() && (s.back() == ' ' || s.back() == '.')) s.pop_back();
  return s;
}

int IndexDigits(size_t cChunks) {
  int c = 4;
  for (size_t n = 10000; n < cChunks && c < 20; n *= 10) ++c;
  return c;
}

std::string ChunkFileName(size_t ndx, int cDigits, DWORD ckid, HPBYTE hpChunk, std::string_view ext) {
  std::string s = std::to_string(ndx);
  if (s.size() < static_cast<size_t>(cDigits)) s.insert(0, static_cast<size_t>(cDigits) - s.size(), '0');
  char szId[5];
  CkidToText(ckid, szId);
  const std::string strId = SafeNamePart(std::string_view(szId, 4), CCH_ID_MAX);
  if (!strId.empty()) s += "-" + strId;
  if (std::find(k_rgNamedKinds.begin(), k_rgNamedKinds.end(), ckid) != k_rgNamedKinds.end()) {
    const std::string strName = SafeNamePart(ChunkName(hpChunk), CCH_CHUNK_NAME_MAX);
    if (!strName.empty()) s += "-" + strName;
  }
  s += SafeNamePart(ext, 8);
  return s;
}

bool IsFolderName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::vector<std::string> MovieFolderLeads(const std::vector<DUMPITEM>& rgItems, size_t cWalkedFolders) {
  const bool fOneTree = cWalkedFolders <= 1;
  std::set<std::string, std::less<>> setTaken;
  // The one folder walked is mirrored into the folder of the extraction
  // itself: its names there are its own.
  if (fOneTree)
    for (const DUMPITEM& item : rgItems) {
      if (item.kind == ITEM_BAD_FOLDER) continue;  // never extracted
      std::string_view sv = BelowRoot(item);
      while (!sv.empty() && sv.front() == '/') sv.remove_prefix(1);
      if (!sv.empty()) setTaken.emplace(sv.substr(0, sv.find('/')));
    }
  const auto take = [&](const std::string& name) {
    if (!IsFolderName(name)) return name;  // it gives no folder: its extraction says so
    std::string strFree = name;
    for (unsigned n = 2; !setTaken.insert(strFree).second; ++n) strFree = name + "~" + std::to_string(n);
    return strFree;
  };
  std::vector<std::string> rgLeads(rgItems.size());
  std::string_view svRootBefore;
  std::string strRootLead;
  for (size_t i = 0; i < rgItems.size(); ++i) {
    const DUMPITEM& item = rgItems[i];
    if (item.kind == ITEM_BAD_FOLDER) continue;
    if (BelowRoot(item).empty()) {
      rgLeads[i] = take(std::string(LastName(item.strPath)));
    } else if (!fOneTree) {
      // The items of a walk come together: one leading name for them all.
      const std::string_view svRoot = std::string_view(item.strPath).substr(0, item.cchRoot);
      if (svRoot != svRootBefore) strRootLead = take(FolderOwnName(svRoot));
      svRootBefore = svRoot;
      rgLeads[i] = strRootLead;
    }
  }
  return rgLeads;
}

std::vector<std::string> MovieFolderPath(const DUMPITEM& item, const std::string& lead) {
  std::vector<std::string> rg;
  if (!lead.empty()) rg.push_back(lead);
  AppendNames(BelowRoot(item), &rg);
  return rg;
}
