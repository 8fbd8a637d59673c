// Flying smash pieces: the pool of 200 piece actors (shards cut from smashed
// faces, ready-made ghost parts), non-car pieces that become physics
// objects, and the pool of 50 decal actors.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cars/non_car_objects.h"
#include "kit/actor.h"
#include "kit/kit_memory.h"
#include "kit/material.h"
#include "kit/model.h"
#include "kit/registry.h"
#include "network/network.h"
#include "physics/physics_services.h"
#include "physics/prax.h"
#include "platform/actor_utilities.h"
#include "platform/errors.h"
#include "platform/game_clock.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "race/race_view.h"
#include "replay/pipe_buffer.h"
#include "replay/replay.h"
#include "replay/replay_handles.h"
#include "world/effects.h"
#include "world/effects_internal.h"
#include "world/smash.h"
#include "world/smash_internal.h"
#include "world/track.h"
#include "world/track_columns.h"
#include "world/world.h"

using namespace effects;

// A slot is free exactly when its end_time is 0. NewDebrisPiece claims a slot by writing a
// non-zero end_time, and EndPiece gives it back.
tDebris_piece gDebris_pieces[kDebris_piece_count];
tDecal_actor gDecal_actors[kDecal_actor_count];
// Number given to the pieces of the next throw. ProcessDebrisPieces ends pieces by group, and the
// replay uses the number to find the pieces of a recorded throw.
int gSmash_piece_group = 0;

