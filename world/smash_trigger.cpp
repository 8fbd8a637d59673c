// Smash triggering: which smashable a contact hit, whether it gives way,
// and what happens to the target itself (faces removed, an actor hidden or
// given another model, a texture stepped through its levels).
#include <cmath>
#include <cstring>

#include "cars/car.h"
#include "cars/car_contacts.h"
#include "kit/actor.h"
#include "kit/kit_memory.h"
#include "kit/material.h"
#include "kit/model.h"
#include "kit/registry.h"
#include "network/network.h"
#include "physics/prax.h"
#include "platform/actor_utilities.h"
#include "platform/game_clock.h"
#include "platform/memory.h"
#include "platform/random.h"
#include "platform/vectors.h"
#include "race/race_events.h"
#include "replay/replay.h"
#include "sound/sound.h"
#include "world/effects.h"
#include "world/powerups/powerups.h"
#include "world/smash.h"
#include "world/smash_internal.h"
#include "world/world.h"

// Texture smashes found during contacts wait here until ProcessPendingSmashes carries them out.
// The first gPending_smash_count entries are in use, with at most one per texture change.
tPending_smash gPending_smashes[kMax_pending_smashes];
tSmash_impact_geometry gSmash_impact_geometry;
// Nonzero while gSmash_impact_geometry describes the current contact. The geometry itself is not
// cleared, so this must be tested before it is used.
int gSmash_contact_flag = 0;
int gPending_smash_count = 0;
// Pick-ups touched by cars, handed out at the end of ProcessPendingSmashes and not during the
// contact itself.
tSmash_powerup gSmash_powerups[kMax_smash_powerups];
int gSmash_powerup_count = 0;

using namespace vector_ops;

