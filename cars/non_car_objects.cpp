// Track objects with physics: they stand as part of the track until
// something touches them, then take a slot and a body and move; once a
// second those that have come to rest, away from moving cars, settle back
// into the static world.
#include "cars/non_car_objects.h"

#include <cmath>
#include <cstring>

#include "cars/car_dynamics_internal.h"
#include "cars/car_setup.h"
#include "physics/collision.h"
#include "platform/actor_utilities.h"
#include "platform/random.h"
#include "platform/utility.h"
#include "race/race_state.h"
#include "replay/replay.h"
#include "world/effects.h"
#include "world/track.h"
#include "world/track_columns.h"
#include "world/world.h"

using namespace car_dynamics;

// Turns touched track actors into moving bodies and back again. Activation finds a template
// through the digits in the actor's name, uses that record or a copy of it in a reserved slot,
// sets up the body and hands it to the collision system; settling undoes these steps. Both sides
// share the active list, whose entries from 0 to gNum_active_non_cars - 1 are in use without gaps,
// and each record's driver field, which tells whether the record is taken. Held objects also carry
// callbacks that cut them loose once they tilt too far.
tNon_car_spec* gActive_non_car_list[kMax_active_non_cars] = {};
int gNum_active_non_cars = 0;

namespace {

// Milliseconds since the last settling check. A check sets it to zero instead of subtracting the
// period, so 990 followed by 40 triggers one and the extra 30 are dropped.
uint32_t gSettle_timer = 0;
// Set while a car's contact test runs outside a physics step.
int gTesting_car_contacts = 0;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

tNon_car_spec* SlotOfActor(const br_actor* actor) {
    for (int i = 0; i < gNum_active_non_cars; i++) {
        if (gActive_non_car_list[i] != nullptr && gActive_non_car_list[i]->car_master_actor == actor) {
            return gActive_non_car_list[i];
        }
    }
    return nullptr;
}

// Overwriting the first digit makes NonCarTemplateOfName fail its digit test on later touches:
// "&07A0001" becomes "&x7A0001". The checks keep the write inside the string, so "&" stays as it
// is.
void MarkNoSpec(br_actor* actor) {
    if (actor->identifier != nullptr && actor->identifier[0] != 0 && actor->identifier[1] != 0) {
        actor->identifier[1] = 'x';
    }
}

// A reserved slot with the template's physical make-up and its own body.
tNon_car_spec* CopyTemplateIntoFreeSlot(const tNon_car_spec* spec) {
    if (gNon_car_specs == nullptr) {
        return nullptr;
    }
    // Reserved slots come first in the array and templates follow, so this bound keeps a template
    // from being overwritten as if it were a free slot.
    for (int i = 0; i < kReserved_non_car_specs && i < gNum_non_car_specs; i++) {
        tNon_car_spec* slot = &gNon_car_specs[i];
        if (slot->driver != eDriver_non_car_unused || slot->body == nullptr) {
            continue;
        }
        // Copying the whole record replaces its body pointer with the template's. The slot's own
        // pointer is kept here and put back afterwards, or two records would drive one body.
        tCollision_object* body = slot->body;
        const tCollision_object* from = spec->body;
        *slot = *spec;
        slot->body = body;
        // Starting from an empty object drops velocities, joints and callbacks of the slot's
        // previous use; only the fields named below come from the template.
        tCollision_object fresh{};
        fresh.mass = from->mass;
        fresh.inertia = from->inertia;
        fresh.centre_of_mass = from->centre_of_mass;
        fresh.shapes = from->shapes;  // shared with the template
        fresh.bounds = from->bounds;
        fresh.rest_bounds = from->rest_bounds;
        fresh.bounding_radius = from->bounding_radius;
        fresh.bounding_radius_squared = from->bounding_radius_squared;
        fresh.world_friction_adjust = from->world_friction_adjust;
        fresh.object_friction_adjust = from->object_friction_adjust;
        fresh.flags = from->flags;
        fresh.collision_category = from->collision_category;
        fresh.collision_ignore = from->collision_ignore;
        fresh.drivable_on = from->drivable_on;
        // The callbacks cast owner back to a tNon_car_spec only when this kind is 1, so the two
        // are set together.
        fresh.owner_kind = 1;
        fresh.owner = slot;
        fresh.identifier = 0xFFFF;
        fresh.surface_level = kNo_surface_level;
        *body = fresh;
        return slot;
    }
    return nullptr;
}

// Resets everything a previous use may have left, which matters most for a template serving as its
// own slot, since its body is not rebuilt. The actor must already have a matrix transform and a
// name of at least four characters.
void SetUpBody(tNon_car_spec* slot, br_actor* actor) {
    tCollision_object* body = slot->body;
    const br_matrix34& m = actor->t.t.mat;
    body->matrix = m;
    body->saved_matrix = m;
    body->faces_stamp = (uint16_t)(gFace_cache_stamp - 2);
    body->actor = actor;
    body->activated = 1;
    slot->hidden = 0;
    body->velocity = br_vector3{};
    body->angular_velocity = br_vector3{};
    body->body_velocity = br_vector3{};
    slot->last_hit_by = nullptr;
    char* name = actor->identifier;
    // The mark lives in the actor's name, so an object that settled while loose is loose again at
    // its next activation. A release_cos of 1 or more means it is never held upright.
    bool loose = name[3] == '!' || slot->release_cos >= 1.0f;
    body->world_joint = nullptr;
    body->moved_callback = nullptr;
    body->spin_callback = nullptr;
    if (loose) {
        name[3] = '!';
        slot->is_free = 1;
        body->mass = slot->mass;
        // Such an object is loose but still guided by its joint; BreakObjectFree keeps the joint
        // under the same condition.
        if (slot->release_cos >= 1.0f) {
            body->world_joint = slot->world_joint;
        }
    } else {
        slot->is_free = 0;
        body->mass = slot->jointed_mass;
        body->world_joint = slot->world_joint;
        body->moved_callback = BreakObjectFreeWhenTilted;
        body->spin_callback = BreakObjectFree;
    }
    if (body->world_joint != nullptr) {
        body->joint_point = PointFromFrame(body->world_joint->body_point, m);
    }
    // Must follow the choice of mass above: with 0.75 per unit of mass, a held mass of 80 gives 60
    // and a free mass of 8 gives 6.
    body->inertia = Scale(slot->inertia_per_mass, body->mass);
    body->wake_value = 10000.0f;
    slot->head_value = -1.0f;
    // Clears the trigger state and the push counter but keeps the flags from bit 16 up, which
    // describe the kind of object.
    slot->spec_flags &= ~0xffffu;
    slot->step_time_override = -1;
    slot->trigger_time = 0;
    body->rest_offset = br_vector3{{0.0f, -0.057971016f, 0.0f}};
    ClearBodyImmersion(body);
    body->matrix = actor->t.t.mat;
    if (slot->car_ID != kNo_replay_id) {
        AddPipedActorTransform(slot->car_ID, actor);
    }
}

// Puts a settled object's actor back into the static world.
void ReturnActorToTrack(tNon_car_spec* slot) {
    br_actor* actor = slot->car_master_actor;
    br_actor* parent = nullptr;
    if (slot->car_ID == kNo_replay_id && gTrack_accessories_actor != nullptr) {
        parent = gTrack_accessories_actor;
    } else if (gTrack_spec.columns != nullptr && gTrack_spec.columns_x > 0 && gTrack_spec.columns_z > 0) {
        // Columns are indexed by z first, then x. If the cell has no actor, the track's root takes
        // the object.
        int x = 0, z = 0;
        XZToColumnXZ(&x, &z, actor->t.t.mat.m[3][0], actor->t.t.mat.m[3][2], &gTrack_spec);
        parent = gTrack_spec.columns[z][x].column_actor;
    }
    if (parent == nullptr) {
        parent = gTrack_actor;
    }
    if (parent != nullptr) {
        ReparentActor(parent, actor);
    }
}

bool TouchesMovingCar(const tNon_car_spec* slot) {
    const br_actor* actor = slot->car_master_actor;
    if (actor->model == nullptr) {
        return false;
    }
    for (int i = 0; i < gNum_active_cars && i < kActive_car_capacity; i++) {
        tCar_spec* car = gActive_car_list[i];
        if (car == nullptr || car->body == nullptr || car->car_master_actor == nullptr || car->body->at_rest) {
            continue;
        }
        // The object's box is carried through its own matrix and then the inverse of the car's, so
        // both boxes are compared in the car's frame, where the car's bounds are given.
        br_matrix34 to_car, car_inverse;
        BrMatrix34LPInverse(&car_inverse, &car->car_master_actor->t.t.mat);
        BrMatrix34Mul(&to_car, &actor->t.t.mat, &car_inverse);
        br_bounds3 box;
        TransformBoundingBox(&box, &actor->model->bounds, &to_car);
        if (BoxesOverlap(&box, &car->body->bounds)) {
            return true;
        }
    }
    return false;
}

// Settles one object; false when it stays active.
bool TrySettle(tNon_car_spec* slot) {
    tCollision_object* body = slot->body;
    br_actor* actor = slot->car_master_actor;
    br_matrix34& m = actor->t.t.mat;
    const br_vector3* at = reinterpret_cast<const br_vector3*>(m.m[3]);
    // Tested before the height, because a comparison with NaN is false and would let a broken
    // position through. The reset object is laid to rest and can settle in this same check.
    if (IsVectorInvalid(at)) {
        body->angular_velocity = br_vector3{};
        BrMatrix34Identity(&m);
        m.m[3][0] = 2000.0f;
        body->matrix = m;
        body->at_rest = 1;
    } else if (at->v[1] < gStart_position.v[1] - 10.0f) {
        // With the start at height 0, an object at -10.5 is put to rest here even if it is still
        // falling.
        body->at_rest = 1;
    }
    if (!body->at_rest || slot->driver != eDriver_non_car || TouchesMovingCar(slot)) {
        return false;
    }
    if (slot->spec_flags & kNon_car_triggered) {
        br_vector3 d = Sub(body->joint_point, *at);
        // The limit is a squared distance, 0.005 units. Written as a negated test it also refuses
        // NaN; an object within the limit is then put exactly on its anchor, so small errors do
        // not add up over repeated cycles.
        if (!(Dot(d, d) <= 0.000025f)) {
            return false;
        }
        m.m[3][0] = body->joint_point.v[0];
        m.m[3][1] = body->joint_point.v[1];
        m.m[3][2] = body->joint_point.v[2];
    }
    if (gViewed_car != nullptr && static_cast<tVehicle_head*>(gViewed_car) == static_cast<tVehicle_head*>(slot)) {
        return false;
    }
    BrActorRemove(actor);
    ClearBodyImmersion(body);
    // From here CopyTemplateIntoFreeSlot may hand the record out again, so its body must also
    // leave the collision system before this function returns.
    slot->driver = eDriver_non_car_unused;
    ReturnActorToTrack(slot);
    PRAXRemoveActiveObject(body);
    return true;
}

}  // namespace

