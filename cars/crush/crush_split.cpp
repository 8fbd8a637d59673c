// Splitting a car in two: a hard blow from above or against a sharp edge,
// or a heavy blast, cuts the car along a plane. The part beyond the plane
// becomes a body of the split-half pool with the cut models, shapes and
// actors; the car keeps the rest until it is rejoined.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "cars/car_contacts.h"
#include "cars/car_damage.h"
#include "cars/cars.h"
#include "cars/crush/crush_internal.h"
#include "cars/crush_settings.h"
#include "cars/non_car_objects.h"
#include "physics/collision.h"
#include "physics/collision_pass.h"
#include "physics/prax.h"
#include "platform/actor_utilities.h"
#include "platform/memory.h"
#include "platform/pd_services.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "platform/vectors.h"
#include "platform/win32_main.h"
#include "race/race_events.h"
#include "replay/replay.h"
#include "world/powerups/powerups.h"
#include "world/smash.h"

using namespace crush;

namespace crush {
// Ids for halves off the network run from 10000 to 19999 and then start again at 10000.
// ResetSplitPool puts the count back to the start.
uint16_t gNext_split_half_id = 10000;
}

namespace {

// This is what record.driver holds while a half is in use. It lies at or below the limit of 5 in
// SplittableCar, so a half is never taken for a car that could be split again, although its body
// has the owner kind of a car.
constexpr int kSplit_pool_kind = 3;
constexpr int kSplit_halves = 3;
constexpr int kHalf_shapes = 4;
constexpr int kHalf_shape_points = 16;
// The most edges one model may have across the plane. Each such edge adds one vertex to either
// side, so this also sizes the extra vertex room in SplitModel.
constexpr int kMax_cut_edges = 512;
constexpr uint16_t kFirst_half_id = 10000;
constexpr uint16_t kLast_half_id = 19999;
constexpr float kLeast_impulse = 0.01f;
// A squared distance: a contact point counts as on an edge within about 0.00035 units.
constexpr float kOn_edge_squared = 1.1920929e-7f;
constexpr float kSharp_angle = 0.17449032f;  // 10 degrees
constexpr float kGrid_step = 0.02f;
// The plane must pass at least this far inside both ends of the main model's box, so no split
// shaves off a mere sliver.
constexpr float kInside_model = 0.057971016f;
// Taken off both boxes at the plane, so along the cut's main axis they end up at least twice this,
// about 0.029, apart.
constexpr float kBox_gap = 0.014492754f;
constexpr float kShape_gap = 0.007246377f;
// The greatest random shift of a torn vertex, measured as distance from the plane and not as a
// fraction of the edge.
constexpr float kTear = 0.028985508f;
constexpr float kTwo_pi = 6.2831855f;
constexpr int kRejoin_cost = 2000;

// One slot of the pool. The record and body are filled anew for each split, while the shapes are
// allocated once by InitSplitPool and stay with the slot when it is released.
struct tSplit_half {
    tNon_car_spec record;  // driver: 0 free, the pool kind in use
    tCollision_object body;
    tCollision_shape* shapes[kHalf_shapes];
    // The car this half was cut from, null when free. Holders of a record pointer compare this
    // with their own car before using the slot, since slots pass from car to car.
    tCar_spec* car;
};

tSplit_half gHalves[kSplit_halves];
// Where the search for a half to take back begins once no slot is free.
int gHalf_pool_index;

// Finds the slot by the record's address alone. A null or foreign pointer matches nothing and
// gives null, so callers may pass a car's record pointer without testing it.
tSplit_half* HalfOf(const tNon_car_spec* record) {
    for (tSplit_half& h : gHalves) {
        if (&h.record == record) {
            return &h;
        }
    }
    return nullptr;
}

// The car a contact's body belongs to, when it is a car that may be split.
tCar_spec* SplittableCar(const tCollision_object* body) {
    if (body == nullptr || body->owner_kind != kOwner_car_record || body->owner == nullptr) {
        return nullptr;
    }
    auto* head = static_cast<tVehicle_head*>(body->owner);
    // The driver is read through the common head first, because the owner may be a half's
    // tNon_car_spec. Only after this test is the cast to tCar_spec valid.
    if (head->driver <= 5) {
        return nullptr;
    }
    auto* car = static_cast<tCar_spec*>(head);
    tCrush_data* data = car->crush_data;
    // A split or bent car is refused, so a car is cut once until it is rejoined. The detail list
    // is tested here because MainModels uses it without a test of its own.
    if (data == nullptr || data->split || data->bent || car->race_flags[1] || car->body != body ||
        car->car_model_actor == nullptr || DetailList(car->car_model_actor) == nullptr) {
        return nullptr;
    }
    return car;
}

bool MaySplit(tCar_spec* car) { return car != nullptr && SplittableCar(car->body) == car; }

// The threshold divisor; 0 or below never splits.
float Toughness(const tCar_spec* car) { return car->crush_term * car->crush_data->fragility; }

// The plane is a normal and an offset d, and the result is n.p - d. Above zero is the side the car
// keeps, below zero the side that goes to the half. Model vertices and shape points lying exactly
// on the plane go to the half.
float PlaneDistance(const br_vector4& plane, const br_vector3& p) {
    return plane.v[0] * p.v[0] + plane.v[1] * p.v[1] + plane.v[2] * p.v[2] - plane.v[3];
}

// The plane moved into the frame of an actor at offset from the body.
br_vector4 PlaneAt(const br_vector4& plane, const br_vector3& offset) {
    br_vector4 p = plane;
    // A point q of the actor is at q + offset in the body, and n.(q + offset) - d equals n.q - (d
    // - n.offset). A plane at y = 0.5 seen from an actor 0.2 up thus lies at 0.3. Only the shift
    // is allowed for, not a turn of the actor.
    p.v[3] -= plane.v[0] * offset.v[0] + plane.v[1] * offset.v[1] + plane.v[2] * offset.v[2];
    return p;
}

// Gives the axis the plane mostly faces, with z as the fallback when neither x nor y passes 45
// degrees. A normal of (0.6, 0, 0.8) gives 2.
int PlaneAxis(const br_vector4& plane) {
    if (std::fabs(plane.v[0]) > kCos_45) {
        return 0;
    }
    return std::fabs(plane.v[1]) > kCos_45 ? 1 : 2;
}

// Where the plane crosses the axis through the box's centre.
float PlanePosition(const br_vector4& plane, int axis, const br_bounds3& box) {
    // Solves n.p = d for one coordinate with the other two held at the box's centre. With n =
    // (0.6, 0, 0.8), d = 1, axis 2 and a box centred at x = 0.5 this is (1 - 0.3) / 0.8 = 0.875.
    // The axis should come from PlaneAxis, so that the divisor is a large component.
    float sum = plane.v[3];
    for (int a = 0; a < 3; a++) {
        if (a != axis) {
            sum -= plane.v[a] * (box.min.v[a] + box.max.v[a]) * 0.5f;
        }
    }
    return sum / plane.v[axis];
}

// Bit 0 of k picks the x side, bit 1 the y side and bit 2 the z side: k = 5 is max x, min y, max
// z.
br_vector3 BoxCorner(const br_bounds3& box, int k) {
    return V3(k & 1 ? box.max.v[0] : box.min.v[0], k & 2 ? box.max.v[1] : box.min.v[1],
              k & 4 ? box.max.v[2] : box.min.v[2]);
}

// -1 wholly beyond the plane, 1 wholly before it, 0 across it.
int BoxSide(const br_bounds3& box, const br_vector3& offset, const br_vector4& plane) {
    // A box is convex, so its eight corners decide for the whole of it. A corner exactly on the
    // plane counts as before it.
    int beyond = 0;
    for (int k = 0; k < 8; k++) {
        beyond += PlaneDistance(plane, Add(BoxCorner(box, k), offset)) < 0.0f;
    }
    return beyond == 8 ? -1 : beyond == 0 ? 1 : 0;
}

// Sends the plane through the packed form and back, so the cut is made along values that packing
// can carry. The normal may come out very slightly off unit length. The ranges fix what can be
// packed: -1 to 1 for the normal, -2.5 to 2.5 for the offset.
void QuantisePlane(br_vector4* plane) {
    for (int a = 0; a < 3; a++) {
        plane->v[a] = UnpackFloatInRange(PackFloatInRange(plane->v[a], -1.0f, 1.0f), -1.0f, 1.0f);
    }
    plane->v[3] = UnpackFloatInRange(PackFloatInRange(plane->v[3], -2.5f, 2.5f), -2.5f, 2.5f);
}

// The models the split cuts: the car's main model at each detail level.
int MainModels(tCar_spec* car, br_model* models[kDetail_list_slots - 1]) {
    tCar_detail_list* list = DetailList(car->car_model_actor);
    // At least the first level is taken even if the car counts none. Entries past the returned
    // count are left as the caller set them, and any entry may be null.
    int n = std::clamp(car->detail_level_count, 1, (int)kDetail_list_slots - 1);
    for (int level = 0; level < n; level++) {
        models[level] = list->models[level];
    }
    return n;
}

// Takes the pointer by reference and clears it, so the slot it came from never points to freed
// memory. The model leaves the replay table and BRender's registry before it is freed, as both
// would otherwise hold a dead pointer.
void FreeModel(br_model*& model) {
    if (model != nullptr) {
        ForgetReplayModel(model);
        BrModelRemove(model);
        BrModelFree(model);
        model = nullptr;
    }
}

// ---- the pool

void ReleaseHalf(tSplit_half* h) {
    tCollision_object* body = &h->body;
    RemoveFromNonCarList(&h->record);
    // A half that never got into the active list, because the list of non-cars was full when it
    // was made, must not be removed from it.
    if (body->list_state != 0) {
        PRAXRemoveActiveObject(body);
    }
    h->record.driver = 0;
    h->car = nullptr;
    body->actor = nullptr;
    // Only the link to the chain is dropped. The slot's own shapes stay allocated for the next
    // split.
    body->shapes = nullptr;
    ForgetBodyState(body);
}

// Takes a half in use back from its car: the half leaves the scene, the
// parts hanging from it go back on that car.
void ReclaimHalf(tSplit_half* h) {
    tCar_spec* car = h->car;
    tCrush_data* data = car != nullptr ? car->crush_data : nullptr;
    // Each child is unlinked before anything else, which is what brings the loop to an end. A
    // child that matches none of the car's hanging bits is simply let go.
    while (tCollision_object* child = h->body.first_child) {
        PRAXUnlinkObject(child);
        for (int i = 0; data != nullptr && i < data->hanging_bit_count; i++) {
            if (data->hanging_bits[i].body == child) {
                ReattachBit(car, data->hanging_bits[i].parent, data->hanging_bits[i].actor, child);
            }
        }
    }
    if (data != nullptr) {
        // Done once after the walk and not inside it, because the walk goes through the bit list
        // by index.
        SortCarBitLists(data);
        // The car itself stays split: its models, moved actors and split flag are untouched.
        // RejoinSplitCar then finds no half for the null record and still restores all the rest.
        data->split_half_record = nullptr;
        if (data->split_half_actor->parent != nullptr) {
            BrActorRemove(data->split_half_actor);
        }
    }
    ReleaseHalf(h);
}

// A free half for the car, or one taken back in turn; null when none can
// be had (never while the physics is in its collision pass).
tSplit_half* AllocatePoolObject(br_actor* actor, tCar_spec* car) {
    tSplit_half* found = nullptr;
    for (tSplit_half& h : gHalves) {
        // A slot without shapes cannot hold a cut body and is passed over here and in the search
        // below.
        if (h.record.driver == 0 && h.shapes[0] != nullptr) {
            found = &h;
            break;
        }
    }
    if (found == nullptr) {
        if (gPhysics_in_collisions) {
            return nullptr;
        }
        for (int n = 0; n < kSplit_halves && found == nullptr; n++) {
            tSplit_half* h = &gHalves[(gHalf_pool_index + n) % kSplit_halves];
            if (h->record.driver != 1 && h->shapes[0] != nullptr) {
                found = h;
            }
        }
        if (found == nullptr) {
            return nullptr;
        }
        // The start moves on by one at each taking, so with all three slots in use they are taken
        // in the order 0, 1, 2, 0, and the same car does not lose its half each time.
        gHalf_pool_index = (gHalf_pool_index + 1) % kSplit_halves;
        ReclaimHalf(found);
    }
    tCollision_object* body = &found->body;
    *body = tCollision_object{};
    body->actor = actor;
    // The half's body has the owner kind of a car but points to a non-car record, so code that
    // follows the owner must look at the driver before treating it as a car.
    body->owner_kind = kOwner_car_record;
    body->owner = &found->record;
    body->identifier = 65535;
    body->identifier_extra = 0;
    tNon_car_spec& record = found->record;
    record.body = body;
    record.driver = kSplit_pool_kind;
    record.car_master_actor = actor;
    record.last_hit_by = nullptr;
    record.head_value = -1.0f;
    record.step_time_override = 0;
    record.spec_flags = 0;
    // On the network the half goes by its car's id, since a counter kept on each machine could
    // differ between them.
    if (gNet_mode != 0) {
        record.car_ID = car->car_ID;
    } else {
        record.car_ID = gNext_split_half_id;
        gNext_split_half_id =
            gNext_split_half_id >= kLast_half_id ? kFirst_half_id : (uint16_t)(gNext_split_half_id + 1);
    }
    found->car = car;
    return found;
}

// ---- the cut of the shapes

struct tShape_cut {
    // The outcome for one crush shape, worked out before anything on the car is changed. A count
    // of zero means the shape lies wholly on the other side.
    int kept_count, cut_count;
    br_vector3 kept[256];
    br_vector3 cut[kHalf_shape_points];
};

// Cuts each crush shape; false when the cut cannot be carried out whole:
// a shape that is no polyhedron, a part too small to make a shape, more
// cut parts than the half holds, or nothing left on either side.
bool CutShapes(tCrush_data* data, const br_vector4& plane, tShape_cut* cuts) {
    // Reads the shapes and writes only to cuts, so a refusal leaves the car as it was. CutBodies
    // later relies on the limits checked here.
    int halves = 0, kept = 0;
    for (int k = 0; k < data->crush_shape_count; k++) {
        tCrush_shape* shape = &data->crush_shapes[k];
        tShape_cut* c = &cuts[k];
        c->kept_count = c->cut_count = 0;
        if (shape->cut_off) {
            continue;
        }
        // The kept points are later written into the spare shape, so they are held to the shape's
        // capacity as well as to the size of the array in tShape_cut.
        int room = std::min(shape->capacity, 256);
        if (!SplitShapePoints(shape->working_shape, c->kept, room, &c->kept_count, c->cut, kHalf_shape_points,
                              &c->cut_count, plane)) {
            return false;
        }
        // Four points are the fewest that can enclose a volume. None at all is fine, as the shape
        // then belongs wholly to the other side.
        if ((c->kept_count > 0 && c->kept_count < 4) || (c->cut_count > 0 && c->cut_count < 4)) {
            return false;
        }
        halves += c->cut_count > 0;
        kept += c->kept_count > 0;
    }
    return halves >= 1 && halves <= kHalf_shapes && kept >= 1;
}

void FillShape(tCollision_shape* shape, const br_vector3* points, int count) {
    // The hull's room is not checked here: callers must pass no more points than the shape was
    // made for. The points go in before PRAXPrepareShape, which works on the finished shape.
    tConvex_hull* hull = &((tCollision_shape_polyhedron*)shape)->hull;
    shape->type = kShape_polyhedron;
    shape->next = nullptr;
    hull->point_count = count;
    std::copy(points, points + count, hull->points);
    PRAXPrepareShape(shape);
}

void CutBodies(tCar_spec* car, tSplit_half* h, const tShape_cut* cuts) {
    tCrush_data* data = car->crush_data;
    // Two new chains are built through tail pointers, which keeps the shapes in order and needs no
    // special case for the first one. Both replace whatever chain the bodies had.
    tCollision_shape* chain = nullptr;
    tCollision_shape** tail = &chain;
    tCollision_shape* half_chain = nullptr;
    tCollision_shape** half_tail = &half_chain;
    int used = 0;
    for (int k = 0; k < data->crush_shape_count; k++) {
        tCrush_shape* shape = &data->crush_shapes[k];
        const tShape_cut& c = cuts[k];
        if (shape->cut_off) {
            continue;
        }
        if (c.cut_count > 0) {
            // The index cannot run past the slot's shapes, because CutShapes refused any cut with
            // more than kHalf_shapes parts.
            tCollision_shape* target = h->shapes[used++];
            FillShape(target, c.cut, c.cut_count);
            *half_tail = target;
            half_tail = &target->next;
        }
        // Nothing of this shape is left on the car, so it is marked and kept out of the car's
        // chain until RejoinSplitCar clears the mark.
        if (c.kept_count == 0) {
            shape->cut_off = 1;
            continue;
        }
        tCollision_shape* target = shape->working_shape;
        // A shape cut through is replaced by its spare, filled with the kept points. The working
        // shape keeps its whole form, which is what the rejoin links back in. A shape not cut
        // stays in use itself.
        if (c.cut_count > 0) {
            target = shape->spare_shape;
            FillShape(target, c.kept, c.kept_count);
        }
        target->next = nullptr;
        *tail = target;
        tail = &target->next;
    }
    car->body->shapes = chain;
    h->body.shapes = half_chain;
}

// The wheel probes go with the side their wheel lies on, after the body's
// other shapes.
void DivideWheelProbes(tCar_spec* car, tSplit_half* h, const br_vector4& plane) {
    for (tCollision_shape* probe : car->crush_data->wheel_probes) {
        if (probe == nullptr) {
            continue;
        }
        // The probe's first point stands for the wheel's place in the car's frame and alone
        // decides the side.
        const br_vector3& wheel = ((const tCollision_shape_wire_frame*)probe)->points[0];
        tCollision_object* owner = PlaneDistance(plane, wheel) < 0.0f ? &h->body : car->body;
        tCollision_shape** tail = &owner->shapes;
        while (*tail != nullptr) {
            tail = &(*tail)->next;
        }
        // Cleared before linking, as the probe may still point to its neighbour in an earlier
        // chain.
        probe->next = nullptr;
        *tail = probe;
    }
}

// Divides the mass between the car and the half by their boxes' volumes.
void DivideMass(tCar_spec* car, tSplit_half* h, const br_vector4& plane) {
    tCollision_object* body = car->body;
    tCollision_object* half = &h->body;
    tCrush_data* data = car->crush_data;
    int axis = PlaneAxis(plane);
    // Measured on the saved bounds, as the two calls below overwrite the body's own.
    float at = PlanePosition(plane, axis, data->split_saved_bounds);
    PRAXCalcObjectBounds(body);
    PRAXCalcObjectBounds(half);
    // With a positive component the car keeps the high end of the axis, otherwise the low end. The
    // boxes are trimmed at the cut because a slanting plane would leave them overlapping.
    if (plane.v[axis] > 0.0f) {
        body->bounds.min.v[axis] = std::max(body->bounds.min.v[axis], at + kBox_gap);
        half->bounds.max.v[axis] = std::min(half->bounds.max.v[axis], at - kBox_gap);
    } else {
        body->bounds.max.v[axis] = std::min(body->bounds.max.v[axis], at - kBox_gap);
        half->bounds.min.v[axis] = std::max(half->bounds.min.v[axis], at + kBox_gap);
    }
    auto volume = [](const br_bounds3& b) {
        br_vector3 s = Sub(b.max, b.min);
        // Trimming can push a box's min past its max. Such a side counts as zero, so two negative
        // sides cannot multiply into a false volume.
        return std::max(s.v[0], 0.0f) * std::max(s.v[1], 0.0f) * std::max(s.v[2], 0.0f);
    };
    float kept = volume(body->bounds), cut = volume(half->bounds);
    // Boxes of volume 3 and 1 give the car 0.75 of the mass and the half the rest. With no volume
    // at all they share evenly, and the clamp keeps either part from becoming nearly weightless.
    float share = kept + cut > 0.0f ? kept / (kept + cut) : 0.5f;
    share = std::clamp(share, 0.1f, 0.9f);
    float mass = data->split_saved_mass;
    body->mass = mass * share;
    // The car's inertia is only scaled down, and its centre of mass stays where it was. The half
    // has no earlier values, so it gets those of a solid box, mass / 12 times the sums of squared
    // sides, about the box's centre.
    body->inertia = Scale(data->split_saved_inertia, share);
    half->mass = mass - body->mass;
    br_vector3 s = Sub(half->bounds.max, half->bounds.min);
    half->inertia = Scale(
        V3(s.v[1] * s.v[1] + s.v[2] * s.v[2], s.v[0] * s.v[0] + s.v[2] * s.v[2], s.v[0] * s.v[0] + s.v[1] * s.v[1]),
        half->mass * 0.083333336f);
    half->centre_of_mass = Scale(Add(half->bounds.min, half->bounds.max), 0.5f);
}

// Step 7: the model actor's children go with the side they lie on; one
// cut through leaves the scene until the car is rejoined.
void DivideActors(tCar_spec* car, const br_vector4& plane) {
    tCrush_data* data = car->crush_data;
    // The children are listed first, because moving an actor changes the links the walk would
    // follow. Children past the sixty-fourth stay on the car.
    br_actor* children[64];
    int n = 0;
    for (br_actor* a = car->car_model_actor->children; a != nullptr && n < 64; a = a->next) {
        children[n++] = a;
    }
    for (int i = 0; i < n; i++) {
        br_actor* a = children[i];
        br_vector3 offset = OffsetFrom(a, car->car_master_actor);
        // Wheels, pivots and actors with a groove go by the position of their origin alone, so
        // they land on one side or the other and are never taken out as cut through.
        bool placed =
            std::find(std::begin(car->wheel_actors), std::end(car->wheel_actors), a) != std::end(car->wheel_actors) ||
            std::find(std::begin(car->pivot_actors), std::end(car->pivot_actors), a) != std::end(car->pivot_actors) ||
            (DetailList(a) != nullptr && DetailList(a)->groove != nullptr);
        int side;
        if (placed) {
            side = PlaneDistance(plane, offset) < 0.0f ? -1 : 1;
        } else if (a->model != nullptr) {
            side = BoxSide(a->model->bounds, offset, plane);
        } else {
            // Without a model there is no box to test, so the actor stays with the car.
            continue;
        }
        if (side < 0) {
            BrActorRemove(a);
            BrActorAdd(data->split_half_model_actor, a);
        } else if (side == 0 && data->cut_actor_count < kMax_cut_actors) {
            BrActorRemove(a);
            data->cut_actors[data->cut_actor_count++] = a;
        }
    }
}

// Lets the inside of the open shell be seen. It walks the actors under the car's model actor, so
// it has to run before DivideActors moves some of them to the half.
void SetCarFacesTwoSided(tCar_spec* car) { ForEachActor(car->car_model_actor, MakeModelsTwoSided); }

// Undoes the two-sided faces for materials whose name begins with S. Only parts hanging under the
// car's model actor are reached, so the parts must be back in place first. A material shared by
// many faces is updated once, as its flag is clear from then on.
void RestoreCarFaces(tCar_spec* car) {
    ForEachActor(car->car_model_actor, [](br_actor* actor) {
        tCar_detail_list* list = DetailList(actor);
        for (int level = 0; list != nullptr && level < kDetail_list_slots - 1; level++) {
            br_model* model = list->models[level];
            for (int f = 0; model != nullptr && f < model->nfaces; f++) {
                br_material* m = model->faces[f].material;
                if (m != nullptr && m->identifier != nullptr && m->identifier[0] == 'S' &&
                    (m->flags & kMaterial_two_sided) != 0) {
                    m->flags &= ~(br_uint32)kMaterial_two_sided;
                    BrMaterialUpdate(m, BR_MATU_ALL);
                }
            }
        }
    });
}

// ---- the cut of a model

struct tCut_edge {
    uint16_t a, b;  // a < b
    // Where the edge's new vertex stands in the vertex array of each half.
    uint16_t kept, cut;
};

int FindCutEdge(const tCut_edge* cache, int n, int a, int b) {
    if (a > b) {
        std::swap(a, b);
    }
    for (int i = 0; i < n; i++) {
        if (cache[i].a == a && cache[i].b == b) {
            return i;
        }
    }
    return -1;
}

}  // namespace

