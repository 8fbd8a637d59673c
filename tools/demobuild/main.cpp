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
//   shadetab PATH NAME ROWS           an identity shade table of ROWS rows
//   texture PATH W H PATTERN SIZE C1 C2   a true-colour TIFF (checker, bricks, stripes,
//                                     gradient (top to bottom), ramp (left to right), rings,
//                                     speckle: one texel in SIZE of C2, digits:
//                                     1 to 9 and 0 in ten stacked frames, SIZE pixels a dot,
//                                     meter: SIZE of 13 segments lit along the top, frame: a
//                                     border SIZE wide; SIZE the pattern's cell)
//   icons PATH W H PATTERN SIZE C2 C1...   W x H icons stacked in one TIFF, one per C1
//   convert FOLDER                    the folder's TIFFs converted to PIX16 and PIX8
//   material PATH NAME COLOUR [map TEXTURE]      added to the material file PATH
//   model PATH NAME box SX SY SZ MATERIAL [LIFT]  added to the model file PATH (centre LIFT up)
//   actor PATH NAME MODEL             an actor file of one model actor
//   text PATH WORDS...                a one-line text file
//   font FOLDER SIZE GAP HEIGHT COLOUR   a polygon font folder: FONT.TXT, PIX16\BLANK.PIX
//                                     and one SIZE x SIZE glyph picture per character
//   fnt PATH SCALE                    a .FNT bitmap font of the same letters
// The letters of both are the block letters of kBlock_letters below.
// A track circuit (a closed loop of legs from (0, 0, 0) heading -z; right
// turns positive):
//   circuit MODELS ACTOR TRACK CELLS WIDTH KERB WALL MARGIN [CONE]   starts a circuit (CONE: the
//                                     loose cones' width, 0.4 when not given)
//   straight LENGTH HILL              a straight; HILL > 0 a hump with a jump off its crest
//   bend RADIUS DEGREES BANK          a bend, the outside raised by BANK degrees
//   loose X Z NUMBER [MODEL SX SY SZ MATERIAL]   a loose cone (or a box MODEL standing on
//                                     its base), non-car object NUMBER
//   endcircuit                        writes the pieces, one per grid cell, and the actor tree
//   circuitmap PATH W H SCALE OX OY GROUND ROAD KERB WALL
//                                     the last circuit seen from above as a W x H true-colour
//                                     map picture: world (x, z) at pixel (SCALE x + OX, SCALE z + OY)
//   accessory PATH NAME MODEL X Y Z   an accessories actor file: one model actor placed at X Y Z
//   scenery PATH NAME MODEL X Y Z [NAME MODEL X Y Z]...   the same with several model actors
//   carbody PATH NAME W H L CABIN_L CABIN_H MATERIAL CABIN_MATERIAL [LIFT]   a car body model
//   wheel PATH NAME RADIUS WIDTH MATERIAL                              a wheel model
//   caractor PATH ROOT BODY HALF_TRACK WHEEL_Y FRONT REAR              a car's actor tree
//   carlights CRUSH_FILE MODELS BODY LEFT RIGHT WHOLE CRACKED BROKEN   headlamps of materials LEFT and
//                                     RIGHT on the body model, smashable parts of its crush entry
//                                     (pictures WHOLE, CRACKED, BROKEN)
//   crushdata PATH MODELS BODY ROOT PREFIX CRUSHABILITY   a car's crush data file for body model
//                                     BODY of the model file MODELS, root actor ROOT, part actors PREFIX...
//   flic PATH fli|flc W H FRAMES SPEED PATTERN SIZE C1 C2
//                                     an animation of the pattern moving one pixel a frame
//                                     (fli: byte deltas, flc: word deltas) in a ramp from C1 to C2
//   smk PATH W H FRAMES PERIOD_MS PATTERN SIZE C1 C2   a Smacker movie of the same kind
// The menus:
//   menumodel PATH NAME PETALS OUTER INNER TWIST   a flat flower of 24 rim points
//                                     (radius INNER..OUTER, PETALS lobes, turned TWIST degrees)
//   backdrop PATH NAME W H PATTERN SIZE C1 C2      a 16-bit picture file of a pattern
//   backdroppixies ARCHIVE NAME W H PATTERN SIZE C1 C2   ARCHIVE.TWT holding PIXIES.P16 with that picture
//   demofilm PATH W H FRAMES DELAY_MS PATTERN SIZE C1 C2   a demo film of FRAMES W x H
//                                     16-bit frames of the pattern moving a cell a frame
// The letters of both are the block letters of kBlock_letters below.
//   pixies PATH BASE PATTERN SIZE C1 C2   a car picture: a 192 x 128 pattern cut into six
//                                     64 x 64 tiles BASEA..BASEF in one pixelmap file
//   pixtiles FOLDER BASE PATTERN SIZE C1 C2   the same tiles, one FOLDER/BASEx.PIX each
//   pack FOLDER                       FOLDER packed into FOLDER.TWT, the folder removed
//   carsmall PATH NAME PATTERN SIZE C1 C2   a car's 64 x 64 small picture NAME (added to
//                                     the pictures of a .P16 PATH, else a file of its own)
// The pedestrians' moves (key poses in degrees):
//   pedbones NAME BONE...             the bones of a form, root first
//   pedmove PATH BONES FRAMES DZ Y    a binary move of those bones, the root at height Y
//                                     stepping DZ along z a frame
//   pedkey FRAME BONE AX AY AZ        a key pose of one bone (frames between keys blend)
//   endpedmove                        writes it
// New kinds of data add a command to kCommands.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/shared_records.h"
#include "platform/utility.h"
#include "tools/demobuild/demobuild.h"

namespace demobuild {
namespace {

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
    {"palette", Palette}, {"ramp", Ramp}, {"act", Act}, {"blend", Blend}, {"shadetab", ShadeTab}, {"texture", Texture}, {"icons", Icons},
    {"convert", Convert}, {"material", Material}, {"model", Model}, {"actor", Actor}, {"text", Text},
    // fonts
    {"font", Font}, {"fnt", Fnt},
    // track circuits and accessories
    {"circuit", Circuit}, {"straight", Straight}, {"bend", Bend}, {"loose", Loose}, {"patch", Patch}, {"endcircuit", EndCircuit}, {"circuitmap", CircuitMap},
    {"accessory", Accessory}, {"scenery", Scenery},
    {"prop", Prop},
    // cars
    {"carbody", CarBody}, {"wheel", Wheel}, {"caractor", CarActor}, {"crushdata", CrushData}, {"carlights", CarLights},
    // flics and movies
    {"flic", Flic}, {"smk", Smk},
    // car pictures and archives
    {"pixies", Pixies}, {"pixtiles", PixTiles}, {"pack", Pack}, {"carsmall", CarSmall},
    // menus
    {"menumodel", MenuModel}, {"backdrop", Backdrop}, {"backdroppixies", BackdropPixies},
    // pedestrian moves
    {"pedbones", PedBones}, {"pedmove", PedMove}, {"pedkey", PedKey}, {"endpedmove", EndPedMove},
    // demo films
    {"demofilm", DemoFilm},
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
}  // namespace demobuild

using namespace demobuild;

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