namespace {

const float kPhysics_scale = 6.9f;
// Compared as an unsigned byte, because where char is signed the same character would read as -93
// and never equal 163.
const uint8_t kPickup_mark = 0xA3;
const int kMax_region_faces = 50;

// Set to 0 by DoSmashOnImpact and counted up and down by SmashTexturedFace, which refuses to go
// deeper than kMax_smash_recursion.
int gSmash_recursion = 0;
uint32_t gLast_forget_physics_clock = 0;

// The same direction gives the same seed, so repeating an impact can repeat its pieces. Fractions
// are cut off first: 12.7, 3.2 and 5.0 give 12 ^ 3 ^ 5 = 10, and a direction with every part below
// 1 gives 0, as does a null one.
uint32_t SmashSeed(const br_vector3* direction) {
    if (direction == nullptr) {
        return 0;
    }
    return (uint32_t)((int)direction->v[0] ^ (int)direction->v[1] ^ (int)direction->v[2]);
}

// The body's velocity is scaled by kPhysics_scale before effects see it. A missing body counts as
// standing still.
br_vector3 BodyVelocity(const tCollision_object* body) {
    return body != nullptr ? Scale(body->velocity, kPhysics_scale) : br_vector3{};
}

bool IsHidden(const br_actor* actor) { return actor->render_style == BR_RSTYLE_NONE; }

// The actor keeps its model, so hidden is told by the render style alone. The replay is given a
// null new model to stand for this state.
void HideActor(br_actor* actor) {
    PipeSmashActorState(actor, actor->model, nullptr);
    actor->render_style = BR_RSTYLE_NONE;
}

br_matrix34 ActorToRoot(br_actor* actor) {
    br_matrix34 m;
    BrActorToActorMatrix34(&m, actor, nullptr);
    return m;
}

// Flag bit 0 turns away contacts of kind 0 and bit 1 those of kind 1. Any other kind passes.
bool Refused(const tSmashable_spec* spec, int contact_kind) {
    return (contact_kind == 1 && (spec->flags & 2)) || (contact_kind == 0 && (spec->flags & 1));
}

// The time a "nochange" trigger keeps of its contact (0 means armed).
int ContactStamp(uint32_t now) { return now != 0 ? (int)now : 1; }

// "nochange": once a contact, until a frame passes without one.
bool FireOnce(tSmashable_spec* spec, uint32_t now) {
    // The stamp is renewed on repeated contacts too, so leaning on the object keeps it from firing
    // again. ForgetStaleSmashTimes sets it back to 0 once contact ends.
    bool first = spec->last_smash_time == 0;
    spec->last_smash_time = ContactStamp(now);
    return first;
}

// The kind-0 rule of a non-car record: objects as loaded (bit 0) or
// shrapnel copies, named with '!' as their fourth character (bit 2).
bool NonCarAllowedByContact(const tSmashable_spec* spec, const char* name) {
    // The length is tested first, so that a shorter name is not read past its end. Such a name
    // counts as an object as loaded.
    bool copy = std::strlen(name) > 3 && name[3] == '!';
    return ((spec->noncar_flags & 1) && !copy) || ((spec->noncar_flags & 4) && copy);
}

// Null for a name that holds no non-car number, for a number without a spec, and for a spec of
// another kind, so callers need one test only.
tSmashable_spec* NonCarSpecOfName(const char* name) {
    int number = NonCarNumberOfName(name);
    if (number < 0) {
        return nullptr;
    }
    tSmashable_spec* spec = gNon_car_smash_specs[number];
    return spec != nullptr && spec->kind == 2 ? spec : nullptr;
}

void SendSmash(tCollision_object* body, tCollision_face* face, float force, const br_vector3* point,
               const br_vector3* impact_vector, const br_vector3* direction, int contact_kind, int from_network) {
    // A smash that came from the network is not sent on, or two machines would keep returning it
    // to each other.
    if (!from_network) {
        NetSendSmash(body, face, force, point, impact_vector, direction, contact_kind);
    }
}

// "remove" on an updateable model: its faces of the material leave the face
// array. 1 when any did.
int RemoveMaterialFaces(br_actor* actor, br_material* material) {
    br_model* model = actor->model;
    uint16_t removed[kMax_removed_faces * 4];
    int removed_count = 0;
    int taken = 0;
    int kept = 0;
    // The faces that stay are moved down in place. With materials A B A C and A removed, B and C
    // end up in slots 0 and 1 and nfaces becomes 2. The write index never passes the read index,
    // so no unread face is overwritten.
    for (int f = 0; f < model->nfaces; f++) {
        br_face* face = &model->faces[f];
        if (face->material == material) {
            if (removed_count < kMax_removed_faces) {
                // Four numbers a face: its three vertex indices, then its smoothing value.
                std::memcpy(&removed[removed_count * 4], face->vertices, sizeof(uint16_t) * 3);
                removed[removed_count * 4 + 3] = face->smoothing;
                removed_count++;
            }
            taken++;
            continue;
        }
        model->faces[kept++] = *face;
    }
    if (taken == 0) {
        return 0;
    }
    model->nfaces = (br_uint16)kept;
    // A model with no faces left is not updated. Its actor is hidden instead, which also makes its
    // own replay record.
    if (kept > 0) {
        BrModelUpdate(model, BR_MODU_ALL);
        PipeSmashFaces(model, removed_count, removed, material);
    } else {
        HideActor(actor);
    }
    return 1;
}

// ---- texture-change clones

// The faces around a hit face that share its material and a corner with
// the region (at most 50).
int CollectRegion(const br_model* model, int first, br_material* material, uint16_t* faces) {
    int count = 0;
    faces[count++] = (uint16_t)first;
    for (int depth = 0; depth < kMax_smash_recursion && count < kMax_region_faces; depth++) {
        int before = count;
        for (int f = 0; f < model->nfaces && count < kMax_region_faces; f++) {
            const br_face* face = &model->faces[f];
            if (face->material != material) continue;
            bool listed = false, touches = false;
            for (int i = 0; i < count && !listed; i++) {
                listed = faces[i] == f;
                const br_face* other = &model->faces[faces[i]];
                for (int a = 0; a < 3 && !touches; a++) {
                    for (int b = 0; b < 3; b++) {
                        touches = touches || face->vertices[a] == other->vertices[b];
                    }
                }
            }
            if (!listed && touches) {
                faces[count++] = (uint16_t)f;
            }
        }
        if (count == before) break;
    }
    return count;
}

// The face of the model under a world point (the hit face's index when the
// face record gives it).
int FaceOfHit(const tCollision_face* face, const br_model* model) {
    // Without a usable index the face is found by its corners. Those are in world space, so they
    // are brought into the model's space first.
    if (face->group == -1 && face->face < model->nfaces) {
        return face->face;
    }
    br_matrix34 to_model;
    br_matrix34 to_world = ActorToRoot(face->actor);
    BrMatrix34Inverse(&to_model, &to_world);
    br_vector3 corners[3];
    for (int k = 0; k < 3; k++) {
        BrMatrix34ApplyP(&corners[k], &face->vertices[k], &to_model);
    }
    for (int f = 0; f < model->nfaces; f++) {
        const br_face* candidate = &model->faces[f];
        int same = 0;
        for (int k = 0; k < 3; k++) {
            if (candidate->vertices[k] >= model->nvertices) break;
            const br_vector3& p = model->vertices[candidate->vertices[k]].p;
            for (int c = 0; c < 3; c++) {
                // Corners match in any order when they lie within 0.001 of each other, the square
                // root of the limit here. All three must match, and -1 is returned when no face
                // does.
                if (LengthSquared(Sub(p, corners[c])) < 1e-6f) {
                    same++;
                    break;
                }
            }
        }
        if (same == 3) return f;
    }
    return -1;
}

// A copy of record in the next spare record, with its own material.
tSmashable_spec* MakeClone(tSmashable_spec* record) {
    // Clones share the record table with loaded smashables and their index is used to name a
    // material, so none is made beyond index 99 even where the table has more room.
    if (gSmashable_count >= gSmashable_capacity || gSmashable_count > 99) {
        return nullptr;
    }
    int index = gSmashable_count;
    tSmashable_spec* clone = &gSmashable_specs[index];
    *clone = *record;
    // The record was copied whole, so its levels pointer still names the original's array. The
    // clone needs its own, but the copy is flat: pointers inside the levels, such as launches and
    // chains, are still shared and must not be freed through the clone while the original uses
    // them.
    tTexture_change* change = &clone->texture_change;
    size_t size = sizeof(tSmash_level) * (size_t)change->level_count;
    change->levels = static_cast<tSmash_level*>(MemAllocate((uint32_t)size, kMem_cloned_block));
    std::memcpy(static_cast<void*>(change->levels), record->texture_change.levels, size);
    change->material = CloneMaterial(record->texture_change.material, 1);
    BrMaterialAdd(change->material);
    RenameSmashMaterial(change->material, index);
    gRace_events.apply_depth_effect_to_material(change->material);
    clone->flags |= (int32_t)0x80000000u;
    clone->is_clone = 1;
    // These belong to one clone alone. They are cleared until SplitFacesToMaterial or the decal
    // code fills them in.
    clone->clone_faces = nullptr;
    clone->clone_vertices = nullptr;
    clone->clone_decal = nullptr;
    // The clone goes in right behind the original, so the newest is found first: record, new
    // clone, older clones.
    clone->next_clone = record->next_clone;
    record->next_clone = clone;
    gSmashable_count = index + 1;
    return clone;
}

// The texture-change clone takes the hit region's faces over to its material.
bool SplitFacesToMaterial(tSmashable_spec* clone, br_model* model, int first) {
    uint16_t faces[kMax_region_faces];
    // The whole region is collected before any face changes material, because a face belongs to it
    // only while it has the first face's material.
    int count = CollectRegion(
        model, first, clone->texture_change.material == nullptr ? nullptr : model->faces[first].material, faces);
    uint16_t vertices[kMax_region_faces * 3];
    int vertex_count = 0;
    for (int i = 0; i < count; i++) {
        br_face* face = &model->faces[faces[i]];
        face->material = clone->texture_change.material;
        for (int k = 0; k < 3; k++) {
            bool known = false;
            // Faces next to each other share corners, and each vertex is listed once: two faces
            // with a common edge give 4 vertices, not 6.
            for (int v = 0; v < vertex_count && !known; v++) known = vertices[v] == face->vertices[k];
            if (!known) vertices[vertex_count++] = face->vertices[k];
        }
    }
    // Both arrays begin with their length, so three faces take four entries: 3, then the face
    // indices.
    uint16_t* face_array = static_cast<uint16_t*>(MemAllocate(sizeof(uint16_t) * (1 + count), kMem_smash_poly_array));
    face_array[0] = (uint16_t)count;
    std::memcpy(face_array + 1, faces, sizeof(uint16_t) * count);
    uint16_t* vertex_array =
        static_cast<uint16_t*>(MemAllocate(sizeof(uint16_t) * (1 + vertex_count), kMem_smash_vertex_array));
    vertex_array[0] = (uint16_t)vertex_count;
    std::memcpy(vertex_array + 1, vertices, sizeof(uint16_t) * vertex_count);
    clone->clone_faces = face_array;
    clone->clone_vertices = vertex_array;
    clone->texture_change.clone_ints[0] = first;
    // BRender groups a model's faces by material when it prepares it, so the new material is not
    // drawn until the model is updated.
    BrModelUpdate(model, BR_MODU_ALL);
    return count > 0;
}

}  // namespace

