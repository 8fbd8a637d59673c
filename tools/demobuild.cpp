// demobuild: makes the binary files of the demo game folder from the
// readable recipes in demo/recipes (every *.recipe file, in name order).
//   demobuild RECIPE_FOLDER GAME_FOLDER
//
// A recipe is one command a line ('#' starts a comment), paths relative to
// the game folder, colours hex RRGGBB:
//   palette PATH NAME                 a 256-entry palette; the ramp lines after it fill it
//   ramp FIRST COUNT FROM TO          entries FIRST.. blending FROM to TO
//   act PATH                          the last palette as 768 bytes of red, green, blue
//   blend PATH NAME PERCENT           a 256 x 256 blend table over the last palette
//   texture PATH W H PATTERN SIZE C1 C2   a true-colour TIFF (checker, bricks, stripes,
//                                     gradient, rings, frame: a border SIZE wide; SIZE the pattern's cell)
//   icons PATH W H PATTERN SIZE C2 C1...   W x H icons stacked in one TIFF, one per C1
//   convert FOLDER                    the folder's TIFFs converted to PIX16 and PIX8
//   material PATH NAME COLOUR [map TEXTURE]      added to the material file PATH
//   model PATH NAME box SX SY SZ MATERIAL         added to the model file PATH
//   actor PATH NAME MODEL             an actor file of one model actor
//   text PATH WORDS...                a one-line text file
//   font FOLDER SIZE GAP HEIGHT COLOUR   a polygon font folder: FONT.TXT, PIX16\BLANK.PIX
//                                     and one SIZE x SIZE glyph picture per character
//   fnt PATH SCALE                    a .FNT bitmap font of the same letters
// The letters of both are the block letters of kBlock_letters below.
// A track circuit (a closed loop of legs from (0, 0, 0) heading -z; right
// turns positive):
//   circuit MODELS ACTOR TRACK CELLS WIDTH KERB WALL MARGIN   starts a circuit
//   straight LENGTH HILL              a straight; HILL > 0 a hump with a jump off its crest
//   bend RADIUS DEGREES BANK          a bend, the outside raised by BANK degrees
//   loose X Z NUMBER                  a loose cone, non-car object NUMBER
//   endcircuit                        writes the pieces, one per grid cell, and the actor tree
//   circuitmap PATH W H SCALE OX OY GROUND ROAD KERB WALL
//                                     the last circuit seen from above as a W x H true-colour
//                                     map picture: world (x, z) at pixel (SCALE x + OX, SCALE z + OY)
//   accessory PATH NAME MODEL X Y Z   an accessories actor file: one model actor placed at X Y Z
//   carbody PATH NAME W H L CABIN_L CABIN_H MATERIAL CABIN_MATERIAL   a car body model
//   wheel PATH NAME RADIUS WIDTH MATERIAL                              a wheel model
//   caractor PATH ROOT BODY HALF_TRACK WHEEL_Y FRONT REAR              a car's actor tree
//   flic PATH fli|flc W H FRAMES SPEED PATTERN SIZE C1 C2
//                                     an animation of the pattern moving one pixel a frame
//                                     (fli: byte deltas, flc: word deltas) in a ramp from C1 to C2
//   smk PATH W H FRAMES PERIOD_MS PATTERN SIZE C1 C2   a Smacker movie of the same kind
// The letters of both are the block letters of kBlock_letters below.
// New kinds of data add a command to kCommands.
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_main.h"
#include "kit/kit.h"
#include "platform/flic_writer.h"
#include "platform/pixelmap_loading.h"
#include "platform/smacker_writer.h"
#include "platform/utility.h"

namespace {

namespace fs = std::filesystem;

struct tRecipe_state {
    fs::path game;
    std::vector<uint32_t> palette = std::vector<uint32_t>(256, 0);
    std::map<std::string, std::vector<br_material*>> materials;  // by file
    std::map<std::string, std::vector<br_model*>> models;
    std::string where;  // file and line, for messages
};

typedef bool tCommand_fn(tRecipe_state* state, const std::vector<std::string>& args);

bool Fail(tRecipe_state* state, const std::string& message) {
    std::fprintf(stderr, "demobuild: %s: %s\n", state->where.c_str(), message.c_str());
    return false;
}

bool Colour(const std::string& text, uint32_t* out) {
    char* end = nullptr;
    unsigned long value = std::strtoul(text.c_str(), &end, 16);
    if (text.size() != 6 || *end != 0) {
        return false;
    }
    *out = (uint32_t)value;
    return true;
}

bool Number(const std::string& text, double* out) {
    char* end = nullptr;
    *out = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == 0;
}

// The output path of a recipe path, its folders made.
std::string Output(tRecipe_state* state, const std::string& relative) {
    fs::path path = state->game / relative;
    fs::create_directories(path.parent_path());
    return path.string();
}

uint32_t Mix(uint32_t a, uint32_t b, double t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= (uint32_t)(ca + (cb - ca) * t + 0.5) << shift;
    }
    return out;
}

int Nearest(const std::vector<uint32_t>& palette, uint32_t colour) {
    int best = 0, best_distance = 1 << 30;
    for (int i = 0; i < 256; i++) {
        int d = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            int c = (int)((palette[i] >> shift) & 0xFF) - (int)((colour >> shift) & 0xFF);
            d += c * c;
        }
        if (d < best_distance) {
            best_distance = d;
            best = i;
        }
    }
    return best;
}

bool SavePixelmap(tRecipe_state* state, const std::string& path, br_pixelmap* pm) {
    bool ok = BrPixelmapSave(Output(state, path).c_str(), pm) == 1;
    BrPixelmapFree(pm);
    return ok || Fail(state, "cannot write " + path);
}

// ---- commands

std::string gPalette_path, gPalette_name;

bool FlushPalette(tRecipe_state* state) {
    if (gPalette_path.empty()) {
        return true;
    }
    br_pixelmap* pm = BrPixelmapAllocate(BR_PMT_RGBX_888, 1, 256, state->palette.data(), 0);
    br_pixelmap* copy = BrPixelmapClone(pm);
    BrPixelmapFree(pm);
    copy->identifier = BrResStrDup(copy, gPalette_name.c_str());
    std::string path = gPalette_path;
    gPalette_path.clear();
    return SavePixelmap(state, path, copy);
}

