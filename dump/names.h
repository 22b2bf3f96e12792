// The names an extraction gives its files: made of the index, the
// identifier and the chunk name alone, in letters, digits, space, '.', '-'
// and '_', so that no name is a path, a hidden file, ".." or one a file
// system refuses.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "../movie/movie.h"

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
