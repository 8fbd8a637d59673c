// Basic types shared by every part of the kit.
#ifndef KIT_KIT_TYPES_H
#define KIT_KIT_TYPES_H

#include <cstddef>
#include <cstdint>

typedef int8_t br_int8;
typedef uint8_t br_uint8;
typedef int16_t br_int16;
typedef uint16_t br_uint16;
typedef int32_t br_int32;
typedef uint32_t br_uint32;
typedef size_t br_size_t;
typedef int br_boolean;

// Kit error codes (0 is success).
typedef br_uint32 br_error;
enum {
    BRE_OK = 0,
    BRE_FAIL = 0x1001,
    BRE_NO_MEMORY = 0x1002,
    BRE_NOT_FOUND = 0x1003,
    BRE_BAD_ARGUMENT = 0x1004,
    BRE_ALREADY_RUNNING = 0x1005,
    BRE_NOT_RUNNING = 0x1006,
    BRE_FULL = 0x1007,
};

// A rendering token and its value, as held in a material's primitive
// token list (ended by a pair whose token is BRT_NONE).
typedef br_uint32 br_token;
enum {
    BRT_NONE = 0,
    BRT_BLEND_B = 133,    // value: non-zero blends the primitive
    BRT_OPACITY_X = 190,  // value: opacity, 16.16 fixed point out of 256
};
struct br_token_value {
    br_token t;
    br_uint32 v;
};

#endif