tCar_spec* CarOfBody(const tCollision_object* body) { return BodyRecord(body).car; }

// Called when faces may have gone or changed material. The empty range and a stamp unlike the
// current one leave the body with no faces cached from before. The stamp wraps in 16 bits, so 1
// becomes 65535.
void MarkBodyFacesStale(tCollision_object* body) {
    if (body == nullptr) {
        return;
    }
    body->faces_stamp = (uint16_t)(gFace_cache_stamp - 2);
    body->faces_start = 0;
    body->faces_end = 0;
}

// Smashes a whole actor by the spec's mode and runs its effects at once. Returns the spec's
// threshold when something changed and -1 when nothing did, and result tells the caller whether to
// send the smash over the network. A force equal to the threshold is enough.
float SmashModelSmashable(tSmashable_spec* spec, tCollision_object* body, br_actor* actor, float force,
                          const br_vector3* point, const br_vector3* impact_vector, const br_vector3* direction,
                          int* result, int from_network) {
    (void)impact_vector;
    gSmash_contact_flag = 0;
    *result = 0;
    if (spec == nullptr || actor == nullptr || force < spec->threshold) {
        return -1.0f;
    }
    uint32_t now = GameClockMs();
    uint32_t seed = SmashSeed(direction);
    // Taken before the switch, since replacing the model would otherwise give the effects the size
    // of the new one.
    br_bounds3 bounds = {};
    if (actor->model != nullptr) {
        bounds = actor->model->bounds;
    }
    int smashed = 0;
    switch (spec->mode) {
    case kSmash_nochange: smashed = FireOnce(spec, now); break;
    case kSmash_remove:
        // An actor already hidden does not smash again, so its effects and awards are not
        // repeated.
        if (!IsHidden(actor)) {
            HideActor(actor);
            // Here the body is the '&' actor's own. Actor and body are moved down together, or
            // they would disagree about where the object is.
            if (body != nullptr && body->actor == actor && actor->identifier != nullptr &&
                actor->identifier[0] == '&') {
                actor->t.t.mat.m[3][1] = -1000.0f;
                body->matrix.m[3][1] = -1000.0f;
            }
            smashed = 1;
        }
        MarkBodyFacesStale(body);
        break;
    case kSmash_replacemodel:
        if (actor->model != spec->replacement_model && spec->replacement_model != nullptr) {
            // Recorded before the change, while the actor still has its old model.
            PipeSmashActorState(actor, actor->model, spec->replacement_model);
            actor->model = spec->replacement_model;
            // The chance is a percentage: 25 passes for draws 0 to 24, 100 passes for every draw.
            if (spec->smoke_chance > 0 && RandomIntInRange(0, 99) < spec->smoke_chance) {
                for (int i = 0; i < spec->smoke_count; i++) {
                    int vertex = actor->model->nvertices > 0 ? RandomIntInRange(0, actor->model->nvertices - 1) : 0;
                    // A range whose ends are equal or reversed gives its first value, without
                    // drawing a random number.
                    int level = spec->smoke_range[0] < spec->smoke_range[1]
                                    ? RandomIntInRange(spec->smoke_range[0], spec->smoke_range[1])
                                    : spec->smoke_range[0];
                    StartSmokeColumn(0, actor, nullptr, nullptr, level, vertex, 10000000);
                }
            }
            for (br_actor* child = actor->children; child != nullptr; child = child->next) {
                HideActor(child);
            }
            smashed = 1;
        }
        MarkBodyFacesStale(body);
        break;
    default: break;
    }
    if (!smashed) {
        return -1.0f;
    }
    *result = 1;
    br_vector3 velocity = BodyVelocity(body);
    br_matrix34 matrix = ActorToRoot(actor);
    br_vector3 position = {{matrix.m[3][0], matrix.m[3][1], matrix.m[3][2]}};
    DoSmash(body, spec, nullptr, &spec->effects, seed, &velocity, &position, point, actor, now, &matrix, &bounds, force,
            direction, from_network);
    return spec->threshold;
}

