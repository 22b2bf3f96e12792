// Why a file could not be reported: what the integrity check found wrong
// with a corrupt image, and what kept a file from being read.
#pragma once
#include <string>

#include "../movie/movie.h"

// The reason a file image of dwfSize bytes is corrupt: "not a movie" when it
// has no RIFF header with the table of contents at offset 12, otherwise the
// first test of the integrity check that failed and where, as "entry 12 at
// 0xd8: position 0x9000 past the end of the file". Empty exactly when the
// check finds the image sound.
std::string CorruptReason(HPBYTE hpFile, DWORD dwfSize);

// Why the file at strPath (with fFolder, a folder the walk could not read)
// could not be opened or read, from iErrno, the errno that the failure left
// (0 when it set none): *pstrErrno the error's name ("ENOENT", empty when
// the system gave no error) and *pstrError its text ("No such file or
// directory").
void CannotOpenCause(const std::string& strPath, bool fFolder, int iErrno, std::string* pstrErrno,
                     std::string* pstrError);
