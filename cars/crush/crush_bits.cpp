// Detaching bits: bumpers, wings and torn-off panels that hang from the car
// on a joint or fall free. A part that leaves the car is carried by a body
// of the bit pool and moves with the track's other loose objects; a repair
// puts it back.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>

#include "cars/car_contacts.h"
#include "cars/car_dynamics.h"
#include "cars/cars.h"
#include "cars/crush/crush_internal.h"
#include "cars/crush_settings.h"
#include "cars/non_car_objects.h"
#include "network/network.h"
#include "physics/collision.h"
#include "physics/collision_pass.h"
#include "physics/convex_hull.h"
#include "physics/prax.h"
#include "platform/actor_utilities.h"
#include "platform/memory.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "replay/replay.h"

using namespace crush;

// Ten draws made by BlowOffRandomBits. The same id can come up twice, so fewer than ten different
// parts may be picked.
int gBlown_crush_ids[10];

namespace {

// The pool kind of a bit body's record (its driver kind).
constexpr int kBit_pool_kind = 2;
// HangBitOnJointAs hands out the ids from first to last and then starts over: 19999 is followed by
// 10000.
constexpr uint16_t kFirst_bit_id = 10000;
constexpr uint16_t kLast_bit_id = 19999;
constexpr float kThrow_speed = 1.1594203f;

// One slot of the pool. The record and the body point at each other, and slots are recognised by
// the address of either, so a slot must not be moved or copied. The two shapes are allocated once
// by InitBitPool and outlive each part that uses the slot.
struct tBit_body {
    tNon_car_spec record;
    tCollision_object body;
    tCollision_shape* shape;
    tCollision_shape* hull;  // room for the hull of a part's sample points
    uint8_t in_use;
    tCar_spec* car;
};

tBit_body gBit_bodies[kMax_bit_bodies];
// A joint is free while its type is kJoint_none; there is no separate flag. Setting that type
// gives it back to the pool.
tPhysics_joint* gBit_joints[kMax_bit_joints];
int gBit_pool_index;
uint16_t gNext_bit_id = kFirst_bit_id;

// Null for an actor without a crush entry as well as for one whose entry has no detachable bit, so
// callers need a single test.
tDetachable_bit* BitOf(const br_actor* actor) {
    tCrush_entry* entry = EntryOf(actor);
    return entry != nullptr ? entry->detachable_bit : nullptr;
}

// Compares addresses without looking at in_use, so it can also return a free slot.
tBit_body* PoolBodyOf(const tCollision_object* body) {
    for (tBit_body& b : gBit_bodies) {
        if (&b.body == body) {
            return &b;
        }
    }
    return nullptr;
}

tBit_body* PoolBodyOfActor(const br_actor* actor) {
    for (tBit_body& b : gBit_bodies) {
        if (b.in_use && b.body.actor == actor) {
            return &b;
        }
    }
    return nullptr;
}

// Before InitBitPool has run no slot has a shape, so none is handed out and detaching fails
// quietly.
tBit_body* FreePoolBody() {
    for (tBit_body& b : gBit_bodies) {
        if (!b.in_use && b.shape != nullptr) {
            return &b;
        }
    }
    return nullptr;
}

// Does not reserve the joint: it stays free until SetUpJoint gives it a type.
tPhysics_joint* FreeJoint() {
    for (tPhysics_joint* joint : gBit_joints) {
        if (joint != nullptr && joint->type == kJoint_none) {
            return joint;
        }
    }
    return nullptr;
}

void SetFree(tBit_body* b) {
    tCollision_object* body = &b->body;
    // Listing the record and registering the body share one check, so a body is not registered
    // here without its record being listed too.
    if (gNum_active_non_cars < kMax_active_non_cars) {
        gActive_non_car_list[gNum_active_non_cars++] = &b->record;
        PRAXAddMovingObjectNow(body, &body->matrix, &body->velocity, &body->angular_velocity);
        PRAXSetObjectParameter(body, 0, 1.0);
    }
}

// Takes the body off the physics and the lists and frees it in the pool.
void ReleasePoolBody(tBit_body* b) {
    // Serves hanging and loose parts alike. The joint goes back to its pool first, then the body
    // leaves the physics and the lists. Clearing body->actor last means that callers who still
    // need the actor must use it before this call.
    tCollision_object* body = &b->body;
    if (body->joint != nullptr) {
        body->joint->type = kJoint_none;
        body->joint = nullptr;
    }
    PRAXUnlinkObject(body);
    RemoveFromNonCarList(&b->record);
    if (body->list_state != 0) {
        PRAXRemoveActiveObject(body);
    }
    b->in_use = 0;
    b->car = nullptr;
    body->actor = nullptr;
    ForgetBodyState(body);
}

// The entry of a list that names the actor, or null.
tHanging_bit* FindIn(tHanging_bit* list, int count, const br_actor* actor) {
    for (int i = 0; i < count; i++) {
        if (list[i].actor == actor) {
            return &list[i];
        }
    }
    return nullptr;
}

// Hands back a pool body in use by a part lying loose (never one that
// hangs), starting at the rotating index; the part leaves the scene.
tBit_body* ReclaimPoolBody() {
    for (int n = 0; n < kMax_bit_bodies; n++) {
        tBit_body* b = &gBit_bodies[(gBit_pool_index + n) % kMax_bit_bodies];
        // State 2 is a part lying loose. A slot whose part is in state 1 hangs from a car and is
        // passed over.
        tDetachable_bit* bit = b->in_use ? BitOf(b->body.actor) : nullptr;
        if (bit == nullptr || bit->state != 2 || b->car == nullptr || b->car->crush_data == nullptr) {
            continue;
        }
        // The next search begins after the slot just taken, so the same slot is not taken again
        // while others qualify.
        gBit_pool_index = (gBit_pool_index + n + 1) % kMax_bit_bodies;
        tCrush_data* data = b->car->crush_data;
        if (tHanging_bit* loose = FindIn(data->loose_bits, data->loose_bit_count, b->body.actor)) {
            // The part stays in its car's loose list, only without a body, so a repair can still
            // put it back.
            loose->body = nullptr;
        }
        // Must come before ReleasePoolBody, which clears body->actor.
        BrActorRemove(b->body.actor);
        ReleasePoolBody(b);
        return b;
    }
    return nullptr;
}

// The actor leaves the car's tree for the world, keeping where it is.
void MoveToWorld(br_actor* actor) {
    br_matrix34 m;
    // Worked out while the actor is still in the car's tree, because its place in the world
    // depends on its parents there.
    BrActorToActorMatrix34(&m, actor, gNon_track_actor);
    BrActorRemove(actor);
    actor->t.type = BR_TRANSFORM_MATRIX34;
    actor->t.t.mat = m;
    BrActorAdd(gNon_track_actor, actor);
}

// The vertex's present place in the parent's own coordinates, dents included but not the car's
// motion. LeaveCar records it and ReattachReturnedBits compares against it.
br_vector3 ParentVertex(const br_actor* parent, int vertex) {
    tCar_detail_list* list = DetailList(parent);
    br_model* model = list != nullptr ? list->models[0] : nullptr;
    return model != nullptr && vertex < model->nvertices ? model->vertices[vertex].p : V3(0.0f, 0.0f, 0.0f);
}

// The hull of a part's sample points, brought down to 8 vertices; null
// when they make neither a solid nor a flat hull.
tCollision_shape* SampleHull(tCollision_shape* shape, const br_model* model, const tDetachable_bit* bit) {
    br_vertex vertices[kMax_crush_samples] = {};
    int n = 0;
    for (int i = 0; i < std::min(bit->sample_count, (int)kMax_crush_samples); i++) {
        // Sample numbers outside the model are skipped, so fewer points than sample_count may
        // reach the hull.
        int v = bit->samples[i];
        if (v >= 0 && v < model->nvertices) {
            vertices[n++].p = model->vertices[v].p;
        }
    }
    br_model samples{};
    samples.vertices = vertices;
    samples.nvertices = (br_uint16)n;
    int indices[kMax_crush_samples];
    tConvex_hull* hull = &((tCollision_shape_polyhedron*)shape)->hull;
    int result = ReduceHullToCount(hull, &samples, 8, n, indices);
    // A solid hull needs at least 4 points and a flat one at least 3. With anything less the
    // caller falls back to the box.
    if (result == kHull_built && hull->point_count >= 4) {
        shape->type = kShape_polyhedron;
    } else if (result == kHull_flat && hull->point_count >= 3) {
        shape->type = kShape_polygon;
    } else {
        return nullptr;
    }
    return shape;
}

// The part's shape: the box between its two corners when it has them, else
// the hull of its sample points, else (or when those make no hull) the box
// of its model.
tCollision_shape* BitShape(tBit_body* b, const br_actor* actor, const tDetachable_bit* bit, const br_vector3* corners) {
    tCollision_shape* shape = nullptr;
    if (corners == nullptr && bit->sample_count > 0 && b->hull != nullptr) {
        shape = SampleHull(b->hull, actor->model, bit);
    }
    if (shape == nullptr) {
        shape = b->shape;
        shape->type = kShape_box;
        shape->box = actor->model->bounds;
        if (corners != nullptr) {
            for (int a = 0; a < 3; a++) {
                // The corners may come in any order, so each axis is sorted by itself: (1, 0, 2)
                // and (-1, 3, 0) give the box from (-1, 0, 0) to (1, 3, 2).
                shape->box.min.v[a] = std::min(corners[0].v[a], corners[1].v[a]);
                shape->box.max.v[a] = std::max(corners[0].v[a], corners[1].v[a]);
            }
        }
    }
    // The slot's shape was perhaps used by an earlier part, so a link left from it must not stay.
    shape->next = nullptr;
    PRAXPrepareShape(shape);
    return shape;
}

// Moves the part's model so that its box centre lies midway between the two
// corners, where its body is.
void CentreBitModel(br_actor* actor, const br_vector3* corners) {
    // Shifts vertices and bounds by the same vector. With the corners' middle at z 1.0 and the
    // box's at 0.4, everything moves 0.6 along z; size and orientation stay.
    br_model* model = actor->model;
    br_vector3 move =
        Sub(Scale(Add(corners[0], corners[1]), 0.5f), Scale(Add(model->bounds.min, model->bounds.max), 0.5f));
    for (int i = 0; i < model->nvertices; i++) {
        model->vertices[i].p = Add(model->vertices[i].p, move);
    }
    model->bounds.min = Add(model->bounds.min, move);
    model->bounds.max = Add(model->bounds.max, move);
    MarkModelChanged(model);
}

void SetUpBitBody(tBit_body* b, br_actor* actor, tCrush_entry* entry, tCar_spec* car, const br_vector3* corners) {
    // Builds the body anew from the part's present state. LeaveCar has to run first, because the
    // actor's matrix is taken as the place in the world.
    tCollision_object* body = &b->body;
    *body = tCollision_object{};
    tCollision_shape* shape = BitShape(b, actor, entry->detachable_bit, corners);
    const br_bounds3& box = shape->box;
    body->shapes = shape;
    body->actor = actor;
    body->matrix = actor->t.t.mat;
    body->saved_matrix = body->matrix;
    body->faces_stamp = (uint16_t)(gFace_cache_stamp - 2);
    body->surface_level = kNo_surface_level;
    PRAXCalcObjectBounds(body);
    body->mass = entry->bit_mass;
    br_vector3 size = Sub(box.max, box.min);
    // The inertia of a solid box, a twelfth of the mass times the squares of the two other sides.
    // Sides 1, 2 and 3 with mass 12 give (13, 10, 5).
    body->inertia =
        Scale(V3(size.v[1] * size.v[1] + size.v[2] * size.v[2], size.v[0] * size.v[0] + size.v[2] * size.v[2],
                 size.v[0] * size.v[0] + size.v[1] * size.v[1]),
              body->mass * 0.083333336f);
    body->centre_of_mass = Scale(Add(box.min, box.max), 0.5f);
    tCollision_object* car_body = car->body;
    // The car's velocity at the part's centre.
    br_vector3 offset, at, centre;
    BrMatrix34ApplyP(&at, &body->centre_of_mass, &body->matrix);
    BrMatrix34ApplyP(&centre, &car_body->centre_of_mass, &car_body->matrix);
    // The car's spin is given in its own axes, so the offset between the centres is turned into
    // the car's frame, crossed with the spin and turned back. Added to the car's velocity, that
    // lets the part start out moving exactly as it did on the car.
    br_vector3 local_offset;
    offset = Sub(at, centre);
    BrMatrix34TApplyV(&local_offset, &offset, &car_body->matrix);
    br_vector3 spin = Cross(car_body->angular_velocity, local_offset), world_spin;
    BrMatrix34ApplyV(&world_spin, &spin, &car_body->matrix);
    body->velocity = Add(car_body->velocity, world_spin);
    body->angular_velocity = car_body->angular_velocity;
    body->rest_offset = V3(0.0f, -0.057971016f, 0.0f);
    body->collision_category = car_body->collision_category;
    body->collision_ignore = car_body->collision_ignore;
    body->owner_kind = kOwner_car_record;
    body->owner = &b->record;
    tNon_car_spec& record = b->record;
    record.body = body;
    // CarOfBody takes an owner for a car when its driver is above 5, so this kind keeps a part's
    // body from being treated as one.
    record.driver = kBit_pool_kind;
    record.car_master_actor = actor;
    record.step_time_override = 0;
    record.spec_flags = 0;
    record.last_hit_by = nullptr;
    record.head_value = -1.0f;
    b->in_use = 1;
    b->car = car;
}

// The part leaves the car: its state, its place and its list entry.
void LeaveCar(tCar_spec* car, br_actor* actor, tDetachable_bit* bit, tHanging_bit* entry, tCollision_object* body) {
    // The attach points and the home transform are read before MoveToWorld, which replaces both
    // the parent and the transform. ReattachBit needs home to put the part back.
    bit->left_at[0] = ParentVertex(actor->parent, bit->parent_vertex_min);
    bit->left_at[1] = ParentVertex(actor->parent, bit->parent_vertex_diz);
    bit->home = actor->t;
    bit->mark = actor->identifier != nullptr ? actor->identifier[3] : 0;
    *entry = tHanging_bit{actor, actor->parent, body, bit, gPhysics_clock};
    MoveToWorld(actor);
    if (actor->identifier != nullptr && std::strlen(actor->identifier) >= 4) {
        // The fourth letter of the name is '!' while the part is off the car; ReattachBit restores
        // the letter kept in mark.
        actor->identifier[3] = '!';
    }
    car->crush_clean = 0;
}

// State 0 means the part is still on the car, so a part can't leave twice. The actor needs a model
// for its shape and a parent to return to. DetachBit and HangBitOnJointAs ask this before they
// change anything.
bool MayLeave(tCar_spec* car, br_actor* actor, tDetachable_bit* bit) {
    tCrush_data* data = car != nullptr ? car->crush_data : nullptr;
    return data != nullptr && car->body != nullptr && !car->race_flags[0] && !data->split && bit != nullptr &&
           bit->state == 0 && actor->model != nullptr && actor->parent != nullptr;
}

// Bits 0, 1 and 2 of k choose the greater x, y and z: corner 5 is greatest x, least y, greatest z.
br_vector3 BoxCornerOf(const br_bounds3& box, int k) {
    return V3(k & 1 ? box.max.v[0] : box.min.v[0], k & 2 ? box.max.v[1] : box.min.v[1],
              k & 4 ? box.max.v[2] : box.min.v[2]);
}

// Expects a unit axis. It is crossed with x, or with y when it lies mostly along x, so the product
// is never close to zero and the division holds. For the z axis the result is y.
br_vector3 PerpendicularOf(const br_vector3& axis) {
    br_vector3 other = std::fabs(axis.v[0]) < 0.9f ? V3(1.0f, 0.0f, 0.0f) : V3(0.0f, 1.0f, 0.0f);
    br_vector3 p = Cross(axis, other);
    return Scale(p, 1.0f / Length(p));
}

// A part's joint to the car: a hinge along a flap's hinge line, else a
// ball at its attach corner; one angle limit keeps it from swinging more
// than a quarter turn away from where it hung (kept along `direction`).
void SetUpJoint(tPhysics_joint* joint, tCollision_object* body, tCollision_object* car_body, tCrush_entry* entry,
                tDetachable_bit* bit, const br_vector3* given) {
    const br_model* model = body->actor->model;
    br_vector3 anchor, direction;
    joint->friction = 0.0f;
    joint->entry_count = 1;
    if (tFlapping_bit* flap = entry->flapping_bit) {
        // The hinge line through the given hinge vertices, else the model's.
        anchor = given != nullptr ? given[0] : model->vertices[flap->vertex_a].p;
        br_vector3 line = Sub(given != nullptr ? given[1] : model->vertices[flap->vertex_b].p, anchor);
        // Two hinge vertices in the same place give no line, and the x axis stands in so that
        // nothing is divided by zero.
        line = Length(line) > kTiny_length ? Scale(line, 1.0f / Length(line)) : V3(1.0f, 0.0f, 0.0f);
        joint->type = kJoint_hinge;
        joint->axis_3 = line;
        joint->axis_1 = PerpendicularOf(line);
        joint->axis_2 = Cross(line, joint->axis_1);
        br_vector3 world;
        // The hinge line is turned from the part's frame through the world into the car's, so both
        // sides of the joint describe the same line.
        BrMatrix34ApplyV(&world, &line, &body->matrix);
        BrMatrix34TApplyV(&joint->parent_axis, &world, &car_body->matrix);
        direction = Cross(line, PerpendicularOf(line));
    } else {
        anchor = given != nullptr ? given[0] : BoxCornerOf(model->bounds, bit->corner);
        joint->type = kJoint_ball;
        // Half of face is the axis and an odd number means the positive side: face 5 gives +z and
        // face 0 gives -x.
        int axis = bit->face / 2;
        direction = V3(0.0f, 0.0f, 0.0f);
        direction.v[axis] = bit->face % 2 ? 1.0f : -1.0f;
    }
    joint->body_point = anchor;
    br_vector3 world;
    // The anchor is kept twice, in the part's frame and in the car's. Both name the same point in
    // the world now, so the joint starts without any pull. The two matrices must be current.
    BrMatrix34ApplyP(&world, &anchor, &body->matrix);
    br_matrix34 inverse;
    BrMatrix34LPInverse(&inverse, &car_body->matrix);
    BrMatrix34ApplyP(&joint->parent_point, &world, &inverse);
    // The direction now, in the car's frame: the part may turn it no more
    // than a quarter turn.
    tPhysics_joint_entry& limit = joint->entries[0];
    limit.kind = kJoint_limit_angle;
    // The limit is a cosine: 0 is a quarter turn. BitJointAligned reads the same direction and
    // axis to see how far the part has swung.
    limit.limit = 0.0f;
    limit.direction = direction;
    br_vector3 carried;
    BrMatrix34ApplyV(&world, &direction, &body->matrix);
    BrMatrix34TApplyV(&carried, &world, &car_body->matrix);
    limit.axis = carried;
    body->joint = joint;
}

// A part whose box reaches past 40 % of the way from the bend's far end
// towards its plane (or that has no model).
bool ReachesIntoBend(tCar_spec* car, const br_actor* actor) {
    const tCrush_bend& b = car->crush_data->bend;
    if (actor == nullptr || actor->model == nullptr) {
        return true;
    }
    // The measure SettleHangingBits uses, for a part still on the car. With the plane at 0 and
    // far_z 1.0, e is 0.6: a box that begins at 0.5 reaches in, one that begins at 0.7 does not.
    float d = (b.plane_z - b.far_z) * 0.4f, e = b.far_z + d;
    float z = OffsetFrom(actor, car->car_model_actor).v[2];
    const br_bounds3& box = actor->model->bounds;
    return d >= 0.0f ? e < box.max.v[2] + z : e > box.min.v[2] + z;
}

tCar_spec* CarOfBody(const tCollision_object* body) {
    if (body == nullptr || body->owner_kind != kOwner_car_record || body->owner == nullptr) {
        return nullptr;
    }
    // Records of different kinds begin with the same head, so the driver can be read before it is
    // known whether the owner is a car.
    auto* head = static_cast<tVehicle_head*>(body->owner);
    return head->driver > 5 ? static_cast<tCar_spec*>(head) : nullptr;
}

}  // namespace

