// Touching the game's large blocks page by page before a race, so that
// their pages are in memory when the first frames need them.
#ifndef PLATFORM_MEMORY_TOUCH_H
#define PLATFORM_MEMORY_TOUCH_H

#include <cstddef>
#include <cstdint>

// Reads one byte of every page of a block from its 16th page on; returns
// the pages read.
uint32_t TouchMemoryBlock(const void* block, size_t length);
// Touches the memory manager's large blocks page by page (reading only).
void TouchLargeMemoryBlocks();

#endif
