// Car pictures as the car menus and the car installer read them: a 192 x 128
// picture of a pattern cut into six 64 x 64 tiles (<BASE>A to <BASE>F, left
// to right, top row first), and folders packed into .TWT archives.
#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/packed_file.h"
#include "tools/demobuild/demobuild.h"

namespace demobuild {
namespace {

const int kTile = 64;

uint16_t Rgb565(uint32_t c) {
    return (uint16_t)(((c >> 19) & 0x1F) << 11 | ((c >> 10) & 0x3F) << 5 | ((c >> 3) & 0x1F));
}

// The six tiles of PATTERN SIZE C1 C2 (args from first on); empty after a
// message on a bad line.
std::vector<br_pixelmap*> CarTiles(tRecipe_state* state, const std::vector<std::string>& args, size_t first,
                                   const std::string& base) {
    double size = 0;
    uint32_t c1 = 0, c2 = 0;
    if (args.size() != first + 4 || !Number(args[first + 1], &size) || size < 1 || !Colour(args[first + 2], &c1) ||
        !Colour(args[first + 3], &c2) || PatternShare(args[first], 0, 0, 3 * kTile, 2 * kTile, (int)size) < 0) {
        Fail(state, "expected PATTERN SIZE C1 C2 after the base name");
        return {};
    }
    std::vector<br_pixelmap*> tiles;
    for (int k = 0; k < 6; k++) {
        br_pixelmap* pm = BrPixelmapAllocate(BR_PMT_RGB_565, kTile, kTile, nullptr, 0);
        std::string name = base + (char)('A' + k);
        pm->identifier = BrResStrDup(pm, name.c_str());
        for (int y = 0; y < kTile; y++) {
            uint16_t* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(pm->pixels) + y * pm->row_bytes);
            for (int x = 0; x < kTile; x++) {
                int px = (k % 3) * kTile + x, py = (k / 3) * kTile + y;
                row[x] = Rgb565(Mix(c1, c2, PatternShare(args[first], px, py, 3 * kTile, 2 * kTile, (int)size)));
            }
        }
        tiles.push_back(pm);
    }
    return tiles;
}

}  // namespace

// pixies PATH BASE PATTERN SIZE C1 C2: the six tiles in one datafile.
bool Pixies(tRecipe_state* state, const std::vector<std::string>& args) {
    if (args.size() < 2) {
        return Fail(state, "pixies PATH BASE PATTERN SIZE C1 C2");
    }
    std::vector<br_pixelmap*> tiles = CarTiles(state, args, 2, args[1]);
    if (tiles.empty()) {
        return false;
    }
    bool ok = BrPixelmapSaveMany(Output(state, args[0]).c_str(), tiles.data(), (br_uint32)tiles.size()) == tiles.size();
    for (br_pixelmap* pm : tiles) {
        BrPixelmapFree(pm);
    }
    return ok || Fail(state, "cannot write " + args[0]);
}

// pixtiles FOLDER BASE PATTERN SIZE C1 C2: the six tiles, one file each
// (FOLDER/<BASE>A.PIX ...).
bool PixTiles(tRecipe_state* state, const std::vector<std::string>& args) {
    if (args.size() < 2) {
        return Fail(state, "pixtiles FOLDER BASE PATTERN SIZE C1 C2");
    }
    std::vector<br_pixelmap*> tiles = CarTiles(state, args, 2, args[1]);
    bool ok = !tiles.empty();
    for (br_pixelmap* pm : tiles) {
        ok = SavePixelmap(state, args[0] + "/" + pm->identifier + ".PIX", pm) && ok;
    }
    return ok;
}

// pack FOLDER: the folder's files packed into FOLDER.TWT (names relative to
// it, sorted), then the folder removed.
bool Pack(tRecipe_state* state, const std::vector<std::string>& args) {
    if (args.size() != 1) {
        return Fail(state, "pack FOLDER");
    }
    fs::path folder = state->game / args[0];
    std::error_code error;
    std::vector<std::pair<std::string, std::string>> files;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file()) {
            continue;
        }
        std::ifstream in(it->path(), std::ios::binary);
        std::string name = it->path().lexically_relative(folder).generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        files.push_back({name, std::string(std::istreambuf_iterator<char>(in), {})});
    }
    if (error || files.empty()) {
        return Fail(state, "nothing to pack in " + args[0]);
    }
    std::sort(files.begin(), files.end());
    std::vector<tPacked_archive_source> sources;
    for (const auto& [name, data] : files) {
        sources.push_back({name.c_str(), data.data(), (int32_t)data.size()});
    }
    std::string archive = folder.string() + ".TWT";
    if (!PackedFile_WriteArchive(archive.c_str(), sources.data(), (int)sources.size())) {
        return Fail(state, "cannot write " + args[0] + ".TWT");
    }
    fs::remove_all(folder, error);
    return !error || Fail(state, "cannot remove " + args[0]);
}

}  // namespace demobuild
