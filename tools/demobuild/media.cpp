// Palettes, blend tables, textures, materials, models, actors and text files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/pixelmap_loading.h"
#include "tools/demobuild/demobuild.h"

namespace demobuild {

namespace {
// Where the palette being filled will be saved and under what name; an empty path means none is
// waiting. The colours themselves are in state->palette.
std::string gPalette_path, gPalette_name;
}  // namespace

// Saves the waiting palette. This happens at the next palette command or at the end of the recipe,
// because the ramp lines that fill it come after the line that names it.
bool FlushPalette(tRecipe_state* state) {
    if (gPalette_path.empty()) {
        return true;
    }
    // This pixelmap only borrows the memory of state->palette. The clone has pixels of its own,
    // and is what gets the name and is saved.
    br_pixelmap* pm = BrPixelmapAllocate(BR_PMT_RGBX_888, 1, 256, state->palette.data(), 0);
    br_pixelmap* copy = BrPixelmapClone(pm);
    BrPixelmapFree(pm);
    copy->identifier = BrResStrDup(copy, gPalette_name.c_str());
    std::string path = gPalette_path;
    // Cleared before the save, so a palette that fails to save is not tried again at the end of
    // the recipe.
    gPalette_path.clear();
    return SavePixelmap(state, path, copy);
}

bool Palette(tRecipe_state* state, const std::vector<std::string>& args) {
    if (args.size() != 2) {
        return Fail(state, "palette PATH NAME");
    }
    // The earlier palette must be written before its colours and name are replaced below.
    if (!FlushPalette(state)) {
        return false;
    }
    // Entries that no ramp covers stay 0.
    std::fill(state->palette.begin(), state->palette.end(), 0);
    gPalette_path = args[0];
    gPalette_name = args[1];
    return true;
}

bool Ramp(tRecipe_state* state, const std::vector<std::string>& args) {
    double first, count;
    uint32_t from, to;
    // FIRST + COUNT may reach 256 but not pass it, which keeps the loop inside the palette.
    if (args.size() != 4 || !Number(args[0], &first) || !Number(args[1], &count) || !Colour(args[2], &from) ||
        !Colour(args[3], &to) || first < 0 || count < 1 || first + count > 256) {
        return Fail(state, "ramp FIRST COUNT FROM TO");
    }
    for (int i = 0; i < (int)count; i++) {
        // Dividing by count - 1 makes the last entry TO itself: five entries take 0, 0.25, 0.5,
        // 0.75 and 1. A single entry takes FROM, avoiding a division by zero.
        state->palette[(int)first + i] = Mix(from, to, count > 1 ? i / (count - 1) : 0.0);
    }
    return true;
}

bool Act(tRecipe_state* state, const std::vector<std::string>& args) {
    if (args.size() != 1) {
        return Fail(state, "act PATH");
    }
    std::string bytes;
    // Takes the colours as they stand now, so the command belongs after the ramps it should
    // include.
    for (uint32_t entry : state->palette) {
        bytes += (char)(entry >> 16);
        bytes += (char)(entry >> 8);
        bytes += (char)entry;
    }
    std::ofstream(Output(state, args[0]), std::ios::binary) << bytes;
    return true;
}

bool Blend(tRecipe_state* state, const std::vector<std::string>& args) {
    double percent;
    if (args.size() != 3 || !Number(args[2], &percent) || percent < 0 || percent > 100) {
        return Fail(state, "blend PATH NAME PERCENT");
    }
    br_pixelmap* table = BrPixelmapAllocate(BR_PMT_INDEX_8, 256, 256, nullptr, 0);
    table->identifier = BrResStrDup(table, args[1].c_str());
    for (int a = 0; a < 256; a++) {
        uint8_t* row = static_cast<uint8_t*>(BrPixelmapPixelAddress(table, 0, a));
        for (int b = 0; b < 256; b++) {
            // Row a, column b holds the index nearest to colour b moved PERCENT of the way to
            // colour a: 0 keeps the column's colour, 100 gives the row's. Ramps that come later do
            // not change a table already made.
            row[b] = (uint8_t)Nearest(state->palette, Mix(state->palette[b], state->palette[a], percent / 100.0));
        }
    }
    return SavePixelmap(state, args[0], table);
}

bool Texture(tRecipe_state* state, const std::vector<std::string>& args) {
    double w, h, size;
    uint32_t c1, c2;
    // PatternShare is tried on a single pixel just to learn whether the name is known, as it
    // answers below 0 if not. Only gradient may have a SIZE under 1.
    if (args.size() != 7 || !Number(args[1], &w) || !Number(args[2], &h) || !Number(args[4], &size) ||
        !Colour(args[5], &c1) || !Colour(args[6], &c2) || w < 1 || h < 1 || w > 1024 || h > 1024 ||
        PatternShare(args[3], 0, 0, 1, 1, 1) < 0 || (size < 1 && args[3] != "gradient")) {
        return Fail(state, "texture PATH W H PATTERN SIZE C1 C2");
    }
    int width = (int)w, height = (int)h;
    return WriteRgbTiff(state, args[0], width, height, [&](int x, int y) {
        return Mix(c1, c2, PatternShare(args[3], x, y, width, height, (int)size));
    });
}

// A picture of icons stacked vertically, one of W x H per colour C1, each
// the pattern between its C1 and the shared C2.
bool Icons(tRecipe_state* state, const std::vector<std::string>& args) {
    double w, h, size;
    uint32_t c2;
    std::vector<uint32_t> colours;
    bool ok = args.size() >= 7 && Number(args[1], &w) && Number(args[2], &h) && Number(args[4], &size) &&
              Colour(args[5], &c2) && w >= 1 && h >= 1 && w <= 1024 && h <= 1024 &&
              PatternShare(args[3], 0, 0, 1, 1, 1) >= 0 && (size >= 1 || args[3] == "gradient");
    // Ends at the first bad colour.
    for (size_t i = 6; ok && i < args.size(); i++) {
        uint32_t c1 = 0;
        ok = Colour(args[i], &c1);
        colours.push_back(c1);
    }
    // h is read only if the arguments parsed. The limit is on the whole stack: icons 64 high can
    // be at most 64 in number.
    if (!ok || h * (double)colours.size() > 4096) {
        return Fail(state, "icons PATH W H PATTERN SIZE C2 C1...");
    }
    int width = (int)w, height = (int)h;
    return WriteRgbTiff(state, args[0], width, height * (int)colours.size(), [&](int x, int y) {
        // The row picks the icon and the remainder restarts the pattern in it: with icons 32 high,
        // row 70 is row 6 of icon 2.
        return Mix(colours[y / height], c2, PatternShare(args[3], x, y % height, width, height, (int)size));
    });
}

bool Convert(tRecipe_state* state, const std::vector<std::string>& args) {
    if (args.size() != 1) {
        return Fail(state, "convert FOLDER");
    }
    std::string folder = (state->game / args[0]).string();
    // Two passes over the same folder, 16-bit first and then 8-bit; an error in the first skips
    // the second.
    for (int flags : {(int)kPixelmap_16_bit, 0}) {
        int error = 0;
        if (!ConvertAllTiffsInDir(folder.c_str(), nullptr, flags, &error)) {
            return Fail(state, "conversion error " + std::to_string(error) + " in " + args[0]);
        }
    }
    return true;
}

bool Material(tRecipe_state* state, const std::vector<std::string>& args) {
    uint32_t colour;
    if ((args.size() != 3 && args.size() != 5) || !Colour(args[2], &colour) || (args.size() == 5 && args[3] != "map")) {
        return Fail(state, "material PATH NAME COLOUR [map TEXTURE]");
    }
    br_material* m = BrMaterialAllocate(args[1].c_str());
    m->colour = colour;
    m->ka = 0.2f;
    m->kd = 0.8f;
    m->flags = BR_MATF_LIGHT | BR_MATF_SMOOTH;
    if (args.size() == 5) {
        // Only the name is written: the game finds the map in its registry.
        br_pixelmap* map = BrPixelmapAllocate(BR_PMT_RGB_565, 1, 1, nullptr, 0);
        map->identifier = BrResStrDup(map, args[4].c_str());
        // Attached to the material, the map is freed along with it when FlushFiles frees the
        // material.
        BrResAdd(m, map);
        m->colour_map = map;
    }
    // Held until the end of the recipe, so that all materials naming the same PATH go into one
    // file.
    state->materials[args[0]].push_back(m);
    return true;
}

bool Model(tRecipe_state* state, const std::vector<std::string>& args) {
    double s[3], lift = 0;
    if ((args.size() != 7 && args.size() != 8) || args[2] != "box" || !Number(args[3], &s[0]) ||
        !Number(args[4], &s[1]) || !Number(args[5], &s[2]) || (args.size() == 8 && !Number(args[7], &lift))) {
        return Fail(state, "model PATH NAME box SX SY SZ MATERIAL [LIFT]");
    }
    // A box has six sides of 4 vertices and 2 triangles each, hence 24 and 12.
    br_model* model = BrModelAllocate(args[1].c_str(), 24, 12);
    const double centre[3] = {0, lift, 0};
    AppendBox(model, 0, 0, centre, s, NamedMaterial(model, args[6]));
    // Must come after the box is added, as it works out the model's derived data from the vertices
    // and faces.
    BrModelUpdate(model, BR_MODU_ALL);
    state->models[args[0]].push_back(model);
    return true;
}

bool Actor(tRecipe_state* state, const std::vector<std::string>& args) {
    if (args.size() != 3) {
        return Fail(state, "actor PATH NAME MODEL");
    }
    br_actor* actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    actor->identifier = BrResStrDup(actor, args[1].c_str());
    // An actor file refers to its model by name, so an empty model with the right name is enough.
    br_model* model = BrModelAllocate(args[2].c_str(), 0, 0);
    actor->model = model;
    // The result is kept so that both are freed whether or not the save worked. Freeing the actor
    // does not free its model.
    bool ok = BrActorSave(Output(state, args[0]).c_str(), actor) == 1;
    BrActorFree(actor);
    BrModelFree(model);
    return ok || Fail(state, "cannot write " + args[0]);
}

bool Text(tRecipe_state* state, const std::vector<std::string>& args) {
    if (args.size() < 2) {
        return Fail(state, "text PATH WORDS...");
    }
    std::ofstream out(Output(state, args[0]));
    for (size_t i = 1; i < args.size(); i++) {
        // The recipe line was split at blanks, so the words are joined again by single spaces
        // however they were spaced there.
        out << args[i] << (i + 1 < args.size() ? " " : "\r\n");
    }
    return true;
}

}  // namespace demobuild
