/*
 * Exercises the kit's block allocation, resource trees and memory class records through their
 * public calls. Several tests install an allocator of their own with BrAllocatorSet and put the
 * old one back before they end, since the setting is shared by the whole process. Counting, dirty
 * and failing allocators show in turn what the kit asks for, what it clears and what it passes
 * back. Diagnostics are captured where a test needs to know whether the kit reported something.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kit/kit_memory.h"
#include "kit/kit_test_support.h"
#include "kit/model.h"

namespace {

// The allocator callbacks get no context pointer, so the counts live in function statics. They
// outlast a test and must be reset before use.
struct CountingAllocator {
    static int& Allocs() {
        static int n;
        return n;
    }
    static int& Frees() {
        static int n;
        return n;
    }
    static std::vector<int>& Classes() {
        static std::vector<int> c;
        return c;
    }
    static void* Allocate(br_size_t size, br_uint8 c) {
        Allocs()++;
        Classes().push_back(c);
        return std::malloc(size);
    }
    static void Free(void* p) {
        Frees()++;
        std::free(p);
    }
    static br_size_t Inquire(br_uint8) { return 0; }
    // Asks for less than the kit's minimum of 16, which the alignment check on the returned block
    // relies on.
    static br_uint32 Align(br_uint8) { return 4; }
};

TEST(KitMemory, ZeroSizeGivesNullWithoutFault) {
    kit_test::DiagCapture diag;
    EXPECT_EQ(BrMemAllocate(0, BR_MEMORY_SCRATCH), nullptr);
    EXPECT_TRUE(diag.Failures().empty());
}

TEST(KitMemory, InstalledAllocatorServesEveryBlock) {
    static const br_allocator counting = {"counting", CountingAllocator::Allocate, CountingAllocator::Free,
                                          CountingAllocator::Inquire, CountingAllocator::Align};
    CountingAllocator::Allocs() = CountingAllocator::Frees() = 0;
    CountingAllocator::Classes().clear();
    const br_allocator* old = BrAllocatorSet(&counting);
    EXPECT_EQ(BrAllocatorGet(), &counting);
    void* a = BrMemAllocate(100, 200);
    char* s = BrResStrDup(a, "abc");
    void* c = BrMemCalloc(10, 8, BR_MEMORY_VERTICES);
    ASSERT_TRUE(a && s && c);
    // The allocator asked for 4, yet the block is on a 16-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    for (int i = 0; i < 80; i++) EXPECT_EQ(static_cast<char*>(c)[i], 0);
    // One call each for the plain block, the string and the array; the kit makes no further call
    // for its headers.
    EXPECT_EQ(CountingAllocator::Allocs(), 3);
    EXPECT_EQ(CountingAllocator::Classes()[0], 200);
    EXPECT_EQ(CountingAllocator::Classes()[1], BR_MEMORY_STRING);
    BrMemFree(a);  // frees the string with it
    BrMemFree(c);
    // Two calls free three blocks, because the string is a child of the first.
    EXPECT_EQ(CountingAllocator::Frees(), 3);
    EXPECT_EQ(BrMemInquire(3), 0u);
    EXPECT_EQ(BrMemAlign(3), 4u);
    EXPECT_EQ(BrAllocatorSet(old), &counting);
}

// The game's allocator hands out heap blocks as they come; every kit
// allocation call still gives a cleared block.
TEST(KitMemory, EveryAllocationCallClearsTheBlock) {
    // Fills each block with 0xAB, so a byte the kit failed to clear shows up as nonzero even when
    // malloc happens to return zeroed memory.
    struct Dirty {
        static void* Allocate(br_size_t size, br_uint8) {
            void* p = std::malloc(size);
            if (p) std::memset(p, 0xAB, size);
            return p;
        }
    };
    static const br_allocator dirty = {"dirty", Dirty::Allocate, std::free, nullptr, nullptr};
    const br_allocator* old = BrAllocatorSet(&dirty);
    const size_t size = 300;
    // The array is 3 times 100 bytes, so all the blocks hold the 300 bytes the loop reads.
    void* blocks[3] = {BrMemAllocate(size, 200), BrMemCalloc(3, size / 3, 201), nullptr};
    blocks[2] = BrResAllocate(blocks[0], size, BR_MEMORY_SCRATCH);
    for (void* b : blocks) {
        ASSERT_NE(b, nullptr);
        const unsigned char* bytes = static_cast<const unsigned char*>(b);
        size_t nonzero = 0;
        for (size_t i = 0; i < size; i++) nonzero += bytes[i] != 0;
        EXPECT_EQ(nonzero, 0u);
    }
    // Also frees blocks[2], its child; freeing that one separately afterwards would raise a
    // warning.
    BrMemFree(blocks[0]);
    BrMemFree(blocks[1]);
    BrAllocatorSet(old);
}

TEST(KitMemory, ResourceTreeFreesChildrenAndMoves) {
    br_uint32 before = BrMemBlockCount();
    void* root = BrResAllocate(nullptr, 32, BR_MEMORY_MODEL);
    void* a = BrResAllocate(root, 16, BR_MEMORY_VERTICES);
    void* b = BrResAllocate(a, 16, BR_MEMORY_FACES);
    void* other = BrResAllocate(nullptr, 8, BR_MEMORY_SCRATCH);
    EXPECT_EQ(BrResParent(b), a);
    // Counts direct children only: b hangs below a and is left out.
    EXPECT_EQ(BrResChildCount(root), 1u);
    EXPECT_EQ(BrResClass(b), BR_MEMORY_FACES);
    EXPECT_EQ(BrResSize(a), 16u);
    // A block cannot become its own descendant.
    EXPECT_EQ(BrResAdd(b, root), nullptr);
    EXPECT_EQ(BrResAdd(other, a), a);
    EXPECT_EQ(BrResParent(a), other);
    // a moved to other and took b along, so only root itself goes here.
    BrResFree(root);
    EXPECT_TRUE(BrResIsBlock(a));
    EXPECT_TRUE(BrResIsBlock(b));
    BrResFree(other);
    EXPECT_FALSE(BrResIsBlock(a));
    EXPECT_FALSE(BrResIsBlock(b));
    EXPECT_EQ(BrMemBlockCount(), before);
}

TEST(KitMemory, FreeingUnknownPointersIsRefused) {
    kit_test::DiagCapture diag;
    int local = 0;
    BrMemFree(nullptr);
    EXPECT_TRUE(diag.Warnings().empty());
    // The address of a local variable is not in the live set, so it draws a warning and is not
    // passed to the allocator.
    BrMemFree(&local);
    EXPECT_EQ(diag.Warnings().size(), 1u);
    void* p = BrMemAllocate(10, BR_MEMORY_SCRATCH);
    BrMemFree(p);
    BrMemFree(p);  // twice: refused, not a heap fault
    EXPECT_EQ(diag.Warnings().size(), 2u);
}

TEST(KitMemory, ClassesRegisterOnceAndNameMessages) {
    static int freed;
    // The callback adds the class id, so 201 at the end means exactly one call with the right
    // class; two calls would give 402.
    freed = 0;
    static br_resource_class game_class = {0, "kMem_test_class", 201, [](void*, br_uint8 c, br_size_t) { freed += c; },
                                           0};
    static br_resource_class clash = {0, nullptr, 201, nullptr, 0};
    static br_resource_class zero = {0, nullptr, 0, nullptr, 0};
    static br_resource_class kits = {0, nullptr, BR_MEMORY_PIXELS, nullptr, 0};
    ASSERT_EQ(BrResClassAdd(&game_class), &game_class);
    EXPECT_EQ(BrResClassAdd(&clash), nullptr);
    EXPECT_EQ(BrResClassAdd(&zero), nullptr);
    EXPECT_EQ(BrResClassAdd(&kits), nullptr);
    EXPECT_EQ(BrResClassFindId(201), &game_class);
    // The upper-case pattern finds the mixed-case name, so matching ignores case, and the star
    // stands for the rest.
    EXPECT_EQ(BrResClassFind("KMEM_TEST_*"), &game_class);
    EXPECT_STREQ(BrMemClassName(201), "kMem_test_class");
    EXPECT_STREQ(BrMemClassName(BR_MEMORY_PIXELS), "BR_MEMORY_PIXELS");
    EXPECT_STREQ(BrMemClassName(BR_MEMORY_TOKEN_TEMPLATE), "BR_MEMORY_TOKEN_TEMPLATE");
    // Neither registered nor one of the kit's ids, so the name is empty rather than null.
    EXPECT_STREQ(BrMemClassName(250), "");
    void* p = BrMemAllocate(8, 201);
    BrMemFree(p);
    EXPECT_EQ(freed, 201);
    // The record leaves the table only after its block is freed, as the callback is looked up at
    // that moment.
    EXPECT_EQ(BrResClassRemove(&game_class), &game_class);
    EXPECT_EQ(BrResClassFindId(201), nullptr);
}

TEST(KitMemory, FailedAllocationIsNullAndLeftToTheAllocator) {
    // The installed allocator decides about its failures (the game's may
    // tolerate them): the kit passes null back and reports nothing itself.
    static const br_allocator failing = {"failing", [](br_size_t, br_uint8) -> void* { return nullptr; }, [](void*) {},
                                         nullptr, nullptr};
    kit_test::DiagCapture diag;
    const br_allocator* old = BrAllocatorSet(&failing);
    EXPECT_EQ(BrMemAllocate(64, BR_MEMORY_PIXELS), nullptr);
    EXPECT_EQ(BrResAllocate(nullptr, 64, BR_MEMORY_PIXELS), nullptr);
    // A call built on top of the allocation has to pass the null on as well.
    EXPECT_EQ(BrModelAllocate("m", 3, 1), nullptr);
    BrAllocatorSet(old);
    EXPECT_TRUE(diag.Failures().empty());
    // A count that overflows is refused before any allocation, with a report.
    EXPECT_EQ(BrMemCalloc(SIZE_MAX / 2, 4, BR_MEMORY_SCRATCH), nullptr);
    ASSERT_EQ(diag.Failures().size(), 1u);
    EXPECT_NE(diag.Failures()[0].find("BR_MEMORY_SCRATCH"), std::string::npos);
}

}  // namespace