namespace {

// Caps vertices as well as triangles. Each starting face takes three vertices of its own, so at
// most 66 faces (198 vertices) get in, and each later cut adds one vertex and one triangle.
const int kMax_shard_triangles = 199;

// An empty or reversed range returns low without drawing a random number, so the specification's
// ranges affect how many draws a throw uses.
float Uniform(float low, float high) { return low < high ? RandomFloatInRange(low, high) : low; }

// A zero, tiny or non-finite vector has no usable direction and becomes +x, which spares callers a
// division by zero.
br_vector3 Normalised(br_vector3 v) {
    float length = Length(v);
    if (!(length > 2.3841858e-7f) || !std::isfinite(length)) {
        return {{1.0f, 0.0f, 0.0f}};
    }
    return Scale(v, 1.0f / length);
}

// Crosses two random vectors to get c, then rebuilds b from c and a, which leaves three
// perpendicular rows of a right-handed rotation. If the draws are nearly parallel or too short,
// the matrix stays identity. The translation is cleared either way, so the position must be set
// afterwards.
void MakeRandomOrientation(br_matrix34* m) {
    br_vector3 a = {{RandomFloatSymmetric(1.0f), RandomFloatSymmetric(1.0f), RandomFloatSymmetric(1.0f)}};
    br_vector3 b = {{RandomFloatSymmetric(1.0f), RandomFloatSymmetric(1.0f), RandomFloatSymmetric(1.0f)}};
    br_vector3 c = Cross(a, b);
    b = Cross(c, a);
    float la = Length(a), lb = Length(b), lc = Length(c);
    BrMatrix34Identity(m);
    if (!(la > 1e-6f && lb > 1e-6f && lc > 1e-6f)) {
        return;
    }
    br_vector3 rows[3] = {Scale(a, 1.0f / la), Scale(b, 1.0f / lb), Scale(c, 1.0f / lc)};
    for (int r = 0; r < 3; r++) {
        for (int k = 0; k < 3; k++) m->m[r][k] = rows[r].v[k];
    }
}

void SetPosition(br_actor* actor, const br_vector3& p) {
    for (int k = 0; k < 3; k++) actor->t.t.mat.m[3][k] = p.v[k];
}

// During an action replay the sight test is skipped, because a throw that was out of sight when
// recorded may be in view now.
bool PiecesVisible(const br_vector3* sound_point) {
    return gAction_replay_playing || sound_point == nullptr || !PointIsOutOfSight(sound_point, 0.0f);
}

// Sets the motion and the times of a piece whose actor is already placed. It overwrites the
// provisional times from NewDebrisPiece, so it has to run after it.
void StartPiece(tDebris_piece* piece, const tShrapnel_spec* shrapnel, const br_vector3* velocity, float factor,
                uint32_t now, const br_vector3* reference, const br_vector3* position) {
    CalcLaunchMotion(&shrapnel->launch, velocity, &piece->velocity, &piece->spin, factor, &gZero_vector3, reference,
                     position);
    piece->start_time = now;
    piece->last_time = now;
    // The upper lifetime fixes when the slot is given up, the same moment for the whole throw,
    // while each piece draws its own time to vanish. With lifetimes 2000 and 5000 and now at
    // 10000, a piece disappears between 12000 and 15000 but keeps its slot until 15000.
    piece->end_time = now + (uint32_t)shrapnel->lifetime_ms[1];
    piece->hide_time = now + (uint32_t)(shrapnel->lifetime_ms[0] < shrapnel->lifetime_ms[1]
                                            ? RandomIntInRange(shrapnel->lifetime_ms[0], shrapnel->lifetime_ms[1])
                                            : shrapnel->lifetime_ms[0]);
    // The sum can wrap round to 0, which would mark a flying piece as free, so it is moved to 1.
    if (piece->end_time == 0) piece->end_time = 1;
}

void EndPiece(tDebris_piece* piece) {
    TakeOutOfScene(piece->actor);
    piece->end_time = 0;
}

// ---- shards: the clone's faces, cut until small, one piece each
struct tShard_vertex {
    br_vector3 p;
    br_vector2 map;
};

void CreateShardPieces(tTexture_change* change, tSmashable_spec* clone, const tShrapnel_spec* shrapnel, br_actor* actor,
                       const br_vector3* velocity, uint32_t now, const br_vector3* body_position) {
    // The list holds its own length first, then face numbers: {2, 5, 9} means faces 5 and 9 of the
    // actor's model.
    const uint16_t* faces = static_cast<const uint16_t*>(clone->clone_faces);
    br_model* model = actor != nullptr ? actor->model : nullptr;
    if (faces == nullptr || model == nullptr || model->vertices == nullptr) {
        return;
    }
    (void)change;
    static tShard_vertex vertices[kMax_shard_triangles * 3];
    static uint16_t triangles[kMax_shard_triangles][3];
    int vertex_count = 0, triangle_count = 0;
    for (int i = 0; i < faces[0] && triangle_count < kMax_shard_triangles; i++) {
        // Face numbers and vertex indices outside the model are skipped one by one, so a bad entry
        // costs only its own shard.
        if (faces[1 + i] >= model->nfaces) continue;
        const br_face* face = &model->faces[faces[1 + i]];
        bool fits = true;
        for (int k = 0; k < 3; k++) fits = fits && face->vertices[k] < model->nvertices;
        if (!fits || vertex_count + 3 > kMax_shard_triangles) continue;
        for (int k = 0; k < 3; k++) {
            const br_vertex& v = model->vertices[face->vertices[k]];
            // Vertices are copied per face rather than shared, so cutting one face never alters
            // its neighbour or the source model.
            vertices[vertex_count] = {v.p, v.map};
            triangles[triangle_count][k] = (uint16_t)vertex_count++;
        }
        triangle_count++;
    }
    bool split = true;
    // Passes repeat until one makes no cut or the cap is reached. Triangles added in a pass lie
    // beyond count and wait for the next one, so an early large face takes at most four cuts
    // before the others get their turn.
    while (split && triangle_count < kMax_shard_triangles && vertex_count < kMax_shard_triangles) {
        split = false;
        int count = triangle_count;
        for (int t = 0; t < count && triangle_count < kMax_shard_triangles && vertex_count < kMax_shard_triangles;
             t++) {
            for (int cut = 0; cut < 4 && triangle_count < kMax_shard_triangles && vertex_count < kMax_shard_triangles;
                 cut++) {
                uint16_t* tri = triangles[t];
                int longest = 0;
                float best = -1.0f;
                for (int e = 0; e < 3; e++) {
                    // Lengths stay squared and are compared directly with min_size, in the model's
                    // own units because the world transform comes later. A min_size of 0.04
                    // therefore stops the cutting once the longest edge is under 0.2.
                    float d = LengthSquared(Sub(vertices[tri[(e + 1) % 3]].p, vertices[tri[e]].p));
                    if (d > best) {
                        best = d;
                        longest = e;
                    }
                }
                // The negated comparison also stops on a NaN length, and the second test stops a
                // triangle with no extent from being cut for ever when min_size is 0.
                if (!(best >= shrapnel->min_size) || best <= 0.0f) break;
                const tShard_vertex& a = vertices[tri[longest]];
                const tShard_vertex& b = vertices[tri[(longest + 1) % 3]];
                // The cut avoids the outer fifths of the edge, which keeps slivers down. The same
                // fraction is applied to position and map coordinates, so the texture stays
                // continuous across the cut.
                float f = Uniform(0.2f, 0.8f);
                tShard_vertex m = {
                    Add(a.p, Scale(Sub(b.p, a.p), f)),
                    {{a.map.v[0] + (b.map.v[0] - a.map.v[0]) * f, a.map.v[1] + (b.map.v[1] - a.map.v[1]) * f}}};
                uint16_t mid = (uint16_t)vertex_count;
                vertices[vertex_count++] = m;
                uint16_t opposite = tri[(longest + 2) % 3];
                uint16_t second = tri[(longest + 1) % 3];
                // With a and b the ends of the longest edge and c the opposite corner, the
                // triangle a, b, c becomes a, mid, c in place and mid, b, c at the end. Both keep
                // the original winding, so they face the same way as the source.
                triangles[triangle_count][0] = mid;
                triangles[triangle_count][1] = second;
                triangles[triangle_count][2] = opposite;
                triangle_count++;
                tri[(longest + 1) % 3] = mid;
                split = true;
            }
        }
    }
    // Pieces do not hang under the smashed actor, so its full transform is baked into the vertices
    // before the shards are placed.
    br_matrix34 to_world;
    BrActorToActorMatrix34(&to_world, actor, nullptr);
    for (int v = 0; v < vertex_count; v++) {
        br_vector3 p = vertices[v].p;
        BrMatrix34ApplyP(&vertices[v].p, &p, &to_world);
    }
    for (int t = 0; t < triangle_count; t++) {
        tDebris_piece* piece = NewDebrisPiece(nullptr, gSmash_piece_group, 3);
        // The pool has nothing to spare at this priority, so the remaining triangles are dropped;
        // those already thrown keep flying.
        if (piece == nullptr) break;
        br_model* own = piece->default_model;
        // Vertices are stored relative to the centroid and the actor is placed there, so the shard
        // spins about its own middle.
        br_vector3 centre =
            Scale(Add(Add(vertices[triangles[t][0]].p, vertices[triangles[t][1]].p), vertices[triangles[t][2]].p),
                  1.0f / 3.0f);
        for (int k = 0; k < 3; k++) {
            own->vertices[k].p = Sub(vertices[triangles[t][k]].p, centre);
            own->vertices[k].map = vertices[triangles[t][k]].map;
        }
        own->faces[0].material = shrapnel->material;
        // Must follow the writes to vertices and material, since BRender draws from data it
        // prepares here.
        BrModelUpdate(own, BR_MODU_ALL);
        // A reused actor still has the rotation of its last flight.
        BrMatrix34Identity(&piece->actor->t.t.mat);
        SetPosition(piece->actor, centre);
        StartPiece(piece, shrapnel, velocity, 1.0f, now, body_position, &centre);
    }
}

}  // namespace

