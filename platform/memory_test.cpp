/*
 * Tests the allocator twice over: through direct calls, then through the kit once the game's
 * entries are installed in it. Running out of memory is staged by swapping the heap function for
 * one that refuses, or for one that records the sizes it is asked for. Fatal errors are run inside
 * ExitCodeOf, which yields the exit code, or -1 when nothing exited, and the text is then read
 * from the last message box. The heap function, the tolerance flag and the kit's hooks are shared
 * by the whole process, so the fixtures put them back after each test.
 */
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "platform/platform_test_support.h"

namespace {

// Stands in for an exhausted heap, whatever the size.
void* RefuseAll(size_t) { return nullptr; }

// Starts each test with failures fatal and leaves the normal heap behind, even when an assertion
// stops the test early.
class MemoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlatformForTest();
        StopToleratingAllocFailure();
    }
    void TearDown() override {
        MemSetHeapAllocatorForTests(nullptr);
        StopToleratingAllocFailure();
        EndPlatformTest();
    }
};

TEST_F(MemoryTest, ZeroBytesIsNullAndNoError) {
    EXPECT_EQ(MemAllocate(0, kMem_misc), nullptr);
    // Shows that the null came from the size-0 path and not from a failure on its way to a fatal
    // exit.
    EXPECT_EQ(gShutdown_entered, 0);
}

TEST_F(MemoryTest, BlocksAreUsableAndFreed) {
    char* block = static_cast<char*>(MemAllocate(100, kMem_misc_string));
    ASSERT_NE(block, nullptr);
    // Writes to the full length, so a block that is too short can show up under a memory checker.
    std::memset(block, 'a', 100);
    // MemFreeAndClear needs the address of a void pointer, so the char pointer is copied first;
    // only the copy is cleared.
    void* pointer = block;
    MemFreeAndClear(&pointer);
    EXPECT_EQ(pointer, nullptr);
}

// The sizes include 4000000000, which would print as negative if formatted as a signed 32-bit
// number. Class 7 belongs to the kit, and class 100 has no name, so its message starts at the
// slash.
TEST_F(MemoryTest, OutOfMemoryNamesTheClassAndSize) {
    MemSetHeapAllocatorForTests(RefuseAll);
    struct {
        tMemory_class memory_class;
        uint32_t size;
        const char* shown;
    } cases[] = {
        {kMem_explosion_data, 4000000000u, "kMem_explosion_data/4000000000"},
        {kMem_action_replay_buffer, 65536, "kMem_action_replay_buffer/65536"},
        {7, 12, "BR_MEMORY_MODEL/12"},
        {100, 5, "/5"},
    };
    for (const auto& c : cases) {
        // The case before ended in a fatal exit, so the platform is reset for the next one.
        PDResetForTests();
        EXPECT_EQ(ExitCodeOf([&] { MemAllocate(c.size, c.memory_class); }), kExit_fatal_error);
        EXPECT_EQ(HostLastMessageBoxText(), std::string(kFatal_error_caption) +
                                                ": Sorry, but Ruckstorm has run out of memory (" + c.shown + ")\n");
    }
}

TEST_F(MemoryTest, ToleratedFailureReturnsNullSilently) {
    MemSetHeapAllocatorForTests(RefuseAll);
    TolerateAllocFailure();
    EXPECT_FALSE(AllocFailureIsFatal());
    // -1 shows that no exit took place; the null itself is checked inside the lambda.
    EXPECT_EQ(ExitCodeOf([] { EXPECT_EQ(MemAllocate(1000, kMem_misc), nullptr); }), -1);
    StopToleratingAllocFailure();
    EXPECT_TRUE(AllocFailureIsFatal());
}

TEST_F(MemoryTest, FreeingNullIsFatal) {
    EXPECT_EQ(ExitCodeOf([] { MemFree(nullptr); }), kExit_fatal_error);
    EXPECT_EQ(HostLastMessageBoxText(),
              std::string(kFatal_error_caption) +
                  ": Sorry, but Ruckstorm has run out of memory (NULL POINTER BEING FREED)\n");
    // Clears the first fatal exit so that the second call is judged by itself.
    PDResetForTests();
    void* none = nullptr;
    EXPECT_EQ(ExitCodeOf([&] { MemFreeAndClear(&none); }), kExit_fatal_error);
}