namespace crush {

// Only missing shapes are allocated, so a second call reuses those already there.
void InitSplitPool() {
    for (tSplit_half& h : gHalves) {
        for (tCollision_shape*& shape : h.shapes) {
            if (shape == nullptr) {
                shape = PRAXNewPolyhedronShape(kHalf_shape_points, kMem_crush_data);
            }
        }
    }
    ResetSplitPool();
}

// Wipes the slots without taking their bodies or records out of the active lists and without
// touching the cars, unlike ReleaseHalf. It therefore belongs where no half is still linked
// anywhere.
void ResetSplitPool() {
    for (tSplit_half& h : gHalves) {
        h.record.driver = 0;
        h.car = nullptr;
        h.body = tCollision_object{};
    }
    gHalf_pool_index = 0;
    gNext_split_half_id = kFirst_half_id;
}

// Counts each crossing edge once, however many faces share it. The count stops at kMax_cut_edges +
// 1, which callers read as too many; the cache has one place more than the limit for that reason.
int CountCrossingEdges(const br_model* model, const br_vector4& plane) {
    tCut_edge cache[kMax_cut_edges + 1];
    int n = 0;
    for (int f = 0; f < model->nfaces; f++) {
        const br_face& face = model->faces[f];
        for (int e = 0; e < 3; e++) {
            int a = face.vertices[e], b = face.vertices[(e + 1) % 3];
            if (a >= model->nvertices || b >= model->nvertices) {
                continue;
            }
            // The same test as in SplitModel, with zero on the cut side. If the two differed, this
            // count would no longer bound the vertices made there.
            bool sa = PlaneDistance(plane, model->vertices[a].p) > 0.0f;
            bool sb = PlaneDistance(plane, model->vertices[b].p) > 0.0f;
            if (sa == sb || FindCutEdge(cache, n, a, b) >= 0) {
                continue;
            }
            if (n > kMax_cut_edges) {
                return n;
            }
            cache[n++] = tCut_edge{(uint16_t)std::min(a, b), (uint16_t)std::max(a, b), 0, 0};
        }
    }
    return n;
}

// Builds two new models and leaves the original as it is, so that the rejoin can put it back. With
// lower_detail set the cut part is dropped, as the half shows only the first level. On false both
// outputs are null, and more than kMax_crush_vertices vertices ends the program.
bool SplitModel(br_model* model, br_model** kept_out, br_model** cut_out, const br_vector4& plane, bool lower_detail) {
    *kept_out = *cut_out = nullptr;
    if (model->nvertices > kMax_crush_vertices) {
        PDShowFatalErrorAndExit("By the death spanners of Mars, there's a lot of vertices on that model.");
    }
    // Halves may need 2 * nfaces + 1 faces, and at 0x7FFF that is 65535, the most a 16-bit count
    // can hold.
    if (CountCrossingEdges(model, plane) > kMax_cut_edges || model->nfaces > 0x7FFF) {
        return false;
    }
    int nv = model->nvertices;
    float distance[kMax_crush_vertices];
    // Maps a vertex of the original to its place in each half, with -1 on the side it does not
    // belong to.
    int16_t index[2][kMax_crush_vertices];  // per side: kept 0, cut 1
    int count[2] = {0, 0};
    for (int i = 0; i < nv; i++) {
        distance[i] = PlaneDistance(plane, model->vertices[i].p);
        int side = distance[i] > 0.0f ? 0 : 1;
        index[side][i] = (int16_t)count[side]++;
        index[1 - side][i] = -1;
    }
    // Room for the worst case: all the old vertices on one side plus one per crossing edge, and at
    // most two pieces of any face on one side.
    int room_v = nv + kMax_cut_edges, room_f = 2 * model->nfaces + 1;
    br_model* halves[2] = {BrModelAllocateRoom(model->identifier, room_v, room_f, room_v, room_f),
                           BrModelAllocateRoom(model->identifier, room_v, room_f, room_v, room_f)};
    int faces[2] = {0, 0};
    for (int i = 0; i < nv; i++) {
        int side = distance[i] > 0.0f ? 0 : 1;
        halves[side]->vertices[index[side][i]] = model->vertices[i];
    }
    tCut_edge cache[kMax_cut_edges];
    int edges = 0;
    // The new vertex of an edge, made once, ragged by a random offset.
    auto edge_vertex = [&](int p, int q) -> const tCut_edge& {
        int found = FindCutEdge(cache, edges, p, q);
        if (found >= 0) {
            return cache[found];
        }
        int a = std::min(p, q), b = std::max(p, q);
        float r = RandomFloatSymmetric(kTear);
        // The random shift moves the crossing off the plane. With distances 0.3 and -0.1 and no
        // shift, t is 0.3 / 0.4 = 0.75 of the way from a to b; a shift of 0.02 makes it 0.8. The
        // divisor is never zero, because one end is above zero and the other is not.
        float t = std::fabs((distance[a] + r) / (distance[b] - distance[a]));
        // Keeps the new vertex strictly between the ends, even when the shift is larger than the
        // end's distance from the plane.
        t = std::clamp(t, 0.0001f, 0.9999f);
        br_vertex v = model->vertices[a];
        const br_vertex& w = model->vertices[b];
        for (int k = 0; k < 3; k++) {
            v.p.v[k] = v.p.v[k] + t * (w.p.v[k] - v.p.v[k]);
            v.n.v[k] = v.n.v[k] + t * (w.n.v[k] - v.n.v[k]);
        }
        for (int k = 0; k < 2; k++) {
            v.map.v[k] = v.map.v[k] + t * (w.map.v[k] - v.map.v[k]);
        }
        // Cannot overflow, as the crossing edges were counted before. The array never moves, so
        // references to its entries stay good while more are added.
        tCut_edge& e = cache[edges++];
        e = tCut_edge{(uint16_t)a, (uint16_t)b, (uint16_t)count[0], (uint16_t)count[1]};
        // Both halves get the very same vertex, so the two torn rims match.
        halves[0]->vertices[count[0]++] = v;
        halves[1]->vertices[count[1]++] = v;
        return e;
    };
    auto add_face = [&](int side, const br_face& from, int v0, int v1, int v2) {
        br_face& face = halves[side]->faces[faces[side]++];
        face = from;
        face.vertices[0] = (br_uint16)v0;
        face.vertices[1] = (br_uint16)v1;
        face.vertices[2] = (br_uint16)v2;
    };
    for (int f = 0; f < model->nfaces; f++) {
        const br_face& face = model->faces[f];
        int v[3] = {face.vertices[0], face.vertices[1], face.vertices[2]};
        if (v[0] >= nv || v[1] >= nv || v[2] >= nv) {
            continue;
        }
        int sides[3], kept = 0;
        for (int k = 0; k < 3; k++) {
            sides[k] = distance[v[k]] > 0.0f ? 0 : 1;
            kept += sides[k] == 0;
        }
        if (kept == 3 || kept == 0) {
            int s = sides[0];
            add_face(s, face, index[s][v[0]], index[s][v[1]], index[s][v[2]]);
            continue;
        }
        // One corner of a cut face stands alone on its side. With one kept corner it is the kept
        // one, with two it is the one cut off.
        int lone_side = kept == 1 ? 0 : 1;
        int k = sides[0] == lone_side ? 0 : sides[1] == lone_side ? 1 : 2;
        // Taking the corners in turn from the lone one keeps the face's winding, so the pieces
        // face the way the whole did.
        int l = v[k], a = v[(k + 1) % 3], b = v[(k + 2) % 3];
        const tCut_edge& x = edge_vertex(l, a);
        int x_kept = x.kept, x_cut = x.cut;
        const tCut_edge& y = edge_vertex(l, b);
        int xs[2] = {x_kept, x_cut}, ys[2] = {y.kept, y.cut};
        int other = 1 - lone_side;
        br_face split = face;
        split.flags = 0;
        // The lone corner l gets the triangle l, x, y. The other side is left with the four-sided
        // piece x, a, b, y, which the next two calls make into x, a, b and x, b, y.
        add_face(lone_side, split, index[lone_side][l], xs[lone_side], ys[lone_side]);
        add_face(other, split, xs[other], index[other][a], index[other][b]);
        add_face(other, split, xs[other], index[other][b], ys[other]);
    }
    for (int s = 0; s < 2; s++) {
        br_model* m = halves[s];
        m->nvertices = (br_uint16)count[s];
        if (gScreen_depth > 8) {
            for (int i = 0; i < count[s]; i++) {
                m->vertices[i].red = m->vertices[i].green = m->vertices[i].blue = 255;
            }
        }
        m->nfaces = (br_uint16)faces[s];
        // The custom mark and the pointers below belong to the original model and must not be
        // carried into the halves. The updateable flag lets the halves be changed and updated
        // again later.
        m->flags = (br_uint16)((model->flags & ~BR_MODF_CUSTOM) | BR_MODF_UPDATEABLE);
        m->pivot = model->pivot;
        m->crease_angle = model->crease_angle;
        m->custom = nullptr;
        m->user = nullptr;
    }
    BrModelUpdate(halves[0], BR_MODU_ALL);
    BrModelAdd(halves[0]);
    *kept_out = halves[0];
    if (lower_detail) {
        // This half was never added to the registry, so freeing it is enough.
        BrModelFree(halves[1]);
    } else {
        BrModelUpdate(halves[1], BR_MODU_ALL);
        BrModelAdd(halves[1]);
        *cut_out = halves[1];
    }
    return true;
}

// Sorts the hull's points by side, then closes each part with points near the plane where edges
// cross it. Points beyond the given room are left out and the count stops at the room. Only
// polyhedra can be cut; for any other shape it gives false with both counts at zero.
bool SplitShapePoints(const tCollision_shape* shape, br_vector3* kept, int kept_room, int* kept_count, br_vector3* cut,
                      int cut_room, int* cut_count, const br_vector4& plane) {
    *kept_count = *cut_count = 0;
    if (shape == nullptr || shape->type != kShape_polyhedron) {
        return false;
    }
    const tConvex_hull* hull = &((const tCollision_shape_polyhedron*)shape)->hull;
    auto put = [](br_vector3* out, int room, int* n, const br_vector3& p) {
        if (*n < room) {
            out[(*n)++] = p;
        }
    };
    for (int i = 0; i < hull->point_count; i++) {
        if (PlaneDistance(plane, hull->points[i]) > 0.0f) {
            put(kept, kept_room, kept_count, hull->points[i]);
        } else {
            put(cut, cut_room, cut_count, hull->points[i]);
        }
    }
    for (int e = 0; e < hull->edge_count; e++) {
        int a = hull->edges[e].v[0], b = hull->edges[e].v[1];
        if (a >= hull->point_count || b >= hull->point_count) {
            continue;
        }
        const br_vector3& p = hull->points[a];
        const br_vector3& q = hull->points[b];
        float da = PlaneDistance(plane, p), db = PlaneDistance(plane, q);
        if ((da > 0.0f) == (db > 0.0f)) {
            continue;
        }
        // The points of the edge at a small distance either side.
        for (float at : {kShape_gap, -kShape_gap}) {
            // Solves for the place along the edge whose distance from the plane is exactly at.
            // From 0.5 to -0.5 the kept point comes at t = 0.4928 and the cut one at 0.5072, which
            // leaves a narrow gap so the two bodies do not start in contact there.
            float t = (da - at) / (da - db);
            br_vector3 point = Add(p, Scale(Sub(q, p), t));
            if (at > 0.0f) {
                put(kept, kept_room, kept_count, point);
            } else {
                put(cut, cut_room, cut_count, point);
            }
        }
    }
    return true;
}

}  // namespace crush