// ---- ghost parts
float SetDebrisPieceMotion(br_actor* piece_actor, const tClump_spec* clump, br_actor* template_actor,
                           const br_vector3* point, const br_vector3* model_point, br_actor* target_actor,
                           const br_bounds3* bounds, const br_matrix34* matrix) {
    br_matrix34* m = &piece_actor->t.t.mat;
    // Places the piece according to the clump kind and returns the factor by which
    // CalcLaunchMotion scales its launch.
    switch (clump->clumping) {
    case kClump_sphere: {
        MakeRandomOrientation(m);
        br_vector3 centre = clump->centre == 1 && model_point != nullptr ? *model_point : *point;
        br_vector3 direction =
            Normalised({{RandomFloatSymmetric(1.0f), RandomFloatSymmetric(1.0f), RandomFloatSymmetric(1.0f)}});
        // The distance from the centre doubles as the launch factor: with radius 2 and r 0.5 the
        // result is 0.25, so pieces near the rim fly faster than those at the centre. A radius of
        // 0 gives 0.
        float r = Uniform(0.0f, clump->radius);
        SetPosition(piece_actor, Add(centre, Scale(direction, r)));
        return clump->radius > 0.0f ? r / clump->radius : 0.0f;
    }
    case kClump_box: {
        MakeRandomOrientation(m);
        br_vector3 offset = {};
        // Each axis is drawn within the bounds and then scaled, so bounds of -2 to 2 with an
        // extent of 0.5 give -1 to 1. Without bounds the offset is zero and the pieces all start
        // at the point.
        for (int a = 0; a < 3 && bounds != nullptr; a++) {
            offset.v[a] = Uniform(bounds->min.v[a], bounds->max.v[a]) * clump->extents[a];
        }
        br_vector3 turned = offset;
        if (target_actor != nullptr) {
            br_matrix34 frame;
            BrActorToActorMatrix34(&frame, target_actor, nullptr);
            // Transforms the offset as a vector, leaving out the target's translation, because
            // point already supplies the position.
            BrMatrix34ApplyV(&turned, &offset, &frame);
        }
        SetPosition(piece_actor, Add(*point, turned));
        return 1.0f;
    }
    default: {
        // The part keeps its own place relative to a frame: the given matrix first, then the
        // target actor's, then identity. The template's transform applies before the frame.
        br_matrix34 frame;
        if (matrix != nullptr) {
            frame = *matrix;
        } else if (target_actor != nullptr) {
            BrActorToActorMatrix34(&frame, target_actor, nullptr);
        } else {
            BrMatrix34Identity(&frame);
        }
        BrMatrix34Mul(m, &template_actor->t.t.mat, &frame);
        return 1.0f;
    }
    }
}

