// Standard input: a movie read from it (the operand "-"), and the stream a
// list or JSON Lines are read from.
#pragma once
#include "platform/kernel/kernel.h"

// A handle on the movie standard input holds, which the load then sizes
// and reads as any file. A regular file (standard input redirected from
// one) is read where it is; anything else (a pipe, say) is first read to
// its end into memory of its own, at most 4 GiB - 2 bytes. Gives
// HFILE_ERROR when it cannot be read, with errno EBADF when standard input
// was closed at the start.
HFILE OpenStandardInput();
// Standard input as a stream to read a list or JSON Lines from: its number,
// or -1 with errno EBADF when it was closed at the start (what holds the
// number then is /dev/null, which would read as an empty list).
int StandardInputToRead();
// Records that the program started with standard input closed: its number
// is then held by /dev/null, which holds no movie.
void NoteStandardInputClosed();
