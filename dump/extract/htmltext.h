// Text made safe for the pages of --html: every text from a movie or a
// path escaped for element text and attribute values alike, its control
// characters, NUL and bidirectional controls shown as visible names; and
// file names percent-encoded for the links.
#pragma once
#include <string>
#include <string_view>

// Code points, escaped; with fKeepLines, line feeds and tabs stay.
void HtmlAppendCodePoints(std::string* ps, std::u32string_view s, bool fKeepLines = false);
// UTF-8 (a byte that is none reads as U+FFFD), escaped.
void HtmlAppendUtf8(std::string* ps, std::string_view utf8, bool fKeepLines = false);
// Bytes of a movie read as Windows-1252, as the report lines show them, escaped.
void HtmlAppendCp1252(std::string* ps, std::string_view bytes);
// Bytes as a path segment of a link: every byte but letters, digits and
// "-._~" percent-encoded.
void HtmlAppendUrlSegment(std::string* ps, std::string_view bytes);
