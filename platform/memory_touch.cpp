// The memory pre-touch.
#include "platform/memory_touch.h"

#include "host/host.h"
#include "platform/memory.h"

namespace {

enum { kUntouched_pages = 16 };

}  // namespace

uint32_t TouchMemoryBlock(const void* block, size_t length) {
    if (block == nullptr) {
        return 0;
    }
    size_t page = HostPageSize();
    if (page == 0) {
        page = 4096;
    }
    const volatile unsigned char* bytes = static_cast<const volatile unsigned char*>(block);
    uint32_t touched = 0;
    unsigned char sum = 0;
    for (size_t offset = page * kUntouched_pages; offset < length; offset += page) {
        sum = static_cast<unsigned char>(sum + bytes[offset]);
        touched++;
    }
    (void)sum;
    return touched;
}

void TouchLargeMemoryBlocks() {
    // Read only, since a write-back of a page in use elsewhere would race
    // with its user.
    MemForEachLargeBlock([](const void* block, uint32_t size, void*) { TouchMemoryBlock(block, size); }, nullptr);
}
