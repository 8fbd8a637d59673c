// Flics and movies.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/flic_writer.h"
#include "platform/smacker_writer.h"
#include "tools/demobuild/demobuild.h"

namespace demobuild {

// ---- flics and movies: a pattern moving one pixel a frame, drawn in
// entries 1..32 of a palette that ramps from C1 to C2

struct tAnimation {
    // Stay 0 until Animation has checked every argument. Flic passes rate on as the flic's speed,
    // Smk as the movie's frame period.
    int width = 0, height = 0, frames = 0, rate = 0;
    // 256 entries, of which 1 to 32 hold the ramp and the rest stay 0.
    std::vector<uint32_t> palette;
    // One picture a frame, width x height palette indexes row by row from the top.
    std::vector<std::vector<uint8_t>> pictures;
};

// Reads W H FRAMES RATE PATTERN SIZE C1 C2 from args[first].
bool Animation(const std::vector<std::string>& args, size_t first, tAnimation* out) {
    double w, h, frames, rate, size;
    uint32_t c1, c2;
    // The count is checked first, so no index below runs past the end of args. On failure out is
    // left untouched.
    if (args.size() != first + 8 || !Number(args[first], &w) || !Number(args[first + 1], &h) ||
        !Number(args[first + 2], &frames) || !Number(args[first + 3], &rate) || !Number(args[first + 5], &size) ||
        !Colour(args[first + 6], &c1) || !Colour(args[first + 7], &c2) || w < 1 || h < 1 || w > 4096 || h > 4096 ||
        frames < 1 || frames > 1000 || rate < 1 || size < 1) {
        return false;
    }
    out->width = (int)w;
    out->height = (int)h;
    out->frames = (int)frames;
    out->rate = (int)rate;
    out->palette.assign(256, 0);
    for (int i = 0; i < 32; i++) {
        // Dividing by 31 puts C1 itself in entry 1 and C2 itself in entry 32.
        out->palette[1 + i] = Mix(c1, c2, i / 31.0);
    }
    for (int k = 0; k < out->frames; k++) {
        std::vector<uint8_t> picture((size_t)out->width * out->height);
        for (int y = 0; y < out->height; y++) {
            for (int x = 0; x < out->width; x++) {
                // Column x of frame k takes what column x + 1 showed in frame k - 1, so the
                // pattern moves left.
                double share = PatternShare(args[first + 4], x + k, y, out->width, out->height, (int)size);
                // The share is rounded to the nearest of the 32 ramp entries: 0 gives 1, 0.5 gives
                // 17 and 1 gives 32.
                picture[(size_t)y * out->width + x] = (uint8_t)(1 + (int)(share * 31 + 0.5));
            }
        }
        out->pictures.push_back(picture);
    }
    return true;
}

bool Flic(tRecipe_state* state, const std::vector<std::string>& args) {
    tAnimation animation;
    if (args.size() < 2 || (args[1] != "fli" && args[1] != "flc") || !Animation(args, 2, &animation)) {
        return Fail(state, "flic PATH fli|flc W H FRAMES SPEED PATTERN SIZE C1 C2");
    }
    tFlic_write_spec spec;
    spec.width = animation.width;
    spec.height = animation.height;
    spec.flc = args[1] == "flc";
    spec.speed = animation.rate;
    for (int k = 0; k < animation.frames; k++) {
        tFlic_write_frame frame{animation.pictures[k]};
        // The first frame has no earlier picture to differ from, so it is stored whole; the later
        // ones are deltas of the kind that suits the format.
        frame.kind = k == 0 ? eFlic_pixels_byte_run : spec.flc ? eFlic_pixels_word_delta : eFlic_pixels_byte_delta;
        if (k == 0) {
            frame.palette = animation.palette;
        }
        spec.frames.push_back(frame);
    }
    return WriteBytes(state, args[0], WriteFlic(spec));
}

bool Smk(tRecipe_state* state, const std::vector<std::string>& args) {
    tAnimation animation;
    // Smacker codes its pictures in 4 x 4 blocks, so both sides must divide by 4.
    if (args.empty() || !Animation(args, 1, &animation) || animation.width % 4 != 0 || animation.height % 4 != 0) {
        return Fail(state, "smk PATH W H FRAMES PERIOD_MS PATTERN SIZE C1 C2 (W and H multiples of 4)");
    }
    std::vector<tSmacker_frame> frames;
    for (int k = 0; k < animation.frames; k++) {
        // Only frame 0 brings the palette; an empty one goes with each later frame.
        frames.push_back(tSmacker_frame{animation.pictures[k], k == 0 ? animation.palette : std::vector<uint32_t>()});
    }
    return WriteBytes(state, args[0], WriteSmackerMovie(animation.width, animation.height, animation.rate, frames));
}

}  // namespace demobuild
