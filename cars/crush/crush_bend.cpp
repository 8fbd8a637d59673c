// Bending a whole car: beyond a plane across the car (constant z) the car
// turns about a point, and between that plane and the car's far end the
// body blends over, so that the car looks and drives folded. Its models,
// crush shapes, wheels, suspension and centre of mass all follow; a repair
// straightens it step by step.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "cars/car_damage.h"
#include "cars/car_setup.h"
#include "cars/cars.h"
#include "cars/crush/crush_internal.h"
#include "cars/crush_settings.h"
#include "physics/prax.h"
#include "platform/memory.h"
#include "platform/vectors.h"
#include "replay/replay.h"
#include "world/powerups/powerups.h"

using namespace crush;

namespace {

// CutShapeAtBend cuts an edge when both of its ends lie at least this far from the plane, so a new
// point does not land almost on top of an old one.
constexpr float kCut_margin = 0.028985508f;
constexpr int kMax_cut_points = 8;
// BendModels sets these in a vertex record's flags on the first pass: 0x8 for a vertex in the
// blend, 0x18 (both bits) for one beyond the plane. Later passes read the first bit to tell which
// vertices have to be worked out again.
constexpr uint8_t kBent_vertex = 0x8;
constexpr uint8_t kRigid_vertex = 0x10;
// The two factors are reciprocals. BendWheels takes suspension points from physics units to the
// actors' units and back with them: 6.9 becomes 1.0, is bent there, and is scaled up again.
constexpr float kWorld_per_physics = 0.14492753f;
constexpr float kPhysics_per_world = 6.9f;

// Matches pivot actors as well as wheel actors. The bend leaves both kinds out of the vertex work,
// because BendWheels moves a wheel as a whole and its model must not be folded.
bool IsWheel(const tCar_spec* car, const br_actor* actor) {
    for (int w = 0; w < kCar_wheel_actors; w++) {
        if (actor == car->wheel_actors[w] || actor == car->pivot_actors[w]) {
            return true;
        }
    }
    return false;
}

// Every crushable model of the car's tree but the wheels', with its place
// in the car (translation) and its first slot in the bend store.
template <typename Fn>
void ForEachBendModel(tCar_spec* car, Fn&& fn) {
    ForEachActor(car->car_model_actor, [&](br_actor* actor) {
        tCar_detail_list* list = DetailList(actor);
        if (list == nullptr || list->crush_entry == nullptr || IsWheel(car, actor)) {
            return;
        }
        // The actor's offset from the car's model actor puts vertices into the car's space, the
        // one the bend is worked out in. It is shared by every detail level of the actor.
        br_vector3 offset = OffsetFrom(actor, car->car_model_actor);
        for (int level = 0; level < car->detail_level_count && level < kDetail_list_slots - 1; level++) {
            tCrush_model_data* block = ModelData(list->models[level]);
            if (block != nullptr && block->vertices != nullptr) {
                fn(list->models[level], block, offset);
            }
        }
    });
}

// The block's spare pointer holds a plain number here, not an address: AllocateBendStore writes
// the model's first vertex slot into it. It must not be dereferenced or freed.
int FirstSlot(const tCrush_model_data* block) { return (int)(intptr_t)block->spare; }

// u and v run over the box's width and height and w from 0 at far_z to 1 at the plane. The four
// corner offsets are mixed by u and v, then scaled by w. In the middle of the box at half depth
// each corner weighs 0.25 and half of the mix is applied. At the plane the result equals the
// matrix's own move, and at far_z it is zero, so the body has no step at either end.
br_vector3 Blend(const tCrush_bend& b, const br_vector3& p) {
    float u = (p.v[0] - b.origin.v[0]) / b.size.v[0];
    float v = (p.v[1] - b.origin.v[1]) / b.size.v[1];
    float w = (p.v[2] - b.origin.v[2]) / b.size.v[2];
    br_vector3 o = Add(Add(Scale(b.corner[0], (1.0f - u) * (1.0f - v)), Scale(b.corner[1], u * (1.0f - v))),
                       Add(Scale(b.corner[2], (1.0f - u) * v), Scale(b.corner[3], u * v)));
    return Add(p, Scale(o, w));
}

// 0 not moved, 1 blended, 2 turned with the far end.
int BendRegion(const tCrush_bend& b, float z) {
    // The turned side is the one away from far_z, and side tells which way that lies. With plane_z
    // 0.2 and far_z 1.0 (side 1), z 0.1 gives 2, 0.6 gives 1 and 1.3 gives 0. A point exactly on
    // the plane counts as turned.
    bool beyond = b.side ? z <= b.plane_z : z >= b.plane_z;
    bool short_of_far = b.side ? z > b.far_z : z < b.far_z;
    return beyond ? 2 : (short_of_far ? 0 : 1);
}

// Vertices, shape points, wheels, suspension points and the centre of mass all go through this one
// mapping, which keeps them together. It expects a point from before the bend: a point already
// bent would be bent twice, which is why callers keep copies. SetUpBend must have run for the
// current angles.
br_vector3 BendPoint(const tCrush_bend& b, const br_vector3& p) {
    switch (BendRegion(b, p.v[2])) {
    case 2: {
        br_vector3 out;
        BrMatrix34ApplyP(&out, &p, &b.matrix);
        return out;
    }
    case 1: return Blend(b, p);
    default: return p;
    }
}

// The matrix and the blend box's corner offsets of the bend's angles.
void SetUpBend(tCrush_bend* b, const br_bounds3& box) {
    const br_vector3& p = b->point;
    // The bend point is moved to the origin, turned about Y, X and then Z, and moved back, so the
    // point itself stays where it is. The order of the turns matters as soon as two angles are not
    // zero.
    BrMatrix34Translate(&b->matrix, -p.v[0], -p.v[1], -p.v[2]);
    if (b->angles[1] != 0) {
        BrMatrix34PostRotateY(&b->matrix, b->angles[1]);
    }
    if (b->angles[0] != 0) {
        BrMatrix34PostRotateX(&b->matrix, b->angles[0]);
    }
    if (b->angles[2] != 0) {
        BrMatrix34PostRotateZ(&b->matrix, b->angles[2]);
    }
    BrMatrix34PostTranslate(&b->matrix, p.v[0], p.v[1], p.v[2]);
    b->origin = V3(box.min.v[0], box.min.v[1], b->far_z);
    // The depth is signed, negative when far_z is above the plane, so that w in Blend runs from 0
    // to 1 on either side. Blend divides by all three sizes, and BendCar therefore refuses a box
    // without width, height or depth.
    b->size = V3(box.max.v[0] - box.min.v[0], box.max.v[1] - box.min.v[1], b->plane_z - b->far_z);
    // Bit 0 of k picks the greater x and bit 1 the greater y, the order Blend weighs the corners
    // in. What is kept is how far the matrix moves the corner, not where it ends up.
    for (int k = 0; k < 4; k++) {
        br_vector3 c = V3(k & 1 ? box.max.v[0] : box.min.v[0], k & 2 ? box.max.v[1] : box.min.v[1], b->plane_z), m;
        BrMatrix34ApplyP(&m, &c, &b->matrix);
        b->corner[k] = Sub(m, c);
    }
}

// Every crushable vertex from its place before the bend (stored when
// first is set) to its bent place.
void BendModels(tCar_spec* car, bool first) {
    tCrush_bend& b = car->crush_data->bend;
    StartPipeChunk(kPipe_split_model);
    ForEachBendModel(car, [&](br_model* model, tCrush_model_data* block, const br_vector3& offset) {
        int slot = FirstSlot(block);
        // A model whose vertices would run past the store or the local array stays unbent: slot 90
        // with 20 vertices does not fit a store of 100.
        if (slot < 0 || slot + model->nvertices > b.store_size || model->nvertices > kMax_crush_vertices) {
            return;
        }
        // The vertices as they are now, taken before the loop overwrites them, since
        // PipeModelMoves needs them beside the changed model.
        br_vector3 before[kMax_crush_vertices];
        CopyModelVertices(model, before);
        for (int i = 0; i < model->nvertices; i++) {
            uint16_t* packed = &b.store[3 * (slot + i)];
            tCrush_vertex* record = &block->vertices[i];
            br_vector3 p = Add(model->vertices[i].p, offset);
            // The first pass records each vertex and marks its region afresh, dropping marks of an
            // earlier bend. Later passes start from the record and not from the bent model, so the
            // steps of a repair don't add up their errors. The record has 16 bits an axis, so a
            // vertex comes back very close to its old place rather than exactly to it.
            if (first) {
                PackVectorInRange(packed, &p, -kPack_range, kPack_range);
                record->flags &= (uint8_t) ~(kBent_vertex | kRigid_vertex);
                int region = BendRegion(b, p.v[2]);
                record->flags |= region == 0 ? 0 : (region == 2 ? kBent_vertex | kRigid_vertex : kBent_vertex);
            } else if (record->flags & kBent_vertex) {
                UnpackVectorInRange(&p, packed, -kPack_range, kPack_range);
            } else {
                continue;
            }
            if (record->flags & kBent_vertex) {
                model->vertices[i].p = Sub(BendPoint(b, p), offset);
            }
        }
        PipeModelMoves(model, before);
        MarkModelChanged(model);
    });
    EndPipeChunk();
}

// Works from unbent_position, which CutShapeAtBend fills, so it can be run again for each smaller
// angle of a repair.
void BendShapes(tCrush_data* data) {
    for (int k = 0; k < data->crush_shape_count; k++) {
        tCrush_shape* shape = &data->crush_shapes[k];
        for (int i = 0; i < shape->point_count; i++) {
            shape->points[i].current_position = BendPoint(data->bend, shape->points[i].unbent_position);
        }
    }
}

// New shape points where the shape's edges cross the plane, then every
// point bent from its copy.
void CutShapeAtBend(tCrush_shape* shape, const tCrush_bend& b) {
    // UnbendCar goes back to this count, which drops the points added below.
    shape->saved_point_count = shape->point_count;
    const tConvex_hull& hull = ((tCollision_shape_polyhedron*)shape->working_shape)->hull;
    int added = 0;
    int count = shape->point_count;
    for (int e = 0; e < hull.edge_count && added < kMax_cut_points && shape->point_count < shape->capacity; e++) {
        int i = hull.edges[e].v[0], j = hull.edges[e].v[1];
        // The hull's edges index the shape's points, so a point number at or past the count from
        // before the cutting is skipped.
        if (i >= count || j >= count) {
            continue;
        }
        const tCrush_shape_point& p = shape->points[i];
        const tCrush_shape_point& q = shape->points[j];
        float dp = p.current_position.v[2] - b.plane_z, dq = q.current_position.v[2] - b.plane_z;
        if ((dp < 0.0f) == (dq < 0.0f) || std::fabs(dp) < kCut_margin || std::fabs(dq) < kCut_margin) {
            continue;
        }
        // The share of the way from p to q at which the edge meets the plane: dp -0.3 and dq 0.1
        // give 0.75. The new point copies its other data from the nearer end, here q.
        float t = dp / (dp - dq);
        tCrush_shape_point cut = std::fabs(dp) < std::fabs(dq) ? p : q;
        cut.current_position = Add(p.current_position, Scale(Sub(q.current_position, p.current_position), t));
        // Set outright, so that rounding can't leave the point just off the plane and in the
        // blended region.
        cut.current_position.v[2] = b.plane_z;
        cut.rest_position = cut.committed_position = cut.current_position;
        shape->points[shape->point_count++] = cut;
        added++;
    }
    for (int i = 0; i < shape->point_count; i++) {
        shape->points[i].unbent_position = shape->points[i].current_position;
    }
}

// The first call copies wheel places and suspension points before moving them, and later calls
// bend those copies by the current angles. The suspension geometry is worked out once all four
// positions are in place.
void BendWheels(tCar_spec* car, bool first) {
    tCrush_bend& b = car->crush_data->bend;
    for (int w = 0; w < 4; w++) {
        br_actor* wheel = car->wheel_actors[w];
        if (wheel != nullptr) {
            br_vector3* at = reinterpret_cast<br_vector3*>(wheel->t.t.mat.m[3]);
            if (first) {
                b.wheels[w] = *at;
            }
            *at = BendPoint(b, b.wheels[w]);
        }
        if (first) {
            b.suspension[w] = car->mechanics.wheel_positions[w];
        }
        br_vector3 p = Scale(b.suspension[w], kWorld_per_physics);
        car->mechanics.wheel_positions[w] = Scale(BendPoint(b, p), kPhysics_per_world);
    }
    SetCarSuspensionGeometry(car, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    if (b.at_lower) {
        // 65536 angle units make a full turn, so 182.04 of them make a degree. A yaw of 56436 is
        // 310 degrees, taken as -50, and gives a steering offset of about -1.5.
        float degrees = (float)b.angles[1] / 182.04444f;
        if (degrees >= 180.0f) {
            degrees -= 360.0f;
        }
        car->zorevu_steering_offset = degrees * 0.03f;
    }
}

// Writes the copies back instead of bending by zero, so that no rounding is left. The steering
// offset has no copy and is set to zero.
void RestoreWheels(tCar_spec* car) {
    tCrush_bend& b = car->crush_data->bend;
    for (int w = 0; w < 4; w++) {
        if (car->wheel_actors[w] != nullptr) {
            *reinterpret_cast<br_vector3*>(car->wheel_actors[w]->t.t.mat.m[3]) = b.wheels[w];
        }
        car->mechanics.wheel_positions[w] = b.suspension[w];
    }
    SetCarSuspensionGeometry(car, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    car->zorevu_steering_offset = 0.0f;
}

// Hanging parts that reach into the turned end come off or go back.
void SettleHangingBits(tCar_spec* car) {
    tCrush_data* data = car->crush_data;
    tCrush_bend& b = data->bend;
    // e lies 40 % of the way from far_z to the plane. With far_z -1.0 and the plane at 0 it is
    // -0.6: a part whose box ends at -0.5 is dealt with, one that ends at -0.7 is left hanging.
    float d = (b.plane_z - b.far_z) * 0.4f, e = b.far_z + d;
    for (int i = 0; i < data->hanging_bit_count; i++) {
        tHanging_bit& h = data->hanging_bits[i];
        const br_model* model = h.actor != nullptr ? h.actor->model : nullptr;
        // The part hangs in the world: its place on the car is where it hung.
        float z = 0.0f;
        if (h.bit != nullptr && h.parent != nullptr) {
            br_matrix34 home;
            BrTransformToMatrix34(&home, &h.bit->home);
            z = home.m[3][2] + OffsetFrom(h.parent, car->car_model_actor).v[2];
        }
        bool reaches =
            model == nullptr || (d >= 0.0f ? e < model->bounds.max.v[2] + z : e > model->bounds.min.v[2] + z);
        if (!reaches) {
            continue;
        }
        // A nonzero answer means that the part has swung more than 45 degrees from where it hung.
        // Such a part falls off, and one still near its place goes back on the car and is bent
        // with it.
        if (BitJointAligned(h.body)) {
            BreakOffHangingBit(car, h.body);
        } else {
            ReattachBit(car, h.parent, h.actor, h.body);
        }
    }
    // The loop changes the parts' states but not the list, so its index stays valid. The entries
    // are moved or dropped here.
    SortCarBitLists(data);
}

// Values above 16380 count as negative turns: 56436 becomes -9100. StraightenBentCar needs the
// sign to know which way zero lies.
int SignedAngle(uint16_t a) { return a <= 16380 ? (int)a : (int)a - 65536; }

}  // namespace

// Works on the angle as 16 unsigned bits. Past the limit on either side of 32760 it gives the
// limit, so with 12740 the angle 12741 gives 12740 and 52795 gives 52796. Otherwise it goes down
// to a multiple of 3640, about 20 degrees: 3641 gives 3640 and -1, masked to 65535, gives 65520.
int SnapBendAngle(int angle, int limit) {
    int u = angle & 0xFFFF;
    if (u > limit && u < 32760) {
        return limit;
    }
    if (u > 32760 && u < 65536 - limit) {
        return 65536 - limit;
    }
    return u - u % 3640;
}

void AllocateBendStore(tCar_spec* car) {
    tCrush_data* data = car != nullptr ? car->crush_data : nullptr;
    if (data == nullptr || data->bend.store != nullptr) {
        return;
    }
    int count = 0;
    ForEachBendModel(car, [&](br_model* model, tCrush_model_data* block, const br_vector3&) {
        // Slots are handed out as a running count. Two models of 100 and 60 vertices get 0 and
        // 100, and the store then has room for 160 vertices of three values each. A car without
        // such vertices gets no store, and BendCar refuses it.
        block->spare = (void*)(intptr_t)count;
        count += model->nvertices;
    });
    data->bend.store_size = count;
    if (count > 0) {
        data->bend.store = static_cast<uint16_t*>(MemAllocate(sizeof(uint16_t) * 3 * (size_t)count, kMem_crush_data));
    }
}

void BendCar(tCar_spec* car, uint16_t pitch, uint16_t yaw, uint16_t roll, const br_vector3* point, float far_z,
             int with_damage) {
    tCrush_data* data = car != nullptr ? car->crush_data : nullptr;
    br_model* main =
        car != nullptr && car->car_main_model_actor != nullptr ? car->car_main_model_actor->model : nullptr;
    // A split car, or a blend box without room on an axis, is never bent.
    if (data == nullptr || car->race_flags[0] || data->bent || data->split || car->body == nullptr || main == nullptr ||
        point == nullptr || data->bend.store == nullptr) {
        return;
    }
    const br_bounds3& box = main->bounds;
    // Written as negated comparisons so that a NaN is refused too.
    if (!(box.max.v[0] > box.min.v[0]) || !(box.max.v[1] > box.min.v[1]) || !(point->v[2] != far_z)) {
        return;
    }
    tCrush_bend& b = data->bend;
    b.point = *point;
    b.plane_z = point->v[2];
    b.far_z = far_z;
    b.side = far_z > b.plane_z ? 1 : 0;
    // An exact comparison: the steering is thrown off when the caller passes crush_values[1]
    // itself as the point's z.
    b.at_lower = b.plane_z == data->crush_values[1];
    b.angles[0] = pitch;
    b.angles[1] = yaw;
    b.angles[2] = roll;
    // Needs plane_z and far_z, and must come before the models are bent, because parts put back
    // into the car's tree here are bent with the rest.
    SettleHangingBits(car);
    SetUpBend(&b, box);
    BendModels(car, true);
    LoseFlaggedPowerups(car);
    // Cutting follows the edges of the shape's hull, so a pending rebuild is done first to make
    // edges and points match.
    if (data->crush_shapes_changed & kCrush_rebuild) {
        RebuildCarCrushShape(car);
    }
    for (int k = 0; k < data->crush_shape_count; k++) {
        CutShapeAtBend(&data->crush_shapes[k], b);
    }
    BendShapes(data);
    b.centre = car->body->centre_of_mass;
    data->saved_centre_of_mass = BendPoint(b, b.centre);
    data->crush_shapes_changed = kCrush_rebuild | kCrush_copy_points | kCrush_set_centre;
    RebuildCarCrushShape(car);
    BendWheels(car, true);
    if (with_damage) {
        ZorevuCarRandomly(car, gWhole_crush_zorevu_min, gWhole_crush_zorevu_diz);
    }
    car->crush_clean = 0;
    b.inner_box = car->body->bounds;
    // Takes 15 % of the size off both ends of each axis: -1 to 1 becomes -0.7 to 0.7. The bounds
    // are read after the rebuild, so they are those of the bent car.
    for (int a = 0; a < 3; a++) {
        float shrink = (b.inner_box.max.v[a] - b.inner_box.min.v[a]) * 0.15f;
        b.inner_box.min.v[a] += shrink;
        b.inner_box.max.v[a] -= shrink;
    }
    b.loose_at_bend = data->loose_bit_count;
    data->bent = 1;
    ZorevuCarsInCollision(car->body, nullptr);
}

// Restores shape points, wheels and centre of mass from their copies but leaves the models alone;
// StraightenBentCar has already put those back. The collision shape is marked here and rebuilt by
// a later RebuildCarCrushShape.
void UnbendCar(tCar_spec* car) {
    tCrush_data* data = car != nullptr ? car->crush_data : nullptr;
    if (data == nullptr || !data->bent) {
        return;
    }
    for (int k = 0; k < data->crush_shape_count; k++) {
        tCrush_shape* shape = &data->crush_shapes[k];
        shape->point_count = shape->saved_point_count;
        for (int i = 0; i < shape->point_count; i++) {
            shape->points[i].current_position = shape->points[i].unbent_position;
        }
    }
    RestoreWheels(car);
    data->saved_centre_of_mass = data->bend.centre;
    car->body->centre_of_mass = data->bend.centre;
    data->crush_shapes_changed = kCrush_rebuild | kCrush_copy_points | kCrush_set_centre;
    data->bend.angles[0] = data->bend.angles[1] = data->bend.angles[2] = 0;
    data->bent = 0;
}

float StraightenBentCar(tCar_spec* car, uint32_t elapsed, float*) {
    tCrush_data* data = car != nullptr ? car->crush_data : nullptr;
    br_model* main =
        car != nullptr && car->car_main_model_actor != nullptr ? car->car_main_model_actor->model : nullptr;
    if (data == nullptr || !data->bent || main == nullptr) {
        return 0.0f;
    }
    tCrush_bend& b = data->bend;
    // Eight angle units for each unit of elapsed, in 64 bits because the product can exceed 32.
    // With elapsed 1000 a pitch of 12740 goes to 4740 and then to 0, since the clamp stops it from
    // passing zero.
    int64_t step = 8 * (int64_t)elapsed;
    float left = 0.0f;
    for (uint16_t& angle : b.angles) {
        int a = SignedAngle(angle);
        a = a > 0 ? (int)std::max<int64_t>(0, a - step) : (int)std::min<int64_t>(0, a + step);
        angle = (uint16_t)(a & 0xFFFF);
        left += (float)std::abs(a) / 65536.0f;
    }
    SetUpBend(&b, main->bounds);
    // Runs before the test for zero on purpose: the last pass, with all angles at zero, is what
    // puts the vertices back in their stored places.
    BendModels(car, false);
    if (left == 0.0f) {
        // Straight: the models are where they were before the bend.
        UnbendCar(car);
        car->crush_clean = 0;
        return 0.0f;
    }
    BendShapes(data);
    BendWheels(car, false);
    data->saved_centre_of_mass = BendPoint(b, b.centre);
    data->crush_shapes_changed = kCrush_rebuild | kCrush_copy_points | kCrush_set_centre;
    return left;
}

// 2000 makes a step of 16000 angle units, nearly 88 degrees, so a bend of 12740 is gone in one
// call.
float StraightenCarStep(tCar_spec* car) { return StraightenBentCar(car, 2000, nullptr); }