// Chooses the clone that carries the damage of the hit spot and queues its next level. Nothing
// changes texture here: that waits for ProcessPendingSmashes. Returns the threshold of the level
// queued, or -1.
float SmashTexturedFace(tSmashable_spec* record, tCollision_object* body, tCollision_face* face, float force,
                        const br_vector3* point, const br_vector3* impact_vector, int from_network) {
    br_actor* actor = face->actor;
    if (gSmash_recursion >= kMax_smash_recursion || actor == nullptr || actor->model == nullptr) {
        return -1.0f;
    }
    br_model* model = actor->model;
    bool updateable = (model->flags & BR_MODF_UPDATEABLE) != 0;
    tTexture_change* change = &record->texture_change;
    // Decals go on models that are not updateable and texture changes on those that are, so the
    // record is refused when the two tests agree. The force test is written with a negation so
    // that a NaN is refused too.
    if ((record->mode == kSmash_decal) == updateable || change->level_count <= 1 || !(force >= 0.1f) ||
        change->current_level >= change->level_count - 1) {
        return -1.0f;
    }
    // From here on each way out has to count down again.
    gSmash_recursion++;
    tSmashable_spec* clone = record->is_clone ? record : nullptr;
    int hit = clone == nullptr ? FaceOfHit(face, model) : -1;
    if (clone == nullptr) {
        // A decal leaves the hit face with its old material, so its clone is found again by actor
        // and face index. A texture change moves the faces to the clone's own material, and a
        // later hit arrives with the clone as record.
        for (tSmashable_spec* c = record->next_clone; c != nullptr && clone == nullptr; c = c->next_clone) {
            if (c->clone_decal != nullptr && c->clone_decal->parent == actor &&
                c->texture_change.clone_ints[0] == hit) {
                clone = c;
            }
        }
    }
    if (clone == nullptr) {
        if (hit < 0 || (clone = MakeClone(record)) == nullptr) {
            gSmash_recursion--;
            return -1.0f;
        }
        if (record->mode == kSmash_decal) {
            clone->texture_change.clone_ints[0] = hit;
            clone->clone_decal = MakeDecalActor(actor, hit, clone->texture_change.material);
            if (clone->clone_decal == nullptr) {
                gSmash_recursion--;
                return -1.0f;
            }
        } else {
            SplitFacesToMaterial(clone, model, hit);
            MarkBodyFacesStale(body);
        }
    }
    const tSmash_level* level =
        QueuePendingSmash(CarOfBody(body), body, point, impact_vector, actor, clone, &clone->texture_change, force,
                          record->mode == kSmash_texturechange, from_network);
    gSmash_recursion--;
    // The level's force, which the contact's impulses are held to.
    return level != nullptr ? level->threshold : -1.0f;
}

