// The names an extraction gives its files: made of the index, the
// identifier and the chunk name alone, in letters, digits, space, '.', '-'
// and '_', so that no name is a path, a hidden file, ".." or one a file
// system refuses; and the folder of each movie, one of its own.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "movie/movie.h"

struct DUMPITEM;

// The bytes with every character but those kept replaced by '_', blanks
// and dots at the end taken off, and cut to cchMax characters.
std::string SafeNamePart(std::string_view bytes, size_t cchMax);

// The digits the indices of a movie with cChunks chunks are written with:
// 4, or more for a movie with 10,000 chunks or more, so that the names sort
// in the order of the indices.
int IndexDigits(size_t cChunks);

// "0012-snd-Door Slam.wav": the index, the normalised identifier ckid and
// the name of the chunk at hpChunk (for kinds that carry one), then ext.
std::string ChunkFileName(size_t ndx, int cDigits, DWORD ckid, HPBYTE hpChunk, std::string_view ext);

// True for a name that can stand for one folder below the folder of the
// extraction: not empty, no '/', not "." or "..".
bool IsFolderName(std::string_view name);

// The folder of each item below the folder of the extraction, decided for
// all items at once so that no two items share one. A file found in a walk
// keeps its path below the folder walked, led by that folder's own name
// when cWalkedFolders folders were walked; a file named goes by its name
// alone. A leading name that an earlier item, or the tree of the one folder
// walked, has taken gets "~2", or "~3" and so on, the first that is free.
// Gives, by item, the leading name ("" for the one folder walked).
std::vector<std::string> MovieFolderLeads(const std::vector<DUMPITEM>& rgItems, size_t cWalkedFolders);
// The names of the folders below the folder of the extraction that item's
// folder stands in, and its own, for the leading name lead.
std::vector<std::string> MovieFolderPath(const DUMPITEM& item, const std::string& lead);
