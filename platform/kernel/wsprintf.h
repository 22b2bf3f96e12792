// wsprintf: the platform's formatted output into a buffer, with its 16- and
// 32-bit rules. Conversions: %i %x (16 bits), %li %lX %lx %lu (32 bits), %s,
// %c, a width such as %4x or %2i (blanks in front), '-' for left alignment,
// '0' for zero fill, and %%. A 16-bit conversion shows the low 16 bits of the
// value it is given (so a %i of 40000 shows -25536), a 32-bit one the low 32.
//
// The arguments are taken with their types, never through C varargs, so a
// value of any integer width is safe; a missing argument shows as 0 or "".
// The output is always cut to the destination and ended with a 0 byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

struct WSARG {
  int64_t v;        // the integer value (pointers: unused)
  const char* psz;  // the text for %s, or nullptr
};

// Formats into pchDest, which holds cbDest bytes; gives the count of
// characters stored, without the terminator.
int wvsprintfN(char* pchDest, size_t cbDest, const char* pszFormat, const WSARG* pArgs, size_t cArgs);

namespace wsprintf_detail {
template <class T>
WSARG Arg(T v) {
  if constexpr (std::is_pointer_v<T>) {
    return WSARG{0, reinterpret_cast<const char*>(v)};
  } else if constexpr (std::is_enum_v<T>) {
    return WSARG{static_cast<int64_t>(v), nullptr};
  } else {
    static_assert(std::is_integral_v<T>, "wsprintf takes integers and texts");
    return WSARG{static_cast<int64_t>(v), nullptr};
  }
}
}  // namespace wsprintf_detail

// wsprintf(szLine[line], "Chunks in file: %i", iCk): the destination's size is
// taken from its array type, so nothing is written past it.
template <size_t N, class... A>
int wsprintf(char (&szDest)[N], const char* pszFormat, A... a) {
  const WSARG rgArgs[sizeof...(A) + 1] = {wsprintf_detail::Arg(a)..., WSARG{0, nullptr}};
  return wvsprintfN(szDest, N, pszFormat, rgArgs, sizeof...(A));
}