// Moves the value to the nearest grid line. The step is adjusted so that a whole number fits the
// range and both ends are on the grid: a range of 1.012 with step 0.02 gets 51 steps of 0.01984,
// and 0.3 above low becomes 0.2976. A value more than half a step outside gives 0 and stays
// unchanged, as do an empty range and values that are not finite.
int SnapToGrid(float* value, float step, float low, float high) {
    float range = high - low;
    if (!(range > 0.0f) || !(step > 0.0f) || !std::isfinite(*value) || !std::isfinite(range)) {
        return 0;
    }
    int n = std::max(1, (int)std::floor(range / step + 0.5f));
    float grid = range / (float)n;
    float i = std::floor((*value - low) / grid + 0.5f);
    if (i < 0.0f || i > (float)n) {
        return 0;
    }
    *value = low + i * grid;
    return 1;
}

bool crush::PlaneCrossesMainModel(tCar_spec* car, const br_vector4& p) {
    tCar_detail_list* list = DetailList(car->car_model_actor);
    if (list == nullptr || car->crush_data == nullptr) {
        return false;
    }
    // The plane must cross the main model well inside its box.
    br_model* main = car->crush_data->split ? car->crush_data->unsplit_models[0] : list->models[0];
    if (main == nullptr) {
        return false;
    }
    br_vector3 offset = OffsetFrom(car->car_model_actor, car->car_master_actor);
    br_bounds3 model_box = {Add(main->bounds.min, offset), Add(main->bounds.max, offset)};
    int axis = PlaneAxis(p);
    float at = PlanePosition(p, axis, model_box);
    return at >= model_box.min.v[axis] + kInside_model && at <= model_box.max.v[axis] - kInside_model;
}

