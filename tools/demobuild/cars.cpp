// Cars: body models, wheel models and the car's actor tree.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tools/demobuild/demobuild.h"

namespace demobuild {

// A car body: a lower box (width x height x length, its centre LIFT above
// the origin, 0 when not given) and a cabin box on top of it (cabin length x
// cabin height, 0.8 of the width).
bool CarBody(tRecipe_state* state, const std::vector<std::string>& args) {
    double d[5], lift = 0;
    if ((args.size() != 9 && args.size() != 10) || !Numbers(args, 2, 5, d) ||
        (args.size() == 10 && !Number(args[9], &lift))) {
        return Fail(state,
                    "carbody PATH NAME WIDTH HEIGHT LENGTH CABIN_LENGTH CABIN_HEIGHT MATERIAL CABIN_MATERIAL [LIFT]");
    }
    br_model* model = BrModelAllocate(args[1].c_str(), 48, 24);
    const double lower_centre[3] = {0, lift, 0}, lower[3] = {d[0], d[1], d[2]};
    const double cabin_centre[3] = {0, lift + d[1] / 2 + d[4] / 2, d[2] * 0.1}, cabin[3] = {d[0] * 0.8, d[4], d[3]};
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

}  // namespace demobuild