namespace {

// A negative lower bound asks for one piece per template: with six actors, six pieces using
// templates 0 to 5 in order. Otherwise the bounds give the number, and PieceTemplate picks a
// template at random each time, so repeats can occur.
int PieceCount(const tShrapnel_spec* shrapnel) {
    if (shrapnel->count_range[0] < 0) {
        return shrapnel->actor_count;
    }
    return shrapnel->count_range[0] < shrapnel->count_range[1]
               ? RandomIntInRange(shrapnel->count_range[0], shrapnel->count_range[1])
               : shrapnel->count_range[0];
}

br_actor* PieceTemplate(const tShrapnel_spec* shrapnel, int n) {
    if (shrapnel->actor_count <= 0) return nullptr;
    int index = shrapnel->count_range[0] < 0 ? n : RandomIntInRange(0, shrapnel->actor_count - 1);
    return shrapnel->actors[index % shrapnel->actor_count];
}

// The frame of the contact: x along the first two points, z along the
// normal, each in-plane axis scaled by the measured extent over the stored
// one. False when an extent is below 0.001.
bool FitToContact(const tShrapnel_spec* shrapnel, const tSmash_impact_geometry& geometry, br_matrix34* m) {
    // For points (0,0,0), (2,0,0), (1,3,0) and normal +z, the width is 2 and the height 3. Against
    // a stored width of 1 and height of 1.5, both axes are scaled by 2.
    const br_vector3& origin = geometry.points[0];
    br_vector3 along = Sub(geometry.points[1], origin);
    float width = Length(along);
    if (!(width >= 0.001f) || !std::isfinite(width)) return false;
    br_vector3 x = Scale(along, 1.0f / width);
    br_vector3 n = geometry.normal;
    // Removes the part of the normal that lies along x, so the axes are perpendicular. A normal
    // parallel to x leaves nothing and the fit fails.
    n = Sub(n, Scale(x, Dot(n, x)));
    float n_length = Length(n);
    if (!(n_length > 2.3841858e-7f) || !std::isfinite(n_length)) return false;
    br_vector3 z = Scale(n, 1.0f / n_length);
    br_vector3 y = Cross(z, x);
    // Measures how far the third point is from the line through the first two, so sliding it along
    // that line changes nothing. The absolute value allows it to lie on either side.
    float height = std::fabs(Dot(Sub(geometry.points[2], origin), y));
    if (!(height >= 0.001f) || !std::isfinite(height)) return false;
    // A stored size of zero or less means no scaling on that axis.
    float sx = shrapnel->width > 0.0f ? width / shrapnel->width : 1.0f;
    float sy = shrapnel->height > 0.0f ? height / shrapnel->height : 1.0f;
    br_vector3 rows[4] = {Scale(x, sx), Scale(y, sy), z, origin};
    for (int r = 0; r < 4; r++) {
        for (int k = 0; k < 3; k++) m->m[r][k] = rows[r].v[k];
    }
    return true;
}

void CreateGhostParts(const tShrapnel_spec* shrapnel, const br_vector3* velocity, const br_vector3* point,
                      br_actor* actor, uint32_t now, const br_matrix34* matrix, const br_bounds3* bounds,
                      const br_vector3* body_position) {
    br_matrix34 fitted;
    // A contact replaces the caller's matrix for this clump kind only. If it cannot be fitted, no
    // parts are thrown at all.
    if (shrapnel->clump.clumping == kClump_actor && gSmash_contact_flag) {
        if (!FitToContact(shrapnel, gSmash_impact_geometry, &fitted)) return;
        matrix = &fitted;
    }
    int count = PieceCount(shrapnel);
    // The matrix's translation serves as the model's centre for sphere clumps that ask for it;
    // without a matrix the impact point stands in.
    br_vector3 model_point =
        matrix != nullptr ? br_vector3{{matrix->m[3][0], matrix->m[3][1], matrix->m[3][2]}} : *point;
    for (int n = 0; n < count; n++) {
        br_actor* part = PieceTemplate(shrapnel, n);
        if (part == nullptr) break;
        tDebris_piece* piece = NewDebrisPiece(part->model, gSmash_piece_group, 4);
        if (piece == nullptr) break;
        // NewDebrisPiece clears the material, so the part's own has to be set after it.
        piece->actor->material = part->material;
        float factor =
            SetDebrisPieceMotion(piece->actor, &shrapnel->clump, part, point, &model_point, actor, bounds, matrix);
        br_vector3 position = {
            {piece->actor->t.t.mat.m[3][0], piece->actor->t.t.mat.m[3][1], piece->actor->t.t.mat.m[3][2]}};
        StartPiece(piece, shrapnel, velocity, factor, now, body_position, &position);
    }
}

// ---- non-car pieces: clones that become physics objects
void CreateNonCarPieces(const tShrapnel_spec* shrapnel, const br_vector3* velocity, const br_vector3* point,
                        br_actor* actor, const br_matrix34* matrix, const br_bounds3* bounds,
                        const br_vector3* body_position) {
    int count = PieceCount(shrapnel);
    br_vector3 model_point =
        matrix != nullptr ? br_vector3{{matrix->m[3][0], matrix->m[3][1], matrix->m[3][2]}} : *point;
    for (int n = 0; n < count; n++) {
        br_actor* part = PieceTemplate(shrapnel, n);
        int index = gTrack_spec.non_car_count;
        // The index must fit both the actor list and the four digits of the name built below, and
        // the template name must be at least five characters long. A failure ends the loop, since
        // the index would not change for the next piece.
        if (part == nullptr || gTrack_spec.non_car_actors == nullptr || index >= gNon_car_list_capacity ||
            index > 9999 || part->identifier == nullptr || std::strlen(part->identifier) < 5) {
            break;
        }
        br_actor* clone = CloneActorTreeFromRecord(part);
        if (clone == nullptr) break;
        char name[24];
        // Gives each clone its own name from the first four characters and its index: "ABCDE.ACT"
        // at index 57 becomes "ABCD0057.ACT".
        std::snprintf(name, sizeof(name), "%.4s%04d.ACT", part->identifier, index);
        // Only a string that BRender allocated may be freed through it. The new name is allocated
        // under the clone, so it is released along with it.
        if (clone->identifier != nullptr && BrResIsBlock(clone->identifier)) BrResFree(clone->identifier);
        clone->identifier = BrResStrDup(clone, name);
        gTrack_spec.non_car_actors[index] = clone;
        gTrack_spec.non_car_count = index + 1;
        BrActorAdd(gNon_track_actor, clone);
        // Places the clone before activation, so the physics object is made from an actor already
        // in position.
        float factor = SetDebrisPieceMotion(clone, &shrapnel->clump, part, point, &model_point, actor, bounds, matrix);
        tNon_car_spec* object = ActivateNonCarObject(clone);
        if (object == nullptr || object->body == nullptr) {
            gTrack_spec.non_car_actors[index] = nullptr;
            gTrack_spec.non_car_count = index;
            BrActorFree(clone);
            break;
        }
        br_vector3 position = {{clone->t.t.mat.m[3][0], clone->t.t.mat.m[3][1], clone->t.t.mat.m[3][2]}};
        br_vector3 v, w;
        CalcLaunchMotion(&shrapnel->launch, velocity, &v, &w, factor, &gZero_vector3, body_position, &position);
        object->body->velocity = Scale(v, kWorld_per_physics);
        object->body->angular_velocity = Scale(w, 6.2831855f);
        object->body->at_rest = 0;
        // the smoke draws come from a seed the other machines are sent
        uint32_t smoke_seed = (uint32_t)NextRandom();
        // This replaces the throw's own random stream, so the draws for later pieces in the loop
        // continue from the smoke seed.
        SeedRandom(smoke_seed);
        // The chance is a percentage, decided once per piece; a chance of 0 makes no draw.
        if (shrapnel->smoke_chance > 0 && RandomIntInRange(0, 99) < shrapnel->smoke_chance) {
            for (int s = 0; s < shrapnel->smoke_count; s++) {
                int level = shrapnel->smoke_range[0] < shrapnel->smoke_range[1]
                                ? RandomIntInRange(shrapnel->smoke_range[0], shrapnel->smoke_range[1])
                                : shrapnel->smoke_range[0];
                StartSmokeColumn(2, clone, nullptr, object->body, level, 0, 10000000);
            }
        }
        PipeSmashPieceShown(index);
        // The host sends the finished transform and velocities rather than the launch settings, so
        // receivers need not repeat the launch draws.
        if (gNet_mode == eNet_mode_host) {
            uint8_t contents[kNet_smash_pieces_size];
            BuildSmashPiecesContents(contents, smoke_seed, index, part->identifier + 1, &clone->t.t.mat,
                                     &object->body->velocity, &object->body->angular_velocity, shrapnel->smoke_chance,
                                     shrapnel->smoke_count, shrapnel->smoke_range);
            if (tNet_message* message = NetBuildGuaranteedMessage(kNet_smash_pieces_contents_type, 0)) {
                std::memcpy(NetMessageContents(message), contents, kNet_smash_pieces_size);
                NetGuaranteeToEverybody(message, nullptr);
            }
        }
    }
}

// The arguments of a throw for the replay.
tPiped_smash_pieces PipedThrow(tTexture_change* texture_change, uint32_t seed, const br_vector3* velocity,
                               const br_vector3* point, const br_vector3* sound_point, br_actor* actor, uint32_t now,
                               const br_matrix34* matrix, const br_bounds3* bounds, float force,
                               const br_vector3* body_position) {
    tPiped_smash_pieces record;
    // Clearing first leaves every optional field that is absent as zero.
    std::memset(&record, 0, sizeof(record));
    // Objects are stored as replay handles and turned back into pointers by ReplaySmashPieces.
    record.texture_change = ReplayHandleOf(texture_change);
    record.actor = ReplayHandleOf(actor);
    record.seed = seed;
    record.now = now;
    record.group = gSmash_piece_group;
    record.force = force;
    record.velocity = *velocity;
    record.point = *point;
    record.body_position = *body_position;
    if (sound_point != nullptr) {
        // Bits of present: 1 sound point, 2 matrix, 4 bounds, 8 contact geometry.
        // ReplaySmashPieces tests the same values, so the two must change together.
        record.present |= 1;
        record.sound_point = *sound_point;
    }
    if (matrix != nullptr) {
        record.present |= 2;
        record.matrix = *matrix;
    }
    if (gSmash_contact_flag) {
        record.present |= 8;
        record.geometry = gSmash_impact_geometry;
    }
    if (bounds != nullptr) {
        record.present |= 4;
        record.bounds = *bounds;
    }
    return record;
}

}  // namespace