// Makes a plane in the car's frame that is fit for SplitCar. Mode 1 takes a height in input[0] and
// cuts level; otherwise the input is a line a * x + b * z = k seen from above, and the cut is
// upright. The output is written only on success.
int ComputeSplitPlane(tCar_spec* car, int mode, const float* input, br_vector4* plane) {
    if (!MaySplit(car) || input == nullptr || plane == nullptr) {
        return 0;
    }
    const br_bounds3& box = car->body->bounds;
    // The middle half of the box in x and z. A line has to pass through it, so neither part
    // becomes too small.
    br_bounds3 inner = box;
    for (int a : {0, 2}) {
        float quarter = (box.max.v[a] - box.min.v[a]) * 0.25f;
        inner.min.v[a] += quarter;
        inner.max.v[a] -= quarter;
    }
    br_vector4 p;
    if (mode == 1) {
        float d = input[0];
        if (!SnapToGrid(&d, kGrid_step, box.min.v[1], box.max.v[1])) {
            return 0;
        }
        p = br_vector4{{0.0f, 1.0f, 0.0f, d}};
    } else {
        float a = input[0], b = input[1], k = input[2];
        // u runs along the line's free axis, w across it.
        int u, w;
        float across;
        if (std::fabs(a) > 0.001f) {
            u = 0, w = 2, across = a;
        } else if (std::fabs(b) > 0.001f) {
            u = 2, w = 0, across = b;
        } else {
            return 0;
        }
        float along = u == 0 ? b : a;
        // Where the line meets the two w sides of the box. With a = 0.8, b = 0.6, k = 0.1 and z
        // from -0.5 to 0.5, x is 0.5 at one side and -0.25 at the other. If either point is off
        // the box the line leaves through an end, and the plane is refused.
        float u0 = (k - along * box.min.v[w]) / across;
        float u1 = (k - along * box.max.v[w]) / across;
        if (!SnapToGrid(&u0, kGrid_step, box.min.v[u], box.max.v[u]) ||
            !SnapToGrid(&u1, kGrid_step, box.min.v[u], box.max.v[u])) {
            return 0;
        }
        float mean = (u0 + u1) * 0.5f;
        if (mean < inner.min.v[u] || mean > inner.max.v[u]) {
            return 0;
        }
        br_vector3 n = V3(0.0f, 0.0f, 0.0f);
        // The chord runs by (u1 - u0) along u and by the box's width along w, so this vector
        // stands square to it.
        n.v[u] = -(box.max.v[w] - box.min.v[w]);
        n.v[w] = u1 - u0;
        float length = Length(n);
        if (!(length > kTiny_length)) {
            return 0;
        }
        n = Scale(n, 1.0f / length);
        br_vector3 on = V3(0.0f, 0.0f, 0.0f);
        on.v[u] = u0;
        on.v[w] = box.min.v[w];
        p = br_vector4{{n.v[0], n.v[1], n.v[2], Dot(n, on)}};
    }
    if (!PlaneCrossesMainModel(car, p)) {
        return 0;
    }
    // Negating all four numbers gives the same plane with its sides exchanged. It puts the kept
    // side point on the positive side, which the rest of the code takes as the car's.
    if (PlaneDistance(p, car->crush_data->kept_side_point) < 0.0f) {
        for (float& c : p.v) {
            c = -c;
        }
    }
    // Comes last, so that the values handed out are the rounded ones.
    QuantisePlane(&p);
    *plane = p;
    return 1;
}

