// Smashable car lights: two headlamps on the front of a car's body model,
// each of its own material, and the body's crush entry given them as its
// smashable parts, whole, cracked and broken.
//
//   carlights CRUSH_FILE MODELS BODY LEFT RIGHT WHOLE CRACKED BROKEN
//
// CRUSH_FILE is the body's crush data (made by crushdata before), MODELS
// the model file holding BODY, LEFT and RIGHT the lamps' materials, WHOLE,
// CRACKED and BROKEN the pictures of the three levels.
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/demobuild/demobuild.h"

namespace demobuild {
namespace {

// The crush data lines of one lamp: its material, then level 0's picture
// and two levels, each a force, map flags, an effects block and a picture.
std::string LampPart(const std::string& material, const std::string& whole, const std::string& cracked,
                     const std::string& broken) {
    const char* effects =
        "0\t// sounds\n0\t// shrapnel\n0\t// explosions\nnone\t// spill\n0\t// non-car launches\n"
        "0\t// chain smashes\n0\t// reserved bits\n0\t// power-up given\nnone\t// award\n0\t// race variables\n";
    std::ostringstream out;
    out << material << "\n"
        << whole << "\t// whole\n2\t// levels beyond it\n"
        << "0.02\t// cracked by a knock\n0\t// map flags\n"
        << effects << "1\n"
        << cracked << "\n"
        << "0.1\t// broken by a hard blow\n0\t// map flags\n"
        << effects << "1\n"
        << broken << "\n";
    return out.str();
}

}  // namespace

bool CarLights(tRecipe_state* state, const std::vector<std::string>& args) {
    if (args.size() != 8) {
        return Fail(state, "carlights CRUSH_FILE MODELS BODY LEFT RIGHT WHOLE CRACKED BROKEN");
    }
    br_model* body = nullptr;
    size_t slot = 0;
    std::vector<br_model*>& models = state->models[args[1]];
    for (size_t i = 0; i < models.size(); i++) {
        if (args[2] == models[i]->identifier) {
            body = models[i];
            slot = i;
        }
    }
    if (body == nullptr) {
        return Fail(state, "carlights: no body model " + args[2] + " in " + args[1]);
    }
    // The body again with a lamp box at each front corner.
    br_model* lit = BrModelAllocate(args[2].c_str(), body->nvertices + 48, body->nfaces + 24);
    std::memcpy(lit->vertices, body->vertices, sizeof(br_vertex) * body->nvertices);
    for (int f = 0; f < body->nfaces; f++) {
        lit->faces[f] = body->faces[f];
        lit->faces[f].material =
            body->faces[f].material != nullptr ? NamedMaterial(lit, body->faces[f].material->identifier) : nullptr;
    }
    const br_bounds3& box = body->bounds;
    double width = box.max.v[0] - box.min.v[0];
    // the lamps stand out of the front by their depth
    const double size[3] = {width * 0.2, 0.03, 0.01};
    for (int side = 0; side < 2; side++) {
        double x = side == 0 ? box.min.v[0] + width * 0.2 : box.max.v[0] - width * 0.2;
        const double centre[3] = {x, box.min.v[1] + (box.max.v[1] - box.min.v[1]) * 0.4, box.min.v[2] - 0.005};
        AppendBox(lit, body->nvertices + 24 * side, body->nfaces + 12 * side, centre, size,
                  NamedMaterial(lit, args[3 + side]));
    }
    BrModelUpdate(lit, BR_MODU_ALL);
    BrModelFree(body);
    models[slot] = lit;

    // The body's entry (the first with no smashable parts) takes the lamps.
    std::string path = Output(state, args[0]);
    std::ifstream in(path, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    std::string text = whole.str();
    const std::string entry_end = "\nboring\n0\n";
    size_t at = text.find(entry_end);
    if (at == std::string::npos) {
        return Fail(state, "carlights: no body entry in " + args[0]);
    }
    std::string parts = "\nboring\n// smashable parts: the headlamps (the left one's light is a funk)\n2\n" +
                        LampPart(args[3], args[5], args[6], args[7]) + LampPart(args[4], args[5], args[6], args[7]);
    text.replace(at, entry_end.size(), parts);
    std::ofstream out(path, std::ios::binary);
    out << text;
    return out.good() || Fail(state, "cannot write " + args[0]);
}

}  // namespace demobuild