// Tries four readings of the contact in turn: a pick-up, a non-car object, a smashable named by
// the face's material, and one named by the actor. The first that applies decides. A material
// record that refuses the contact or needs more force ends the search, so the actor's name is not
// tried after it, while a non-car that does not allow the contact falls through to the material.
// Returns -1 when nothing gave way.
float DoSmashOnImpact(tCollision_object* body, tCollision_face* face, float force, const br_vector3* point,
                      const br_vector3* impact_vector, const br_vector3* direction, int contact_kind,
                      int from_network) {
    gSmash_recursion = 0;
    gSmash_contact_flag = 0;
    if (face == nullptr) {
        return -1.0f;
    }
    uint32_t now = GameClockMs();
    uint32_t seed = SmashSeed(direction);
    br_vector3 velocity = BodyVelocity(body);
    br_actor* actor = face->actor;
    const char* actor_name = actor != nullptr ? actor->identifier : nullptr;
    int result = 0;
    // A power-up pick-up: '£' and its two-digit number.
    if (actor_name != nullptr && actor_name[0] != 0 && (uint8_t)actor_name[1] == kPickup_mark) {
        if (!IsHidden(actor)) {
            // The digits are the third and fourth characters: '1' and '4' give 1 * 10 + 4 = 14. A
            // name too short to hold both gives 0.
            int number = std::strlen(actor_name) >= 4 ? (actor_name[2] - '0') * 10 + actor_name[3] - '0' : 0;
            QueueSmashPowerup(body, number, actor);
            if (number == 14) {
                br_bounds3 bounds = actor->model != nullptr ? actor->model->bounds : br_bounds3{};
                SpawnDebris(&gWasted_explosions, actor, &bounds, nullptr);
                SmashModelSmashable(&gBuilt_in_smash_specs[kSmash_spec_special_pickup], body, actor, force, point,
                                    impact_vector, direction, &result, from_network);
                StartSoundAtPoint(gEffects_outlet, 5400, point, &velocity, 1, 255, 65536, 65536);
            } else {
                SmashModelSmashable(&gBuilt_in_smash_specs[kSmash_spec_pickup], body, actor, force, point,
                                    impact_vector, direction, &result, from_network);
            }
            if (result) {
                SendSmash(body, face, force, point, impact_vector, direction, contact_kind, from_network);
            }
        }
        MarkBodyFacesStale(body);
        // A pick-up answers 0 and not -1 even when it was already taken, so it counts as giving
        // way to no force at all.
        return 0.0f;
    }
    tSmashable_spec* noncar = actor_name != nullptr ? NonCarSpecOfName(actor_name) : nullptr;
    if (noncar != nullptr && NonCarAllowedByContact(noncar, actor_name)) {
        float threshold =
            SmashModelSmashable(noncar, body, actor, force, point, impact_vector, direction, &result, from_network);
        if (result) {
            SendSmash(body, face, force, point, impact_vector, direction, contact_kind, from_network);
        }
        return threshold;
    }
    tSmashable_spec* record = face->material != nullptr ? SmashableOfName(face->material->identifier) : nullptr;
    if (record != nullptr) {
        if (Refused(record, contact_kind)) {
            return -1.0f;
        }
        if (record->mode == kSmash_decal || record->mode == kSmash_texturechange) {
            float threshold = SmashTexturedFace(record, body, face, force, point, impact_vector, from_network);
            // An exact comparison works here because the failure value is returned as the literal
            // -1.
            if (threshold != -1.0f) {
                SendSmash(body, face, force, point, impact_vector, direction, contact_kind, from_network);
            }
            return threshold;
        }
        if (force < record->threshold) {
            return -1.0f;
        }
        int smashed = 0;
        // On a model that is not updateable "remove" does nothing, and the contact ends below with
        // -1.
        if (record->mode == kSmash_remove && actor != nullptr && actor->model != nullptr &&
            (actor->model->flags & BR_MODF_UPDATEABLE)) {
            smashed = RemoveMaterialFaces(actor, face->material);
            MarkBodyFacesStale(body);
        } else if (record->mode == kSmash_nochange) {
            smashed = FireOnce(record, now);
        }
        if (!smashed) {
            return -1.0f;
        }
        br_matrix34 matrix = actor != nullptr ? ActorToRoot(actor) : br_matrix34{};
        DoSmash(body, record, nullptr, &record->effects, seed, &velocity, point, point, actor, now, &matrix, nullptr,
                force, direction, from_network);
        SendSmash(body, face, force, point, impact_vector, direction, contact_kind, from_network);
        return record->threshold;
    }
    record = actor_name != nullptr ? SmashableOfName(actor_name) : nullptr;
    if (record != nullptr) {
        if (Refused(record, contact_kind) || force < record->threshold) {
            return -1.0f;
        }
        float threshold =
            SmashModelSmashable(record, body, actor, force, point, impact_vector, direction, &result, from_network);
        if (result) {
            SendSmash(body, face, force, point, impact_vector, direction, contact_kind, from_network);
        }
        return threshold;
    }
    return -1.0f;
}

