// A colour lookup table as a GIMP palette: one line of decimal red, green
// and blue for each 6-byte entry, each component the high byte of its
// 16 bits, under the chunk's name; the lines are made a part at a time as
// the file is written.
#include "convert/parts.h"

namespace convert {

namespace {
constexpr DWORD CB_ENTRY = 6;
constexpr DWORD OFF_NAME = 12;

// A component of 0 to 255 in decimal, right-aligned in three columns.
void PutComponent(std::vector<uint8_t>& s, unsigned v) {
  char rgch[3] = {' ', ' ', ' '};
  for (int i = 2; i >= 0; --i) {
    rgch[i] = static_cast<char>('0' + v % 10);
    v /= 10;
    if (v == 0) break;
  }
  s.insert(s.end(), rgch, rgch + 3);
}
}  // namespace

DWORD PaletteEntryCount(const ChunkView& chunk) {
  const uint64_t offEntries = chunk.NameEnd();
  return chunk.End() > offEntries ? static_cast<DWORD>((chunk.End() - offEntries) / CB_ENTRY) : 0;
}

void PaletteColour(const ChunkView& chunk, DWORD i, uint8_t rgb[3]) {
  const HPBYTE hpEntry = chunk.hp + (chunk.NameEnd() + CB_ENTRY * i);
  for (DWORD k = 0; k < 3; ++k) rgb[k] = HpByte(hpEntry, 2 * k);  // big-endian: the high byte first
}

Conversion PaletteToGpl(const ChunkView& chunk) {
  std::string text = "GIMP Palette\n";
  // The name, when it lies in the chunk and converts, on one line.
  const BYTE cchName = HpByte(chunk.hp, OFF_NAME);
  std::string name, why;
  if (chunk.Holds(OFF_NAME, 1 + uint64_t{cchName}) &&
      MacRomanToUtf8(HpSpan(chunk.hp + (OFF_NAME + 1), cchName), &name, &why)) {
    for (char& ch : name)
      if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = ' ';
    text += "Name: " + name + "\n";
  }
  text += "Columns: 16\n#\n";
  Conversion conv;
  conv.format = "gpl";
  conv.ext = ".gpl";
  conv.bytes.Append(std::vector<uint8_t>(text.begin(), text.end()));
  // A line for each whole entry, a part at a time as the file is written.
  conv.bytes.AppendMade(chunk.hp + chunk.NameEnd(), CB_ENTRY * PaletteEntryCount(chunk), CB_ENTRY,
                        [](std::span<const uint8_t> in, std::vector<uint8_t>* pOut) {
                          for (size_t at = 0; at + CB_ENTRY <= in.size(); at += CB_ENTRY) {
                            for (size_t k = 0; k < 3; ++k) {
                              PutComponent(*pOut, in[at + 2 * k]);  // big-endian: the high byte first
                              pOut->push_back(k < 2 ? ' ' : '\n');
                            }
                          }
                        });
  return conv;
}

}  // namespace convert
