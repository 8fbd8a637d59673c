// A car's small picture, the one the Wrecks and ChangeCar menus show beside
// the six tiles: 64 x 64 pixels of a pattern.
#include "kit/datafile.h"
#include "tools/demobuild/demobuild.h"

namespace demobuild {

namespace {

const int kSmall = 64;

uint16_t To565(uint32_t c) {
    return (uint16_t)(((c >> 19) & 0x1F) << 11 | ((c >> 10) & 0x3F) << 5 | ((c >> 3) & 0x1F));
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// carsmall PATH NAME PATTERN SIZE C1 C2: a .P16 PATH gets the picture added
// to the pictures it already holds; any other PATH is a file of its own.
bool CarSmall(tRecipe_state* state, const std::vector<std::string>& args) {
    double size = 0;
    uint32_t c1 = 0, c2 = 0;
    if (args.size() != 6 || !Number(args[3], &size) || size < 1 || !Colour(args[4], &c1) || !Colour(args[5], &c2) ||
        PatternShare(args[2], 0, 0, kSmall, kSmall, (int)size) < 0) {
        return Fail(state, "carsmall PATH NAME PATTERN SIZE C1 C2");
    }
    br_pixelmap* pm = BrPixelmapAllocate(BR_PMT_RGB_565, kSmall, kSmall, nullptr, 0);
    pm->identifier = BrResStrDup(pm, args[1].c_str());
    for (int y = 0; y < kSmall; y++) {
        uint16_t* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(pm->pixels) + y * pm->row_bytes);
        for (int x = 0; x < kSmall; x++) {
            row[x] = To565(Mix(c1, c2, PatternShare(args[2], x, y, kSmall, kSmall, (int)size)));
        }
    }
    if (!EndsWith(args[0], ".P16")) {
        return SavePixelmap(state, args[0], pm);  // which frees it
    }
    std::string path = Output(state, args[0]);
    br_pixelmap* all[64];
    br_uint32 count = BrPixelmapLoadMany(path.c_str(), all, 63);
    all[count++] = pm;
    bool ok = BrPixelmapSaveMany(path.c_str(), all, count) == count;
    for (br_uint32 i = 0; i < count; i++) {
        BrPixelmapFree(all[i]);
    }
    return ok || Fail(state, "cannot write " + args[0]);
}

}  // namespace demobuild
