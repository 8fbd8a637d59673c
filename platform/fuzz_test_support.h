// A small generator of the tests' own for hostile input, so that the game's
// draws stay as they are.
#ifndef PLATFORM_FUZZ_TEST_SUPPORT_H
#define PLATFORM_FUZZ_TEST_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <vector>

struct tTest_random {
    uint32_t state;
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    uint8_t Byte() { return (uint8_t)Next(); }
    std::vector<uint8_t> Bytes(size_t n) {
        std::vector<uint8_t> b(n);
        for (uint8_t& x : b) x = Byte();
        return b;
    }
};

#endif
