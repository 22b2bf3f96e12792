// What a terminal sends, turned into inputs: characters (UTF-8, taken as the
// Windows-1252 characters they stand for), control keys, the xterm and
// Linux console key sequences with their modifiers, Alt as an escape in
// front, and mouse reports in the SGR (1006) form and the old one.
#include "platform/window/termkeys.h"

#include <algorithm>

#include "platform/kernel/text.h"

namespace ui {

namespace {

enum STEP { COMPLETE, INCOMPLETE };

constexpr char kEsc = '\033';

WORD KeyOfFinal(char ch) {
  switch (ch) {
    case 'A': return VK_UP;
    case 'B': return VK_DOWN;
    case 'C': return VK_RIGHT;
    case 'D': return VK_LEFT;
    case 'H': return VK_HOME;
    case 'F': return VK_END;
    case 'S': return VK_F4;
    default: return 0;
  }
}

WORD KeyOfTilde(int n) {
  switch (n) {
    case 1:
    case 7: return VK_HOME;
    case 4:
    case 8: return VK_END;
    case 3: return VK_DELETE;
    case 5: return VK_PRIOR;
    case 6: return VK_NEXT;
    case 14: return VK_F4;
    default: return 0;
  }
}

// xterm's modifier parameter: 1 + 1 for Shift + 2 for Alt + 4 for Control.
UINT ModsOf(int n) {
  if (n < 2) return 0;
  const int m = n - 1;
  return ((m & 1) ? KM_SHIFT : 0) | ((m & 2) ? KM_ALT : 0) | ((m & 4) ? KM_CTRL : 0);
}

void Mouse(INPUT* pin, int b, bool fPress, int col, int row) {
  pin->col = col, pin->row = row;
  if (b & 64) {
    // The wheel: presses only, three lines a notch.
    if (fPress) pin->kind = INPUT::WHEEL, pin->nLines = (b & 1) ? 3 : -3;
  } else if ((b & 32) == 0 && (b & 3) == 0) {
    pin->kind = fPress ? INPUT::CLICK : INPUT::RELEASE;
  }
}

// A sequence that starts with ESC [ or ESC O at s[off].
STEP ParseSequence(const std::string& s, size_t off, INPUT* pin, size_t* pcb) {
  const char c1 = s[off + 1];
  size_t i = off + 2;
  if (c1 == '[' && i < s.size() && s[i] == 'M') {
    // The old mouse report: button, column and row, each a byte plus 32.
    if (s.size() < off + 6) return INCOMPLETE;
    const int b = static_cast<unsigned char>(s[off + 3]) - 32;
    const bool fRelease = (b & 3) == 3;
    Mouse(pin, fRelease ? (b & ~3) : b, !fRelease, static_cast<unsigned char>(s[off + 4]) - 33,
          static_cast<unsigned char>(s[off + 5]) - 33);
    *pcb = 6;
    return COMPLETE;
  }
  if (c1 == '[' && i < s.size() && s[i] == '[') {
    // The Linux console's function keys: ESC [ [ A to E.
    if (s.size() < off + 4) return INCOMPLETE;
    if (s[off + 3] == 'D') pin->kind = INPUT::KEY, pin->vk = VK_F4;
    *pcb = 4;
    return COMPLETE;
  }
  const bool fSgr = c1 == '[' && i < s.size() && s[i] == '<';
  if (fSgr) ++i;
  int rgParam[4] = {0, 0, 0, 0};
  int cParam = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      if (cParam < 4) rgParam[cParam] = std::min(rgParam[cParam] * 10 + (c - '0'), 100000);
    } else if (c == ';') {
      ++cParam;
    } else if (c >= 0x40 && c <= 0x7E) {
      break;
    } else if (c < 0x20 || c > 0x7E) {
      *pcb = i - off;  // a broken sequence: what came of it is dropped
      return COMPLETE;
    }
  }
  if (i >= s.size()) return INCOMPLETE;
  const char final = s[i];
  *pcb = i + 1 - off;
  if (fSgr) {
    if (final == 'M' || final == 'm') Mouse(pin, rgParam[0], final == 'M', rgParam[1] - 1, rgParam[2] - 1);
    return COMPLETE;
  }
  if (final == 'Z') {
    pin->kind = INPUT::KEY, pin->vk = VK_TAB, pin->mods = KM_SHIFT;
    return COMPLETE;
  }
  WORD vk = final == '~' ? KeyOfTilde(rgParam[0]) : KeyOfFinal(final);
  if (c1 == 'O' && final == 'S') vk = VK_F4;
  if (vk != 0) {
    pin->kind = INPUT::KEY, pin->vk = vk;
    pin->mods = ModsOf(cParam >= 1 ? rgParam[1] : 0);
  }
  return COMPLETE;
}

