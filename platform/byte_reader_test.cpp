/*
 * Checks the bounded reader against one small fixed block. A table runs single reads, each on a
 * fresh reader, and compares the value, the fault and the final position; the tests after it keep
 * one reader through several calls, because the sticky fault, the zero fill and the text reader
 * show only in a sequence. Sizes and ranges smaller than the block put real bytes just past the
 * end, so a read that strayed would return data and fail the comparison.
 */
#include "platform/byte_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

const uint8_t kBytes[] = {0x01, 0x02, 0x03, 0x04, 0xFE, 0xFF, 0xFF, 0xFF, 'a', 'b', 0, 'c'};

// Each read from a reader over the first `size` bytes: the value it reads,
// whether the fault is set after it, and where the reader stands.
TEST(ByteReader, ReadsAtAndPastTheEnd) {
    struct {
        const char* what;
        // May be less than the block: with 3 the U32 must refuse although a fourth byte exists.
        size_t size;
        std::function<uint32_t(tByte_reader*)> read;
        uint32_t value;
        bool fault;
        // A refused read leaves the position where it was, so the faulting rows expect the offset
        // before the failed call.
        size_t position;
    } cases[] = {
        {"u8", 12, [](tByte_reader* r) { return r->U8(); }, 0x01, false, 1},
        {"u16", 12, [](tByte_reader* r) { return r->U16(); }, 0x0201, false, 2},
        {"u32", 12, [](tByte_reader* r) { return r->U32(); }, 0x04030201, false, 4},
        {"u16 big-endian", 12, [](tByte_reader* r) { return r->U16BE(); }, 0x0102, false, 2},
        {"u32 big-endian", 12, [](tByte_reader* r) { return r->U32BE(); }, 0x01020304, false, 4},
        {"u32 big-endian one byte short", 3, [](tByte_reader* r) { return r->U32BE(); }, 0, true, 0},
        {"u32 ending at the end", 4, [](tByte_reader* r) { return r->U32(); }, 0x04030201, false, 4},
        {"u32 one byte short", 3, [](tByte_reader* r) { return r->U32(); }, 0, true, 0},
        {"u16 one byte short", 1, [](tByte_reader* r) { return r->U16(); }, 0, true, 0},
        {"u8 of nothing", 0, [](tByte_reader* r) { return r->U8(); }, 0, true, 0},
        {"s32 after a skip", 12,
         [](tByte_reader* r) {
             r->Skip(4);
             // The comparison is folded into 1 or 0 because each row returns a uint32_t; the bytes
             // FE FF FF FF read little-endian as 0xFFFFFFFE, which is -2 when signed.
             return (uint32_t)(r->S32() == -2);
         },
         1, false, 8},
        {"skip past the end", 12,
         [](tByte_reader* r) {
             r->Skip(13);
             return 0u;
         },
         0, true, 0},
        {"bytes in place to the end", 12,
         [](tByte_reader* r) {
             r->Skip(8);
             return (uint32_t)(r->Bytes(4) == kBytes + 8);
         },
         1, false, 12},
        {"bytes in place past the end", 12,
         [](tByte_reader* r) {
             r->Skip(8);
             return (uint32_t)(r->Bytes(5) == nullptr);
         },
         1, true, 8},
        {"peek at the end is no fault", 4,
         [](tByte_reader* r) {
             r->Skip(4);
             return (uint32_t)r->Peek();
         },
         0, false, 4},
    };
    for (const auto& c : cases) {
        tByte_reader reader(kBytes, c.size);
        EXPECT_EQ(c.read(&reader), c.value) << c.what;
        EXPECT_EQ(reader.fault, c.fault) << c.what;
        EXPECT_EQ(reader.position, c.position) << c.what;
        // After a fault Left gives 0 even where bytes remain: the rows with size 3 still stand at
        // position 0.
        EXPECT_EQ(reader.Left(), c.fault ? 0 : c.size - c.position) << c.what;
    }
}

// After a read past the end, reads that would fit read zero too.
TEST(ByteReader, TheFaultSticksAndEveryLaterReadIsZero) {
    tByte_reader reader(kBytes, 6);
    EXPECT_EQ(reader.U32(), 0x04030201u);
    EXPECT_EQ(reader.U32(), 0u);
    ASSERT_TRUE(reader.fault);
    EXPECT_EQ(reader.U8(), 0u);
    EXPECT_EQ(reader.U16(), 0u);
    EXPECT_EQ(reader.Peek(), 0u);
    EXPECT_EQ(reader.Bytes(1), nullptr);
    EXPECT_FALSE(reader.Has(1));
    EXPECT_EQ(reader.Left(), 0u);
    EXPECT_TRUE(reader.fault);
}

TEST(ByteReader, CopiesPastTheEndAreZeroFilled) {
    tByte_reader reader(kBytes, 10);
    uint8_t out[4];
    reader.Copy(out, 4);
    EXPECT_EQ(out[3], 0x04);
    // Filled with another value so that the zeros below can only come from Copy. Two bytes are
    // left for the second copy, yet neither is delivered.
    std::memset(out, 0xAA, sizeof out);
    reader.Skip(4);
    reader.Copy(out, 4);  // two bytes left
    EXPECT_TRUE(reader.fault);
    for (uint8_t b : out) EXPECT_EQ(b, 0);
}

// A range of a block reads only inside the range, whatever lies beyond.
TEST(ByteReader, RangesKeepToTheirBytes) {
    tByte_reader inside(kBytes, 4, 8);
    EXPECT_EQ(inside.U32(), 0xFFFFFFFEu);
    EXPECT_EQ(inside.U8(), 0u);
    EXPECT_TRUE(inside.fault);

    // Start beyond end: Left tests for this first, as 4 - 8 in size_t would wrap to a huge count.
    tByte_reader backwards(kBytes, 8, 4);
    EXPECT_EQ(backwards.Left(), 0u);
    EXPECT_EQ(backwards.U8(), 0u);
    EXPECT_TRUE(backwards.fault);

    tByte_reader none(nullptr, 100);
    EXPECT_EQ(none.Left(), 0u);
    EXPECT_EQ(none.U8(), 0u);
    EXPECT_TRUE(none.fault);
}

TEST(ByteReader, TerminatedTexts) {
    tByte_reader reader(kBytes, 8, 12);
    std::string text = "old";
    EXPECT_TRUE(reader.TerminatedText(&text, 1));
    EXPECT_EQ(text, "a");  // cut to the limit, read to the terminator
    EXPECT_EQ(reader.position, 11u);
    // The text is cleared at the start of a call, and what was read stays in it on failure.
    EXPECT_FALSE(reader.TerminatedText(&text, 10));  // "c" has no terminator
    EXPECT_EQ(text, "c");
    EXPECT_TRUE(reader.fault);
    EXPECT_FALSE(reader.TerminatedText(&text, 10));
    EXPECT_EQ(text, "");
}

}  // namespace