const br_vector3 gZero_vector3 = {};

void InitDebrisPool() {
    for (int i = 0; i < kDebris_piece_count; i++) {
        tDebris_piece* piece = &gDebris_pieces[i];
        // Zeroing sets end_time to 0, which marks every slot free.
        std::memset(static_cast<void*>(piece), 0, sizeof(*piece));
        piece->default_model = BrModelAllocate(nullptr, 3, 1);
        piece->actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        if (piece->default_model == nullptr || piece->actor == nullptr) {
            FatalError(94, "smash pieces");
        }
        piece->default_model->faces[0].vertices[0] = 0;
        piece->default_model->faces[0].vertices[1] = 1;
        piece->default_model->faces[0].vertices[2] = 2;
        // The model is rewritten for each shard, and BRender has to keep it updatable for that.
        piece->default_model->flags |= BR_MODF_UPDATEABLE;
        BrModelAdd(piece->default_model);
        piece->actor->model = piece->default_model;
        piece->actor->render_style = BR_RSTYLE_FACES;
    }
    for (int i = 0; i < kDecal_actor_count; i++) {
        tDecal_actor* decal = &gDecal_actors[i];
        decal->actor = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        br_model* model = BrModelAllocate(nullptr, 4, 2);
        if (model == nullptr || decal->actor == nullptr) {
            FatalError(94, "smash decals");
        }
        // The two triangles share the diagonal from 0 to 3. MakeDecalActor fills the corners to
        // match this order.
        const int faces[2][3] = {{0, 1, 3}, {0, 3, 2}};
        for (int f = 0; f < 2; f++) {
            for (int k = 0; k < 3; k++) model->faces[f].vertices[k] = (br_uint16)faces[f][k];
        }
        model->flags |= BR_MODF_UPDATEABLE;
        BrModelAdd(model);
        decal->actor->model = model;
        decal->actor->render_style = BR_RSTYLE_FACES;
        decal->in_use = 0;
    }
}

