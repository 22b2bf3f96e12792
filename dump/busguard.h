// A file that shrinks while it is mapped: a read of a page of the mapping
// past the file's new end raises SIGBUS. For a guarded mapping the handler
// puts zero pages in place of the faulting page and every page after it and
// marks the mapping, and the read that faulted goes on, reading zeros. No
// code is left half done (as a jump out of the handler would leave a lock
// held or an allocation cut short): the reader of the file learns only
// afterwards, from the mark, that what it read is not the file. A SIGBUS
// outside every guarded mapping goes to the handler there was before, or
// ends the process as it would have.
#pragma once
#include <cstddef>

// Guards the mapping of cb bytes at pv, both multiples of the page size;
// gives the guard, or -1 when every guard is in use.
int GuardMapping(void* pv, size_t cb);
// Whether a page of guard iGuard was read past the end of its file.
bool MappingFaulted(int iGuard);
// Ends guard iGuard, before its mapping goes; no thread may read the
// mapping any more.
void UnguardMapping(int iGuard);
