// Crushing a car from one impact: its physics shape points are pushed in
// within their zones and rebuilt into shapes after the impacts, and every
// crushable model near the impact is dented at each detail level.
#include <algorithm>
#include <cstring>

#include "cars/car_dynamics.h"
#include "cars/car_setup.h"
#include "cars/cars.h"
#include "cars/crush/crush_internal.h"
#include "cars/crush_settings.h"
#include "physics/collision.h"
#include "physics/collision_pass.h"
#include "physics/prax.h"
#include "platform/shared_records.h"
#include "platform/vectors.h"
#include "platform/win32_main.h"
#include "replay/replay.h"
#include "world/smash.h"

using namespace crush;

namespace {

// In PushCarOut the step can double on every pass, so ten pushes in a steady direction add up to
// 1023 times kPush_out_step, about 7.4 times the direction vector.
constexpr int kPush_out_passes = 10;
constexpr float kPush_out_step = 0.007246377f;
constexpr int kBall_push_out_passes = 100;

// The zone of a code on an axis and side.
int ZoneOf(uint16_t code, int axis, int side) { return (code >> (4 * axis + 2 * side)) & 3; }

// The first stage whose limit the impact centre has passed on the side.
int ImpactStage(float centre, const float list[4], int count, int side) {
    // Takes the first match, so the order of the list decides the stage. On side 1 with limits
    // -0.9, -0.5 and 0.0, a centre at -0.7 gives stage 1, as -0.5 is the first limit above it.
    for (int i = 0; i < count; i++) {
        if (side == 0 ? list[i] < centre : list[i] > centre) {
            return i;
        }
    }
    // With an empty list, or a centre that passes no limit, the stage is 0 and LimitPushToZone
    // lets only points of zone 0 move.
    return 0;
}

// Shortens a push so that the point stops at its own zone's limit on the main axis. Direction must
// not be zero: CrushModelVertices returns early on that, and CrushCarShape passes the dominant
// part of a unit vector.
float LimitPushToZone(float push, int axis, float coordinate, float direction, uint16_t code,
                      const float table[3][2][4], int side, int stage) {
    // A code holds two bits per side and four per axis, so axis 2 side 1 sits in bits 10 and 11,
    // and a code of 0x0800 gives zone 2 there.
    int zone = ZoneOf(code, axis, side);
    // Zones beyond the impact's stage stay still; zones up to it move, each to its own limit.
    if (zone > stage) {
        return 0.0f;
    }
    // Room is measured along the push, not along the axis. From -1.2 to a limit of -0.9 with a
    // direction part of 0.8 there is 0.375 of room, so a push of 0.5 becomes 0.375. A point
    // already past its limit gives negative room and stays put instead of being pulled back.
    float room = (table[axis][side][zone] - coordinate) / direction;
    return room < 0.0f ? 0.0f : std::min(push, room);
}

// Holds a point within its limits on all three axes. LimitPushToZone looks at the main axis only,
// while a push moves the point along the whole direction.
void ClampPointToZone(br_vector3* p, uint16_t code, const float table[3][2][4]) {
    for (int a = 0; a < 3; a++) {
        p->v[a] = std::max(p->v[a], table[a][0][ZoneOf(code, a, 0)]);
        p->v[a] = std::min(p->v[a], table[a][1][ZoneOf(code, a, 1)]);
    }
}

// What one model reports back to CrushCarModels, all taken from the vertex that the impact reaches
// most strongly.
struct tVertex_result {
    // Set even when nothing moves, so zero means that the impact reached no vertex.
    float falloff;
    // The push after the zone limit. It can be zero while falloff is not.
    float push;
    int vertex;
};

// Dents one model in two passes: the first weighs every vertex against the impact points, the
// second moves those with a weight. The impact points and direction must already be in the frame
// of the model's actor.
tVertex_result CrushModelVertices(br_model* model, int n, const br_vector3* points, const br_vector3* direction,
                                  float amount, const float table[3][2][4], int axis, int side, int stage) {
    tVertex_result result = {0.0f, 0.0f, 0};
    tCrush_model_data* data = ModelData(model);
    // Checked at load for every crushable model; a model without its
    // records is left alone.
    if (model == nullptr || data == nullptr || data->vertices == nullptr || model->nvertices > kMax_crush_vertices) {
        return result;
    }
    float falloffs[kMax_crush_vertices];
    // All weights are taken before any vertex moves. On a tie the first vertex is kept, because
    // the comparison is strict.
    for (int i = 0; i < model->nvertices; i++) {
        falloffs[i] = CrushFalloff(&model->vertices[i].p, n, points, gCrush_radius_squared);
        if (falloffs[i] > result.falloff) {
            result.falloff = falloffs[i];
            result.vertex = i;
        }
    }
    // Also keeps a zero away from the division in LimitPushToZone. The falloff found so far is
    // still returned, so the caller can count the hit.
    if (amount == 0.0f || result.falloff == 0.0f || direction->v[axis] == 0.0f) {
        return result;
    }
    // Starts at zero because the pipe is handed the whole array, including vertices that the loop
    // skips.
    float pushes[kMax_crush_vertices] = {};
    for (int i = 0; i < model->nvertices; i++) {
        if (falloffs[i] == 0.0f) {
            continue;
        }
        br_vector3* v = &model->vertices[i].p;
        float push = falloffs[i] * amount * gCrush_depth_factor;
        // The zone codes lie in a parallel array, so data->vertices must keep the same order as
        // model->vertices.
        push = LimitPushToZone(push, axis, v->v[axis], direction->v[axis], data->vertices[i].zone_code, table, side,
                               stage);
        if (i == result.vertex) {
            result.push = push;
        }
        if (push != 0.0f) {
            *v = Add(*v, Scale(*direction, push));
            pushes[i] = push;
        }
    }
    // Records the direction and one push per vertex. The callers have a kPipe_model_geometry chunk
    // open at this point.
    AddPipedModelGeometry(model, direction, pushes);
    MarkModelChanged(model);
    return result;
}

// Dents every crushable actor under model_actor. The first detail level decides what happens to
// the part (smashing, detaching, flapping); the other levels only follow its shape.
void CrushCarModels(tCar_spec* car, br_actor* model_actor, const tCrush_impact* impact, float amount) {
    tCrush_data* data = car->crush_data;
    ForEachActor(model_actor, [&](br_actor* actor) {
        tCrush_entry* entry = EntryOf(actor);
        tCar_detail_list* list = DetailList(actor);
        if (entry == nullptr || list->models[0] == nullptr) {
            return;
        }
        // The impact is given in the car's frame, so its points and centre are shifted by the
        // actor's offset, while the direction is used as it is. The local array needs point_count
        // to be at most kMax_impact_points.
        br_vector3 offset = OffsetFrom(actor, car->car_model_actor);
        br_vector3 points[kMax_impact_points];
        for (int i = 0; i < impact->point_count; i++) {
            points[i] = Sub(impact->points[i], offset);
        }
        br_vector3 centre = Sub(impact->centre, offset);
        float local_amount = entry->crushability * amount;
        // Tested on the first level only, yet it skips the whole actor: no other level is dented
        // and no part is smashed or detached.
        if (ImpactOutOfReach(list->models[0], impact->point_count, points, gCrush_radius_squared)) {
            return;
        }
        const br_vector3& u = impact->direction;
        int axis = DominantAxis(&u);
        int side = u.v[axis] > 0.0f ? 1 : 0;
        // Axis, side and stage are worked out once per actor and shared by all detail levels, so
        // that the levels dent alike.
        int stage = ImpactStage(centre.v[axis], data->limits[axis][side], data->limit_count[axis][side], side);
        tVertex_result r = CrushModelVertices(list->models[0], impact->point_count, points, &u, local_amount,
                                              data->limits, axis, side, stage);
        for (int i = 0; i < entry->smashable_count; i++) {
            SmashCarPart(car, entry, i, local_amount * gCrush_contact_factor);
        }
        // Damage adds up over impacts until it passes the threshold. It uses amount without the
        // crushability: an amount of 0.5 at a falloff of 0.8 adds 0.4.
        if (entry->detachable_bit != nullptr && entry->detachable_bit->state == 0) {
            entry->detachable_bit->zorevu += amount * r.falloff;
            if (entry->detachable_bit->zorevu > entry->detachable_bit->threshold) {
                QueueBitDetach(actor, car, entry->detachable_bit->zorevu, 0);
            }
        }
        // Needs a real push, so a hit that the zones stopped completely doesn't start a swing.
        if (entry->flapping_bit != nullptr && entry->flapping_bit->flags == 0 && r.push > 0.0f) {
            StartFlapSwing(car, actor, &u, r.push, r.vertex, impact->seed);
        }
        // Being reached is enough here, even if the zone limits kept every vertex in place.
        if (r.falloff != 0.0f) {
            entry->smashed = 1;
        }
        // Level 0 was dented above, and doing it again would double its dent. The last slot of the
        // list is left out.
        for (int level = 1; level < car->detail_level_count && level < kDetail_list_slots - 1; level++) {
            CrushModelVertices(list->models[level], impact->point_count, points, &u, local_amount, data->limits, axis,
                               side, stage);
        }
    });
}

// A bent car's models follow the impact alone, without zones, stopping at
// the box the bend left inside the body.
void CrushBentCarModels(tCar_spec* car, const tCrush_impact* impact, float amount) {
    ForEachActor(car->car_model_actor, [&](br_actor* actor) {
        tCrush_entry* entry = EntryOf(actor);
        if (entry == nullptr) {
            return;
        }
        br_vector3 offset = OffsetFrom(actor, car->car_model_actor);
        br_vector3 points[kMax_impact_points];
        for (int i = 0; i < impact->point_count; i++) {
            points[i] = Sub(impact->points[i], offset);
        }
        // Here the push is one vector with crushability and amount already in it, unlike
        // CrushCarModels, which keeps direction and amount apart.
        br_vector3 push = Scale(impact->direction, entry->crushability * amount);
        // The inner box is in the car's frame and is shifted like the points: a minimum of -0.5
        // with an offset of 0.2 becomes -0.7. The order is the three minimums, then the three
        // maximums.
        const br_bounds3& inner = car->crush_data->bend.inner_box;
        const float limits[6] = {inner.min.v[0] - offset.v[0], inner.min.v[1] - offset.v[1],
                                 inner.min.v[2] - offset.v[2], inner.max.v[0] - offset.v[0],
                                 inner.max.v[1] - offset.v[1], inner.max.v[2] - offset.v[2]};
        for (int level = 0; level < car->detail_level_count && level < kDetail_list_slots - 1; level++) {
            SimpleCrushModel(DetailList(actor)->models[level], impact->point_count, points, &push, limits);
        }
    });
}

// Puts back the shapes and matrix that RebuildCarCrushShape saved. Both must be in place before
// the bounds are computed from them, and the lowest point is written after that, as in the rebuild
// itself.
void RestoreBody(tCollision_object* body, tCollision_shape* shapes, const br_matrix34& matrix, tCar_spec* car) {
    body->shapes = shapes;
    body->matrix = matrix;
    if (body->actor != nullptr) {
        body->actor->t.t.mat = matrix;
    }
    PRAXCalcObjectBounds(body);
    body->rest_bounds.min.v[1] = GetCarLowestPoint(car);
}

// Moves the car out of other bodies; false when it is still stuck after a
// fixed number of passes.
bool PushCarOut(tCar_spec* car) {
    // Between races the physics is off and its active list may still name
    // bodies already freed: there is nothing to be pushed out of.
    if (gPhysics_off) {
        return true;
    }
    tCollision_object* body = car->body;
    br_vector3 last = V3(0.0f, 0.0f, 0.0f);
    float step = kPush_out_step;
    for (int pass = 0; pass < kPush_out_passes; pass++) {
        br_vector3 direction;
        // A nonzero result means that the body is clear; on zero, direction tells where to push
        // it.
        if (CollideBodyWithOthers(body, gActive_objects, &direction, &gPhysics_callbacks) != 0) {
            return true;
        }
        // The step doubles while the direction stays within 45 degrees of the last one, and falls
        // back to the small step when it turns, so that the car isn't thrown far on a new course.
        step = pass > 0 && Dot(direction, last) > kCos_45 ? step * 2.0f : kPush_out_step;
        last = direction;
        for (int a = 0; a < 3; a++) {
            body->matrix.m[3][a] += step * direction.v[a];
        }
        if (body->actor != nullptr) {
            body->actor->t.t.mat = body->matrix;
        }
    }
    // The loop tests before it pushes, so the last push still needs a test of its own.
    br_vector3 direction;
    return CollideBodyWithOthers(body, gActive_objects, &direction, &gPhysics_callbacks) != 0;
}

}  // namespace