bool Palette(tRecipe_state* state, const std::vector<std::string>& args) {
    if (args.size() != 2) {
        return Fail(state, "palette PATH NAME");
    }
    if (!FlushPalette(state)) {
        return false;
    }
    std::fill(state->palette.begin(), state->palette.end(), 0);
    gPalette_path = args[0];
    gPalette_name = args[1];
    return true;
}

bool Ramp(tRecipe_state* state, const std::vector<std::string>& args) {
    double first, count;
    uint32_t from, to;
    if (args.size() != 4 || !Number(args[0], &first) || !Number(args[1], &count) || !Colour(args[2], &from) ||
        !Colour(args[3], &to) || first < 0 || count < 1 || first + count > 256) {
        return Fail(state, "ramp FIRST COUNT FROM TO");
    }
    for (int i = 0; i < (int)count; i++) {
        state->palette[(int)first + i] = Mix(from, to, count > 1 ? i / (count - 1) : 0.0);
    }
    return true;
}

bool Act(tRecipe_state* state, const std::vector<std::string>& args) {
    if (args.size() != 1) {
        return Fail(state, "act PATH");
    }
    std::string bytes;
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
            row[b] = (uint8_t)Nearest(state->palette, Mix(state->palette[b], state->palette[a], percent / 100.0));
        }
    }
    return SavePixelmap(state, args[0], table);
}

// The colour of a pattern at (x, y): the share of c2 from 0 to 1.
double PatternShare(const std::string& pattern, int x, int y, int w, int h, int size) {
    if (pattern == "checker") {
        return ((x / size) + (y / size)) % 2;
    }
    if (pattern == "stripes") {
        return ((x + y) / size) % 2;
    }
    if (pattern == "bricks") {
        int row = y / size;
        int offset = (row % 2) * size;
        bool mortar = y % size == 0 || (x + offset) % (2 * size) == 0;
        return mortar ? 1.0 : 0.0;
    }
    if (pattern == "gradient") {
        return h > 1 ? (double)y / (h - 1) : 0.0;
    }
    if (pattern == "frame") {
        bool edge = x < size || y < size || x >= w - size || y >= h - size;
        return edge ? 0.0 : 1.0;
    }
    if (pattern == "rings") {
        int dx = x - w / 2, dy = y - h / 2;
        int r = 0;
        while ((r + 1) * (r + 1) <= dx * dx + dy * dy) {
            r++;
        }
        return (r / size) % 2;
    }
    return -1.0;
}

// Writes a true-colour TIFF whose pixel (x, y) is colour_at(x, y).
template <typename Colour_at>
bool WriteRgbTiff(tRecipe_state* state, const std::string& path, int width, int height, Colour_at colour_at) {
    TIFF* tiff = TIFFOpen(Output(state, path).c_str(), "w");
    if (tiff == nullptr) {
        return Fail(state, "cannot write " + path);
    }
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, (uint32_t)width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, (uint32_t)height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, (uint16_t)3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, (uint16_t)8);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, (uint32_t)height);
    std::vector<uint8_t> row((size_t)width * 3);
    bool ok = true;
    for (int y = 0; y < height && ok; y++) {
        for (int x = 0; x < width; x++) {
            uint32_t c = colour_at(x, y);
            row[3 * x] = (uint8_t)(c >> 16);
            row[3 * x + 1] = (uint8_t)(c >> 8);
            row[3 * x + 2] = (uint8_t)c;
        }
        ok = TIFFWriteScanline(tiff, row.data(), (uint32_t)y, 0) >= 0;
    }
    TIFFClose(tiff);
    return ok || Fail(state, "cannot write " + path);
}

bool Texture(tRecipe_state* state, const std::vector<std::string>& args) {
    double w, h, size;
    uint32_t c1, c2;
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
    for (size_t i = 6; ok && i < args.size(); i++) {
        uint32_t c1 = 0;
        ok = Colour(args[i], &c1);
        colours.push_back(c1);
    }
    if (!ok || h * (double)colours.size() > 4096) {
        return Fail(state, "icons PATH W H PATTERN SIZE C2 C1...");
    }
    int width = (int)w, height = (int)h;
    return WriteRgbTiff(state, args[0], width, height * (int)colours.size(), [&](int x, int y) {
        return Mix(colours[y / height], c2, PatternShare(args[3], x, y % height, width, height, (int)size));
    });
}

bool Convert(tRecipe_state* state, const std::vector<std::string>& args) {
    if (args.size() != 1) {
        return Fail(state, "convert FOLDER");
    }
    std::string folder = (state->game / args[0]).string();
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
        BrResAdd(m, map);
        m->colour_map = map;
    }
    state->materials[args[0]].push_back(m);
    return true;
}

// Adds a box of the given size about centre to a model, from vertex v0 and
// face f0: each side four corners of its own (for the mapping), two faces.
void AppendBox(br_model* model, int v0, int f0, const double centre[3], const double s[3], br_material* material) {
    for (int side = 0; side < 6; side++) {
        int axis = side / 2;
        float sign = side % 2 ? 1.0f : -1.0f;
        int u_axis = (axis + 1) % 3, v_axis = (axis + 2) % 3;
        for (int k = 0; k < 4; k++) {
            br_vertex* v = &model->vertices[v0 + side * 4 + k];
            float u = (k == 1 || k == 2) ? 1.0f : -1.0f;
            float w = (k >= 2) ? 1.0f : -1.0f;
            v->p.v[axis] = (float)centre[axis] + sign * (float)s[axis] / 2;
            v->p.v[u_axis] = (float)centre[u_axis] + u * (float)s[u_axis] / 2;
            v->p.v[v_axis] = (float)centre[v_axis] + w * (float)s[v_axis] / 2;
            v->map.v[0] = (u + 1) / 2;
            v->map.v[1] = (w + 1) / 2;
            v->red = v->green = v->blue = 255;
        }
        int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int f = 0; f < 2; f++) {
            br_face* face = &model->faces[f0 + side * 2 + f];
            for (int k = 0; k < 3; k++) {
                int corner = sign > 0 ? order[f][k] : order[f][2 - k];
                face->vertices[k] = (br_uint16)(v0 + side * 4 + corner);
            }
            face->material = material;
            face->smoothing = 1;
        }
    }
}

// A material reference by name, owned by the model.
br_material* NamedMaterial(br_model* model, const std::string& name) {
    br_material* material = BrMaterialAllocate(name.c_str());
    BrResAdd(model, material);
    return material;
}