// One character or control key at s[off].
STEP ParseChar(const std::string& s, size_t off, INPUT* pin, size_t* pcb) {
  const unsigned char b = static_cast<unsigned char>(s[off]);
  *pcb = 1;
  if (b == '\r' || b == '\n') {
    pin->kind = INPUT::KEY, pin->vk = VK_RETURN;
  } else if (b == '\t') {
    pin->kind = INPUT::KEY, pin->vk = VK_TAB;
  } else if (b == 0x7F || b == 0x08) {
    pin->kind = INPUT::KEY, pin->vk = VK_BACK;
  } else if (b == kEsc) {
    pin->kind = INPUT::KEY, pin->vk = VK_ESCAPE;
  } else if (b < 0x20) {
    if (b >= 1 && b <= 26) pin->kind = INPUT::KEY, pin->vk = static_cast<WORD>('A' + b - 1), pin->mods = KM_CTRL;
  } else if (b < 0x80) {
    pin->kind = INPUT::CHAR, pin->ch = b;
  } else {
    const size_t cb = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
    if (s.size() < off + cb) return INCOMPLETE;
    *pcb = cb;
    // A character that Windows-1252 cannot hold gives nothing.
    std::string out;
    if (DiskToProgramName(s.substr(off, cb), &out) && out.size() == 1)
      pin->kind = INPUT::CHAR, pin->ch = static_cast<BYTE>(out[0]);
  }
  return COMPLETE;
}

}  // namespace

PARSERESULT ParseTerminalInput(std::string& pending, INPUT* pin, bool fFinal) {
  while (!pending.empty()) {
    *pin = INPUT{};
    size_t cb = 1;
    STEP step = COMPLETE;
    if (pending[0] == kEsc && pending.size() == 1) {
      if (!fFinal) return PR_INCOMPLETE;
      pin->kind = INPUT::KEY, pin->vk = VK_ESCAPE;  // a lone escape
    } else if (pending[0] == kEsc && (pending[1] == '[' || pending[1] == 'O')) {
      step = ParseSequence(pending, 0, pin, &cb);
    } else if (pending[0] == kEsc && pending[1] == kEsc && pending.size() >= 3 &&
               (pending[2] == '[' || pending[2] == 'O')) {
      // ESC in front of a key sequence: that key with Alt.
      step = ParseSequence(pending, 1, pin, &cb);
      ++cb;
      pin->mods |= KM_ALT;
    } else if (pending[0] == kEsc && pending[1] == kEsc && pending.size() == 2 && !fFinal) {
      return PR_INCOMPLETE;
    } else if (pending[0] == kEsc && pending[1] != kEsc) {
      // ESC in front of a character: the character with Alt.
      step = ParseChar(pending, 1, pin, &cb);
      ++cb;
      pin->mods |= KM_ALT;
    } else {
      step = ParseChar(pending, 0, pin, &cb);
    }
    if (step == INCOMPLETE) {
      if (!fFinal) return PR_INCOMPLETE;
      pending.clear();  // the rest never came: what there is of it is dropped
      return PR_EMPTY;
    }
    pending.erase(0, std::min(cb, pending.size()));
    if (pin->kind != INPUT::NONE) return PR_INPUT;
  }
  return PR_EMPTY;
}

}  // namespace ui