// Cuts the car along a plane given in its body's frame, with the kept side positive, and gives 1
// when it was done. The steps follow an order: checks, a half from the pool, saved values, models,
// actors, shapes, mass, then the world's lists.
int SplitCar(tCar_spec* car, const br_vector4* plane_in, int notify) {
    if (!MaySplit(car) || plane_in == nullptr) {
        return 0;
    }
    tCrush_data* data = car->crush_data;
    const br_vector4 plane = *plane_in;
    // Everything that could stop the split is checked before anything is cut.
    br_model* models[kDetail_list_slots - 1] = {};
    int levels = MainModels(car, models);
    if (models[0] == nullptr) {
        return 0;
    }
    br_vector4 model_plane = PlaneAt(plane, OffsetFrom(car->car_model_actor, car->car_master_actor));
    for (int level = 0; level < levels; level++) {
        if (models[level] != nullptr && CountCrossingEdges(models[level], model_plane) > kMax_cut_edges) {
            return 0;
        }
    }
    // About 200 KB, too much for the stack, so it is static and the function must not be entered
    // again while it runs.
    static tShape_cut cuts[64];
    if (data->crush_shape_count < 1 || data->crush_shape_count > 64 || !CutShapes(data, plane, cuts)) {
        return 0;
    }
    // The last check, because it may take a half away from another car, which would be a waste if
    // this split were then refused.
    tSplit_half* h = AllocatePoolObject(data->split_half_actor, car);
    if (h == nullptr) {
        return 0;
    }
    tCollision_object* body = car->body;
    LoseAllPowerups(car);
    SmashCarSmashables(car);
    if (gNet_mode != 0) {
        // Every machine cuts alike: no part hangs on across the cut.
        for (int i = 0; i < data->hanging_bit_count; i++) {
            BreakOffHangingBit(car, data->hanging_bits[i].body);
        }
        SortCarBitLists(data);
    }
    data->split_half_record = &h->record;
    // Saved before CutBodies and DivideMass change the body. DivideMass reads these values, and
    // RejoinSplitCar puts them back.
    data->split_saved_mass = body->mass;
    data->split_saved_centre = body->centre_of_mass;
    data->split_saved_inertia = body->inertia;
    data->split_saved_bounds = body->bounds;
    data->split_saved_rest_bounds = body->rest_bounds;

    SetCarFacesTwoSided(car);
    tCar_detail_list* list = DetailList(car->car_model_actor);
    for (int level = 0; level < levels; level++) {
        data->unsplit_models[level] = models[level];
        if (models[level] == nullptr) {
            continue;
        }
        br_model *kept, *cut;
        SplitModel(models[level], &kept, &cut, model_plane, level > 0);
        list->models[level] = kept;
        // The actor may be showing any of the levels, so its model is exchanged only where it is
        // the one just cut.
        if (car->car_model_actor->model == models[level]) {
            car->car_model_actor->model = kept;
        }
        if (level == 0) {
            data->split_half_model_actor->model = cut;
        }
    }

    // The half takes the car's place in the world.
    br_actor* half_actor = data->split_half_actor;
    // Tells the replay of the old and the new parent, so it has to come before the actor is moved.
    PipeActorRelink(half_actor, half_actor->parent, gNon_track_actor);
    if (half_actor->parent != nullptr) {
        BrActorRemove(half_actor);
    }
    half_actor->t.type = BR_TRANSFORM_MATRIX34;
    half_actor->t.t.mat = body->matrix;
    BrActorAdd(gNon_track_actor, half_actor);
    PipeActorTransform(h->record.car_ID, half_actor);
    DivideActors(car, plane);

    tCollision_object* half = &h->body;
    // CutBodies replaces both shape chains, so the wheel probes can be added only after it, and
    // DivideMass measures the finished chains.
    CutBodies(car, h, cuts);
    DivideWheelProbes(car, h, plane);
    half->matrix = half->saved_matrix = body->matrix;
    // An older stamp than the current one, so the half does not pass for having its nearby faces
    // already collected.
    half->faces_stamp = (uint16_t)(gFace_cache_stamp - 2);
    half->surface_level = kNo_surface_level;
    half->collision_category = body->collision_category;
    half->collision_ignore = body->collision_ignore;
    DivideMass(car, h, plane);
    // Both parts go on with the motion the car had.
    half->velocity = body->velocity;
    half->angular_velocity = body->angular_velocity;
    PRAXSetTreeAtRest(body, 0);
    PRAXSetTreeAtRest(half, 0);

    // Parts hanging beyond the plane hang from the half.
    br_matrix34 to_car;
    BrMatrix34LPInverse(&to_car, &body->matrix);
    tCollision_object* next;
    for (tCollision_object* child = body->first_child; child != nullptr; child = next) {
        // Read in advance, because moving the child to the half changes its links.
        next = child->next;
        br_vector3 world, local;
        BrMatrix34ApplyP(&world, &child->centre_of_mass, &child->matrix);
        BrMatrix34ApplyP(&local, &world, &to_car);
        // The side is decided by the child's centre of mass, taken to the world and then into the
        // car's frame.
        if (PlaneDistance(plane, local) < 0.0f) {
            PRAXUnlinkObject(child);
            PRAXAddChild(half, child);
        }
    }
    // With the list full, the half stays in the scene but is not handed to the physics as a moving
    // object.
    if (gNum_active_non_cars < kMax_active_non_cars) {
        gActive_non_car_list[gNum_active_non_cars++] = &h->record;
        PRAXAddMovingObjectNow(half, &half->matrix, &half->velocity, &half->angular_velocity);
        PRAXSetObjectParameter(half, 0, 1.0);
    }

    data->split = 1;
    data->split_plane = plane;
    // The other players' copies are stale now, dented or not.
    data->state_changed = 1;
    if (PlaneAxis(plane) != 1) {
        // Cut through its length or width: the car no longer drives on wheels.
        car->split_state = 1;
    }
    car->crush_clean = 0;
    if (notify) {
        ZorevuCarRandomly(car, gSplit_zorevu_min, gSplit_zorevu_diz);
    }
    PipeCarModelSwap(car, &plane, 1);
    return 1;
}