float SmashNonCarActor(tCollision_object* body, br_actor* actor, float force, const br_vector3* point,
                       const br_vector3* impact_vector, const br_vector3* direction, int contact_kind,
                       int from_network) {
    if (actor == nullptr || actor->identifier == nullptr) {
        return -1.0f;
    }
    tSmashable_spec* spec = NonCarSpecOfName(actor->identifier);
    if (spec == nullptr) {
        return -1.0f;
    }
    // Contacts of kind 0 go by whether the object is a shrapnel copy. Other kinds need bit 1 of
    // the flags.
    bool allowed = contact_kind == 0 ? NonCarAllowedByContact(spec, actor->identifier) : (spec->noncar_flags & 2) != 0;
    if (!allowed) {
        return -1.0f;
    }
    int result = 0;
    float threshold =
        SmashModelSmashable(spec, body, actor, force, point, impact_vector, direction, &result, from_network);
    if (result) {
        SendSmash(body, nullptr, force, point, impact_vector, direction, contact_kind, from_network);
    }
    return threshold;
}

void SmashNonCarOnContact(tCollision_object* body, const br_vector3* point, const br_vector3* impact_vector,
                          const br_vector3* velocity) {
    if (body == nullptr) {
        return;
    }
    // The speed of the contact serves as the force, and its velocity also as the direction, from
    // which the seed comes.
    SmashNonCarActor(body, body->actor, Length(*velocity), point, impact_vector, velocity, 1, 0);
}

