// wsprintf's formatting with the 16- and 32-bit rules of the platform.
#include "platform/kernel/wsprintf.h"

#include <cstring>

namespace {

struct OUTBUF {
  char* pch;
  size_t cbMax;  // characters that may be stored, the terminator not counted
  size_t cch;
};

void Put(OUTBUF& out, char ch) {
  if (out.cch < out.cbMax) out.pch[out.cch] = ch;
  ++out.cch;
}

// Puts cch characters at once, as many of them as there is room for.
void PutRun(OUTBUF& out, const char* pch, size_t cch) {
  if (cch && out.cch < out.cbMax)
    std::memcpy(out.pch + out.cch, pch, cch < out.cbMax - out.cch ? cch : out.cbMax - out.cch);
  out.cch += cch;
}

// Puts cch copies of ch (most fields have none around them).
void PutFill(OUTBUF& out, char ch, size_t cch) {
  if (cch && out.cch < out.cbMax)
    std::memset(out.pch + out.cch, ch, cch < out.cbMax - out.cch ? cch : out.cbMax - out.cch);
  out.cch += cch;
}

// Puts a field: blanks (or zeros) before, or blanks after with '-'.
void PutField(OUTBUF& out, const char* pch, size_t cch, int cchWidth, bool fLeft, bool fZero, bool fNeg) {
  size_t cchAll = cch + (fNeg ? 1 : 0);
  size_t cchPad = cchWidth > 0 && static_cast<size_t>(cchWidth) > cchAll ? cchWidth - cchAll : 0;
  if (!fLeft && !fZero) PutFill(out, ' ', cchPad);
  if (fNeg) Put(out, '-');
  if (!fLeft && fZero) PutFill(out, '0', cchPad);
  PutRun(out, pch, cch);
  if (fLeft) PutFill(out, ' ', cchPad);
}

// The digits of v in base 10 or 16, written back from pchEnd; gives their
// count. The base is a constant in each loop, which the compiler turns
// into multiplications and shifts rather than divisions.
size_t Digits(char* pchEnd, uint64_t v, unsigned base, bool fUpper) {
  const char* rgch = fUpper ? "0123456789ABCDEF" : "0123456789abcdef";
  char* pch = pchEnd;
  if (base == 16) {
    do {
      *--pch = rgch[v & 15];
      v >>= 4;
    } while (v);
  } else {
    do {
      *--pch = rgch[v % 10];
      v /= 10;
    } while (v);
  }
  return static_cast<size_t>(pchEnd - pch);
}

}  // namespace

int wvsprintfN(char* pchDest, size_t cbDest, const char* pszFormat, const WSARG* pArgs, size_t cArgs) {
  if (pchDest == nullptr || cbDest == 0) return 0;
  OUTBUF out{pchDest, cbDest - 1, 0};
  size_t iArg = 0;
  auto next = [&]() -> WSARG { return iArg < cArgs ? pArgs[iArg++] : WSARG{0, nullptr}; };

  for (const char* pch = pszFormat ? pszFormat : ""; *pch; ++pch) {
    if (*pch != '%') {
      // The text up to the next conversion, at once.
      const char* pchRun = pch;
      while (pch[1] && pch[1] != '%') ++pch;
      PutRun(out, pchRun, static_cast<size_t>(pch - pchRun) + 1);
      continue;
    }
    const char* pchStart = pch++;
    bool fLeft = false, fZero = false, fLong = false;
    if (*pch == '-') {
      fLeft = true;
      ++pch;
    }
    if (*pch == '0') {
      fZero = true;
      ++pch;
    }
    int cchWidth = 0;
    while (*pch >= '0' && *pch <= '9') {
      if (cchWidth < 1000) cchWidth = cchWidth * 10 + (*pch - '0');
      ++pch;
    }
    if (*pch == 'l') {
      fLong = true;
      ++pch;
    }
    char rgch[24];
    char* pchEnd = rgch + sizeof rgch;
    switch (*pch) {
      case 'i':
      case 'd': {
        const int64_t v = fLong ? static_cast<int32_t>(next().v) : static_cast<int16_t>(next().v);
        const uint64_t mag = v < 0 ? static_cast<uint64_t>(-v) : static_cast<uint64_t>(v);
        const size_t cch = Digits(pchEnd, mag, 10, false);
        PutField(out, pchEnd - cch, cch, cchWidth, fLeft, fZero, v < 0);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        const uint64_t v = fLong ? static_cast<uint32_t>(next().v) : static_cast<uint16_t>(next().v);
        const size_t cch = Digits(pchEnd, v, *pch == 'u' ? 10 : 16, *pch == 'X');
        PutField(out, pchEnd - cch, cch, cchWidth, fLeft, fZero, false);
        break;
      }
      case 'c': {
        const char ch = static_cast<char>(next().v);
        PutField(out, &ch, 1, cchWidth, fLeft, false, false);
        break;
      }
      case 's': {
        const char* psz = next().psz;
        if (psz == nullptr) psz = "";
        PutField(out, psz, std::strlen(psz), cchWidth, fLeft, false, false);
        break;
      }
      case '%': Put(out, '%'); break;
      default:
        // An unknown conversion is shown as it stands.
        for (const char* pchCopy = pchStart; pchCopy <= pch && *pchCopy; ++pchCopy) Put(out, *pchCopy);
        if (*pch == 0) --pch;
        break;
    }
  }
  const size_t cchStored = out.cch < out.cbMax ? out.cch : out.cbMax;
  pchDest[cchStored] = 0;
  return static_cast<int>(cchStored);
}
