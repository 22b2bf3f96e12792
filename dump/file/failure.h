// Why a file could not be reported: what the integrity check found wrong
// with a corrupt image, and what kept a file from being read.
#pragma once
#include <string>

#include "dump/item/item.h"
#include "movie/movie.h"

// The reason a file image of dwfSize bytes is corrupt: the first test of the
// integrity check that failed and where, as "entry 12 at 0xd8: position
// 0x9000 past the end of the file". The check reads no header bytes but the
// RIFF size field, so neither does the reason. Identifiers in it are the
// file's bytes, left for each writer to show. Empty exactly when the check
// finds the image sound.
std::string CorruptReason(HPBYTE hpFile, DWORD dwfSize);

// Why the file at strPath, an item of kind (a folder that the walk could not
// read, standard input, ...), could not be opened or read, from iErrno, the
// errno that the failure left (0 when it set none): *pstrErrno the error's
// name ("ENOENT", empty when the system gave no error) and *pstrError its
// text ("No such file or directory"; for a folder named without -r "a
// folder (use -r to walk it)", for a closed standard input "standard input
// is closed").
void CannotOpenCause(const std::string& strPath, ITEMKIND kind, int iErrno, std::string* pstrErrno,
                     std::string* pstrError);
