// The item store of list boxes: one text arena and blocks of offsets.
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/kernel/text.h"
#include "platform/window/ui.h"

namespace ui {

namespace {

// The sort key of a character: case ignored, and the ASCII letters after
// the punctuation around them, so that "[..]" and "_x" come before "abc" as
// on the platform.
const std::array<BYTE, 256>& SortKeys() {
  static const std::array<BYTE, 256> s_rgb = [] {
    std::array<BYTE, 256> rgb{};
    for (int i = 0; i < 256; ++i) {
      const BYTE up = Cp1252Upper(static_cast<BYTE>(i));
      rgb[i] = up >= 'A' && up <= 'Z' ? static_cast<BYTE>(up + ('a' - 'A')) : up;
    }
    return rgb;
  }();
  return s_rgb;
}

}  // namespace

int CompareItems(std::string_view a, std::string_view b) {
  const auto& rgbKey = SortKeys();
  const size_t cch = std::min(a.size(), b.size());
  for (size_t i = 0; i < cch; ++i) {
    const BYTE ca = rgbKey[static_cast<BYTE>(a[i])];
    const BYTE cb = rgbKey[static_cast<BYTE>(b[i])];
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::string_view ItemList::Text(uint32_t off) const {
  uint32_t cb;
  std::memcpy(&cb, m_arena.data() + off, sizeof cb);
  return std::string_view(m_arena.data() + off + sizeof cb, cb);
}

void ItemList::Invalidate(size_t iBlock) const { m_cValid = std::min(m_cValid, iBlock + 1); }

void ItemList::Locate(size_t i, size_t* piBlock, size_t* piInBlock) const {
  m_starts.resize(m_blocks.size());
  for (size_t b = m_cValid; b < m_blocks.size(); ++b)
    m_starts[b] = b == 0 ? 0 : m_starts[b - 1] + m_blocks[b - 1].size();
  m_cValid = m_blocks.size();
  // The last block whose first index is not past i.
  auto it = std::upper_bound(m_starts.begin(), m_starts.end(), i);
  size_t b = static_cast<size_t>(it - m_starts.begin()) - 1;
  // Empty blocks never stay, so only the end position can fall past a block.
  *piBlock = b;
  *piInBlock = i - m_starts[b];
}

std::string_view ItemList::At(size_t i) const {
  size_t b, k;
  Locate(i, &b, &k);
  return Text(m_blocks[b][k]);
}

bool ItemList::Insert(size_t i, std::string_view s) {
  if (i > m_cItems) i = m_cItems;
  // Offsets are 32 bits: the arena stops short of 4 GB.
  if (s.size() > UINT32_MAX - sizeof(uint32_t) || m_arena.size() > UINT32_MAX - sizeof(uint32_t) - s.size())
    return false;
  const uint32_t cb = static_cast<uint32_t>(s.size());
  const uint32_t off = static_cast<uint32_t>(m_arena.size());
  m_arena.append(reinterpret_cast<const char*>(&cb), sizeof cb);
  m_arena.append(s);
  if (m_blocks.empty()) {
    m_blocks.emplace_back();
    m_cValid = 0;
  }
  size_t b, k;
  Locate(i, &b, &k);
  auto& block = m_blocks[b];
  block.insert(block.begin() + static_cast<ptrdiff_t>(k), off);
  if (block.size() >= kBlockMax) {
    std::vector<uint32_t> upper(block.begin() + kBlockMax / 2, block.end());
    block.resize(kBlockMax / 2);
    m_blocks.insert(m_blocks.begin() + static_cast<ptrdiff_t>(b) + 1, std::move(upper));
  }
  Invalidate(b);
  ++m_cItems;
  return true;
}

void ItemList::Erase(size_t i) {
  if (i >= m_cItems) return;
  size_t b, k;
  Locate(i, &b, &k);
  auto& block = m_blocks[b];
  block.erase(block.begin() + static_cast<ptrdiff_t>(k));
  if (block.empty()) {
    m_blocks.erase(m_blocks.begin() + static_cast<ptrdiff_t>(b));
    m_cValid = std::min(m_cValid, b);
  } else {
    Invalidate(b);
  }
  --m_cItems;
  if (m_cItems == 0) Clear();
}

void ItemList::Clear() {
  m_arena.clear();
  m_arena.shrink_to_fit();
  m_blocks.clear();
  m_starts.clear();
  m_cValid = 0;
  m_cItems = 0;
}

size_t ItemList::UpperBound(std::string_view s) const {
  if (m_cItems == 0) return 0;
  // The first block whose first item is greater than s; the place lies in
  // the block before it.
  auto itBlock = std::upper_bound(
      m_blocks.begin(), m_blocks.end(), s,
      [&](std::string_view v, const std::vector<uint32_t>& block) { return CompareItems(v, Text(block.front())) < 0; });
  if (itBlock == m_blocks.begin()) return 0;
  const size_t b = static_cast<size_t>(itBlock - m_blocks.begin()) - 1;
  const auto& block = m_blocks[b];
  auto it = std::upper_bound(block.begin(), block.end(), s,
                             [&](std::string_view v, uint32_t off) { return CompareItems(v, Text(off)) < 0; });
  size_t bb, k;
  Locate(0, &bb, &k);  // brings the running counts up to date
  return m_starts[b] + static_cast<size_t>(it - block.begin());
}

}  // namespace ui