tNon_car_spec* NonCarTemplateOfName(const char* name) {
    // Four characters are the minimum because SetUpBody reads and writes the state character at
    // index 3.
    if (name == nullptr || std::strlen(name) < 4 || !IsDigit(name[1]) || !IsDigit(name[2]) ||
        gNon_car_specs == nullptr) {
        return nullptr;
    }
    int number = (name[1] - '0') * 10 + (name[2] - '0');
    int entry = gNon_car_spec_by_number[number];
    // Entries count from one, with zero for no spec: entry 1 gives index kReserved_non_car_specs,
    // the first template after the slots.
    int index = kReserved_non_car_specs - 1 + entry;
    if (entry == 0 || index >= gNum_non_car_specs) {
        return nullptr;
    }
    return &gNon_car_specs[index];
}

uint16_t NonCarReplayIdOfName(const char* name) {
    if (name == nullptr || std::strlen(name) < 8 || !IsDigit(name[5]) || !IsDigit(name[6]) || !IsDigit(name[7])) {
        return kNo_replay_id;
    }
    // The result lies between 0 and 999 and so cannot equal kNo_replay_id. "&02A0123" gives 123;
    // the character at index 4 is not used.
    return (uint16_t)((name[5] - '0') * 100 + (name[6] - '0') * 10 + (name[7] - '0'));
}