bool Model(tRecipe_state* state, const std::vector<std::string>& args) {
    double s[3];
    if (args.size() != 7 || args[2] != "box" || !Number(args[3], &s[0]) || !Number(args[4], &s[1]) ||
        !Number(args[5], &s[2])) {
        return Fail(state, "model PATH NAME box SX SY SZ MATERIAL");
    }
    br_model* model = BrModelAllocate(args[1].c_str(), 24, 12);
    const double centre[3] = {0, 0, 0};
    AppendBox(model, 0, 0, centre, s, NamedMaterial(model, args[6]));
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
    br_model* model = BrModelAllocate(args[2].c_str(), 0, 0);
    actor->model = model;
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
        out << args[i] << (i + 1 < args.size() ? " " : "\r\n");
    }
    return true;
}

// ---- fonts: our own 5 x 7 block letters for the characters 33 to 95
// (space has no glyph: it prints as the missing-character gap).
enum { kLetter_width = 5, kLetter_height = 7, kFirst_letter = 33, kLetter_count = 63 };

const char* const kBlock_letters[kLetter_count][kLetter_height] = {
    {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."},  // !
    {".#.#.", ".#.#.", ".....", ".....", ".....", ".....", "....."},  // "
    {".#.#.", "#####", ".#.#.", ".#.#.", ".#.#.", "#####", ".#.#."},  // #
    {"..#..", "#####", "#.#..", "#####", "..#.#", "#####", "..#.."},  // $
    {"##..#", "##..#", "...#.", "..#..", ".#...", "#..##", "#..##"},  // %
    {".##..", "#..#.", ".##..", "#.#..", "#..##", "#..#.", ".##.#"},  // &
    {"..#..", "..#..", ".....", ".....", ".....", ".....", "....."},  // '
    {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."},  // (
    {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."},  // )
    {".....", "#.#.#", ".###.", "#####", ".###.", "#.#.#", "....."},  // *
    {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."},  // +
    {".....", ".....", ".....", ".....", "..##.", "..#..", ".#..."},  // ,
    {".....", ".....", ".....", "#####", ".....", ".....", "....."},  // -
    {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."},  // .
    {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."},  // /
    {"#####", "#...#", "#..##", "#.#.#", "##..#", "#...#", "#####"},  // 0
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},  // 1
    {"#####", "....#", "....#", "#####", "#....", "#....", "#####"},  // 2
    {"#####", "....#", "....#", ".####", "....#", "....#", "#####"},  // 3
    {"#...#", "#...#", "#...#", "#####", "....#", "....#", "....#"},  // 4
    {"#####", "#....", "#....", "#####", "....#", "....#", "#####"},  // 5
    {"#####", "#....", "#....", "#####", "#...#", "#...#", "#####"},  // 6
    {"#####", "....#", "...#.", "..#..", "..#..", "..#..", "..#.."},  // 7
    {"#####", "#...#", "#...#", "#####", "#...#", "#...#", "#####"},  // 8
    {"#####", "#...#", "#...#", "#####", "....#", "....#", "#####"},  // 9
    {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."},  // :
    {".....", ".##..", ".##..", ".....", ".##..", ".#...", "#...."},  // ;
    {"...#.", "..#..", ".#...", "#....", ".#...", "..#..", "...#."},  // <
    {".....", ".....", "#####", ".....", "#####", ".....", "....."},  // =
    {".#...", "..#..", "...#.", "....#", "...#.", "..#..", ".#..."},  // >
    {"#####", "....#", "....#", "..###", "..#..", ".....", "..#.."},  // ?
    {"#####", "#...#", "#.###", "#.#.#", "#.###", "#....", "#####"},  // @
    {"#####", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},  // A
    {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."},  // B
    {"#####", "#....", "#....", "#....", "#....", "#....", "#####"},  // C
    {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."},  // D
    {"#####", "#....", "#....", "####.", "#....", "#....", "#####"},  // E
    {"#####", "#....", "#....", "####.", "#....", "#....", "#...."},  // F
    {"#####", "#....", "#....", "#.###", "#...#", "#...#", "#####"},  // G
    {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},  // H
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"},  // I
    {"....#", "....#", "....#", "....#", "#...#", "#...#", "#####"},  // J
    {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"},  // K
    {"#....", "#....", "#....", "#....", "#....", "#....", "#####"},  // L
    {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"},  // M
    {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"},  // N
    {"#####", "#...#", "#...#", "#...#", "#...#", "#...#", "#####"},  // O
    {"#####", "#...#", "#...#", "#####", "#....", "#....", "#...."},  // P
    {"#####", "#...#", "#...#", "#...#", "#.#.#", "#..#.", "##.##"},  // Q
    {"#####", "#...#", "#...#", "#####", "#.#..", "#..#.", "#...#"},  // R
    {"#####", "#....", "#....", "#####", "....#", "....#", "#####"},  // S
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."},  // T
    {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", "#####"},  // U
    {"#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."},  // V
    {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"},  // W
    {"#...#", ".#.#.", ".#.#.", "..#..", ".#.#.", ".#.#.", "#...#"},  // X
    {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."},  // Y
    {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"},  // Z
    {".###.", ".#...", ".#...", ".#...", ".#...", ".#...", ".###."},  // [
    {"#....", "#....", ".#...", "..#..", "...#.", "....#", "....#"},  // backslash
    {".###.", "...#.", "...#.", "...#.", "...#.", "...#.", ".###."},  // ]
    {"..#..", ".#.#.", "#...#", ".....", ".....", ".....", "....."},  // ^
    {".....", ".....", ".....", ".....", ".....", ".....", "#####"},  // _
};

// Whether the letter of code c holds a pixel at (x, y) of its 5 x 7 grid.
bool LetterPixel(int c, int x, int y) {
    int i = c - kFirst_letter;
    return i >= 0 && i < kLetter_count && x >= 0 && x < kLetter_width && y >= 0 && y < kLetter_height &&
           kBlock_letters[i][y][x] == '#';
}

uint16_t Pixel565(uint32_t colour) {
    return (uint16_t)(((colour >> 8) & 0xF800) | ((colour >> 5) & 0x07E0) | ((colour >> 3) & 0x001F));
}

bool Font(tRecipe_state* state, const std::vector<std::string>& args) {
    double size, gap, height;
    uint32_t colour;
    if (args.size() != 5 || !Number(args[1], &size) || !Number(args[2], &gap) || !Number(args[3], &height) ||
        !Colour(args[4], &colour) || (size != 8 && size != 16 && size != 32 && size != 64) || colour == 0) {
        return Fail(state, "font FOLDER SIZE GAP HEIGHT COLOUR (SIZE 8, 16, 32 or 64)");
    }
    int cell = (int)size, scale = cell / 8;
    // One pixel of the 5 x 7 grid is scale x scale pixels, a margin of one
    // grid pixel above.
    for (int c = kFirst_letter - 1; c < kFirst_letter + kLetter_count; c++) {
        bool blank = c < kFirst_letter;
        br_pixelmap* pm = BrPixelmapAllocate(BR_PMT_RGB_565, cell, cell, nullptr, 0);
        std::string name = blank ? "BLANK" : std::to_string(c);
        pm->identifier = BrResStrDup(pm, name.c_str());
        for (int y = 0; y < cell && !blank; y++) {
            uint16_t* row = static_cast<uint16_t*>(BrPixelmapPixelAddress(pm, 0, y));
            for (int x = 0; x < cell; x++) {
                row[x] = LetterPixel(c, x / scale, y / scale - 1) ? Pixel565(colour) : 0;
            }
        }
        if (!SavePixelmap(state, args[0] + "/PIX16/" + name + ".PIX", pm)) {
            return false;
        }
    }
    std::ofstream out(Output(state, args[0] + "/FONT.TXT"), std::ios::binary);
    // Count, gap, first code, line height, missing-character width.
    out << "@\r\n"
        << kLetter_count + 1 << "\r\n"
        << (int)gap << "\r\n"
        << kFirst_letter - 1 << "\r\n"
        << (int)height << "\r\n"
        << 3 * scale << "\r\n";
    return (bool)out || Fail(state, "cannot write " + args[0] + "/FONT.TXT");
}

void PutBigEndian(std::string* bytes, size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; i++) {
        (*bytes)[at + i] = (char)(value >> (8 * (width - 1 - i)));
    }
}

bool Fnt(tRecipe_state* state, const std::vector<std::string>& args) {
    double scale_value;
    if (args.size() != 2 || !Number(args[1], &scale_value) || scale_value < 1 || scale_value > 8) {
        return Fail(state, "fnt PATH SCALE (1 to 8)");
    }
    int scale = (int)scale_value;
    int width = kLetter_width * scale, height = kLetter_height * scale, row_bytes = (width + 7) / 8;
    std::string bytes(796, '\0');
    PutBigEndian(&bytes, 4, (uint32_t)width, 2);
    PutBigEndian(&bytes, 6, (uint32_t)height, 2);
    PutBigEndian(&bytes, 8, (uint32_t)scale, 2);  // spacing x
    PutBigEndian(&bytes, 10, (uint32_t)scale, 2);
    std::string glyphs;
    for (int c = kFirst_letter; c < kFirst_letter + kLetter_count; c++) {
        bytes[24 + c] = (char)width;
        PutBigEndian(&bytes, 280 + 2 * c, (uint32_t)glyphs.size(), 2);
        for (int y = 0; y < height; y++) {
            for (int b = 0; b < row_bytes; b++) {
                uint8_t bits = 0;
                for (int k = 0; k < 8; k++) {
                    int x = b * 8 + k;
                    if (x < width && LetterPixel(c, x / scale, y / scale)) {
                        bits |= (uint8_t)(0x80 >> k);
                    }
                }
                glyphs += (char)bits;
            }
        }
    }
    bytes[24 + ' '] = (char)width;
    PutBigEndian(&bytes, 792, (uint32_t)glyphs.size(), 4);
    std::ofstream out(Output(state, args[0]), std::ios::binary);
    out << bytes << glyphs;
    return (bool)out || Fail(state, "cannot write " + args[0]);
}

// ---- track circuits

struct tCircuit_quad {
    br_vector3 p[4];
    std::string material;
};

struct tCircuit {
    std::string models, actor, name;
    int cells = 1;
    double width = 6, kerb = 0.5, wall = 0.8, margin = 4;
    double x = 0, y = 0, z = 0, heading = 0;  // heading 0 along -z, increasing to the right
    std::vector<tCircuit_quad> quads;
    struct tLoose {
        double x, z;
        int number;
    };
    std::vector<tLoose> loose;
    bool open = false;
};
tCircuit gCircuit;

br_vector3 V(double x, double y, double z) { return br_vector3{{(float)x, (float)y, (float)z}}; }

// One cross-section of the road: centre, heading, height and bank (radians).
struct tSection {
    double x, y, z, heading, bank;
};

void AddSection(const tSection& a, const tSection& b) {
    double w = gCircuit.width / 2, k = gCircuit.kerb;
    auto at = [](const tSection& s, double lateral, double raise) {
        double rx = std::cos(s.heading), rz = std::sin(s.heading);
        // The outside of a right bend (negative lateral) is the higher one.
        return V(s.x + rx * lateral, s.y - lateral * std::tan(s.bank) + raise, s.z + rz * lateral);
    };
    struct {
        double from, to, raise;
        const char* material;
    } strips[] = {{-w - k, -w, 0.03, "1KERB.MAT"}, {-w, w, 0.0, "ROAD.MAT"}, {w, w + k, 0.03, "1KERB.MAT"}};
    for (const auto& strip : strips) {
        gCircuit.quads.push_back({{at(a, strip.from, strip.raise), at(a, strip.to, strip.raise),
                                   at(b, strip.to, strip.raise), at(b, strip.from, strip.raise)},
                                  strip.material});
    }
    for (double side : {-(w + k), w + k}) {
        gCircuit.quads.push_back({{at(a, side, 0.03), at(b, side, 0.03), at(b, side, 0.03 + gCircuit.wall),
                                   at(a, side, 0.03 + gCircuit.wall)},
                                  "WALL.MAT"});
    }
}

bool Circuit(tRecipe_state* state, const std::vector<std::string>& args) {
    double n[5];
    if (args.size() != 8 || !Number(args[3], &n[0]) || !Number(args[4], &n[1]) || !Number(args[5], &n[2]) ||
        !Number(args[6], &n[3]) || !Number(args[7], &n[4]) || n[0] < 1 || n[0] > 50 || n[1] <= 0) {
        return Fail(state, "circuit MODELS ACTOR TRACK CELLS WIDTH KERB WALL MARGIN");
    }
    gCircuit = tCircuit();
    gCircuit.models = args[0];
    gCircuit.actor = args[1];
    gCircuit.name = args[2];
    gCircuit.cells = (int)n[0];
    gCircuit.width = n[1];
    gCircuit.kerb = n[2];
    gCircuit.wall = n[3];
    gCircuit.margin = n[4];
    gCircuit.open = true;
    return true;
}

double HillHeight(double t, double length, double height) {
    double u = t / length;
    if (u < 0.6) {
        double s = u / 0.6;
        return height * s * s * (3 - 2 * s);
    }
    if (u < 0.75) {
        return height;
    }
    if (u < 0.8) {
        return height * (0.8 - u) / 0.05;
    }
    return 0.0;
}

bool Straight(tRecipe_state* state, const std::vector<std::string>& args) {
    double length, hill;
    if (!gCircuit.open || args.size() != 2 || !Number(args[0], &length) || !Number(args[1], &hill) || length <= 0) {
        return Fail(state, "straight LENGTH HILL (inside a circuit)");
    }
    int steps = hill > 0 ? (int)(length * 4) : (int)std::ceil(length);
    double hx = std::sin(gCircuit.heading), hz = -std::cos(gCircuit.heading);
    tSection previous = {gCircuit.x, gCircuit.y, gCircuit.z, gCircuit.heading, 0};
    for (int i = 1; i <= steps; i++) {
        double t = length * i / steps;
        tSection next = {gCircuit.x + hx * t, gCircuit.y + (hill > 0 ? HillHeight(t, length, hill) : 0),
                         gCircuit.z + hz * t, gCircuit.heading, 0};
        AddSection(previous, next);
        previous = next;
    }
    gCircuit.x = previous.x;
    gCircuit.z = previous.z;
    return true;
}

bool Bend(tRecipe_state* state, const std::vector<std::string>& args) {
    double radius, degrees, bank;
    if (!gCircuit.open || args.size() != 3 || !Number(args[0], &radius) || !Number(args[1], &degrees) ||
        !Number(args[2], &bank) || radius <= gCircuit.width / 2 + gCircuit.kerb) {
        return Fail(state, "bend RADIUS DEGREES BANK (inside a circuit, wider than the road)");
    }
    const double pi = 3.14159265358979;
    double sign = degrees >= 0 ? 1 : -1;
    double cx = gCircuit.x + sign * radius * std::cos(gCircuit.heading);
    double cz = gCircuit.z + sign * radius * std::sin(gCircuit.heading);
    int steps = (int)std::ceil(std::fabs(degrees) / 5);
    // The bank rises in over the first and out over the last fifth.
    auto bank_at = [&](int i) {
        double u = (double)i / steps;
        double ramp = std::min(1.0, std::min(u, 1 - u) * 5);
        return sign * bank * ramp * pi / 180;
    };
    tSection previous = {gCircuit.x, gCircuit.y, gCircuit.z, gCircuit.heading, bank_at(0)};
    for (int i = 1; i <= steps; i++) {
        double heading = gCircuit.heading + degrees * pi / 180 * i / steps;
        tSection next = {cx - sign * radius * std::cos(heading), gCircuit.y, cz - sign * radius * std::sin(heading),
                         heading, bank_at(i)};
        AddSection(previous, next);
        previous = next;
    }
    gCircuit.x = previous.x;
    gCircuit.z = previous.z;
    gCircuit.heading = previous.heading;
    return true;
}

bool Loose(tRecipe_state* state, const std::vector<std::string>& args) {
    double x, z, number;
    if (!gCircuit.open || args.size() != 3 || !Number(args[0], &x) || !Number(args[1], &z) ||
        !Number(args[2], &number) || number < 0 || number > 99) {
        return Fail(state, "loose X Z NUMBER (inside a circuit, NUMBER 0..99)");
    }
    gCircuit.loose.push_back({x, z, (int)number});
    return true;
}

// Quads (corners in order) into a model, two faces each.
br_model* QuadModel(const std::string& name, const std::vector<const tCircuit_quad*>& quads) {
    br_model* model = BrModelAllocate(name.c_str(), (int)quads.size() * 4, (int)quads.size() * 2);
    std::map<std::string, br_material*> materials;
    for (size_t q = 0; q < quads.size(); q++) {
        br_material*& material = materials[quads[q]->material];
        if (material == nullptr) {
            material = NamedMaterial(model, quads[q]->material);
        }
        for (int k = 0; k < 4; k++) {
            br_vertex* v = &model->vertices[q * 4 + k];
            v->p = quads[q]->p[k];
            v->map.v[0] = (k == 1 || k == 2) ? 1.0f : 0.0f;
            v->map.v[1] = k >= 2 ? 1.0f : 0.0f;
            v->red = v->green = v->blue = 255;
        }
        int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int f = 0; f < 2; f++) {
            br_face* face = &model->faces[q * 2 + f];
            for (int k = 0; k < 3; k++) {
                face->vertices[k] = (br_uint16)(q * 4 + order[f][k]);
            }
            face->material = material;
            face->smoothing = 1;
        }
    }
    BrModelUpdate(model, BR_MODU_ALL);
    return model;
}

br_actor* ModelActor(const std::string& name, br_model* model) {
    br_actor* actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    actor->identifier = BrResStrDup(actor, name.c_str());
    actor->model = model;
    return actor;
}

// Whether pixel centre (x, y) lies inside the quad's top-down outline.
bool InsideFromAbove(const tCircuit_quad& q, double scale, double ox, double oy, double x, double y) {
    int sign = 0;
    for (int i = 0; i < 4; i++) {
        const br_vector3& a = q.p[i];
        const br_vector3& b = q.p[(i + 1) % 4];
        double ax = scale * a.v[0] + ox, ay = scale * a.v[2] + oy;
        double bx = scale * b.v[0] + ox, by = scale * b.v[2] + oy;
        double cross = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
        int side = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (side != 0) {
            if (sign != 0 && side != sign) {
                return false;
            }
            sign = side;
        }
    }
    return sign != 0;
}

bool CircuitMap(tRecipe_state* state, const std::vector<std::string>& args) {
    double w, h, scale, ox, oy;
    uint32_t colours[4];
    bool ok = args.size() == 10 && Number(args[1], &w) && Number(args[2], &h) && Number(args[3], &scale) &&
              Number(args[4], &ox) && Number(args[5], &oy) && w >= 1 && h >= 1 && w <= 1024 && h <= 1024 && scale > 0;
    for (int i = 0; ok && i < 4; i++) {
        ok = Colour(args[6 + i], &colours[i]);
    }
    if (!ok || gCircuit.open || gCircuit.quads.empty()) {
        return Fail(state, "circuitmap PATH W H SCALE OX OY GROUND ROAD KERB WALL (after a circuit)");
    }
    int width = (int)w, height = (int)h;
    // Walls drawn last, so that they outline the road.
    std::vector<uint32_t> pixels((size_t)width * height, colours[0]);
    for (int pass = 0; pass < 2; pass++) {
        for (const tCircuit_quad& q : gCircuit.quads) {
            bool wall = q.material == "WALL.MAT";
            if (wall != (pass == 1)) {
                continue;
            }
            uint32_t colour = wall ? colours[3] : q.material == "ROAD.MAT" ? colours[1] : colours[2];
            double lo_x = 1e9, lo_y = 1e9, hi_x = -1e9, hi_y = -1e9;
            for (const br_vector3& p : q.p) {
                lo_x = std::min(lo_x, scale * p.v[0] + ox);
                hi_x = std::max(hi_x, scale * p.v[0] + ox);
                lo_y = std::min(lo_y, scale * p.v[2] + oy);
                hi_y = std::max(hi_y, scale * p.v[2] + oy);
            }
            if (wall) {
                // A wall is an edge seen from above: mark the pixels it crosses.
                for (int y = std::max(0, (int)std::floor(lo_y)); y <= std::min(height - 1, (int)hi_y); y++) {
                    for (int x = std::max(0, (int)std::floor(lo_x)); x <= std::min(width - 1, (int)hi_x); x++) {
                        pixels[(size_t)y * width + x] = colour;
                    }
                }
                continue;
            }
            for (int y = std::max(0, (int)std::floor(lo_y)); y <= std::min(height - 1, (int)hi_y); y++) {
                for (int x = std::max(0, (int)std::floor(lo_x)); x <= std::min(width - 1, (int)hi_x); x++) {
                    if (InsideFromAbove(q, scale, ox, oy, x + 0.5, y + 0.5)) {
                        pixels[(size_t)y * width + x] = colour;
                    }
                }
            }
        }
    }
    return WriteRgbTiff(state, args[0], width, height, [&](int x, int y) { return pixels[(size_t)y * width + x]; });
}

bool EndCircuit(tRecipe_state* state, const std::vector<std::string>& args) {
    if (!gCircuit.open || !args.empty()) {
        return Fail(state, "endcircuit (after a circuit)");
    }
    gCircuit.open = false;
    if (std::fabs(gCircuit.x) > 0.01 || std::fabs(gCircuit.z) > 0.01) {
        return Fail(state, "the circuit does not close: it ends at " + std::to_string(gCircuit.x) + ", " +
                               std::to_string(gCircuit.z));
    }
    double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
    for (const tCircuit_quad& q : gCircuit.quads) {
        for (const br_vector3& p : q.p) {
            for (int a = 0; a < 2; a++) {
                lo[a] = std::min(lo[a], (double)p.v[a * 2]);
                hi[a] = std::max(hi[a], (double)p.v[a * 2]);
            }
        }
    }
    int n = gCircuit.cells;
    double size[2];
    for (int a = 0; a < 2; a++) {
        lo[a] -= gCircuit.margin;
        hi[a] += gCircuit.margin;
        size[a] = (hi[a] - lo[a]) / n;
    }
    // The ground: one quad per cell, so the track's box is the grid's.
    std::vector<tCircuit_quad> ground;
    for (int cz = 0; cz < n; cz++) {
        for (int cx = 0; cx < n; cx++) {
            double x0 = lo[0] + cx * size[0], z0 = lo[1] + cz * size[1];
            ground.push_back({{V(x0, -0.05, z0), V(x0, -0.05, z0 + size[1]), V(x0 + size[0], -0.05, z0 + size[1]),
                               V(x0 + size[0], -0.05, z0)},
                              "2GRASS.MAT"});
        }
    }
    std::vector<std::vector<const tCircuit_quad*>> cells((size_t)n * n);
    auto cell_of = [&](double x, double z) {
        int cx = std::clamp((int)((x - lo[0]) / size[0]), 0, n - 1);
        int cz = std::clamp((int)((z - lo[1]) / size[1]), 0, n - 1);
        return (size_t)cz * n + cx;
    };
    for (const std::vector<tCircuit_quad>* list : {&gCircuit.quads, &ground}) {
        for (const tCircuit_quad& q : *list) {
            double x = 0, z = 0;
            for (const br_vector3& p : q.p) {
                x += p.v[0] / 4;
                z += p.v[2] / 4;
            }
            cells[cell_of(x, z)].push_back(&q);
        }
    }
    char root_name[64];
    std::snprintf(root_name, sizeof(root_name), "PP%c1 %d %d 0 %d", gCircuit.name.empty() ? 'T' : gCircuit.name[0], n,
                  n, (int)gCircuit.loose.size());
    br_actor* root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    root->identifier = BrResStrDup(root, root_name);
    std::vector<br_model*>& models = state->models[gCircuit.models];
    std::vector<br_actor*> pieces((size_t)n * n, nullptr);
    for (int cz = 0; cz < n; cz++) {
        for (int cx = 0; cx < n; cx++) {
            char name[32];
            std::snprintf(name, sizeof(name), "%d %d %s", cx, cz, gCircuit.name.c_str());
            br_model* model = QuadModel(name, cells[(size_t)cz * n + cx]);
            models.push_back(model);
            pieces[(size_t)cz * n + cx] = BrActorAdd(root, ModelActor(name, model));
        }
    }
    // The cone: a box standing on its base.
    br_model* cone = BrModelAllocate("CONE", 8, 12);
    br_material* cone_material = NamedMaterial(cone, "CONE.MAT");
    for (int i = 0; i < 8; i++) {
        cone->vertices[i].p = V(i & 1 ? 0.2 : -0.2, i & 2 ? 0.8 : 0.0, i & 4 ? 0.2 : -0.2);
        cone->vertices[i].red = cone->vertices[i].green = cone->vertices[i].blue = 255;
    }
    int box_faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                            {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    for (int f = 0; f < 12; f++) {
        for (int k = 0; k < 3; k++) {
            cone->faces[f].vertices[k] = (br_uint16)box_faces[f][k];
        }
        cone->faces[f].material = cone_material;
    }
    BrModelUpdate(cone, BR_MODU_ALL);
    models.push_back(cone);
    for (size_t i = 0; i < gCircuit.loose.size(); i++) {
        const tCircuit::tLoose& l = gCircuit.loose[i];
        char name[32];
        std::snprintf(name, sizeof(name), "&%02dA%04d", l.number, (int)i);
        br_actor* actor = ModelActor(name, cone);
        actor->t.type = BR_TRANSFORM_MATRIX34;
        BrMatrix34Identity(&actor->t.t.mat);
        actor->t.t.mat.m[3][0] = (float)l.x;
        actor->t.t.mat.m[3][2] = (float)l.z;
        BrActorAdd(pieces[cell_of(l.x, l.z)], actor);
    }
    bool ok = BrActorSave(Output(state, gCircuit.actor).c_str(), root) == 1;
    BrActorFree(root);
    return ok || Fail(state, "cannot write " + gCircuit.actor);
}

bool Accessory(tRecipe_state* state, const std::vector<std::string>& args) {
    double p[3];
    if (args.size() != 6 || !Number(args[3], &p[0]) || !Number(args[4], &p[1]) || !Number(args[5], &p[2])) {
        return Fail(state, "accessory PATH NAME MODEL X Y Z");
    }
    br_actor* root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    br_model* model = BrModelAllocate(args[2].c_str(), 0, 0);
    br_actor* actor = BrActorAdd(root, ModelActor(args[1], model));
    actor->t.type = BR_TRANSFORM_MATRIX34;
    BrMatrix34Identity(&actor->t.t.mat);
    for (int a = 0; a < 3; a++) {
        actor->t.t.mat.m[3][a] = (float)p[a];
    }
    bool ok = BrActorSave(Output(state, args[0]).c_str(), root) == 1;
    BrActorFree(root);
    BrModelFree(model);
    return ok || Fail(state, "cannot write " + args[0]);
}

// ---- cars: body models, wheel models and the car's actor tree

// Numbers from args[first..first + count).
bool Numbers(const std::vector<std::string>& args, size_t first, size_t count, double* out) {
    for (size_t i = 0; i < count; i++) {
        if (first + i >= args.size() || !Number(args[first + i], &out[i]) || out[i] < 0) {
            return false;
        }
    }
    return true;
}

// A car body: a lower box (width x height x length, about the origin) and a
// cabin box on top of it (cabin length x cabin height, 0.8 of the width).
bool CarBody(tRecipe_state* state, const std::vector<std::string>& args) {
    double d[5];
    if (args.size() != 9 || !Numbers(args, 2, 5, d)) {
        return Fail(state, "carbody PATH NAME WIDTH HEIGHT LENGTH CABIN_LENGTH CABIN_HEIGHT MATERIAL CABIN_MATERIAL");
    }
    br_model* model = BrModelAllocate(args[1].c_str(), 48, 24);
    const double lower_centre[3] = {0, 0, 0}, lower[3] = {d[0], d[1], d[2]};
    const double cabin_centre[3] = {0, d[1] / 2 + d[4] / 2, d[2] * 0.1}, cabin[3] = {d[0] * 0.8, d[4], d[3]};
    AppendBox(model, 0, 0, lower_centre, lower, NamedMaterial(model, args[7]));
    AppendBox(model, 24, 12, cabin_centre, cabin, NamedMaterial(model, args[8]));
    BrModelUpdate(model, BR_MODU_ALL);
    state->models[args[0]].push_back(model);
    return true;
}

// A wheel: an eight-sided drum about the x axis, centred on the origin.
bool Wheel(tRecipe_state* state, const std::vector<std::string>& args) {
    double d[2];
    if (args.size() != 5 || !Numbers(args, 2, 2, d)) {
        return Fail(state, "wheel PATH NAME RADIUS WIDTH MATERIAL");
    }
    const int sides = 8;
    br_model* model = BrModelAllocate(args[1].c_str(), 2 * sides + 2, 4 * sides);
    br_material* material = NamedMaterial(model, args[4]);
    for (int i = 0; i < sides; i++) {
        double angle = 2 * 3.14159265358979 * i / sides;
        for (int side = 0; side < 2; side++) {
            br_vertex* v = &model->vertices[2 * i + side];
            BrVector3Set(&v->p, (float)(side ? d[1] / 2 : -d[1] / 2), (float)(d[0] * std::cos(angle)),
                         (float)(d[0] * std::sin(angle)));
            v->map.v[0] = (float)i / sides;
            v->map.v[1] = (float)side;
            v->red = v->green = v->blue = 255;
        }
    }
    for (int side = 0; side < 2; side++) {
        br_vertex* hub = &model->vertices[2 * sides + side];
        BrVector3Set(&hub->p, (float)(side ? d[1] / 2 : -d[1] / 2), 0, 0);
        hub->red = hub->green = hub->blue = 255;
    }
    int f = 0;
    auto face = [&](int a, int b, int c) {
        model->faces[f].vertices[0] = (br_uint16)a;
        model->faces[f].vertices[1] = (br_uint16)b;
        model->faces[f].vertices[2] = (br_uint16)c;
        model->faces[f].material = material;
        model->faces[f].smoothing = 1;
        f++;
    };
    for (int i = 0; i < sides; i++) {
        int j = (i + 1) % sides;
        face(2 * i, 2 * j, 2 * j + 1);
        face(2 * i, 2 * j + 1, 2 * i + 1);
        face(2 * sides, 2 * j, 2 * i);
        face(2 * sides + 1, 2 * i + 1, 2 * j + 1);
    }
    BrModelUpdate(model, BR_MODU_ALL);
    state->models[args[0]].push_back(model);
    return true;
}

// The car's actor file: the body's model actor ROOT and, under it, the four
// wheel actors FLWHEEL.ACT .. RRWHEEL.ACT (models FLWHEEL .. RRWHEEL), half
// the track to either side, at height WHEEL_Y, FRONT ahead of the origin
// (towards -z) and REAR behind it.
bool CarActor(tRecipe_state* state, const std::vector<std::string>& args) {
    double d[4];
    if (args.size() != 7 || !Number(args[3], &d[0]) || !Number(args[4], &d[1]) || !Number(args[5], &d[2]) ||
        !Number(args[6], &d[3])) {
        return Fail(state, "caractor PATH ROOT BODY HALF_TRACK WHEEL_Y FRONT REAR");
    }
    std::vector<br_model*> models;
    auto model_actor = [&](const std::string& name, const std::string& model_name) {
        br_actor* actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        actor->identifier = BrResStrDup(actor, name.c_str());
        actor->model = BrModelAllocate(model_name.c_str(), 0, 0);
        models.push_back(actor->model);
        return actor;
    };
    br_actor* root = model_actor(args[1], args[2]);
    const struct {
        const char* name;
        double x, z;
    } wheels[] = {
        {"FLWHEEL", -d[0], -d[2]}, {"FRWHEEL", d[0], -d[2]}, {"RLWHEEL", -d[0], d[3]}, {"RRWHEEL", d[0], d[3]}};
    for (const auto& w : wheels) {
        br_actor* wheel = model_actor(std::string(w.name) + ".ACT", w.name);
        wheel->t.type = BR_TRANSFORM_MATRIX34;
        BrMatrix34Translate(&wheel->t.t.mat, (float)w.x, (float)d[1], (float)w.z);
        BrActorAdd(root, wheel);
    }
    bool ok = BrActorSave(Output(state, args[0]).c_str(), root) == 1;
    BrActorFree(root);
    for (br_model* m : models) {
        BrModelFree(m);
    }
    return ok || Fail(state, "cannot write " + args[0]);
}

// ---- end of the car commands

// ---- flics and movies: a pattern moving one pixel a frame, drawn in
// entries 1..32 of a palette that ramps from C1 to C2

struct tAnimation {
    int width = 0, height = 0, frames = 0, rate = 0;
    std::vector<uint32_t> palette;
    std::vector<std::vector<uint8_t>> pictures;
};

// Reads W H FRAMES RATE PATTERN SIZE C1 C2 from args[first].
bool Animation(const std::vector<std::string>& args, size_t first, tAnimation* out) {
    double w, h, frames, rate, size;
    uint32_t c1, c2;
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
        out->palette[1 + i] = Mix(c1, c2, i / 31.0);
    }
    for (int k = 0; k < out->frames; k++) {
        std::vector<uint8_t> picture((size_t)out->width * out->height);
        for (int y = 0; y < out->height; y++) {
            for (int x = 0; x < out->width; x++) {
                double share = PatternShare(args[first + 4], x + k, y, out->width, out->height, (int)size);
                picture[(size_t)y * out->width + x] = (uint8_t)(1 + (int)(share * 31 + 0.5));
            }
        }
        out->pictures.push_back(picture);
    }
    return true;
}

bool WriteBytes(tRecipe_state* state, const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(Output(state, path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    return (!bytes.empty() && (bool)out) || Fail(state, "cannot write " + path);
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
    if (args.empty() || !Animation(args, 1, &animation) || animation.width % 4 != 0 || animation.height % 4 != 0) {
        return Fail(state, "smk PATH W H FRAMES PERIOD_MS PATTERN SIZE C1 C2 (W and H multiples of 4)");
    }
    std::vector<tSmacker_frame> frames;
    for (int k = 0; k < animation.frames; k++) {
        frames.push_back(tSmacker_frame{animation.pictures[k], k == 0 ? animation.palette : std::vector<uint32_t>()});
    }
    return WriteBytes(state, args[0], WriteSmackerMovie(animation.width, animation.height, animation.rate, frames));
}

// Writes the material and model files gathered from a recipe.
bool FlushFiles(tRecipe_state* state) {
    bool ok = FlushPalette(state);
    for (auto& [path, materials] : state->materials) {
        ok = BrMaterialSaveMany(Output(state, path).c_str(), materials.data(), (br_uint32)materials.size()) ==
                 materials.size() &&
             ok;
        for (br_material* m : materials) {
            BrMaterialFree(m);
        }
    }
    for (auto& [path, models] : state->models) {
        ok = BrModelSaveMany(Output(state, path).c_str(), models.data(), (br_uint32)models.size()) == models.size() &&
             ok;
        for (br_model* m : models) {
            BrModelFree(m);
        }
    }
    state->materials.clear();
    state->models.clear();
    return ok || Fail(state, "cannot write a material or model file");
}

// clang-format off
const struct {
    const char* name;
    tCommand_fn* fn;
} kCommands[] = {
    {"palette", Palette}, {"ramp", Ramp}, {"act", Act}, {"blend", Blend}, {"texture", Texture}, {"icons", Icons},
    {"convert", Convert}, {"material", Material}, {"model", Model}, {"actor", Actor}, {"text", Text},
    // fonts
    {"font", Font}, {"fnt", Fnt},
    // track circuits and accessories
    {"circuit", Circuit}, {"straight", Straight}, {"bend", Bend}, {"loose", Loose}, {"endcircuit", EndCircuit}, {"circuitmap", CircuitMap},
    {"accessory", Accessory},
    // cars
    {"carbody", CarBody}, {"wheel", Wheel}, {"caractor", CarActor},
    // flics and movies
    {"flic", Flic}, {"smk", Smk},
};
// clang-format on

bool RunRecipe(tRecipe_state* state, const fs::path& recipe) {
    std::ifstream in(recipe);
    if (!in) {
        std::fprintf(stderr, "demobuild: cannot read %s\n", recipe.string().c_str());
        return false;
    }
    std::string line;
    int number = 0;
    bool ok = true;
    while (ok && std::getline(in, line)) {
        number++;
        state->where = recipe.filename().string() + ":" + std::to_string(number);
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::vector<std::string> args;
        for (std::string word; words >> word;) {
            args.push_back(word);
        }
        if (args.empty()) {
            continue;
        }
        std::string command = args[0];
        args.erase(args.begin());
        const auto* found =
            std::find_if(std::begin(kCommands), std::end(kCommands), [&](const auto& c) { return command == c.name; });
        ok = found != std::end(kCommands) ? found->fn(state, args) : Fail(state, "unknown command " + command);
    }
    return FlushFiles(state) && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: demobuild RECIPE_FOLDER GAME_FOLDER\n");
        return 2;
    }
    std::vector<fs::path> recipes;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(argv[1], error)) {
        if (entry.path().extension() == ".recipe") {
            recipes.push_back(entry.path());
        }
    }
    if (error || recipes.empty()) {
        std::fprintf(stderr, "demobuild: no recipes in %s\n", argv[1]);
        return 1;
    }
    std::sort(recipes.begin(), recipes.end());
    tRecipe_state state;
    state.game = argv[2];
    // The conversions join their paths onto the data folder.
    std::snprintf(gApplication_path, kPath_capacity, "%s/DATA", argv[2]);
    TIFFSetWarningHandler(nullptr);
    for (const fs::path& recipe : recipes) {
        if (!RunRecipe(&state, recipe)) {
            return 1;
        }
    }
    return 0;
}