// Sizes on both sides of a page boundary pin down the strict comparison. 16 pages give no step,
// one byte more gives one, and 40 pages give the steps 16 to 39, which is 24.
TEST(MemoryPages, OnlyBlocksLongerThan16PagesAreTouched) {
    const uint32_t page = HostPageSize();
    struct {
        uint32_t size;
        uint32_t touched;
    } cases[] = {
        {1, 0}, {16 * page, 0}, {16 * page + 1, 1}, {17 * page, 1}, {17 * page + 1, 2}, {40 * page, 24},
    };
    for (const auto& c : cases) {
        // The fill value must survive, which shows that each touch writes back what it read.
        std::vector<unsigned char> block(c.size, 0x5A);
        EXPECT_EQ(TouchMemoryPages(block.data(), c.size), c.touched) << c.size;
        for (unsigned char byte : block) {
            ASSERT_EQ(byte, 0x5A);
        }
    }
    EXPECT_EQ(TouchMemoryPages(nullptr, 100 * page), 0u);
}

TEST(MemoryClasses, NamesByIdAndLowByte) {
    EXPECT_STREQ(MemoryClassName(1), "BR_MEMORY_SCRATCH");
    EXPECT_STREQ(MemoryClassName(45), "BR_MEMORY_TOKEN_TEMPLATE");
    EXPECT_STREQ(MemoryClassName(46), "");
    EXPECT_STREQ(MemoryClassName(128), "");
    EXPECT_STREQ(MemoryClassName(kBoner_mem_type_remap), "kBoner_mem_type_remap");
    EXPECT_STREQ(MemoryClassName(kMem_Sonk_Windows_95_create_temp_buffer_space_to_reverse_sample),
                 "kMem_Sonk_Windows_95_create_temp_buffer_space_to_reverse_sample");
    EXPECT_STREQ(MemoryClassName(kMem_misc), "kMem_misc");
    EXPECT_STREQ(MemoryClassName(kMem_exception), "kMem_exception");
    EXPECT_STREQ(MemoryClassName(255), "");
    // 0x100 + 253 is 509, whose low byte is 253 again.
    EXPECT_STREQ(MemoryClassName(0x100 + kMem_misc), "kMem_misc");
    int named = 0;
    for (int i = 0; i < 256; i++) {
        named += gMemory_class_names[i][0] != '\0';
    }
    // 45 kit names and 126 game names make 171; a name lost from the table or put in a gap changes
    // the count.
    EXPECT_EQ(named, 45 + 126);
    EXPECT_EQ(MemInquire(kMem_misc), 0u);
    EXPECT_EQ(MemAlign(kMem_misc), 4);
}

}  // namespace

// ---------------------------------------------------------------- the kit's allocator and classes

namespace {

// Sizes asked of CountingHeap, in order; cleared before each kit test.
std::vector<size_t> gHeap_requests;

// Uses std::malloc because MemFree releases the blocks with std::free.
void* CountingHeap(size_t size) {
    gHeap_requests.push_back(size);
    return std::malloc(size);
}

// Saves the kit's allocator and diagnostic handler and restores them afterwards, since the tests
// replace both. The game's classes are removed before and after, so a test starts with ids 129 to
// 254 free.
class MemoryKitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlatformForTest();
        StopToleratingAllocFailure();
        gHeap_requests.clear();
        previous_allocator_ = BrAllocatorGet();
        previous_handler_ = BrDiagHandlerGet();
        RemoveGameClasses();
    }
    void TearDown() override {
        MemSetHeapAllocatorForTests(nullptr);
        StopToleratingAllocFailure();
        BrAllocatorSet(previous_allocator_);
        BrDiagHandlerSet(previous_handler_);
        RemoveGameClasses();
        EndPlatformTest();
    }
    // The game's classes, left registered by whatever ran before.
    static void RemoveGameClasses() {
        // An id that isn't registered is found as null and skipped.
        for (int id = kBoner_mem_type_remap; id <= kMem_exception; id++) {
            if (br_resource_class* record = BrResClassFindId(static_cast<br_uint8>(id))) {
                BrResClassRemove(record);
            }
        }
    }
    const br_allocator* previous_allocator_ = nullptr;
    const br_diaghandler* previous_handler_ = nullptr;
};