// Takes the first free slot, or else evicts the piece with the lowest priority strictly below the
// one asked for. Ghost parts (4) can therefore push out shards (3), but a throw never evicts its
// own pieces. Returns null if nothing qualifies.
tDebris_piece* NewDebrisPiece(br_model* model, int group, int priority) {
    tDebris_piece* chosen = nullptr;
    for (tDebris_piece& piece : gDebris_pieces) {
        if (piece.actor != nullptr && piece.end_time == 0) {
            chosen = &piece;
            break;
        }
    }
    if (chosen == nullptr) {
        for (tDebris_piece& piece : gDebris_pieces) {
            if (piece.actor != nullptr && piece.priority < priority &&
                (chosen == nullptr || piece.priority < chosen->priority)) {
                chosen = &piece;
            }
        }
        if (chosen == nullptr) {
            return nullptr;
        }
        EndPiece(chosen);
    }
    chosen->actor->model = model != nullptr ? model : chosen->default_model;
    chosen->actor->material = nullptr;
    if (chosen->actor->parent == nullptr && gNon_track_actor != nullptr) {
        BrActorAdd(gNon_track_actor, chosen->actor);
    }
    chosen->priority = (uint8_t)priority;
    chosen->group = group;
    chosen->start_time = GameClockMs();
    // Any non-zero end time claims the slot, so the next call will not hand it out again;
    // StartPiece then sets the real one.
    chosen->end_time = chosen->start_time + 1;
    chosen->just_started = 1;
    return chosen;
}

void CalcLaunchMotion(const tLaunch_spec* launch, const br_vector3* velocity, br_vector3* out_velocity,
                      br_vector3* out_spin, float factor, const br_vector3* normal, const br_vector3* reference,
                      const br_vector3* position) {
    // The order of the draws in this function matters: a recorded seed reproduces a throw only
    // while the same draws come in the same sequence.
    br_vector3 v = Scale(*velocity, launch->velocity_factor);
    if (launch->reference_speed[0] != 0.0f && launch->reference_speed[1] != 0.0f && reference != nullptr &&
        position != nullptr) {
        // The vector points from the piece to the reference, so a positive speed pulls inwards and
        // a negative one pushes away. With the reference at the origin, the piece at (2,0,0) and
        // both speeds -3, x gains 3.
        br_vector3 d = Sub(*reference, *position);
        float length = Length(d);
        for (int a = 0; a < 3; a++) {
            // Drawn before the length check, so a piece lying on the reference still uses up the
            // same random numbers.
            float speed = Uniform(launch->reference_speed[0], launch->reference_speed[1]);
            if (length > 0.0f) {  // a reference on the piece pushes nowhere
                v.v[a] += d.v[a] * (speed / length);
            }
        }
    }
    br_vector3 w;
    for (int a = 0; a < 3; a++) {
        v.v[a] = factor * (v.v[a] + RandomFloatSymmetric(launch->random_speed));
        w.v[a] = RandomFloatInRange(0.0f, 1.0f);
    }
    // Added after the factor, as is the push along the normal, so a piece with factor 0 still gets
    // these two.
    v.v[1] += Uniform(0.0f, launch->up_speed);
    br_vector3 n = normal != nullptr ? *normal : br_vector3{};
    n = Length(n) <= 2.3841858e-7f ? br_vector3{{1.0f, 0.0f, 0.0f}} : Scale(n, 1.0f / Length(n));
    for (int a = 0; a < 3; a++) {
        v.v[a] += n.v[a] * Uniform(0.0f, launch->normal_speed);
    }
    w = Normalised(w);
    for (int a = 0; a < 3; a++) {
        // The axis has unit length and each component is scaled by at most factor times spin, so
        // the total spin stays within that: factor 0.5 and spin 4 give no more than 2.
        w.v[a] *= RandomFloatSymmetric(factor * launch->spin);
    }
    *out_velocity = v;
    *out_spin = w;
}

void MoveFlyingPiece(tDebris_piece* piece, uint32_t now, uint32_t elapsed_ms) {
    float t = (float)elapsed_ms / 1000.0f;
    // A piece that has just started stays where it was thrown until its first update has passed.
    if (t != 0.0f && !piece->just_started) {
        br_matrix34* m = &piece->actor->t.t.mat;
        float g = gGravity_multiplier;
        m->m[3][0] += piece->velocity.v[0] * t / 6.9f;
        // Uses the velocity from before this step and the exact fall for constant gravity, so one
        // long step lands where many short ones would. That lets ReplaySmashPieces jump straight
        // to a time. The velocity must be updated after the position.
        m->m[3][1] += piece->velocity.v[1] * t / 6.9f - 4.9f * g * t * t / 6.9f;
        m->m[3][2] += piece->velocity.v[2] * t / 6.9f;
        piece->velocity.v[1] -= 9.8f * g * t;
        float spin = Length(piece->spin);
        // 10430.378 is 65536 / 2π, turning radians into BRender angles of 65536 per turn; a spin
        // of 1 for half a second gives about 5215.
        float angle = spin * t * 10430.378f;
        if (spin > 0.0001f && std::isfinite(angle)) {
            br_vector3 axis = Scale(piece->spin, 1.0f / spin);
            // The rotation is applied after the whole matrix and would swing the translation about
            // the origin, so the position is saved and put back.
            br_vector3 kept = {{m->m[3][0], m->m[3][1], m->m[3][2]}};
            BrMatrix34PostRotate(m, (br_angle)(int32_t)std::fmod(angle, 65536.0f), &axis);
            SetPosition(piece->actor, kept);
        }
    }
    piece->actor->render_style = now >= piece->hide_time ? BR_RSTYLE_NONE : BR_RSTYLE_FACES;
}