// Turns the main model and the physics body into one sphere around the model's bounds, then pushes
// the body out of what it overlaps. Unlike RebuildCarCrushShape, it keeps the result even if the
// pushes run out.
void TurnCarIntoBall(tCar_spec* car) {
    tCrush_data* data = car->crush_data;
    br_model* model = car->car_main_model_actor != nullptr ? car->car_main_model_actor->model : nullptr;
    tCollision_shape* ball = CrushBallShape();
    // The body's own shapes come back only through its crush data.
    if (data == nullptr || model == nullptr || ball == nullptr || car->body == nullptr) {
        return;
    }
    // Centre and radius must be read before the vertices move. The radius is half the diagonal of
    // the bounds: a box of 2 by 1 by 4 gives about 2.29.
    br_vector3 centre = Scale(Add(model->bounds.min, model->bounds.max), 0.5f);
    float radius = Length(Sub(model->bounds.max, model->bounds.min)) * 0.5f;
    // Each vertex slides along its line from the centre to the sphere's surface. One at the centre
    // has no such line and would divide by almost zero, so it is put on the x axis.
    for (int i = 0; i < model->nvertices; i++) {
        br_vector3 d = Sub(model->vertices[i].p, centre);
        float length = Length(d);
        model->vertices[i].p =
            length > kTiny_length ? Add(centre, Scale(d, radius / length)) : Add(centre, V3(radius, 0.0f, 0.0f));
    }
    BrModelUpdate(model, BR_MODU_ALL);
    tCollision_object* body = car->body;
    auto* sphere = (tCollision_shape_sphere*)ball;
    ball->type = kShape_sphere;
    ball->next = nullptr;
    sphere->radius = radius;
    sphere->centre = centre;
    PRAXPrepareShape(ball);
    body->shapes = ball;
    PRAXCalcObjectBounds(body);
    body->centre_of_mass = centre;
    body->mass = 50.0f;
    // With a radius of 2.29 this gives about 43.75, the same on every axis.
    float inertia = 50.0f * radius * radius / 6.0f;
    body->inertia = V3(inertia, inertia, inertia);
    // Out of what it overlaps, in a bounded number of pushes.
    ball->type = kShape_box;
    for (int pass = 0; pass < kBall_push_out_passes; pass++) {
        br_vector3 direction;
        if (CollideBodyWithOthers(body, gActive_objects, &direction, &gPhysics_callbacks) != 0) {
            break;
        }
        // A fixed step ten times kPush_out_step, without the doubling that PushCarOut uses.
        for (int a = 0; a < 3; a++) {
            body->matrix.m[3][a] += 0.072463766f * direction.v[a];
        }
        if (body->actor != nullptr) {
            body->actor->t.t.mat = body->matrix;
        }
    }
    // The type was switched to a box for the overlap tests only, and must go back however the loop
    // ended.
    ball->type = kShape_sphere;
    // The first flag makes ApplyImpactToCar return at once, so later impacts no longer dent the
    // ball.
    car->race_flags[0] = car->race_flags[1] = 1;
    car->crush_clean = 1;
}