tSmash_level* QueuePendingSmash(tCar_spec* owner, tCollision_object* body, const br_vector3* point,
                                const br_vector3* impact_vector, br_actor* actor, tSmashable_spec* record,
                                tTexture_change* change, float force, int is_texture_change, int from_network) {
    int last = change->level_count - 1;
    if (change->current_level >= last || gPending_smash_count >= kMax_pending_smashes || actor == nullptr ||
        actor->model == nullptr) {
        return nullptr;
    }
    int target = -1;
    // Searched from the top, so a hard hit skips levels. With thresholds 10, 20 and 40 for levels
    // 1 to 3, a force of 25 goes straight to level 2.
    for (int l = last; l > change->current_level; l--) {
        if (force >= change->levels[l].threshold) {
            target = l;
            break;
        }
    }
    if (target < 0) {
        return nullptr;
    }
    // Several contacts may hit one texture before the queue is worked off. They share an entry,
    // whose level can rise but not fall; the point, velocity and geometry stay those of the first
    // contact.
    for (int i = 0; i < gPending_smash_count; i++) {
        if (gPending_smashes[i].texture_change == change) {
            if (gPending_smashes[i].level > target) {
                return nullptr;
            }
            gPending_smashes[i].level = target;
            return &change->levels[target];
        }
    }
    tPending_smash* pending = &gPending_smashes[gPending_smash_count++];
    pending->body = body;
    pending->owner = owner;
    pending->actor = actor;
    pending->texture_change = change;
    pending->level = target;
    pending->velocity = CarOfBody(body) != nullptr ? BodyVelocity(body) : br_vector3{};
    pending->impact_vector = impact_vector != nullptr ? *impact_vector : br_vector3{};
    pending->point = point != nullptr ? *point : br_vector3{};
    pending->from_network = from_network;
    pending->is_texture_change = is_texture_change;
    // The contact's geometry is copied, as the globals may describe another contact by the time
    // this entry is carried out.
    pending->has_geometry = gSmash_contact_flag;
    pending->geometry = gSmash_impact_geometry;
    pending->record = record;
    return &change->levels[target];
}

// Holds until DoSmashOnImpact or SmashModelSmashable clears the flag again, so it has to be set
// after those and before the QueuePendingSmash call it is meant for.
void SetSmashImpactGeometry(const tSmash_impact_geometry* geometry) {
    gSmash_impact_geometry = *geometry;
    gSmash_contact_flag = 1;
}

void ClearPendingSmashes() { gPending_smash_count = 0; }

// Entries keep a bare pointer to their texture change, so this has to run before that change is
// freed. The rest stay in order.
void ForgetPendingSmashesOf(const tTexture_change* change) {
    int kept = 0;
    for (int i = 0; i < gPending_smash_count; i++) {
        if (gPending_smashes[i].texture_change != change) {
            gPending_smashes[kept++] = gPending_smashes[i];
        }
    }
    gPending_smash_count = kept;
}

