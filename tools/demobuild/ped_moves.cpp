// The pedestrians' binary move files, from key poses:
//   pedbones NAME BONE...          the bones of a form, root first
//   pedmove PATH BONES FRAMES DZ Y  a move of that form's bones: FRAMES frames, the
//                                  root at height Y stepping DZ along z a frame
//   pedkey FRAME BONE AX AY AZ     the bone's angles in degrees at a key frame; the
//                                  frames between keys blend, the last key leading
//                                  back to the first
//   endpedmove                     writes the move
#include <algorithm>
#include <cmath>
#include <map>

#include "ai/skeleton_move_writer.h"
#include "tools/demobuild/demobuild.h"

namespace demobuild {
namespace {

struct tKey {
    int frame;
    double angles[3];
};

struct tMove_in_progress {
    std::string path;
    std::vector<std::string> bones;
    int frames = 0;
    double dz = 0, y = 0;
    std::map<std::string, std::vector<tKey>> keys;  // by bone
    bool open = false;
};

std::map<std::string, std::vector<std::string>> gForms;
tMove_in_progress gMove;

// The bone's angles at a frame, blended between the keys around it.
void AnglesAt(const std::vector<tKey>& keys, int frame, int frames, double out[3]) {
    out[0] = out[1] = out[2] = 0;
    if (keys.empty()) {
        return;
    }
    const tKey* before = &keys.back();
    const tKey* after = &keys.front();
    for (const tKey& key : keys) {
        if (key.frame <= frame) {
            before = &key;
        }
    }
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        if (it->frame > frame) {
            after = &*it;
        }
    }
    int from = before->frame > frame ? before->frame - frames : before->frame;
    int to = after->frame <= frame ? after->frame + frames : after->frame;
    double t = to == from ? 0 : (double)(frame - from) / (double)(to - from);
    for (int i = 0; i < 3; i++) {
        out[i] = before->angles[i] + t * (after->angles[i] - before->angles[i]);
    }
}

br_angle Degrees(double d) {
    double turns = d / 360.0;
    turns -= std::floor(turns);
    return (br_angle)(int)(turns * 65536.0);
}

}  // namespace

bool PedBones(tRecipe_state* state, const std::vector<std::string>& args) {
    if (args.size() < 2) {
        return Fail(state, "pedbones NAME BONE...");
    }
    gForms[args[0]] = std::vector<std::string>(args.begin() + 1, args.end());
    return true;
}

bool PedMove(tRecipe_state* state, const std::vector<std::string>& args) {
    double frames;
    if (args.size() != 5 || gForms.count(args[1]) == 0 || !Number(args[2], &frames) || frames < 1 ||
        !Number(args[3], &gMove.dz) || !Number(args[4], &gMove.y)) {
        return Fail(state, "pedmove PATH BONES FRAMES DZ Y (after pedbones BONES)");
    }
    gMove.path = args[0];
    gMove.bones = gForms[args[1]];
    gMove.frames = (int)frames;
    gMove.keys.clear();
    gMove.open = true;
    return true;
}

bool PedKey(tRecipe_state* state, const std::vector<std::string>& args) {
    tKey key;
    double frame;
    if (!gMove.open || args.size() != 5 || !Number(args[0], &frame) || frame < 0 || frame >= gMove.frames ||
        std::find(gMove.bones.begin(), gMove.bones.end(), args[1]) == gMove.bones.end() ||
        !Number(args[2], &key.angles[0]) || !Number(args[3], &key.angles[1]) || !Number(args[4], &key.angles[2])) {
        return Fail(state, "pedkey FRAME BONE AX AY AZ (a frame and bone of the open move)");
    }
    key.frame = (int)frame;
    std::vector<tKey>& keys = gMove.keys[args[1]];
    keys.push_back(key);
    std::stable_sort(keys.begin(), keys.end(), [](const tKey& a, const tKey& b) { return a.frame < b.frame; });
    return true;
}

bool EndPedMove(tRecipe_state* state, const std::vector<std::string>& args) {
    if (!gMove.open || !args.empty()) {
        return Fail(state, "endpedmove (after pedmove)");
    }
    gMove.open = false;
    tBoner_move_source source;
    source.bones = gMove.bones;
    for (int f = 0; f < gMove.frames; f++) {
        for (size_t b = 0; b < gMove.bones.size(); b++) {
            double a[3];
            AnglesAt(gMove.keys[gMove.bones[b]], f, gMove.frames, a);
            br_euler e = {Degrees(a[0]), Degrees(a[1]), Degrees(a[2]), BR_EULER_XYZ_S};
            br_matrix34 m;
            BrEulerToMatrix34(&m, &e);
            if (b == 0) {
                m.m[3][1] = (br_scalar)gMove.y;
                m.m[3][2] = (br_scalar)(gMove.dz * f);
            }
            source.frames.push_back(m);
        }
    }
    std::vector<uint8_t> bytes = WriteBonerMoveBytes(source);
    if (bytes.empty()) {
        return Fail(state, "a bone name of more than 32 characters");
    }
    return WriteBytes(state, gMove.path, bytes);
}

}  // namespace demobuild