// Moves the physics shape points only; the collision shapes stay as they are until
// RebuildCarCrushShape runs. Works in the car's frame, so the impact points need no shift.
void CrushCarShape(tCar_spec* car, const tCrush_impact* impact, float amount) {
    tCrush_data* data = car->crush_data;
    br_vector3 push = Scale(impact->direction, amount);
    // Sideways and upward parts are dropped, so points move only down and lengthwise. A push of
    // (0.3, 0.2, -0.4) becomes (0, 0, -0.4): s is 0.4, the axis is 2 and the side is 0.
    push.v[0] = 0.0f;
    if (push.v[1] > 0.0f) {
        push.v[1] = 0.0f;
    }
    float s = Length(push);
    // A purely sideways or upward impact ends here, before the division by s.
    if (s < 0.00001f) {
        return;
    }
    br_vector3 u = Scale(push, 1.0f / s);
    int axis = DominantAxis(&u);
    int side = u.v[axis] > 0.0f ? 1 : 0;
    // The shape has its own limits in data->zones, apart from the data->limits used for the
    // models.
    int stage = ImpactStage(impact->centre.v[axis], data->zones[axis][side], data->zone_count[axis][side], side);
    for (int k = 0; k < data->crush_shape_count; k++) {
        tCrush_shape* shape = &data->crush_shapes[k];
        if (shape->cut_off) {
            continue;
        }
        for (int i = 0; i < shape->point_count; i++) {
            tCrush_shape_point* p = &shape->points[i];
            float f = CrushFalloff(&p->current_position, impact->point_count, impact->points, gCrush_radius_squared);
            if (f == 0.0f || p->crush_factor == 0.0f) {
                continue;
            }
            float depth = gCrush_depth_factor * s * p->crush_factor * f;
            depth = LimitPushToZone(depth, axis, p->current_position.v[axis], u.v[axis], p->zone_code, data->zones,
                                    side, stage);
            if (depth != 0.0f) {
                p->current_position = Add(p->current_position, Scale(u, depth));
            }
            for (float c : p->current_position.v) {
                // Only a NaN differs from itself.
                if (c != c) {
                    PDEnterDebugger("NaN");
                }
            }
            // Runs for each point the impact reached, even if its depth came out as zero.
            ClampPointToZone(&p->current_position, p->zone_code, data->zones);
        }
    }
    // Asks for a rebuild into the spare shapes, with the points held inside the present hulls.
    data->crush_shapes_changed = kCrush_rebuild | kCrush_copy_points | kCrush_clamp_points;
}