namespace crush {

// Closes the gap and keeps the order, then clears the slots left over at the end. A record that is
// not listed leaves the list as it was.
void RemoveFromNonCarList(tNon_car_spec* record) {
    int kept = 0;
    for (int i = 0; i < gNum_active_non_cars; i++) {
        if (gActive_non_car_list[i] != record) {
            gActive_non_car_list[kept++] = gActive_non_car_list[i];
        }
    }
    for (int i = kept; i < gNum_active_non_cars; i++) {
        gActive_non_car_list[i] = nullptr;
    }
    gNum_active_non_cars = kept;
}

// Allocates what is still missing, so a second call allocates nothing new and merely resets the
// pool.
void InitBitPool() {
    for (tBit_body& b : gBit_bodies) {
        if (b.shape == nullptr) {
            b.shape = PRAXNewBoxShape(kMem_crush_data);
        }
        if (b.hull == nullptr) {
            b.hull = PRAXNewPolyhedronShape(kMax_crush_samples, kMem_crush_data);
        }
    }
    for (tPhysics_joint*& joint : gBit_joints) {
        if (joint == nullptr) {
            joint = PRAXNewJoint(1, kMem_crush_data);
        }
    }
    ResetBitPool();
}

// Forgets every part but keeps the shapes and joints. Unlike ReleasePoolBody it neither takes
// bodies off the physics nor touches the cars' lists.
void ResetBitPool() {
    for (tBit_body& b : gBit_bodies) {
        b.in_use = 0;
        b.car = nullptr;
        b.body = tCollision_object{};
    }
    for (tPhysics_joint* joint : gBit_joints) {
        if (joint != nullptr) {
            joint->type = kJoint_none;
        }
    }
    gBit_pool_index = 0;
    gNext_bit_id = kFirst_bit_id;
}

}  // namespace crush

