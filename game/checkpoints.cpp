// The per-frame checkpoint test: the player's car's move since the previous
// frame against each checkpoint's quads.
#include <cmath>

#include "cars/cars.h"
#include "game/game_flow.h"
#include "game/race_loop.h"
#include "network/network.h"
#include "physics/collision.h"
#include "platform/game_clock.h"
#include "race/race_info.h"
#include "race/race_state.h"
#include "replay/replay.h"

namespace {

// The car's position at the previous test, for the race that started at
// gCheckpoint_race_start (a new race starts the segment afresh).
br_vector3 gCheckpoint_previous_pos;
tCar_spec* gCheckpoint_car = nullptr;
uint32_t gCheckpoint_race_start = 0;
bool gCheckpoint_previous_valid = false;

// A triangle of a checkpoint quad as a face record for the segment test.
tCollision_face TriangleFace(const br_vector3& a, const br_vector3& b, const br_vector3& c) {
    tCollision_face face{};
    face.vertices[0] = a;
    face.vertices[1] = b;
    face.vertices[2] = c;
    br_vector3 u = {{b.v[0] - a.v[0], b.v[1] - a.v[1], b.v[2] - a.v[2]}};
    br_vector3 w = {{c.v[0] - a.v[0], c.v[1] - a.v[1], c.v[2] - a.v[2]}};
    br_vector3 n = {
        {u.v[1] * w.v[2] - u.v[2] * w.v[1], u.v[2] * w.v[0] - u.v[0] * w.v[2], u.v[0] * w.v[1] - u.v[1] * w.v[0]}};
    float length = std::sqrt(n.v[0] * n.v[0] + n.v[1] * n.v[1] + n.v[2] * n.v[2]);
    if (length > 0.0f) {
        for (float& value : n.v) {
            value /= length;
        }
    }
    face.normal = n;
    face.d = n.v[0] * a.v[0] + n.v[1] * a.v[1] + n.v[2] * a.v[2];
    return face;
}

}  // namespace

bool SegmentCrossesCheckpoint(const tCheckpoint* checkpoint, const br_vector3* start, const br_vector3* end) {
    br_vector3 vector = {{end->v[0] - start->v[0], end->v[1] - start->v[1], end->v[2] - start->v[2]}};
    int quads = checkpoint->quad_count;
    if (quads > kMax_checkpoint_quads) {
        quads = kMax_checkpoint_quads;
    }
    for (int q = 0; q < quads; q++) {
        const br_vector3* p = checkpoint->quads[q];
        const tCollision_face halves[2] = {TriangleFace(p[0], p[1], p[2]), TriangleFace(p[0], p[2], p[3])};
        for (const tCollision_face& face : halves) {
            br_vector3 normal;
            br_vector3 point;
            br_scalar t;
            LineFaceIntersect(&face, start, &vector, &normal, &t, &point);
            if (t <= 1.0f) {
                return true;
            }
        }
    }
    return false;
}

void CheckCheckpointCrossings() {
    // Network crossings are the network game's to report; its host and
    // clients are not built, so only single play is tested here.
    tCar_spec* car = gSelf_car_spec;
    if (gAction_replay_playing || gNet_mode != 0 || car == nullptr) {
        return;
    }
    if (!gCheckpoint_previous_valid || gCheckpoint_car != car || gCheckpoint_race_start != gRace_start_time) {
        gCheckpoint_previous_pos = car->pos;
        gCheckpoint_car = car;
        gCheckpoint_race_start = gRace_start_time;
        gCheckpoint_previous_valid = true;
        return;
    }
    br_vector3 start = gCheckpoint_previous_pos;
    br_vector3 end = car->pos;
    gCheckpoint_previous_pos = end;
    int count = gRace_info.checkpoint_count;
    if (count > kMax_checkpoints) {
        count = kMax_checkpoints;
    }
    // The next checkpoint first, so that a long move through two counts it.
    int next = gCheckpoint - 1;
    if (next >= 0 && next < count && SegmentCrossesCheckpoint(&gRace_info.checkpoints[next], &start, &end)) {
        PassCheckpoint();
        return;
    }
    for (int i = 0; i < count; i++) {
        if (i != next && SegmentCrossesCheckpoint(&gRace_info.checkpoints[i], &start, &end)) {
            WarnWrongCheckpoint(i);
            return;
        }
    }
}