// Entry point for one impact. Cars without crush data, split cars and those with the first race
// flag set are left alone, and the point count check also protects the division below.
void ApplyImpactToCar(tCar_spec* car, br_actor* model_actor, const tCrush_impact* impact) {
    tCrush_data* data = car != nullptr ? car->crush_data : nullptr;
    if (data == nullptr || car->race_flags[0] || data->split || impact->point_count < 1) {
        return;
    }
    // The cap applies to the whole impact before it is shared out: an amount of 3 with a cap of 2
    // and four points gives 0.5 per point.
    float amount = std::min(impact->amount, gCrush_diz_impact_amount) / (float)impact->point_count;
    // A bent car keeps its physics shape points; only its models take the dent.
    if (data->bent) {
        StartPipeChunk(kPipe_model_geometry);
        CrushBentCarModels(car, impact, amount);
        EndPipeChunk();
        car->crush_clean = 0;
        return;
    }
    // The physics shape follows only when the whole car is hit. With another actor passed in, just
    // the models under it are dented.
    if (model_actor == car->car_model_actor) {
        CrushCarShape(car, impact, amount);
    }
    StartPipeChunk(kPipe_model_geometry);
    CrushCarModels(car, model_actor, impact, amount);
    EndPipeChunk();
    car->crush_clean = 0;
}