// The in_use test matters because a freed slot's record keeps its address. A part that hangs is
// found as well as a loose one.
tCar_spec* crush::LooseBitCar(const tNon_car_spec* record) {
    for (const tBit_body& b : gBit_bodies) {
        if (&b.record == record && b.in_use) {
            return b.car;
        }
    }
    return nullptr;
}

int BitBodiesInUse() {
    int n = 0;
    for (const tBit_body& b : gBit_bodies) {
        n += b.in_use;
    }
    return n;
}

// The part falls free at once. When it may not leave, or the loose list or the pool is full, the
// result is null and nothing has changed; no body is reclaimed here, unlike for a hanging part.
// The body stays owned by the pool.
tCollision_object* DetachBit(tCar_spec* car, br_actor* actor, const br_vector3* corners) {
    tDetachable_bit* bit = BitOf(actor);
    if (!MayLeave(car, actor, bit) || car->crush_data->loose_bit_count >= kMax_loose_bits) {
        return nullptr;
    }
    tBit_body* b = FreePoolBody();
    if (b == nullptr) {
        return nullptr;
    }
    tCrush_data* data = car->crush_data;
    tHanging_bit* entry = &data->loose_bits[data->loose_bit_count++];
    LeaveCar(car, actor, bit, entry, &b->body);
    SetUpBitBody(b, actor, EntryOf(actor), car, corners);
    b->record.car_ID = kNo_replay_id;
    bit->state = 2;
    MakeModelsTwoSided(actor);
    PipeCarModelFlags(actor, 1);
    SetFree(b);
    // The model is moved last, after the body has been built from the same corners.
    if (corners != nullptr) {
        CentreBitModel(actor, corners);
    }
    return &b->body;
}