// Looks for a hard blow against a sharp edge of the world and splits the car along that edge. At
// most one car is split in a call, and 1 means it happened.
int SplitCarOnEdge(tContact* contacts, float* impulses, int count) {
    if (contacts == nullptr || impulses == nullptr) {
        return 0;
    }
    const float sharp = std::cos(kSharp_angle);
    int n = std::min(count, (int)kMax_iteration_contacts);
    for (int i = 0; i < n; i++) {
        tContact* c = &contacts[i];
        tCar_spec* car = c->body_b == nullptr && c->kind == kContact_edge_edge && impulses[i] >= kLeast_impulse
                             ? SplittableCar(c->body_a)
                             : nullptr;
        // Written so that zero, negative and undefined values are all turned away before the
        // division below.
        if (car == nullptr || !(Toughness(car) > 0.0f)) {
            continue;
        }
        tCollision_object* body = c->body_a;
        // A heavier car stands more and a larger divisor less: mass 2, factor 3 and divisor 1.5
        // give a limit of 4.
        float limit = body->mass * gSplit_edge_factor / Toughness(car);
        if (!(impulses[i] >= limit)) {
            continue;
        }
        // The contact point is measured from the centre of mass, while the planes and the matrix
        // work from the body's origin.
        br_vector3 local = Add(c->point_a, body->centre_of_mass), world;
        BrMatrix34ApplyP(&world, &local, &body->matrix);
        const tCollision_face* found[2];
        br_vector3 edge = V3(0.0f, 0.0f, 0.0f);
        int got = 0;
        int first = std::max(0, (int)body->faces_start), last = std::min((int)body->faces_end, (int)kMax_cached_faces);
        // The contact is on a real edge when two cached faces have a side through it. Each face
        // counts once, and the first gives the edge's direction.
        for (int f = first; f < last && got < 2; f++) {
            const tCollision_face* face = &gCached_faces[f];
            for (int e = 0; e < 3; e++) {
                const br_vector3& p = face->vertices[e];
                const br_vector3& q = face->vertices[(e + 1) % 3];
                if (PointSegmentDistanceSquared(&world, &p, &q) < kOn_edge_squared) {
                    if (got == 0) {
                        edge = Sub(q, p);
                    }
                    found[got++] = face;
                    break;
                }
            }
        }
        // Faces whose normals are less than 10 degrees apart are almost one flat surface, and
        // their common side is no sharp edge. Normals at right angles give 0 and pass.
        if (got < 2 || Dot(found[0]->normal, found[1]->normal) > sharp) {
            continue;
        }
        br_vector3 along;
        BrMatrix34TApplyV(&along, &edge, &body->matrix);
        // The plane holds both the contact's normal and the edge, so its own normal is their cross
        // product. When the two are parallel there is no such plane, and the x axis is used
        // instead.
        br_vector3 normal = Cross(c->normal_a, along);
        float length = Length(normal);
        normal = length > kTiny_length ? Scale(normal, 1.0f / length) : V3(1.0f, 0.0f, 0.0f);
        if (!(std::fabs(normal.v[0]) > kCos_45 || std::fabs(normal.v[2]) > kCos_45)) {
            continue;
        }
        // A line through the contact seen from above. The y part of the normal is dropped, so the
        // cut stands upright even if the edge leans.
        float line[3] = {normal.v[0], normal.v[2], normal.v[0] * local.v[0] + normal.v[2] * local.v[2]};
        br_vector4 plane;
        if (ComputeSplitPlane(car, 0, line, &plane)) {
            // The limit is worked out from the whole car's mass and applied before SplitCar
            // changes that mass.
            PRAXLimitContactImpulses(contacts, impulses, count, &i, 1, limit);
            if (SplitCar(car, &plane, 1)) {
                return 1;
            }
        }
    }
    return 0;
}

