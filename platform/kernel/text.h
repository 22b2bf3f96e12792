// Text of the program and of files: Windows-1252, the platform's character
// set. The one way file text and file names reach a terminal or a report
// for people is VisibleText; JSON output uses Cp1252CodePoint.
#pragma once
#include <string>
#include <string_view>

#include "platform/kernel/types.h"

// The Unicode code point a Windows-1252 byte stands for. The five bytes the
// code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) give the code
// point of the same number.
char32_t Cp1252CodePoint(BYTE b);

// True for code points that must never reach a terminal raw: C0 controls,
// DEL and the C1 controls U+0080 to U+009F.
constexpr bool IsControlCodePoint(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Appends code point c as UTF-8.
void AppendUtf8(std::string& s, char32_t c);

// Windows-1252 text as UTF-8 for a terminal: every control character is
// shown visibly as \xNN (the byte's value) and a backslash as "\\", so the
// output holds no control byte and reads back unambiguously.
std::string VisibleText(std::string_view cp1252);
// The same, appended to s.
void AppendVisibleText(std::string& s, std::string_view cp1252);

// The length of the run of printable ASCII but '"' and '\\' that sv begins
// with: bytes that every form of text here (Windows-1252, UTF-8, visible or
// in JSON) writes as they are, so that a run of them goes in at once.
size_t PlainAsciiRun(std::string_view sv);

// A name from the disk (any bytes, as the shell or a folder gave them) for a
// terminal: read as UTF-8, each valid character that is no control character
// as it is; every byte of a control character and every byte that is no
// part of a valid sequence shown as \xNN, a backslash as "\\".
std::string VisibleDiskName(std::string_view bytes);
// The code points of a name from the disk read as UTF-8; each byte that is
// no part of a valid sequence gives U+FFFD.
std::u32string DiskNameCodePoints(std::string_view bytes);
// True when the bytes are valid UTF-8 throughout, so that their code points
// keep every byte.
bool IsUtf8(std::string_view bytes);

// Names between the disk and the program. DiskToProgramName gives false
// when the UTF-8 name is not valid UTF-8 or holds a character that
// Windows-1252 cannot hold; *pOut then holds the name with each such
// character replaced by '?', for showing only.
bool DiskToProgramName(std::string_view utf8, std::string* pOut);

// A disk name that the program's characters cannot carry plainly is held
// escaped, one escape per byte: "\x" (a small x) and two hex digits of
// either case stand for one byte of the disk name ("\x00" for none: no name
// holds the byte 0), and in such a name each backslash is written "\\", so
// that a backslash there always begins an escape and a real "\x41" in a
// name (shown "\\x41") is never read as a byte. EscapedDiskName writes
// every name that way: each byte of a control character, of a character
// Windows-1252 cannot hold, of no valid UTF-8 sequence, or of one of the
// ASCII characters in svReserved as "\xNN" (small hex digits), each
// backslash as "\\", the rest as its Windows-1252 character.
std::string EscapedDiskName(std::string_view utf8, std::string_view svReserved);
// The disk name of a program name: its escapes read back into the bytes
// they stand for, the other characters as UTF-8.
std::string ProgramToDiskName(std::string_view cp1252);
// Program paths: '/' and each '\' that begins no escape separate folders.
// The offset of the first separator at or after i (i standing at the start
// of a character or an escape), or s.size() when there is none; and the
// offset of the last separator, or std::string_view::npos.
size_t NextPathSeparator(std::string_view s, size_t i);
size_t LastPathSeparator(std::string_view s);

// Windows-1252 upper-casing of one character and of a text in place.
BYTE Cp1252Upper(BYTE b);