tNon_car_spec* ActivateNonCarObject(br_actor* actor) {
    if (actor == nullptr || actor->identifier == nullptr || SlotOfActor(actor) != nullptr) {
        return nullptr;
    }
    tNon_car_spec* spec = NonCarTemplateOfName(actor->identifier);
    if (spec == nullptr) {
        MarkNoSpec(actor);
        return nullptr;
    }
    // A full active list leaves the object standing, to be tried again.
    if (gNum_active_non_cars >= kMax_active_non_cars) {
        return nullptr;
    }
    // The template record itself serves the first object; copies are needed only while it is in
    // use.
    tNon_car_spec* slot = spec;
    if (spec->driver != eDriver_non_car_unused) {
        slot = CopyTemplateIntoFreeSlot(spec);
        if (slot == nullptr) {
            MarkNoSpec(actor);
            return nullptr;
        }
    }
    slot->driver = eDriver_non_car;
    // Has to be read before the reparenting below, which replaces the parent.
    bool accessory = actor->parent != nullptr && actor->parent == gTrack_accessories_actor;
    slot->car_ID = accessory ? (uint16_t)kNo_replay_id : NonCarReplayIdOfName(actor->identifier);
    if (gNon_track_actor != nullptr) {
        ReparentActor(gNon_track_actor, actor);
    }
    if (actor->t.type != BR_TRANSFORM_MATRIX34) {
        BrTransformToMatrix34(&actor->t.t.mat, &actor->t);
        actor->t.type = BR_TRANSFORM_MATRIX34;
    }
    slot->car_master_actor = actor;
    gActive_non_car_list[gNum_active_non_cars++] = slot;
    if (gTesting_car_contacts) {
        PRAXCalcObjectBounds(slot->body);
    }
    SetUpBody(slot, actor);
    br_vector3 zero = {};
    PRAXAddMovingObjectNow(slot->body, &actor->t.t.mat, &zero, &zero);
    return slot;
}