void ProcessDebrisPieces(int end_all) {
    uint32_t now = GameClockMs();
    for (tDebris_piece& piece : gDebris_pieces) {
        if (piece.actor == nullptr || piece.end_time == 0) continue;
        // Expiry is ignored while a replay is not moving forwards, so pieces can be seen flying
        // back. A clock earlier than the throw ends them in any case.
        bool over = end_all || (now >= piece.end_time && (!gAction_replay_playing || IsReplayMovingForwards())) ||
                    now < piece.start_time;
        if (over) {
            int group = piece.group;
            // The whole group goes at once. Members later in the pool then have end_time 0 and are
            // skipped by the outer loop.
            for (tDebris_piece& other : gDebris_pieces) {
                if (other.end_time != 0 && other.group == group) EndPiece(&other);
            }
            continue;
        }
        MoveFlyingPiece(&piece, now, now - piece.last_time);
        piece.last_time = now;
        piece.just_started = 0;
    }
}

void CreateSmashPieces(tTexture_change* texture_change, tShrapnel_spec* shrapnel, uint32_t seed,
                       const br_vector3* velocity, const br_vector3* point, const br_vector3* sound_point,
                       br_actor* actor, uint32_t now, const br_matrix34* matrix, const br_bounds3* bounds, float force,
                       const br_vector3* body_position, int from_network) {
    bool visible = PiecesVisible(sound_point);
    if (shrapnel->type == kShrapnel_abstract) {
        if (visible) {
            br_vector3 up = {{0.0f, 1.0f, 0.0f}};
            // Speed grows with the square root of the force, so a force of 4 gives 20; negative
            // forces count as 0. This kind uses no pool slot, group or replay record here.
            CreateShrapnelWithMaterials(sound_point, &gZero_vector3, &up, 10.0f * std::sqrt(force > 0 ? force : 0),
                                        shrapnel->material_count, shrapnel->materials);
        }
        return;
    }
    // In net mode 3 a non-car throw goes ahead only when from_network is set.
    if (shrapnel->type == kShrapnel_noncars && gNet_mode == 3 && !from_network) {
        return;
    }
    // A value is drawn before seeding and used as the seed afterwards, so the throw is repeatable
    // from its own seed without restarting the game's random sequence.
    uint32_t resume = (uint32_t)NextRandom();
    SeedRandom(seed);
    if (shrapnel->type == kShrapnel_shards && visible && texture_change != nullptr) {
        tSmashable_spec* clone = nullptr;
        // The shard faces are found by the address of the texture change, so the caller must pass
        // the one inside the smashable's own entry.
        for (int i = 0; i < gSmashable_count && clone == nullptr; i++) {
            if (&gSmashable_specs[i].texture_change == texture_change && gSmashable_specs[i].clone_faces != nullptr) {
                clone = &gSmashable_specs[i];
            }
        }
        if (clone != nullptr) {
            CreateShardPieces(texture_change, clone, shrapnel, actor, velocity, now, body_position);
        }
    } else if (shrapnel->type == kShrapnel_ghostparts && visible) {
        CreateGhostParts(shrapnel, velocity, point, actor, now, matrix, bounds, body_position);
    } else if (shrapnel->type == kShrapnel_noncars) {
        CreateNonCarPieces(shrapnel, velocity, point, actor, matrix, bounds, body_position);
    }
    SeedRandom(resume);
    if (shrapnel->type == kShrapnel_shards || shrapnel->type == kShrapnel_ghostparts) {
        // Recorded even when the pieces were out of sight, since a replay may show them. The
        // record must be made before the group number advances, so that it holds the number these
        // pieces were given.
        if (!gAction_replay_playing && PipeRecordingActive()) {
            tPiped_smash_pieces record = PipedThrow(texture_change, seed, velocity, point, sound_point, actor, now,
                                                    matrix, bounds, force, body_position);
            PipeShrapnel(shrapnel, &record);
        }
        gSmash_piece_group++;
    }
}