tCollision_object* HangBitOnJoint(tCar_spec* car, br_actor* actor, float push_speed, int* failed) {
    return HangBitOnJointAs(car, actor, push_speed, failed, nullptr);
}

tCollision_object* HangBitOnJointAs(tCar_spec* car, br_actor* actor, float push_speed, int* failed,
                                    const br_vector3* state) {
    if (failed != nullptr) {
        *failed = 0;
    }
    tDetachable_bit* bit = BitOf(actor);
    if (!MayLeave(car, actor, bit) || car->crush_data->hanging_bit_count >= kMax_hanging_bits) {
        return nullptr;
    }
    tPhysics_joint* joint = FreeJoint();
    if (joint == nullptr) {
        return nullptr;
    }
    tBit_body* b = FreePoolBody();
    // Reclaiming takes another body out of the physics, so it is not tried while a physics step is
    // running.
    if (b == nullptr && !gPhysics_stepping) {
        b = ReclaimPoolBody();
    }
    if (b == nullptr) {
        return nullptr;
    }
    tCrush_data* data = car->crush_data;
    tCrush_entry* entry = EntryOf(actor);
    tHanging_bit* hanging = &data->hanging_bits[data->hanging_bit_count++];
    LeaveCar(car, actor, bit, hanging, &b->body);
    // With a given state, the first vector is the anchor, the second the other end of a hinge
    // line, and the fourth and fifth are the shape's two corners.
    const br_vector3* corners = state != nullptr ? &state[3] : nullptr;
    SetUpBitBody(b, actor, entry, car, corners);
    b->record.car_ID = gNext_bit_id;
    gNext_bit_id = gNext_bit_id >= kLast_bit_id ? kFirst_bit_id : (uint16_t)(gNext_bit_id + 1);
    tCollision_object* body = &b->body;
    SetUpJoint(joint, body, car->body, entry, bit, state);
    PRAXAddChild(car->body, body);
    bit->state = 1;
    if (push_speed != 0.0f) {
        for (int a = 0; a < 3; a++) {
            // Row 1 of the matrix is the part's own y axis in the world, so the push goes along
            // that axis however the car is turned.
            body->velocity.v[a] += push_speed * body->matrix.m[1][a];
        }
    }
    MakeModelsTwoSided(actor);
    PipeCarModelFlags(actor, 1);
    br_vector3 direction;
    if (CollideBodyWithOthers(body, gActive_objects, &direction, &gPhysics_callbacks) == 0) {
        // Not clear of other bodies: the part stays on the car.
        ReattachBit(car, hanging->parent, actor, body);
        SortCarBitLists(data);
        if (failed != nullptr) {
            *failed = 1;
        }
        return nullptr;
    }
    // The flap is marked open and the model moved only after the collision test, so a part sent
    // back has nothing more to undo.
    if (entry->flapping_bit != nullptr) {
        entry->flapping_bit->open = 1;
        entry->flapping_bit->body = body;
    }
    if (corners != nullptr) {
        CentreBitModel(actor, corners);
    }
    return body;
}