// Tries the sharp edges first, then blows from above. For these it adds up a car's contacts with
// the world, so several blows below the limit can split it together: 2 and 3 pass a limit of 4.
int SplitCarByContacts(tContact* contacts, float* impulses, int count) {
    if (contacts == nullptr || impulses == nullptr) {
        return 0;
    }
    if (SplitCarOnEdge(contacts, impulses, count)) {
        return 1;
    }
    int n = std::min(count, (int)kMax_iteration_contacts);
    // Marks contacts already counted, so that each car is judged once with all its contacts and
    // not again from a later one.
    uint8_t done[kMax_iteration_contacts] = {};
    auto candidate = [&](int i) { return !done[i] && impulses[i] >= kLeast_impulse && contacts[i].body_b == nullptr; };
    for (int i = 0; i < n; i++) {
        tCar_spec* car = candidate(i) ? SplittableCar(contacts[i].body_a) : nullptr;
        if (car == nullptr) {
            continue;
        }
        done[i] = 1;
        tCollision_object* body = car->body;
        // The split height measured from the centre of mass, as the contact points are.
        float h = car->crush_data->split_height - body->centre_of_mass.v[1];
        // Stays true only while every counted contact is at or above the split height. One lower
        // contact, as when the car also rests on its wheels, rules out the level cut.
        bool whole = contacts[i].point_a.v[1] >= h;
        int chosen[kMax_iteration_contacts] = {i};
        int chosen_count = 1;
        float sum = impulses[i];
        for (int j = i + 1; j < n; j++) {
            if (!candidate(j) || SplittableCar(contacts[j].body_a) != car) {
                continue;
            }
            done[j] = 1;
            if (contacts[j].point_a.v[1] >= h) {
                sum += impulses[j];
                chosen[chosen_count++] = j;
            } else {
                whole = false;
            }
        }
        if (!whole || !(Toughness(car) > 0.0f)) {
            continue;
        }
        float limit = body->mass * gSplit_top_factor / Toughness(car);
        float height = car->crush_data->split_height;
        br_vector4 plane;
        if (sum > limit && ComputeSplitPlane(car, 1, &height, &plane)) {
            PRAXLimitContactImpulses(contacts, impulses, count, chosen, chosen_count, limit);
            if (SplitCar(car, &plane, 1)) {
                return 1;
            }
        }
    }
    return 0;
}