void ReplaySmashPieces(uint32_t now, tShrapnel_spec* shrapnel, const tPiped_smash_pieces* record, int direction) {
    if (shrapnel == nullptr || record == nullptr) {
        return;
    }
    // Clears any earlier copies of this throw first, so running over the same record again does
    // not double the pieces.
    for (tDebris_piece& piece : gDebris_pieces) {
        if (piece.end_time != 0 && piece.group == record->group) EndPiece(&piece);
    }
    // Going backwards, or at a time before the throw, the pieces should simply be gone.
    if (direction < 0 || now < record->now) {
        return;
    }
    // The recorded group is put in place for the call and the live number restored after it,
    // because CreateSmashPieces both uses and advances it.
    int group = gSmash_piece_group;
    gSmash_piece_group = record->group;
    // CreateGhostParts reads the contact from these globals rather than from arguments.
    gSmash_contact_flag = (record->present & 8) != 0;
    gSmash_impact_geometry = record->geometry;
    CreateSmashPieces(static_cast<tTexture_change*>(ReplayObjectOf(record->texture_change)), shrapnel, record->seed,
                      &record->velocity, &record->point, record->present & 1 ? &record->sound_point : nullptr,
                      static_cast<br_actor*>(ReplayObjectOf(record->actor)), record->now,
                      record->present & 2 ? &record->matrix : nullptr, record->present & 4 ? &record->bounds : nullptr,
                      record->force, &record->body_position, 1);
    gSmash_piece_group = group;
    for (tDebris_piece& piece : gDebris_pieces) {
        if (piece.end_time == 0 || piece.group != record->group) continue;
        // Without clearing this, MoveFlyingPiece would leave the pieces at their starting point
        // instead of carrying them from the recorded time to now.
        piece.just_started = 0;
        MoveFlyingPiece(&piece, now, now - record->now);
        piece.last_time = now;
    }
}

void ReplaySmashPieceShown(int index, int direction) {
    if (gTrack_spec.non_car_actors == nullptr || index < 0 || index >= gTrack_spec.non_car_count) {
        return;
    }
    if (br_actor* actor = gTrack_spec.non_car_actors[index]) {
        // Stepping back over the moment of creation hides the clone but keeps it in the list, so
        // stepping forward can show it again.
        actor->render_style = direction < 0 ? BR_RSTYLE_NONE : BR_RSTYLE_DEFAULT;
    }
}

br_actor* MakeDecalActor(br_actor* target, int face_index, br_material* material) {
    br_model* model = target->model;
    if (model == nullptr || face_index < 0 || face_index >= model->nfaces || model->vertices == nullptr) {
        return nullptr;
    }
    for (int slot = 0; slot < kDecal_actor_count; slot++) {
        tDecal_actor* decal = &gDecal_actors[slot];
        if (decal->in_use || decal->actor == nullptr) continue;
        const br_face* face = &model->faces[face_index];
        for (int k = 0; k < 3; k++) {
            // Leaves before the slot is marked, so a bad face does not use up a decal.
            if (face->vertices[k] >= model->nvertices) return nullptr;
        }
        const br_vertex* v[3] = {&model->vertices[face->vertices[0]], &model->vertices[face->vertices[1]],
                                 &model->vertices[face->vertices[2]]};
        br_vector3 normal = Normalised(Cross(Sub(v[1]->p, v[0]->p), Sub(v[2]->p, v[0]->p)));
        // Raises the decal slightly off the face so the two surfaces do not fight for depth.
        br_vector3 lift = Scale(normal, 0.002f);
        br_model* quad = decal->actor->model;
        // corners 0, 1, 2 on the face; 3 completes the parallelogram
        const br_vertex* order[3] = {v[0], v[1], v[2]};
        for (int k = 0; k < 3; k++) {
            // The face's third vertex goes to quad corner 3, making triangle 0, 1, 3 match the
            // face. Corner 2 is the completed one, v0 + v2 - v1: for (0,0), (1,0), (1,1) it is
            // (0,1).
            int at = k == 2 ? 3 : k;
            quad->vertices[at].p = Add(order[k]->p, lift);
            quad->vertices[at].map = order[k]->map;
        }
        quad->vertices[2].p = Add(Sub(Add(v[0]->p, v[2]->p), v[1]->p), lift);
        quad->vertices[2].map.v[0] = v[0]->map.v[0] + v[2]->map.v[0] - v[1]->map.v[0];
        quad->vertices[2].map.v[1] = v[0]->map.v[1] + v[2]->map.v[1] - v[1]->map.v[1];
        for (int f = 0; f < 2; f++) quad->faces[f].material = material;
        BrModelUpdate(quad, BR_MODU_ALL);
        // The vertices are in the target model's space and the decal becomes its child, so no
        // transform of its own is needed.
        BrMatrix34Identity(&decal->actor->t.t.mat);
        decal->in_use = 1;
        // Must be set before the reattach, which takes the parent from the slot.
        decal->parent = target;
        ReattachSmashActor(slot);
        PipeSmashActorReattach(slot);
        return decal->actor;
    }
    return nullptr;
}

void ReattachSmashActor(int slot) {
    if (slot < 0 || slot >= kDecal_actor_count || gDecal_actors[slot].parent == nullptr) {
        return;
    }
    // An actor that is already attached is left alone, so repeated calls are harmless.
    if (gDecal_actors[slot].actor->parent == nullptr) {
        BrActorAdd(gDecal_actors[slot].parent, gDecal_actors[slot].actor);
    }
}

void DetachSmashActor(int slot) {
    if (slot >= 0 && slot < kDecal_actor_count) {
        // The slot keeps its parent and stays in use, so ReattachSmashActor can bring the decal
        // back.
        TakeOutOfScene(gDecal_actors[slot].actor);
    }
}

void DisposeSmashedActors() {
    // Ends every flying piece whatever its time. The decal slots are then released for reuse;
    // their actors and models stay allocated.
    ProcessDebrisPieces(1);
    for (tDecal_actor& decal : gDecal_actors) {
        TakeOutOfScene(decal.actor);
        decal.in_use = 0;
        decal.parent = nullptr;
    }
    for (tExplosion& e : gExplosions) {
        TakeOutOfScene(e.sprite);
    }
}
