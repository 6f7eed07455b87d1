#include "app/LargeBlocks.h"

#include <cstdlib> // says which C library this is

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void GiveLargeBlocksBack()
{
#if defined(__GLIBC__)
    // A fixed threshold: the allocator would otherwise raise it after the
    // first large block is freed, and keep the next lists in its own heap.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
#endif
}
