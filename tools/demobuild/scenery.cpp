// Scenery actors: an actor file of several model actors, each placed at
// its own point (the accessories a track's smashable props stand among).
//
//   scenery PATH NAME MODEL X Y Z [NAME MODEL X Y Z]...
//
// A '£' in a name is written as the single byte 0xA3 (the pick-ups' mark).
#include <string>
#include <vector>

#include "tools/demobuild/demobuild.h"

namespace demobuild {

bool Scenery(tRecipe_state* state, const std::vector<std::string>& args) {
    if (args.size() < 6 || (args.size() - 1) % 5 != 0) {
        return Fail(state, "scenery PATH NAME MODEL X Y Z [NAME MODEL X Y Z]...");
    }
    br_actor* root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    std::vector<br_model*> models;
    bool ok = true;
    for (size_t at = 1; at < args.size() && ok; at += 5) {
        double p[3];
        ok = (Number(args[at + 2], &p[0]) && Number(args[at + 3], &p[1]) && Number(args[at + 4], &p[2])) ||
             Fail(state, "scenery: " + args[at] + " has no place");
        if (!ok) break;
        br_model* model = BrModelAllocate(args[at + 1].c_str(), 0, 0);
        models.push_back(model);
        br_actor* actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        std::string name;
        for (size_t c = 0; c < args[at].size(); c++) {
            bool pound =
                (unsigned char)args[at][c] == 0xC2 && c + 1 < args[at].size() && (unsigned char)args[at][c + 1] == 0xA3;
            name.push_back(pound ? '\xA3' : args[at][c]);
            c += pound ? 1 : 0;
        }
        actor->identifier = BrResStrDup(actor, name.c_str());
        actor->model = model;
        actor->t.type = BR_TRANSFORM_MATRIX34;
        BrMatrix34Identity(&actor->t.t.mat);
        for (int a = 0; a < 3; a++) {
            actor->t.t.mat.m[3][a] = (float)p[a];
        }
        BrActorAdd(root, actor);
    }
    ok = ok && (BrActorSave(Output(state, args[0]).c_str(), root) == 1 || Fail(state, "cannot write " + args[0]));
    BrActorFree(root);
    for (br_model* m : models) {
        BrModelFree(m);
    }
    return ok;
}

}  // namespace demobuild
