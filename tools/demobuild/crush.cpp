// Crush data files: a car's crush limits, bend and split values and its
// per-actor entries, written for the body model the recipe made before.
// The vertex indices follow the body's vertex order (a lower box from
// vertex 0, six sides of four vertices: -x, +x, -y, +y, -z, +z), and the
// lengths are taken from the model's size, so that resizing the body keeps
// the file valid.
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "tools/demobuild/demobuild.h"

namespace demobuild {

namespace {

// The first vertex of a side of the lower box.
int Side(int side) { return 4 * side; }

}  // namespace

// crushdata PATH MODELS BODY ROOT PREFIX BODY_CRUSHABILITY
bool CrushData(tRecipe_state* state, const std::vector<std::string>& args) {
    if (args.size() != 6) {
        return Fail(state, "crushdata PATH MODELS BODY ROOT PREFIX BODY_CRUSHABILITY");
    }
    const br_model* body = nullptr;
    for (const br_model* m : state->models[args[1]]) {
        if (args[2] == m->identifier) {
            body = m;
        }
    }
    if (body == nullptr || body->nvertices < 24) {
        return Fail(state, "crushdata: no body model " + args[2] + " in " + args[1]);
    }
    float length = body->bounds.max.v[2] - body->bounds.min.v[2];
    float height = body->bounds.max.v[1] - body->bounds.min.v[1];
    std::ofstream out(Output(state, args[0]), std::ios::binary);
    const std::string& p = args[4];
    out << "// Crush data of the " << args[2] << " demo car (made by the demo builder).\n"
        << "// Lengths in world units in the car's frame; the car faces -z.\n"
        << "VERSION 4\n"
        << "// Crush limits per axis (x, y, z), low side then high side: a count\n"
        << "// (0 to 2), then one limit a line; the body's box edge is added.\n"
        << "// The ends crumple no further than a fifth of the way to the middle.\n";
    for (const char* axis : {"x", "y"}) {
        out << "0\t// " << axis << " low\n0\t// " << axis << " high\n";
    }
    char line[1024];
    std::snprintf(line, sizeof(line), "1\t// z low\n%.4f\n1\t// z high\n%.4f\n", 0.4f * length, -0.4f * length);
    out << line;
    out << "// Bend strength factor, then the lower and upper bend limits along z.\n";
    std::snprintf(line, sizeof(line), "1.0\n%.4f\n%.4f\n", -0.3f * length, 0.3f * length);
    out << line << "// Fragility, then the split height above the body's centre.\n";
    std::snprintf(line, sizeof(line), "1.0\n%.4f\n", 0.2f * height);
    out << line << "// A point that stays with the car when it is cut in two.\n0, 0, 0\n";
    out << "// The entries: a count, then per entry the actor, its crushability\n"
        << "// (very_soft, soft, normal, hard, very_hard, uncrushable) and its kind\n"
        << "// (boring, flap, detach), the kind's lines, then its smashable parts.\n"
        << "9\n";
    out << "// The body.\n" << args[3] << "\n" << args[5] << "\nboring\n0\n";
    for (const char* wheel : {"FLWHEEL", "FRWHEEL", "RLWHEEL", "RRWHEEL"}) {
        out << "// A wheel never dents.\n" << wheel << ".ACT\nuncrushable\nboring\n0\n";
    }
    std::snprintf(line, sizeof(line),
                  "// The right door: hinged at its front edge (vertices a, b), swinging\n"
                  "// towards vertex c; flags 0 (it flaps freely); detach difficulty;\n"
                  "// its samples are its box.\n"
                  "%sDOOR\nsoft\nflap\n%d\n%d\n%d\n0\ndifficult\nbox\n0\n",
                  p.c_str(), Side(1) + 0, Side(1) + 1, Side(1) + 3);
    out << line;
    std::snprintf(line, sizeof(line),
                  "// The bonnet: hinge-flagged (it opens with the hinged-parts key),\n"
                  "// its corners as sample points.\n"
                  "%sBONNET\nsoft\nflap\n%d\n%d\n%d\n1\nnormal\npoly\n4\n%d\n%d\n%d\n%d\n0\n",
                  p.c_str(), Side(3) + 1, Side(3) + 2, Side(3) + 0, Side(3) + 0, Side(3) + 1, Side(3) + 2, Side(3) + 3);
    out << line;
    std::snprintf(line, sizeof(line),
                  "// The bumpers come off: the front one easily and whole, the rear\n"
                  "// one on a joint at a vertex of its own.\n"
                  "%sFBUMPER\nvery_soft\ndetach\neasy\nfully_detach\nbox\n0\n"
                  "%sRBUMPER\nhard\ndetach\nvery_difficult\njoint_index\n%d\nbox\n0\n",
                  p.c_str(), p.c_str(), Side(5) + 0);
    out << line;
    return out.good() || Fail(state, "cannot write " + args[0]);
}

}  // namespace demobuild