// Builds the body's shape chain from the current points. Returns 1 only when the new chain leaves
// the car stuck; the old state is then restored and the flags stay set, so a later call tries
// again.
int RebuildCarCrushShape(tCar_spec* car) {
    tCrush_data* data = car->crush_data;
    if (data == nullptr || data->crush_shape_count == 0 || car->body == nullptr) {
        return 0;
    }
    // A file of the newer version line keeps its physics shape (files rely
    // on it): only its models dent.
    if (data->old_file_version == 0) {
        data->crush_shapes_changed = 0;
        return 0;
    }
    int flags = data->crush_shapes_changed;
    tCollision_object* body = car->body;
    // Kept for RestoreBody in case the new shapes don't fit.
    tCollision_shape* old_shapes = body->shapes;
    br_matrix34 old_matrix = body->matrix;
    tCollision_shape* chain = nullptr;
    tCollision_shape** tail = &chain;
    for (int k = 0; k < data->crush_shape_count; k++) {
        tCrush_shape* shape = &data->crush_shapes[k];
        if (shape->cut_off) {
            continue;
        }
        // The working shape still holds the hull from the last accepted rebuild, and the clamp
        // below measures against it.
        tConvex_hull* hull = &((tCollision_shape_polyhedron*)shape->working_shape)->hull;
        if (flags & kCrush_clamp_points) {
            for (int i = 0; i < shape->point_count; i++) {
                tCrush_shape_point* p = &shape->points[i];
                bool outside = false;
                // Face normals point inward, so a negative distance is outside and the point is
                // moved back onto the plane. With normal (0, 1, 0) and a fourth value of 1, a y of
                // -1.2 gives d = -0.2 and ends at -1.0.
                for (int f = 0; f < hull->face_count; f++) {
                    const br_vector4& plane = hull->faces[f];
                    br_vector3 n = V3(plane.v[0], plane.v[1], plane.v[2]);
                    float d = Dot(n, p->current_position) + plane.v[3];
                    if (d < 0.0f) {
                        p->current_position = Sub(p->current_position, Scale(n, d));
                    }
                }
                // Moving onto one plane can carry the point behind another already handled, so all
                // faces are checked again, with a small tolerance for rounding.
                for (int f = 0; f < hull->face_count && !outside; f++) {
                    const br_vector4& plane = hull->faces[f];
                    outside = Dot(V3(plane.v[0], plane.v[1], plane.v[2]), p->current_position) + plane.v[3] < -0.00001f;
                }
                // The clamp is used here only as a test: if it would change the point at all, the
                // point goes back to its last committed position.
                br_vector3 clamped = p->current_position;
                ClampPointToZone(&clamped, p->zone_code, data->zones);
                if (outside || std::memcmp(&clamped, &p->current_position, sizeof(clamped)) != 0) {
                    p->current_position = p->committed_position;
                }
            }
        }
        // Points go into the spare shape, so the working one stays intact until the result is
        // accepted.
        tCollision_shape* target = shape->spare_shape;
        if (flags & kCrush_copy_points) {
            tConvex_hull* spare = &((tCollision_shape_polyhedron*)target)->hull;
            spare->point_count = shape->point_count;
            for (int i = 0; i < shape->point_count; i++) {
                br_vector3 p = shape->points[i].current_position;
                // Rounds the copy that goes into the hull; current_position keeps its full
                // precision.
                if (gNet_mode != 0) {
                    // Every machine builds the same shape.
                    uint16_t packed[3];
                    PackVectorInRange(packed, &p, -2.5f, 2.5f);
                    UnpackVectorInRange(&p, packed, -2.5f, 2.5f);
                }
                spare->points[i] = p;
            }
            target->type = kShape_polyhedron;
            PRAXPrepareShape(target);
        } else {
            // Without new points the working shape is linked again, which still drops shapes that
            // have been cut off.
            target = shape->working_shape;
        }
        // Clears the link from an earlier chain, which could otherwise bring a cut-off shape back
        // in.
        target->next = nullptr;
        *tail = target;
        tail = &target->next;
    }
    body->shapes = chain;
    PRAXCalcObjectBounds(body);
    body->rest_bounds.min.v[1] = GetCarLowestPoint(car);
    // A clamped rebuild was held to the old hulls and skips the push-out. An unclamped one may
    // reach into other bodies, so it has to find room or be undone.
    if (!(flags & kCrush_clamp_points) && !PushCarOut(car)) {
        RestoreBody(body, old_shapes, old_matrix, car);
        return 1;
    }
    if (flags & kCrush_set_centre) {
        body->centre_of_mass = data->saved_centre_of_mass;
    }
    // From here on the rebuild is accepted, so the flags may be cleared and the points committed.
    data->crush_shapes_changed = 0;
    for (int k = 0; k < data->crush_shape_count; k++) {
        tCrush_shape* shape = &data->crush_shapes[k];
        if (!shape->cut_off && (flags & kCrush_copy_points)) {
            // The spare shape is now in the body's chain and becomes the working one; the former
            // working shape is free for the next rebuild.
            std::swap(shape->working_shape, shape->spare_shape);
        }
        for (int i = 0; i < shape->point_count; i++) {
            shape->points[i].committed_position = shape->points[i].current_position;
        }
    }
    data->state_changed = 1;
    PRAXSetTreeAtRest(body, 0);
    return 0;
}
