// The identifiers of the chunk kinds that the program knows, normalised
// (tolowerCKID) and taken as one 32-bit value each: the one spelling of them
// for the reports, the converters and the reporter.
#pragma once
#include "movie/movie.h"

constexpr DWORD CKID_TOC = MAKECKID('c', 'f', 't', 'c');
constexpr DWORD CKID_VERSION = MAKECKID('v', 'e', 'r', ' ');
constexpr DWORD CKID_MAC_NAME = MAKECKID('m', 'c', 'n', 'm');
constexpr DWORD CKID_CONFIG = MAKECKID('q', 'z', 'c', 'f');
constexpr DWORD CKID_CAST_RECORDS = MAKECKID('q', 'z', 'c', 'r');
constexpr DWORD CKID_SCORE = MAKECKID('q', 'z', 's', 'c');
constexpr DWORD CKID_TIME_CODES = MAKECKID('q', 'z', 't', 'c');
constexpr DWORD CKID_FONT_MAP = MAKECKID('q', 'z', 'f', 'm');
constexpr DWORD CKID_TILES = MAKECKID('q', 'z', 't', 'l');
constexpr DWORD CKID_LABELS = MAKECKID('q', 'z', 'l', 'b');
constexpr DWORD CKID_SCRIPT_COMMANDS = MAKECKID('q', 'z', 'a', 'c');
constexpr DWORD CKID_SOUND = MAKECKID('s', 'n', 'd', ' ');
constexpr DWORD CKID_BITMAP = MAKECKID('d', 'i', 'b', ' ');
constexpr DWORD CKID_PALETTE = MAKECKID('c', 'l', 'u', 't');
constexpr DWORD CKID_STYLED_TEXT = MAKECKID('s', 't', 'x', 't');
constexpr DWORD CKID_PICTURE = MAKECKID('p', 'i', 'c', 't');
constexpr DWORD CKID_SCORE_CAST_MEMBER = MAKECKID('s', 'c', 'q', 'z');
constexpr DWORD CKID_STRING_TABLE = MAKECKID('s', 't', 'r', ' ');
// Not a kind: the end of the identifier table, "xxxx".
constexpr DWORD CKID_TERMINATOR = MAKECKID('x', 'x', 'x', 'x');