int OnNonCarTouched(br_actor* actor) {
    if (!gPhysics_stepping && !gTesting_car_contacts) {
        return 0;
    }
    return ActivateNonCarObject(actor) != nullptr ? 1 : 0;
}

int TestCarAgainstBodies(tCar_spec* car, br_vector3* direction) {
    if (gGame_state != eGame_race || car == nullptr || car->body == nullptr) {
        return 1;
    }
    // Raised only around this call, so that touches found in it get past the check in
    // OnNonCarTouched; left set, later queries would activate objects too.
    gTesting_car_contacts = 1;
    int result = CollideBodyWithOthers(car->body, gActive_objects, direction, &gPhysics_callbacks);
    gTesting_car_contacts = 0;
    return result;
}

void BreakObjectFree(tCollision_object* body) {
    auto* slot = static_cast<tNon_car_spec*>(body->owner);
    if (slot == nullptr || body->owner_kind != 1) {
        return;
    }
    // Only the ties are cut here; body->mass keeps its held value until a later step changes it.
    // Clearing the callbacks stops them from firing again.
    slot->is_free = 1;
    body->moved_callback = nullptr;
    body->spin_callback = nullptr;
    if (slot->release_cos < 1.0f) {
        body->world_joint = nullptr;
    }
    body->attachment = nullptr;
    body->body_velocity = br_vector3{};
}

// For a pure rotation, m[1][1] is the cosine of the tilt from upright. With a limit of 10 degrees
// (0.985), a tilt of 20 degrees (0.940) breaks the object free.
int BreakObjectFreeWhenTilted(tCollision_object* body) {
    auto* slot = static_cast<tNon_car_spec*>(body->owner);
    if (slot != nullptr && body->owner_kind == 1 && body->actor != nullptr &&
        body->actor->t.t.mat.m[1][1] < slot->release_cos) {
        BreakObjectFree(body);
    }
    return 0;
}

void SettleNonCarObjects(uint32_t elapsed) {
    if (gNum_active_non_cars <= 0) {
        return;
    }
    for (int i = 0; i < gNum_active_non_cars; i++) {
        tNon_car_spec* slot = gActive_non_car_list[i];
        if (slot->car_ID != kNo_replay_id && !slot->body->at_rest) {
            AddPipedActorTransform(slot->car_ID, slot->car_master_actor);
        }
        slot->rest_flag = slot->body->at_rest;
    }
    gSettle_timer += elapsed;
    if (gSettle_timer < kNon_car_settle_period) {
        return;
    }
    gSettle_timer = 0;
    // Closes gaps in place while keeping the order: if entries 1 and 3 of five settle, 0, 2 and 4
    // move to 0, 1 and 2. kept never passes i, so no unread entry is overwritten.
    int kept = 0;
    for (int i = 0; i < gNum_active_non_cars; i++) {
        tNon_car_spec* slot = gActive_non_car_list[i];
        if (!TrySettle(slot)) {
            gActive_non_car_list[kept++] = slot;
        }
    }
    for (int i = kept; i < gNum_active_non_cars; i++) {
        gActive_non_car_list[i] = nullptr;
    }
    gNum_active_non_cars = kept;
}

void MoveActorToTrackColumn(br_actor* actor, const br_matrix34* transform) {
    actor->t.type = BR_TRANSFORM_MATRIX34;
    actor->t.t.mat = *transform;
    // An actor under gNon_track_actor is physics-active and stays there; its transform has been
    // set all the same.
    if (actor->parent == gNon_track_actor || gTrack_spec.columns == nullptr || gTrack_spec.columns_x == 0 ||
        gTrack_spec.columns_z == 0) {
        return;
    }
    int x = 0, z = 0;
    XZToColumnXZ(&x, &z, transform->m[3][0], transform->m[3][2], &gTrack_spec);
    br_actor* column = gTrack_spec.columns[z][x].column_actor;
    if (column != nullptr && column != actor->parent) {
        BrActorRemove(actor);
        BrActorAdd(column, actor);
    }
}

// *out is written only when the cached faces are valid, so callers must look at the count first.
// faces_end is exclusive.
int GetCarCachedFaces(tCar_spec* car, tCollision_face** out) {
    if (car == nullptr || car->body == nullptr || !BodyFacesValid(car->body)) {
        return 0;
    }
    *out = &gCached_faces[car->body->faces_start];
    return car->body->faces_end - car->body->faces_start;
}

// Resets the list and the timer only. Records keep their driver value, and actors and bodies stay
// where they are, so these need their own cleanup.
void ClearActiveNonCars() {
    for (int i = 0; i < kMax_active_non_cars; i++) {
        gActive_non_car_list[i] = nullptr;
    }
    gNum_active_non_cars = 0;
    gSettle_timer = 0;
}