// Undoes LeaveCar for a part in either state and does nothing for one already on the car. The
// caller has to sort or empty the car's lists afterwards.
void ReattachBit(tCar_spec* car, br_actor* parent, br_actor* actor, tCollision_object* body) {
    tDetachable_bit* bit = BitOf(actor);
    if (bit == nullptr || bit->state == 0 || parent == nullptr) {
        return;
    }
    if (tBit_body* b = PoolBodyOfActor(actor)) {
        ReleasePoolBody(b);
    }
    // A part whose body was reclaimed is in no tree any more, so there may be nothing to remove.
    if (actor->parent != nullptr) {
        BrActorRemove(actor);
    }
    actor->t = bit->home;
    BrActorAdd(parent, actor);
    if (actor->identifier != nullptr && std::strlen(actor->identifier) >= 4 && bit->mark != 0) {
        actor->identifier[3] = bit->mark;
    }
    tCrush_entry* entry = EntryOf(actor);
    // A panel goes back closed, where it was made.
    if (tFlapping_bit* flap = entry->flapping_bit) {
        flap->body = nullptr;
        // Flaps with flags 0 are the ones taken off the car's count of open flaps, which is kept
        // from going below zero.
        if (flap->open && flap->flags == 0 && car != nullptr && car->crush_data != nullptr &&
            car->crush_data->open_flap_count > 0) {
            car->crush_data->open_flap_count--;
        }
        flap->open = 0;
        if (flap->hinge_angle != 0) {
            // Sends the opposite of the present angle, the change that closes the flap, before the
            // angle is cleared: 0x1000 goes out as 0xF000.
            PipeCarCrushValue(actor, (uint16_t)-flap->hinge_angle);
        }
        flap->hinge_angle = 0;
        flap->lower_limit = 0;
        flap->upper_limit = flap->swing_range = 16380;
    }
    // A part that lay loose is heard coming back; one taken off its
    // hanging body is not.
    if (gCrush_sounds_on && body == nullptr && car != nullptr) {
        StartCrushSound(car, kBit_back_sound);
    }
    bit->state = 0;
    // Its list entry goes when the lists are sorted.
}

