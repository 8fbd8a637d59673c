// A small flic writer (FLI and FLC, 8 bits per pixel) for the tests and
// the demo data: each frame's pixels in the chunk kind asked for (byte run,
// literal, byte delta, word delta or black) and its palette changes as a
// 256-level or 64-level colour chunk.
#ifndef PLATFORM_FLIC_WRITER_H
#define PLATFORM_FLIC_WRITER_H

#include <cstdint>
#include <utility>
#include <vector>

enum tFlic_pixels_kind {
    eFlic_pixels_none,  // the frame repeats the one before
    eFlic_pixels_byte_run,
    eFlic_pixels_literal,
    eFlic_pixels_byte_delta,
    eFlic_pixels_word_delta,
    eFlic_pixels_black,
};

struct tFlic_write_frame {
    tFlic_write_frame() = default;
    explicit tFlic_write_frame(std::vector<uint8_t> frame_pixels, tFlic_pixels_kind pixels_kind = eFlic_pixels_byte_run)
        : pixels(std::move(frame_pixels)), kind(pixels_kind) {}
    std::vector<uint8_t> pixels;  // width x height, rows top down
    tFlic_pixels_kind kind = eFlic_pixels_byte_run;
    std::vector<uint32_t> palette;  // empty, or 256 entries 0x00RRGGBB
    int colour_levels = 256;        // 256, or 64 (entries kept to 6 bits)
    bool postage_stamp = false;     // adds a stamp chunk the player skips
};

struct tFlic_write_spec {
    int width = 0;
    int height = 0;
    bool flc = false;
    int speed = 5;              // FLI: 1/70 s; FLC: ms
    bool prefix_chunk = false;  // FLC: a prefix chunk before the first frame
    std::vector<tFlic_write_frame> frames;
};

// The file's bytes; empty when a frame's pixels do not match the size.
std::vector<uint8_t> WriteFlic(const tFlic_write_spec& spec);

#endif
