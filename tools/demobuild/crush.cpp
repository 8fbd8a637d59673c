// Crush data files: a car's crush limits, bend and split values and its
// per-actor entries, written for the body model the recipe made before.
// The vertex indices follow the body's vertex order (a lower box from
// vertex 0, six sides of four vertices: -x, +x, -y, +y, -z, +z; the parts'
// boxes the same), and the lengths are taken from the model's size, so
// that resizing the body keeps the file valid. The parts' models and actors
// are added beside the body's.
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "tools/demobuild/demobuild.h"

namespace demobuild {

namespace {

// The first vertex of a side of the lower box.
int Side(int side) { return 4 * side; }

// A part modelled in place on the car: a box from lo to hi in the car's
// frame, drawn with the body's material.
br_model* PartModel(const std::string& name, const br_model* body, const double lo[3], const double hi[3]) {
    br_model* model = BrModelAllocate(name.c_str(), 24, 12);
    const double centre[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    const double size[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
    const br_material* material = body->nfaces > 0 ? body->faces[0].material : nullptr;
    AppendBox(model, 0, 0, centre, size,
              NamedMaterial(model, material != nullptr && material->identifier != nullptr ? material->identifier : ""));
    BrModelUpdate(model, BR_MODU_ALL);
    return model;
}

// The door, the bonnet and the two bumpers: models beside the body's in
// its model file, actors under the body's in the car's actor file.
bool AddParts(tRecipe_state* state, const std::vector<std::string>& args, const br_model* body) {
    double lo[3], hi[3];
    for (int a = 0; a < 3; a++) {
        lo[a] = hi[a] = body->vertices[0].p.v[a];
        for (int i = 0; i < 24; i++) {
            lo[a] = std::min(lo[a], (double)body->vertices[i].p.v[a]);
            hi[a] = std::max(hi[a], (double)body->vertices[i].p.v[a]);
        }
    }
    double w = hi[0] - lo[0], h = hi[1] - lo[1], l = hi[2] - lo[2];
    const double skin = 0.008;
    struct {
        const char* name;
        double lo[3], hi[3];
    } parts[] = {
        {"DOOR", {hi[0], lo[1], lo[2] + 0.1 * l}, {hi[0] + skin, hi[1], lo[2] + 0.5 * l}},
        {"BONNET", {lo[0], hi[1], lo[2]}, {hi[0], hi[1] + skin, lo[2] + 0.3 * l}},
        {"FBUMPER", {lo[0] + 0.1 * w, lo[1] + 0.2 * h, lo[2] - 0.025}, {hi[0] - 0.1 * w, lo[1] + 0.6 * h, lo[2]}},
        {"RBUMPER", {lo[0] + 0.1 * w, lo[1] + 0.2 * h, hi[2]}, {hi[0] - 0.1 * w, lo[1] + 0.6 * h, hi[2] + 0.025}},
    };
    std::string dir = args[0].substr(0, args[0].find_last_of('/') + 1);
    std::string path = Output(state, dir + args[3]);
    br_actor* root = BrActorLoad(path.c_str());
    if (root == nullptr) {
        return Fail(state, "crushdata: no actor file " + dir + args[3]);
    }
    std::vector<br_model*> made;
    for (const auto& part : parts) {
        std::string name = args[4] + part.name;
        br_model* model = PartModel(name, body, part.lo, part.hi);
        state->models[args[1]].push_back(model);
        br_actor* actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        actor->identifier = BrResStrDup(actor, name.c_str());
        actor->model = BrModelAllocate(name.c_str(), 0, 0);
        made.push_back(actor->model);
        BrActorAdd(root, actor);
    }
    bool ok = BrActorSave(path.c_str(), root) == 1;
    BrActorFree(root);
    for (br_model* m : made) {
        BrModelFree(m);
    }
    return ok || Fail(state, "cannot write " + path);
}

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
                  "// The right door: hinged at its rear edge (vertices a, b of its\n"
                  "// inner face), swinging towards vertex c at its front; flags 0 (it\n"
                  "// flaps freely); detach difficulty; its samples are its box. The\n"
                  "// parts crush like the body they sit on.\n"
                  "%sDOOR\n%s\nflap\n%d\n%d\n%d\n0\ndifficult\nbox\n0\n",
                  p.c_str(), args[5].c_str(), Side(0) + 3, Side(0) + 2, Side(0) + 0);
    out << line;
    std::snprintf(line, sizeof(line),
                  "// The bonnet: hinge-flagged (it opens with the hinged-parts key),\n"
                  "// its corners as sample points.\n"
                  "%sBONNET\n%s\nflap\n%d\n%d\n%d\n1\nnormal\npoly\n4\n%d\n%d\n%d\n%d\n0\n",
                  p.c_str(), args[5].c_str(), Side(3) + 1, Side(3) + 2, Side(3) + 0, Side(3) + 0, Side(3) + 1,
                  Side(3) + 2, Side(3) + 3);
    out << line;
    std::snprintf(line, sizeof(line),
                  "// The bumpers come off: the front one easily and whole, the rear\n"
                  "// one on a joint at a vertex of its own.\n"
                  "%sFBUMPER\n%s\ndetach\nvery_easy\nfully_detach\nbox\n0\n"
                  "%sRBUMPER\n%s\ndetach\nvery_difficult\njoint_index\n%d\nbox\n0\n",
                  p.c_str(), args[5].c_str(), p.c_str(), args[5].c_str(), Side(5) + 0);
    out << line;
    return (out.good() || Fail(state, "cannot write " + args[0])) && AddParts(state, args, body);
}

}  // namespace demobuild