void crush::ReattachReturnedBits(tCar_spec* car) {
    tCrush_data* data = car != nullptr ? car->crush_data : nullptr;
    if (data == nullptr || (gNet_mode != 0 && gNet_mode != 2)) {
        return;
    }
    // Back when both attach points are within 0.0145 of where they were
    // when the part left.
    auto returned = [](const tHanging_bit& e) {
        const tDetachable_bit* bit = e.bit;
        // Both attach vertices are measured in the parent's coordinates against left_at, so this
        // becomes true as the metal around them is straightened, wherever the car is. The limit is
        // the square of 0.0145, which saves a root.
        return bit != nullptr && bit->state != 0 &&
               LengthSquared(Sub(ParentVertex(e.parent, bit->parent_vertex_min), bit->left_at[0])) < 0.00021003991f &&
               LengthSquared(Sub(ParentVertex(e.parent, bit->parent_vertex_diz), bit->left_at[1])) < 0.00021003991f;
    };
    for (int i = 0; i < data->loose_bit_count; i++) {
        if (!returned(data->loose_bits[i])) {
        } else if (gNet_mode == eNet_mode_host) {
            // The host does not act here but sends a message, and none while an earlier one for
            // the same part is waiting.
            if (!ReattachMessageWaits(data->loose_bits[i].actor)) {
                SendBitReattach(car, data->loose_bits[i].actor);
            }
        } else {
            ReattachBit(car, data->loose_bits[i].parent, data->loose_bits[i].actor, nullptr);
        }
    }
    for (int i = 0; i < data->hanging_bit_count; i++) {
        if (!returned(data->hanging_bits[i])) {
        } else if (gNet_mode == eNet_mode_host) {
            if (!ReattachMessageWaits(data->hanging_bits[i].actor)) {
                SendBitReattach(car, data->hanging_bits[i].actor);
            }
        } else {
            ReattachBit(car, data->hanging_bits[i].parent, data->hanging_bits[i].actor, data->hanging_bits[i].body);
        }
    }
    SortCarBitLists(data);
}

