// A movie read from standard input, the operand "-".
#pragma once
#include "../platform/kernel.h"

// A handle on the movie standard input holds, which the load then sizes
// and reads as any file. A regular file (standard input redirected from
// one) is read where it is; anything else (a pipe, say) is first read to
// its end into memory of its own, at most 4 GiB - 2 bytes. Gives
// HFILE_ERROR when it cannot be read, with errno EBADF when standard input
// was closed at the start.
HFILE OpenStandardInput();
// Records that the program started with standard input closed: its number
// is then held by /dev/null, which holds no movie.
void NoteStandardInputClosed();