void ProcessPendingSmashes(int keep_powerups) {
    uint32_t now = GameClockMs();
    br_model* prepared[kMax_pending_smashes];
    int prepared_count = 0;
    // The count is read anew on each turn, so a smash queued while the effects run is carried out
    // in this same pass.
    for (int i = 0; i < gPending_smash_count; i++) {
        tPending_smash* pending = &gPending_smashes[i];
        tTexture_change* change = pending->texture_change;
        int last = change->level_count - 1;
        if (pending->actor->model == nullptr || change->current_level >= last) {
            continue;
        }
        int target = pending->level > last ? last : pending->level;
        // Read before ApplySmashLevel, so that the loop below still knows which levels were
        // passed.
        int from = change->current_level;
        // DoSmash gets the contact's geometry through the globals, so they are put back to what
        // they were when this smash was queued.
        gSmash_contact_flag = pending->has_geometry;
        gSmash_impact_geometry = pending->geometry;
        // the pieces' seed: from the race's own time, so that a race run
        // again throws the same pieces
        uint32_t seed = (now - gRace_start_time) ^ ((uint32_t)target * 2654435761u);
        br_matrix34 matrix = ActorToRoot(pending->actor);
        ApplySmashLevel(pending->owner, change, target);
        float force = Length(pending->impact_vector);
        for (int l = from + 1; l <= target; l++) {
            // Levels with map flag bit 0 give their effects only when reached by a single step.
            // Going from 0 to 2 leaves out flagged levels 1 and 2, while going from 0 to 1 plays
            // level 1.
            if ((change->levels[l].map_flags & 1) && target - from > 1) {
                continue;
            }
            DoSmash(pending->body, pending->record, change, &change->levels[l].effects, seed, &pending->velocity,
                    &pending->point, &pending->point, pending->actor, now, &matrix, nullptr, force, nullptr,
                    pending->from_network);
        }
        // The first character of the material's name tells how it collides: 0 gives 'X', 1 gives
        // '>' and 2 gives '?'. Other values leave the name alone. An empty name is skipped, since
        // writing there would overwrite its terminator.
        int collision = change->levels[target].collision_after;
        if (change->material != nullptr && change->material->identifier != nullptr &&
            change->material->identifier[0] != 0 && collision >= 0 && collision <= 2) {
            change->material->identifier[0] = "X>?"[collision];
        }
        if (pending->is_texture_change) {
            bool known = false;
            // A model hit in several places is listed once and updated once, after the loop.
            for (int m = 0; m < prepared_count && !known; m++) known = prepared[m] == pending->actor->model;
            if (!known) prepared[prepared_count++] = pending->actor->model;
        }
    }
    gSmash_contact_flag = 0;
    for (int m = 0; m < prepared_count; m++) {
        BrModelUpdate(prepared[m], BR_MODU_ALL);
    }
    gPending_smash_count = 0;
    // The pick-ups then stay queued for a later call.
    if (keep_powerups) {
        return;
    }
    for (int i = 0; i < gSmash_powerup_count; i++) {
        GivePowerup(gSmash_powerups[i].car, gSmash_powerups[i].number);
        if (gSmash_powerups[i].actor != nullptr) {
            ScheduleRespawn(gSmash_powerups[i].number, gSmash_powerups[i].actor);
        }
    }
    gSmash_powerup_count = 0;
}

void QueueSmashPowerup(tCollision_object* body, int number, br_actor* actor) {
    tCar_spec* car = CarOfBody(body);
    // Number 14 goes to cars whose driver value is above 5. For other bodies, or with the queue
    // full, the body is kicked instead.
    if (number == 14) {
        if (car != nullptr && car->driver > 5 && gSmash_powerup_count < kMax_smash_powerups) {
            gSmash_powerups[gSmash_powerup_count++] = {car, number, actor};
        } else {
            KickNonCarBody(body, 14);
        }
        return;
    }
    // Other pick-ups are given to the local human only. For another car nothing is queued, though
    // DoSmashOnImpact still runs the pick-up's smash.
    if (car != nullptr && car->driver == eDriver_local_human && gSmash_powerup_count < kMax_smash_powerups) {
        gSmash_powerups[gSmash_powerup_count++] = {car, number, actor};
    }
}

void ResetSmashTimesClock() { gLast_forget_physics_clock = 0; }

void ForgetStaleSmashTimes(uint32_t now) {
    // While the physics clock stands still no new contacts can have renewed the stamps, so a
    // missing contact means nothing yet.
    if (gPhysics_clock == gLast_forget_physics_clock) {
        return;
    }
    gLast_forget_physics_clock = gPhysics_clock;
    for (int i = 0; i < gSmashable_count; i++) {
        // Needs the same clock value that stamped this frame's contacts. A trigger touched at 5000
        // and 5020 keeps its stamp in both frames. At 5040 without a contact the stamp is still
        // 5020, so it becomes 0 and the next touch fires again.
        if (gSmashable_specs[i].last_smash_time != 0 && gSmashable_specs[i].last_smash_time != ContactStamp(now)) {
            gSmashable_specs[i].last_smash_time = 0;
        }
    }
}