void SortCarBitLists(tCrush_data* data) {
    if (data == nullptr) {
        return;
    }
    // The new lists are built aside because each old list is read twice. With A (state 1), B (2)
    // and C (0) hanging and D (2) loose, A stays hanging, the loose list becomes D, B, and C is
    // dropped.
    tHanging_bit hanging[kMax_hanging_bits], loose[kMax_loose_bits];
    int hanging_count = 0, loose_count = 0;
    auto sort = [&](const tHanging_bit& e) {
        int state = e.bit != nullptr ? e.bit->state : 0;
        if (state == 1 && hanging_count < kMax_hanging_bits) {
            hanging[hanging_count++] = e;
        } else if (state == 2 && loose_count < kMax_loose_bits) {
            loose[loose_count++] = e;
        }
    };
    // Each list keeps its order; a part that moved goes after those already
    // in the list it joins.
    auto take = [&](const tHanging_bit* list, int count, int state) {
        for (int i = 0; i < count; i++) {
            if (list[i].bit != nullptr && list[i].bit->state == state) {
                sort(list[i]);
            }
        }
    };
    take(data->hanging_bits, data->hanging_bit_count, 1);
    take(data->loose_bits, data->loose_bit_count, 2);
    take(data->hanging_bits, data->hanging_bit_count, 2);
    take(data->loose_bits, data->loose_bit_count, 1);
    std::copy(hanging, hanging + hanging_count, data->hanging_bits);
    std::copy(loose, loose + loose_count, data->loose_bits);
    data->hanging_bit_count = hanging_count;
    data->loose_bit_count = loose_count;
}

// Both lists are emptied outright instead of sorted, since no part is left off the car. Loose
// parts are passed without a body and so can be heard returning.
void ReattachAllBits(tCar_spec* car) {
    tCrush_data* data = car != nullptr ? car->crush_data : nullptr;
    if (data == nullptr) {
        return;
    }
    for (int i = 0; i < data->loose_bit_count; i++) {
        ReattachBit(car, data->loose_bits[i].parent, data->loose_bits[i].actor, nullptr);
    }
    for (int i = 0; i < data->hanging_bit_count; i++) {
        ReattachBit(car, data->hanging_bits[i].parent, data->hanging_bits[i].actor, data->hanging_bits[i].body);
    }
    data->loose_bit_count = 0;
    data->hanging_bit_count = 0;
}

int BitJointAligned(tCollision_object* body) {
    const tPhysics_joint* joint = body != nullptr ? body->joint : nullptr;
    tCollision_object* car_body = body != nullptr ? body->parent : nullptr;
    if (joint == nullptr || car_body == nullptr) {
        return 0;
    }
    for (int e = 0; e < joint->entry_count; e++) {
        br_vector3 world, carried;
        BrMatrix34ApplyV(&world, &joint->entries[e].direction, &body->matrix);
        BrMatrix34TApplyV(&carried, &world, &car_body->matrix);
        // Returns 1 once the part has turned more than 45 degrees from where it hung: at 60
        // degrees the dot product is 0.5, below 0.707, and at 30 it is 0.87. A part without a
        // joint or parent gives 0.
        if (Dot(carried, joint->entries[e].axis) < kCos_45) {
            return 1;
        }
    }
    return 0;
}

// Turns a hanging part into a loose one with the same body, so it keeps its place and speed.
// Anything but state 1 is left alone, which makes a second call harmless. The entry stays in the
// hanging list until SortCarBitLists runs.
void BreakOffHangingBit(tCar_spec* car, tCollision_object* body) {
    tBit_body* b = PoolBodyOf(body);
    tDetachable_bit* bit = b != nullptr && b->in_use ? BitOf(body->actor) : nullptr;
    if (bit == nullptr || bit->state != 1) {
        return;
    }
    PRAXUnlinkObject(body);
    if (body->joint != nullptr) {
        body->joint->type = kJoint_none;
        body->joint = nullptr;
    }
    body->flags |= kBody_was_penetrating;
    SetFree(b);
    PipeActorTransform(b->record.car_ID, body->actor);
    if (tCrush_entry* entry = EntryOf(body->actor); entry->flapping_bit != nullptr) {
        entry->flapping_bit->body = nullptr;
    }
    bit->state = 2;
    if (car != nullptr) {
        car->crush_clean = 0;
    }
}

int BreakHangingBitOnContact(tContact* contacts, float* impulses, int count) {
    if (contacts == nullptr || impulses == nullptr) {
        return 0;
    }
    for (int i = 0; i < std::min(count, (int)kMax_iteration_contacts); i++) {
        tContact* c = &contacts[i];
        tCollision_object* body = c->body_a;
        if (c->kind != kContact_joint_axis || body == nullptr || body->owner == nullptr || body->joint == nullptr ||
            PoolBodyOf(body) == nullptr) {
            continue;
        }
        tCar_spec* car = CarOfBody(body->parent);
        tCrush_entry* entry = EntryOf(body->actor);
        // Only a flap with nonzero flags can be torn off by a contact, and not while the car's
        // race_flags[1] is set.
        if (car == nullptr || car->race_flags[1] || entry == nullptr || entry->flapping_bit == nullptr ||
            entry->flapping_bit->flags == 0) {
            continue;
        }
        // The heavier the part, the greater the impulse needed. The normal must also point against
        // the hinge line, so a force the other way along it does not break the joint.
        float limit = body->mass * gBreak_off_factor;
        if (!(impulses[i] > limit) || !(Dot(c->normal_a, body->joint->axis_3) < 0.0f)) {
            continue;
        }
        if (gNet_mode == eNet_mode_host) {
            // Every machine breaks it off from the host's message.
            if (!BreakMessageWaits(body->actor)) {
                SendBitBreak(car, body->actor);
            }
            continue;
        }
        if (gNet_mode != 0) {
            continue;
        }
        // Limits the impulse before the joint goes. The function then returns, so one call breaks
        // off at most one part.
        PRAXLimitContactImpulses(contacts, impulses, count, &i, 1, limit);
        BreakOffHangingBit(car, body);
        SortCarBitLists(car->crush_data);
        return 1;
    }
    return 0;
}

