// The demo films: raw screen frames, each a delay and a picture.
#include "tools/demobuild/demobuild.h"

namespace demobuild {

// demofilm PATH W H FRAMES DELAY_MS PATTERN SIZE C1 C2: FRAMES frames of a
// W x H 16-bit (565) picture of the pattern moving one cell a frame, each
// after its 32-bit little-endian delay.
bool DemoFilm(tRecipe_state* state, const std::vector<std::string>& args) {
    double v[4];
    double size = 0;
    uint32_t colours[2];
    if (args.size() != 9 || !Numbers(args, 1, 4, v) || !Number(args[6], &size) ||
        PatternShare(args[5], 0, 0, 1, 1, 1) < 0 || !Colour(args[7], &colours[0]) || !Colour(args[8], &colours[1]) ||
        v[0] < 1 || v[1] < 1 || v[2] < 1) {
        return Fail(state, "demofilm PATH W H FRAMES DELAY_MS PATTERN SIZE C1 C2");
    }
    int w = (int)v[0];
    int h = (int)v[1];
    int frames = (int)v[2];
    uint32_t delay = (uint32_t)v[3];
    int cell = size < 1 ? 1 : (int)size;
    std::vector<uint8_t> bytes;
    bytes.reserve((size_t)frames * (4 + (size_t)w * h * 2));
    for (int frame = 0; frame < frames; frame++) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back((uint8_t)(delay >> shift));
        }
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                uint32_t c = Mix(colours[0], colours[1], PatternShare(args[5], x + frame * cell, y, w, h, cell));
                uint32_t pixel = ((c >> 19) & 0x1F) << 11 | ((c >> 10) & 0x3F) << 5 | ((c >> 3) & 0x1F);
                bytes.push_back((uint8_t)pixel);
                bytes.push_back((uint8_t)(pixel >> 8));
            }
        }
    }
    return WriteBytes(state, args[0], bytes);
}

}  // namespace demobuild
