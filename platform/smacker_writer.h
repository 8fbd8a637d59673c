// A small writer of Smacker movies (version 2, no sound) for the tests and
// the demo data: every 4 x 4 block is written as one solid colour or as its
// sixteen pixels, and a frame may bring a new palette.
#ifndef PLATFORM_SMACKER_WRITER_H
#define PLATFORM_SMACKER_WRITER_H

#include <cstdint>
#include <utility>
#include <vector>

struct tSmacker_frame {
    tSmacker_frame() = default;
    explicit tSmacker_frame(std::vector<uint8_t> frame_pixels, std::vector<uint32_t> frame_palette = {})
        : pixels(std::move(frame_pixels)), palette(std::move(frame_palette)) {}
    std::vector<uint8_t> pixels;    // width x height palette indices
    std::vector<uint32_t> palette;  // empty, or 256 entries 0x00RRGGBB (the first frame's is needed)
};

// The movie's bytes; empty unless width and height are multiples of 4,
// every frame's pixels fit them and the first frame brings a palette.
std::vector<uint8_t> WriteSmackerMovie(int width, int height, int period_ms, const std::vector<tSmacker_frame>& frames);

// The colour an entry shows as once written (6 bits a component).
uint32_t SmackerShownColour(uint32_t colour);

#endif
