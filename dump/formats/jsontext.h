// Texts as the content of JSON strings (without the quotes). Every control
// character, C1 included, is written \u00XX, so the output is safe on a
// terminal.
#pragma once
#include <string>
#include <string_view>

// Bytes of the file (report lines, identifiers, texts), decoded as
// Windows-1252.
void JsonAppendCp1252(std::string* ps, std::string_view cp1252);
// A path, decoded as UTF-8, with U+FFFD for bytes that are not.
void JsonAppendDiskName(std::string* ps, std::string_view bytes);
// Bytes as lower-case hexadecimal, two digits each.
void JsonAppendHex(std::string* ps, std::string_view bytes);
// Bytes in base64 (RFC 4648, with padding).
void JsonAppendBase64(std::string* ps, std::string_view bytes);
