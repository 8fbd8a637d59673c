// The menus' models and backdrop pictures.
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/packed_file.h"
#include "tools/demobuild/demobuild.h"

namespace demobuild {

namespace {

// Every menu model has the same rim, so that one can be morphed into another
// vertex by vertex.
enum { kRim_vertices = 24 };

// A 16-bit pixelmap of a pattern between two colours.
br_pixelmap* PatternPixelmap(const std::string& name, int w, int h, const std::string& pattern, int size, uint32_t c1,
                             uint32_t c2) {
    // The share from PatternShare sets how far Mix blends each pixel between the two colours. The
    // finished picture is returned unsaved, and both callers hand it straight to SavePixelmap.
    br_pixelmap* pm = BrPixelmapAllocate(BR_PMT_RGB_565, w, h, nullptr, 0);
    pm->identifier = BrResStrDup(pm, name.c_str());
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            uint32_t c = Mix(c1, c2, PatternShare(pattern, x, y, w, h, size));
            // Keeps the top 5, 6 and 5 bits of the 8-bit red, green and blue: 0xFF0000 becomes
            // 0xF800 and 0x808080 becomes 0x8410.
            uint32_t pixel = ((c >> 19) & 0x1F) << 11 | ((c >> 10) & 0x3F) << 5 | ((c >> 3) & 0x1F);
            BrPixelmapPixelSet(pm, x, y, pixel);
        }
    }
    return pm;
}

// NAME W H PATTERN SIZE C1 C2 from args[first].
bool ReadPattern(const std::vector<std::string>& args, size_t first, double size[3], uint32_t colours[2]) {
    // The count is tested first, so the indexes after it are in range. The pattern name is tried
    // on a 1 x 1 picture, where a negative share rejects it.
    return args.size() == first + 7 && Numbers(args, first + 1, 2, size) && Number(args[first + 4], &size[2]) &&
           PatternShare(args[first + 3], 0, 0, 1, 1, 1) >= 0 && Colour(args[first + 5], &colours[0]) &&
           Colour(args[first + 6], &colours[1]);
}

}  // namespace

bool MenuModel(tRecipe_state* state, const std::vector<std::string>& args) {
    double v[4];
    if (args.size() != 6 || !Numbers(args, 2, 3, v) || !Number(args[5], &v[3])) {
        return Fail(state, "menumodel PATH NAME PETALS OUTER INNER TWIST");
    }
    // One vertex more than the rim: index 24 is the hub that all 24 triangles of the fan share.
    br_model* model = BrModelAllocate(args[1].c_str(), kRim_vertices + 1, kRim_vertices);
    model->flags |= BR_MODF_UPDATEABLE;
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < kRim_vertices; i++) {
        double a = 2 * pi * i / (double)kRim_vertices;
        // The cosine term runs from 1 at a petal's tip to 0 between petals. With PETALS 4, OUTER
        // 10 and INNER 6, vertex 0 lies at radius 10, vertex 3 at 6 and vertex 6 at 10 again.
        double r = v[2] + (v[1] - v[2]) * (0.5 + 0.5 * std::cos(v[0] * a));
        // The twist is added after the radius is taken from the plain angle, so it turns the whole
        // shape and leaves the petals' form alone.
        double turned = a + v[3] * pi / 180;
        model->vertices[i].p = {{(float)(r * std::cos(turned)), (float)(r * std::sin(turned)), 0.0f}};
        model->faces[i].vertices[0] = (br_uint16)kRim_vertices;
        model->faces[i].vertices[1] = (br_uint16)i;
        // The remainder closes the fan: the last face joins vertex 23 to vertex 0.
        model->faces[i].vertices[2] = (br_uint16)((i + 1) % kRim_vertices);
    }
    model->vertices[kRim_vertices].p = {{0.0f, 0.0f, 0.0f}};
    BrModelUpdate(model, BR_MODU_ALL);
    // Nothing is written here. Models with the same PATH gather in recipe order.
    state->models[args[0]].push_back(model);
    return true;
}

bool Backdrop(tRecipe_state* state, const std::vector<std::string>& args) {
    double size[3];
    uint32_t colours[2];
    if (!ReadPattern(args, 1, size, colours)) {
        return Fail(state, "backdrop PATH NAME W H PATTERN SIZE C1 C2");
    }
    return SavePixelmap(
        state, args[0],
        PatternPixelmap(args[1], (int)size[0], (int)size[1], args[4], (int)size[2], colours[0], colours[1]));
}

bool BackdropPixies(tRecipe_state* state, const std::vector<std::string>& args) {
    double size[3];
    uint32_t colours[2];
    if (!ReadPattern(args, 1, size, colours)) {
        return Fail(state, "backdroppixies ARCHIVE NAME W H PATTERN SIZE C1 C2");
    }
    // The picture file is written beside the archive, packed and removed.
    std::string loose = args[0] + ".P16";
    if (!SavePixelmap(
            state, loose,
            PatternPixelmap(args[1], (int)size[0], (int)size[1], args[4], (int)size[2], colours[0], colours[1]))) {
        return false;
    }
    std::ifstream in(Output(state, loose), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Closed before the removal, since some systems refuse to remove an open file.
    in.close();
    fs::remove(Output(state, loose));
    // The entry only points into bytes, which must live until the archive is written. Its name is
    // fixed, whatever NAME the picture carries.
    tPacked_archive_source entry = {"PIXIES.P16", bytes.data(), (int32_t)bytes.size()};
    return PackedFile_WriteArchive(Output(state, args[0] + ".TWT").c_str(), &entry, 1) == 1 ||
           Fail(state, "cannot write " + args[0] + ".TWT");
}

}  // namespace demobuild
