// The labels ("qzlb") and script channel commands ("qzac") of a page in
// full: every entry of the chunk's table, its prefix and its text, where
// the report lines show the first five.
#pragma once
#include <string>

#include "convert/parts.h"

// Appends the table of the chunk's entries; fCommands for "qzac", whose
// prefix is two bytes, else the labels' 16-bit value.
void HtmlAppendEntryTable(std::string* ps, const convert::ChunkView& chunk, bool fCommands);
