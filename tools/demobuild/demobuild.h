// What the demo builder's commands share: the recipe state, the number and
// colour readers, pattern colours and the writers of pictures and files.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "kit/kit.h"

namespace demobuild {

namespace fs = std::filesystem;

// An actor placed in a circuit's actor tree: its name, its model's name
// and its position.
struct tProp {
    std::string name, model;
    double p[3];
};

struct tRecipe_state {
    fs::path game;
    std::vector<uint32_t> palette = std::vector<uint32_t>(256, 0);
    std::map<std::string, std::vector<br_material*>> materials;  // by file
    std::map<std::string, std::vector<br_model*>> models;
    std::map<std::string, std::vector<tProp>> props;  // by the circuit actor file taking them
    std::string where;                                // file and line, for messages
};

typedef bool tCommand_fn(tRecipe_state* state, const std::vector<std::string>& args);

// A recipe line's failure, with its file and line; always false.
bool Fail(tRecipe_state* state, const std::string& message);
// A hex colour RRGGBB.
bool Colour(const std::string& text, uint32_t* out);
bool Number(const std::string& text, double* out);
// Numbers from args[first..first + count), none negative.
bool Numbers(const std::vector<std::string>& args, size_t first, size_t count, double* out);
// The output path of a recipe path, its folders made.
std::string Output(tRecipe_state* state, const std::string& relative);
uint32_t Mix(uint32_t a, uint32_t b, double t);
int Nearest(const std::vector<uint32_t>& palette, uint32_t colour);
bool SavePixelmap(tRecipe_state* state, const std::string& path, br_pixelmap* pm);
bool WriteBytes(tRecipe_state* state, const std::string& path, const std::vector<uint8_t>& bytes);
// The colour of a pattern at (x, y): the share of c2 from 0 to 1; -1 for an unknown pattern.
double PatternShare(const std::string& pattern, int x, int y, int w, int h, int size);
// Whether the block letter of character c holds a pixel at (x, y) of its
// 5 x 7 grid (false outside it or for a character without a letter).
bool BlockLetterPixel(int c, int x, int y);
// Adds a box of the given size about centre to a model, from vertex v0 and face f0.
void AppendBox(br_model* model, int v0, int f0, const double centre[3], const double s[3], br_material* material);
// A material reference by name, owned by the model.
br_material* NamedMaterial(br_model* model, const std::string& name);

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

// The palette begun by the last palette command, written out.
bool FlushPalette(tRecipe_state* state);

// The commands, one group per file.
bool Palette(tRecipe_state* state, const std::vector<std::string>& args);
bool Ramp(tRecipe_state* state, const std::vector<std::string>& args);
bool Act(tRecipe_state* state, const std::vector<std::string>& args);
bool Blend(tRecipe_state* state, const std::vector<std::string>& args);
bool ShadeTab(tRecipe_state* state, const std::vector<std::string>& args);
bool Texture(tRecipe_state* state, const std::vector<std::string>& args);
bool Icons(tRecipe_state* state, const std::vector<std::string>& args);
bool Convert(tRecipe_state* state, const std::vector<std::string>& args);
bool Material(tRecipe_state* state, const std::vector<std::string>& args);
bool Model(tRecipe_state* state, const std::vector<std::string>& args);
bool Actor(tRecipe_state* state, const std::vector<std::string>& args);
bool Text(tRecipe_state* state, const std::vector<std::string>& args);
bool Font(tRecipe_state* state, const std::vector<std::string>& args);
bool Fnt(tRecipe_state* state, const std::vector<std::string>& args);
bool Circuit(tRecipe_state* state, const std::vector<std::string>& args);
bool Straight(tRecipe_state* state, const std::vector<std::string>& args);
bool Bend(tRecipe_state* state, const std::vector<std::string>& args);
bool Loose(tRecipe_state* state, const std::vector<std::string>& args);
bool Patch(tRecipe_state* state, const std::vector<std::string>& args);
bool EndCircuit(tRecipe_state* state, const std::vector<std::string>& args);
bool CircuitMap(tRecipe_state* state, const std::vector<std::string>& args);
bool Accessory(tRecipe_state* state, const std::vector<std::string>& args);
bool Prop(tRecipe_state* state, const std::vector<std::string>& args);
bool CarBody(tRecipe_state* state, const std::vector<std::string>& args);
bool Wheel(tRecipe_state* state, const std::vector<std::string>& args);
bool CarActor(tRecipe_state* state, const std::vector<std::string>& args);
bool CrushData(tRecipe_state* state, const std::vector<std::string>& args);
bool Scenery(tRecipe_state* state, const std::vector<std::string>& args);
bool CarLights(tRecipe_state* state, const std::vector<std::string>& args);
bool Flic(tRecipe_state* state, const std::vector<std::string>& args);
bool Smk(tRecipe_state* state, const std::vector<std::string>& args);
bool Pixies(tRecipe_state* state, const std::vector<std::string>& args);
bool PixTiles(tRecipe_state* state, const std::vector<std::string>& args);
bool Pack(tRecipe_state* state, const std::vector<std::string>& args);
bool CarSmall(tRecipe_state* state, const std::vector<std::string>& args);
bool MenuModel(tRecipe_state* state, const std::vector<std::string>& args);
bool Backdrop(tRecipe_state* state, const std::vector<std::string>& args);
bool BackdropPixies(tRecipe_state* state, const std::vector<std::string>& args);
bool PedBones(tRecipe_state* state, const std::vector<std::string>& args);
bool PedMove(tRecipe_state* state, const std::vector<std::string>& args);
bool PedKey(tRecipe_state* state, const std::vector<std::string>& args);
bool EndPedMove(tRecipe_state* state, const std::vector<std::string>& args);
bool DemoFilm(tRecipe_state* state, const std::vector<std::string>& args);

}  // namespace demobuild
