// The integer types of the 16-bit platform and the words of a 32-bit value.
#pragma once
#include <cstdint>

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int16_t BOOL;   // a 16-bit truth value
typedef uint16_t UINT;  // 16-bit unsigned, as on the platform
typedef int32_t LONG;
typedef int16_t HFILE;  // 16-bit signed file handle
typedef uint16_t HANDLE;
typedef uint16_t HGLOBAL;
typedef uint16_t HINSTANCE;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

constexpr WORD LOWORD(DWORD dw) { return static_cast<WORD>(dw & 0xFFFF); }
constexpr WORD HIWORD(DWORD dw) { return static_cast<WORD>(dw >> 16); }
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16); }