TEST_F(MemoryKitTest, KitBlocksComeFromTheGameAllocator) {
    InstallGameAllocator();
    ASSERT_EQ(BrAllocatorGet(), &gGame_allocator);
    EXPECT_STREQ(gGame_allocator.identifier, "Wrenchmoor");
    EXPECT_EQ(BrMemInquire(kMem_misc), 0u);
    EXPECT_EQ(BrMemAlign(BR_MEMORY_PIXELS), 4u);
    MemSetHeapAllocatorForTests(CountingHeap);
    br_pixelmap* pm = BrPixelmapAllocate(BR_PMT_RGB_565, 32, 16, nullptr, 0);
    ASSERT_NE(pm, nullptr);
    // The pixelmap record and its 32 x 16 x 2 bytes of pixels.
    ASSERT_GE(gHeap_requests.size(), 2u);
    // The pixels take 32 * 16 * 2 = 1024 bytes. The test accepts more, as the kit may add to the
    // size it was asked for.
    EXPECT_TRUE(
        std::any_of(gHeap_requests.begin(), gHeap_requests.end(), [](size_t size) { return size >= 32 * 16 * 2; }));
    // Only allocation was replaced, so the pixelmap can be freed after the normal heap is back.
    MemSetHeapAllocatorForTests(nullptr);
    BrPixelmapFree(pm);
}

TEST_F(MemoryKitTest, KitOutOfMemoryIsError94NamingTheKitClass) {
    InstallGameAllocator();
    PDInstallBRenderDiagHandler();
    MemSetHeapAllocatorForTests(RefuseAll);
    EXPECT_EQ(ExitCodeOf([] { BrMemAllocate(100, BR_MEMORY_VERTICES); }), kExit_fatal_error);
    // The comparison stops at the slash, because the size that reaches the allocator may be larger
    // than the 100 bytes asked of the kit.
    const std::string prefix =
        std::string(kFatal_error_caption) + ": Sorry, but Ruckstorm has run out of memory (BR_MEMORY_VERTICES/";
    EXPECT_EQ(std::string(HostLastMessageBoxText()).substr(0, prefix.size()), prefix);
}

TEST_F(MemoryKitTest, AKitSizeBeyondTheAllocatorsReachIsOutOfMemory) {
    InstallGameAllocator();
    PDInstallBRenderDiagHandler();
    MemSetHeapAllocatorForTests(CountingHeap);
    // 5 * 2^30 is 5368709120, above the 32-bit limit. The check below looks for its first digits,
    // 53687, leaving room for what the kit adds.
    const br_size_t huge = static_cast<br_size_t>(5) << 30;
    EXPECT_EQ(ExitCodeOf([&] { BrMemAllocate(huge, kMem_misc); }), kExit_fatal_error);
    // An empty list shows that the request was turned down before the heap was asked; a size cut
    // to 32 bits would have reached it.
    EXPECT_TRUE(gHeap_requests.empty());
    EXPECT_NE(std::string(HostLastMessageBoxText()).find("run out of memory (kMem_misc/53687"), std::string::npos)
        << HostLastMessageBoxText();
}

TEST_F(MemoryKitTest, GameClassesAreRegisteredWithTheirIds) {
    RegisterMemoryClasses();
    for (int i = 0; i < 126; i++) {
        br_resource_class* record = BrResClassFindId(static_cast<br_uint8>(129 + i));
        // The same address, not just equal contents: the kit holds the game's own records.
        ASSERT_EQ(record, &gGame_memory_classes[i]) << i;
        EXPECT_EQ(record->res_class, 129 + i);
        EXPECT_EQ(record->free_cb, nullptr);
        EXPECT_EQ(record->alignment, 0u);
    }
    EXPECT_STREQ(BrMemClassName(kMem_misc), "kMem_misc");
    // 128 and 255 lie just outside the game's range, so a loop that ran one too far at either end
    // would be caught.
    EXPECT_EQ(BrResClassFindId(128), nullptr);
    EXPECT_EQ(BrResClassFindId(255), nullptr);
    // Registering again changes nothing and is no error.
    EXPECT_EQ(ExitCodeOf([] { RegisterMemoryClasses(); }), -1);
}

TEST_F(MemoryKitTest, ARefusedClassIsError94NamingIt) {
    // Takes id 200 before the game can, so registration succeeds for 129 to 199 and stops there.
    // The record is static because the kit keeps a pointer to it.
    static br_resource_class squatter = {0, "squatter", kMem_sound_generator, nullptr, 0};
    ASSERT_EQ(BrResClassAdd(&squatter), &squatter);
    EXPECT_EQ(ExitCodeOf([] { RegisterMemoryClasses(); }), kExit_fatal_error);
    EXPECT_EQ(HostLastMessageBoxText(), std::string(kFatal_error_caption) +
                                            ": Sorry, but Ruckstorm has run out of memory (kMem_sound_generator)\n");
    BrResClassRemove(&squatter);
}

}  // namespace