// The point must be in the car's own frame. It gives 0 for a car that is not split and for a point
// exactly on the plane.
int IsPointBeyondSplitPlane(const tCar_spec* car, const br_vector3* point) {
    const tCrush_data* data = car != nullptr ? car->crush_data : nullptr;
    return data != nullptr && data->split && point != nullptr && PlaneDistance(data->split_plane, *point) < 0.0f;
}

void SplitCarAtRandomAngle(tCar_spec* car) {
    if (!MaySplit(car)) {
        return;
    }
    float angle = RandomFloatInRange(0.0f, kTwo_pi);
    const br_bounds3& box = car->body->bounds;
    float a = std::sin(angle), b = std::cos(angle);
    float cx = (box.min.v[0] + box.max.v[0]) * 0.5f, cz = (box.min.v[2] + box.max.v[2]) * 0.5f;
    // A line through the middle of the box, square to the drawn direction. There is one attempt
    // only: on a box 0.6 wide and 1.6 long, 45 degrees meets the ends at x = -0.8 and 0.8, outside
    // the box, and the car stays whole.
    float line[3] = {a, b, a * cx + b * cz};
    br_vector4 plane;
    if (ComputeSplitPlane(car, 0, line, &plane)) {
        SplitCar(car, &plane, 0);
    }
}

// Undoes SplitCar for good, also when the half has already been taken back for another car. A car
// that is not split is left alone.
void RejoinSplitCar(tCar_spec* car) {
    tCrush_data* data = car != nullptr ? car->crush_data : nullptr;
    if (data == nullptr || !data->split) {
        return;
    }
    LoseAllPowerups(car);
    tCollision_object* body = car->body;
    tSplit_half* h = HalfOf(data->split_half_record);
    if (h != nullptr && h->car == car) {
        // Parts hanging from the half are moved to the car before the half is released, or they
        // would be left hanging from a free slot.
        while (tCollision_object* child = h->body.first_child) {
            PRAXUnlinkObject(child);
            PRAXAddChild(body, child);
        }
        ReleaseHalf(h);
    }
    data->split_half_record = nullptr;
    while (br_actor* a = data->split_half_model_actor->children) {
        BrActorRemove(a);
        BrActorAdd(car->car_model_actor, a);
    }
    for (int i = 0; i < data->cut_actor_count; i++) {
        BrActorAdd(car->car_model_actor, data->cut_actors[i]);
        data->cut_actors[i] = nullptr;
    }
    data->cut_actor_count = 0;
    tCar_detail_list* list = DetailList(car->car_model_actor);
    for (int level = 0; level < kDetail_list_slots - 1; level++) {
        br_model* whole = data->unsplit_models[level];
        if (whole == nullptr) {
            continue;
        }
        // The actor is turned to the whole model before the kept part is freed, so it never shows
        // a freed model.
        if (car->car_model_actor->model == list->models[level]) {
            car->car_model_actor->model = whole;
        }
        // Guards the car's own model, which must not be freed if the list already holds it.
        if (list->models[level] != whole) {
            FreeModel(list->models[level]);
        }
        list->models[level] = whole;
        data->unsplit_models[level] = nullptr;
    }
    FreeModel(data->split_half_model_actor->model);
    if (data->split_half_actor->parent != nullptr) {
        BrActorRemove(data->split_half_actor);
    }
    // Works only now that the moved and removed actors are back under the car's model actor.
    RestoreCarFaces(car);
    PipeCarModelFlags(car, 0);
    // Built afresh from the working shapes, which were never cut. The spare shapes and the wheel
    // probes drop out of the chain with this.
    tCollision_shape* chain = nullptr;
    tCollision_shape** tail = &chain;
    for (int k = 0; k < data->crush_shape_count; k++) {
        tCrush_shape* shape = &data->crush_shapes[k];
        shape->cut_off = 0;
        shape->working_shape->next = nullptr;
        *tail = shape->working_shape;
        tail = &shape->working_shape->next;
    }
    body->shapes = chain;
    body->mass = data->split_saved_mass;
    body->centre_of_mass = data->split_saved_centre;
    body->inertia = data->split_saved_inertia;
    body->bounds = data->split_saved_bounds;
    body->rest_bounds = data->split_saved_rest_bounds;
    PRAXSetTreeAtRest(body, 0);
    data->split = 0;
    data->state_changed = 1;
    // The plane is still held after the split flag is cleared, and the replay needs it to show the
    // split the other way round.
    PipeCarModelSwap(car, &data->split_plane, 0);
    car->split_state = 0;
    if (gCrush_sounds_on) {
        StartCrushSound(car, kRejoin_sound);
    }
    // Only the player's own car pays for the repair and shows the cost.
    if (car == gSelf_car_spec) {
        gRace_events.spend_credits(kRejoin_cost);
        char text[64];
        std::snprintf(text, sizeof(text), "%s %d", "REPAIR COST", kRejoin_cost);
        gRace_events.show_headup_message(4, 0, 1500, -4, text);
    }
}

tCar_spec* crush::SplitHalfCar(const tNon_car_spec* record) {
    tSplit_half* h = HalfOf(record);
    // The driver is checked as well, since a free slot still has a record with a valid address.
    return h != nullptr && h->record.driver == kSplit_pool_kind ? h->car : nullptr;
}

int SplitHalvesInUse() {
    int n = 0;
    for (const tSplit_half& h : gHalves) {
        n += h.record.driver != 0;
    }
    return n;
}

uint16_t SplitHalfId(const tCar_spec* car) {
    const tCrush_data* data = car != nullptr ? car->crush_data : nullptr;
    const tSplit_half* h = data != nullptr ? HalfOf(data->split_half_record) : nullptr;
    // Gives 0 when the car has no half, which no id from the local counter can be. The test of the
    // slot's car keeps it from giving the id of a half that now belongs to another.
    return h != nullptr && h->car == car ? h->record.car_ID : 0;
}

void ReplayCarFacesRestored(tCar_spec* car) {
    if (car != nullptr) {
        RestoreCarFaces(car);
    }
}