void UpdatePendingDetaches() {
    if (gNet_mode != 0 && gNet_mode != 2) {
        return;
    }
    int kept = 0;
    for (int i = 0; i < gPending_detach_count; i++) {
        tPending_detach pending = gPending_detaches[i];
        // Entries not yet due are moved down over those already handled, in order; one due exactly
        // now is handled. A handled entry is gone even if the part could not leave, so there is no
        // second try.
        if (pending.due_time > gPhysics_clock) {
            gPending_detaches[kept++] = pending;
            continue;
        }
        tCrush_data* data = pending.car != nullptr ? pending.car->crush_data : nullptr;
        // A split car loses no more parts this way, and on a bent car a part that reaches into the
        // bend stays on.
        if (data == nullptr || data->split || (data->bent && ReachesIntoBend(pending.car, pending.actor))) {
            continue;
        }
        if (gNet_mode == eNet_mode_host) {
            // Every machine, this one too, carries it out from the message.
            if (pending.fully_detach && !DetachMessageWaits(pending.actor)) {
                SendBitDetach(pending.car, pending.actor);
            } else if (!pending.fully_detach && !HangMessageWaits(pending.actor)) {
                SendBitState(pending.car, pending.actor, pending.value, -1);
            }
        } else if (pending.fully_detach) {
            DetachBit(pending.car, pending.actor, nullptr);
        } else {
            int failed;
            HangBitOnJoint(pending.car, pending.actor, pending.value, &failed);
        }
    }
    gPending_detach_count = kept;
}

void UpdateHangingBits() {
    if (gNet_mode != 0 && gNet_mode != 2) {
        return;
    }
    for (int i = 0; i < gNum_active_cars; i++) {
        tCar_spec* car = gActive_car_list[i];
        tCrush_data* data = car != nullptr && car->driver > 5 ? car->crush_data : nullptr;
        if (data == nullptr || data->hanging_bit_count == 0) {
            continue;
        }
        for (int k = 0; k < data->hanging_bit_count; k++) {
            tHanging_bit& hanging = data->hanging_bits[k];
            if (hanging.bit == nullptr || hanging.bit->state != 1) {
                continue;
            }
            bool breaks = false;
            switch (hanging.bit->detach_type) {
            case 0:
            case 1: {
                breaks = BitJointAligned(hanging.body) != 0;
                uint32_t elapsed = gPhysics_clock - hanging.start_time;
                if (!breaks && gDetach_delay > 0.0f && (float)elapsed < gDetach_delay) {
                    // The chance grows with the time hung: 500 into a delay of 2000 is 25 percent
                    // at each call. Once the delay is over, swinging past 45 degrees is the one
                    // thing left that breaks these types.
                    breaks = ChanceInPercent((int)((float)elapsed * 100.0f / gDetach_delay)) != 0;
                }
                break;
            }
            case 2:
            // These types don't stay hanging: they break off at the first update that finds them.
            case 4: breaks = true; break;
            default: break;
            }
            if (breaks && gNet_mode == eNet_mode_host) {
                if (!BreakMessageWaits(hanging.actor)) {
                    SendBitBreak(car, hanging.actor);
                }
            } else if (breaks) {
                BreakOffHangingBit(car, hanging.body);
            }
        }
        // Sorted after the loop, because breaking a part off leaves its entry in place and the
        // index must stay valid until then.
        SortCarBitLists(data);
    }
}

void BlowOffRandomBits(tCar_spec* car) {
    tCrush_data* data = car != nullptr ? car->crush_data : nullptr;
    if (data == nullptr || data->entry_count < 1) {
        return;
    }
    for (int& id : gBlown_crush_ids) {
        id = RandomIntInRange(1, data->entry_count);
    }
    // Children before their parents, so that a part never leaves with
    // another still on it.
    br_actor* chosen[64];
    int n = 0;
    // Only collects the actors. Detaching during the walk would take them out of the very tree
    // being walked.
    std::function<void(br_actor*)> walk = [&](br_actor* actor) {
        for (br_actor* child = actor->children; child != nullptr; child = child->next) {
            walk(child);
        }
        tCrush_entry* entry = EntryOf(actor);
        if (entry != nullptr && entry->detachable_bit != nullptr && n < 64 &&
            std::find(std::begin(gBlown_crush_ids), std::end(gBlown_crush_ids), (int)entry->crush_id) !=
                std::end(gBlown_crush_ids)) {
            chosen[n++] = actor;
        }
    };
    walk(car->car_model_actor);
    for (int i = 0; i < n; i++) {
        tCollision_object* body = DetachBit(car, chosen[i], nullptr);
        // The first refusal, such as a full pool or loose list, ends the whole throw.
        if (body == nullptr) {
            break;
        }
        br_vector3 from, to;
        BrMatrix34ApplyP(&from, &car->body->centre_of_mass, &car->body->matrix);
        BrMatrix34ApplyP(&to, &body->centre_of_mass, &body->matrix);
        br_vector3 d = Sub(to, from);
        float length = Length(d);
        if (length > kTiny_length) {
            // Dividing by the length gives the push the same speed at any distance: an offset 2
            // long is scaled by 0.58 to about 1.16. A part centred on the car's centre has no
            // direction to go and keeps the velocity SetUpBitBody gave it.
            body->velocity = Add(car->body->velocity, Scale(d, kThrow_speed / length));
        }
    }
}
