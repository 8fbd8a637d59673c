// Preparing a loaded car's crush data: the wheel check, dentable copies of
// the body's shapes, the zone lists and codes, and each model vertex's rest
// position.
#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cstring>
#include <functional>
#include <initializer_list>

#include "cars/car_frame.h"
#include "cars/cars.h"
#include "cars/crush/crush_internal.h"
#include "physics/prax.h"
#include "platform/memory.h"
#include "platform/shared_records.h"
#include "platform/vectors.h"
#include "platform/win32_main.h"
#include "world/smash.h"

using namespace crush;

namespace crush {

// Packs the point's place on the three axes into one code of 12 bits, four per axis with x lowest.
// In each group the lower two bits hold the step reached in the low list and the upper two the
// step in the high list. The low lists must run downwards and the high lists upwards, which
// SortLists sees to, and no list may pass four entries, or a step would spill out of its two bits.
// rigid stays 1 only when no comparison on any axis stops a scan.
uint16_t CrushZoneCode(const br_vector3* point, const float lists[3][2][4], const int counts[3][2], int* rigid) {
    *rigid = 1;
    uint16_t code = 0;
    for (int axis = 2; axis >= 0; axis--) {
        float p = point->v[axis];
        int high = 0;
        // The last entry is never compared: a point past the others simply lands on the last step.
        // With {1, 2, 3}, a point at 1.5 stops at step 1 and clears rigid, while one at 2.5 ends
        // on step 2 without clearing it. A list of one entry gives step 0 for any point.
        while (high < counts[axis][1] - 1) {
            if (p < lists[axis][1][high]) {
                *rigid = 0;
                break;
            }
            high++;
        }
        int low = 0;
        // The mirror of the scan above, over a list that runs downwards. With {0.5, -1}, a point
        // at 0.6 stops at step 0 and clears rigid, and one at 0.2 ends on step 1 with rigid
        // untouched.
        while (low < counts[axis][0] - 1) {
            if (lists[axis][0][low] < p) {
                *rigid = 0;
                break;
            }
            low++;
        }
        // Low step 2 and high step 1 on the z axis give 2 | 4 = 6, shifted by 8 bits to 0x600.
        code |= (uint16_t)((low | (high << 2)) << (4 * axis));
    }
    return code;
}

}  // namespace crush

namespace {

// Multiplies a length in physics units to give world units: a wheel at 10 physics units sits at
// about 1.449 in the world.
constexpr float kWorld_per_physics = 0.14492753f;
// In world units; BuildCrushShapes moves the body's bounds outwards by this much before it uses
// them as crush limits.
constexpr float kBox_margin = 0.028985508f;

br_vector3 WheelInWorld(const tCar_spec* car, int w) {
    return Scale(car->mechanics.wheel_positions[w], kWorld_per_physics);
}

// Tells whether the point lies in the shape, with its surface counted as inside. Kinds other than
// box and polyhedron never hold a point, so a wheel covered only by a sphere does not count as
// covered.
bool ShapeHolds(const tCollision_shape* shape, const br_vector3& p) {
    // A little room for the round trip of the wheel through physics units.
    const float slack = 0.0001f;
    if (shape->type == kShape_box) {
        for (int a = 0; a < 3; a++) {
            if (p.v[a] < shape->box.min.v[a] - slack || p.v[a] > shape->box.max.v[a] + slack) {
                return false;
            }
        }
        return true;
    }
    if (shape->type != kShape_polyhedron) {
        return false;
    }
    const tConvex_hull& hull = ((const tCollision_shape_polyhedron*)shape)->hull;
    for (int f = 0; f < hull.face_count; f++) {
        const br_vector4& plane = hull.faces[f];
        // The hull's planes face inwards: a point inside gives zero or more for each face, so one
        // clearly negative result is enough to put it outside.
        if (plane.v[0] * p.v[0] + plane.v[1] * p.v[1] + plane.v[2] * p.v[2] + plane.v[3] < -slack) {
            return false;
        }
    }
    return true;
}

// Stops the game unless each of the four wheel positions lies in at least one of the body's
// shapes. It has to look at the shapes the car was loaded with, so it runs before BuildCrushShapes
// puts its own polyhedra in their place. A car without a body passes.
void CheckWheels(const tCar_spec* car) {
    if (car->body == nullptr) {
        return;
    }
    for (int w = 0; w < 4; w++) {
        br_vector3 p = WheelInWorld(car, w);
        bool inside = false;
        for (const tCollision_shape* s = car->body->shapes; s != nullptr && !inside; s = s->next) {
            inside = ShapeHolds(s, p);
        }
        if (!inside) {
            PDShowFatalErrorAndExit("Wheels outside all shapes");
        }
    }
}

// The points of a box or polyhedron shape; 0 for other kinds.
int ShapePoints(const tCollision_shape* shape, br_vector3* out, int room) {
    if (shape->type == kShape_box) {
        // The bits of k choose the side on x, y and z: k = 5 takes max x, min y and max z. This
        // branch does not look at room, so the caller must offer at least eight places.
        for (int k = 0; k < 8; k++) {
            out[k] =
                V3(k & 1 ? shape->box.max.v[0] : shape->box.min.v[0], k & 2 ? shape->box.max.v[1] : shape->box.min.v[1],
                   k & 4 ? shape->box.max.v[2] : shape->box.min.v[2]);
        }
        return 8;
    }
    if (shape->type != kShape_polyhedron) {
        return 0;
    }
    const tConvex_hull& hull = ((const tCollision_shape_polyhedron*)shape)->hull;
    // A hull with more points than room is cut short, and the count returned is that of the points
    // copied.
    int n = std::min(hull.point_count, room);
    std::copy(hull.points, hull.points + n, out);
    return n;
}

// Puts a list into the order CrushZoneCode scans it in: downwards for the low side (index 0),
// upwards for the high side (index 1).
void SortLists(float list[4], int count, bool descending) {
    std::sort(list, list + count, [&](float a, float b) { return descending ? a > b : a < b; });
}

// The crushability of the entry whose model vertex lies nearest the point.
float NearestCrushability(const tCar_spec* car, const br_vector3& p) {
    // A factor of 1 is the answer when no model with an entry offers a vertex.
    float best = FLT_MAX, factor = 1.0f;
    // A std::function, because the lambda has to call itself for the children. The offset sums up
    // translations only; a turned actor's rotation does not enter into it.
    std::function<void(br_actor*, br_vector3)> walk = [&](br_actor* actor, br_vector3 offset) {
        br_matrix34 m;
        BrTransformToMatrix34(&m, &actor->t);
        // The root's own translation is left out, so p is taken to be in the frame of the car's
        // model actor.
        if (actor != car->car_model_actor) {
            offset = Add(offset, V3(m.m[3][0], m.m[3][1], m.m[3][2]));
        }
        tCrush_entry* entry = EntryOf(actor);
        if (actor->model != nullptr && entry != nullptr) {
            br_vector3 local = Sub(p, offset);
            const br_bounds3& box = actor->model->bounds;
            float far = std::max(LengthSquared(Sub(local, box.min)), LengthSquared(Sub(local, box.max)));
            if (far - LengthSquared(Sub(box.max, box.min)) <= best) {
                for (int i = 0; i < actor->model->nvertices; i++) {
                    float d = LengthSquared(Sub(local, actor->model->vertices[i].p));
                    // The strict comparison leaves a tie with the vertex met first, and a parent
                    // is met before its children.
                    if (d < best) {
                        best = d;
                        factor = entry->crushability;
                    }
                }
            }
        }
        // Children are walked even below an actor that has no model or entry of its own.
        for (br_actor* child = actor->children; child != nullptr; child = child->next) {
            walk(child, offset);
        }
    };
    walk(car->car_model_actor, V3(0.0f, 0.0f, 0.0f));
    return factor;
}

// Builds the zone lists from the crush limits plus the box around the wheels, then gives the crush
// shapes' points their codes and factors. BuildCrushShapes must already have added the body's
// bounds to the limits and filled in the points' rest positions. The limits themselves are still
// unsorted here, so the copies are sorted on their own.
void BuildCrushZones(tCrush_data* data, const tCar_spec* car) {
    br_bounds3 wheels;
    // Starting from the first wheel gives a valid box without any sentinel values.
    wheels.min = wheels.max = WheelInWorld(car, 0);
    for (int w = 1; w < 4; w++) {
        br_vector3 p = WheelInWorld(car, w);
        for (int a = 0; a < 3; a++) {
            wheels.min.v[a] = std::min(wheels.min.v[a], p.v[a]);
            wheels.max.v[a] = std::max(wheels.max.v[a], p.v[a]);
        }
    }
    for (br_actor* wheel : car->wheel_actors) {
        tCar_detail_list* list = DetailList(wheel);
        if (wheel == nullptr || wheel->model == nullptr || list == nullptr) {
            continue;
        }
        br_vector3 at = OffsetFrom(wheel, car->car_model_actor);
        for (int a = 0; a < 3; a++) {
            float lo = wheel->model->bounds.min.v[a] + at.v[a], hi = wheel->model->bounds.max.v[a] + at.v[a];
            if (lo < wheels.min.v[a]) {
                wheels.min.v[a] = lo;
            } else if (hi > wheels.max.v[a]) {
                wheels.max.v[a] = hi;
            }
        }
    }
    for (int a = 0; a < 3; a++) {
        for (int side = 0; side < 2; side++) {
            int n = data->limit_count[a][side];
            std::copy(data->limits[a][side], data->limits[a][side] + n, data->zones[a][side]);
            // The sides are crossed on purpose: the low list gets the wheel box's upper edge and
            // the high list its lower edge. With no further limits, a point between the two edges
            // on all three axes then stops no scan and comes out rigid. For edges -0.5 and 0.5 and
            // body limits -1 and 1, the lists are {0.5, -1} and {-0.5, 1}: 0.2 stays rigid, 0.6
            // does not. The extra entry needs a free place, so a limit list may hold at most
            // three.
            data->zones[a][side][n] = side == 0 ? wheels.max.v[a] : wheels.min.v[a];
            data->zone_count[a][side] = n + 1;
            SortLists(data->zones[a][side], n + 1, side == 0);
        }
    }
    for (int s = 0; s < data->crush_shape_count; s++) {
        tCrush_shape* shape = &data->crush_shapes[s];
        for (int i = 0; i < shape->point_count; i++) {
            tCrush_shape_point* point = &shape->points[i];
            int rigid;
            point->zone_code = CrushZoneCode(&point->rest_position, data->zones, data->zone_count, &rigid);
            // Rigid points get a factor of 0; the others take the crushability of the part whose
            // vertex is nearest.
            point->crush_factor = rigid ? 0.0f : NearestCrushability(car, point->rest_position);
        }
    }
}

// Replaces the body's shapes with dentable polyhedra and sets up the rest of the car's crush
// state. It is meant to run once per car, as it appends to the limit lists and a second run would
// add the body's edges again.
void BuildCrushShapes(tCrush_data* data, tCar_spec* car) {
    tCollision_object* body = car->body;
    for (int a = 0; a < 3; a++) {
        // The limits take the bounds of the body as loaded, before its shapes are swapped and the
        // bounds worked out anew below.
        data->limits[a][0][data->limit_count[a][0]++] = body->bounds.min.v[a] - kBox_margin;
        data->limits[a][1][data->limit_count[a][1]++] = body->bounds.max.v[a] + kBox_margin;
    }
    int count = 0;
    bool all_dentable = true;
    // A first pass counts the shapes and looks at their kinds, because one unsuitable shape rules
    // out the swap for the whole body.
    for (tCollision_shape* s = body->shapes; s != nullptr; s = s->next) {
        count++;
        all_dentable = all_dentable && (s->type == kShape_box || s->type == kShape_polyhedron);
    }
    // A body with a sphere or wire frame among its shapes keeps its shapes
    // rigid; its models still dent.
    if (all_dentable && count > 0) {
        data->crush_shapes = static_cast<tCrush_shape*>(MemAllocate(sizeof(tCrush_shape) * count, kMem_crush_data));
        std::memset(data->crush_shapes, 0, sizeof(tCrush_shape) * count);
        data->crush_shape_count = count;
        // Keeps the head of the loaded shape list. The shapes' own next links are not touched
        // below, so the old list stays whole behind this pointer.
        tCollision_shape** link = &data->saved_body_shapes;
        *link = body->shapes;
        tCollision_shape* chain = nullptr;
        // Adding through the tail link keeps the new list in the order of the old one, so
        // crush_shapes[k] matches the k-th shape of both.
        tCollision_shape** tail = &chain;
        int k = 0;
        for (tCollision_shape* s = body->shapes; s != nullptr; s = s->next, k++) {
            tCrush_shape* shape = &data->crush_shapes[k];
            br_vector3 points[256];
            // At most 248 points are taken, so that the eight spare places added next bring the
            // capacity to no more than 256. A box has 8 points and gets a capacity of 16.
            int n = ShapePoints(s, points, 248);
            shape->point_count = n;
            shape->capacity = n + 8;
            shape->points = static_cast<tCrush_shape_point*>(
                MemAllocate(sizeof(tCrush_shape_point) * shape->capacity, kMem_crush_data));
            std::memset(shape->points, 0, sizeof(tCrush_shape_point) * shape->capacity);
            for (int i = 0; i < n; i++) {
                tCrush_shape_point* p = &shape->points[i];
                // An undented point has the same place in all four records.
                p->rest_position = p->committed_position = p->current_position = p->unbent_position = points[i];
            }
            // Two polyhedra with the same points are made for each shape. The working one joins
            // the body's list below; the spare stays outside it.
            shape->working_shape = PRAXNewPolyhedronShape(shape->capacity, kMem_crush_data);
            shape->spare_shape = PRAXNewPolyhedronShape(shape->capacity, kMem_crush_data);
            for (tCollision_shape* poly : {shape->working_shape, shape->spare_shape}) {
                tConvex_hull* hull = &((tCollision_shape_polyhedron*)poly)->hull;
                hull->point_count = n;
                std::copy(points, points + n, hull->points);
                PRAXPrepareShape(poly);
            }
            *tail = shape->working_shape;
            tail = &shape->working_shape->next;
        }
        // The body's bounds are worked out again once the new list is in place, since they now
        // have to come from the new shapes.
        body->shapes = chain;
        PRAXCalcObjectBounds(body);
    }
    data->crush_shapes_changed = 0;
    if (gNet_mode != 0) {
        InitCarNetCrushState(data);
    }
    // Has to follow the loop above: the zones are assigned to points that exist only once the
    // crush shapes are filled. With no crush shapes, the zone lists are still built.
    BuildCrushZones(data, car);
    for (int w = 0; w < 4; w++) {
        tCollision_shape* probe = PRAXNewWireFrameShape(2, 1, kMem_crush_data);
        auto* wire = (tCollision_shape_wire_frame*)probe;
        wire->points[0] = WheelInWorld(car, w);
        // The probe is one upright edge from the wheel's position to height 0 of the body's frame:
        // a wheel at (0.5, -0.2, 1) gives an end at (0.5, 0, 1).
        wire->points[1] = wire->points[0];
        wire->points[1].v[1] = 0.0f;
        wire->edges[0].v[0] = 0;
        wire->edges[0].v[1] = 1;
        PRAXPrepareShape(probe);
        data->wheel_probes[w] = probe;
    }
    data->split_half_actor->user = car;
    uint16_t hash = 0;
    for (const char* c = car->name; *c != 0; c++) {
        // Doubles the sum and adds the next letter in lower case, wrapping at 16 bits. "ab" gives
        // 97, then 98 + 194 = 292, and "AB" gives the same.
        hash = (uint16_t)(std::tolower((signed char)*c) + 2 * hash);
    }
    data->name_hash = hash;
    data->saved_centre_of_mass = body->centre_of_mass;
}

// Reports a vertex index from the car's data that the model does not have, naming the file and the
// part. It must come before the index is used to read a vertex, and the model must not be null.
void CheckVertex(const tCrush_data* data, const tCrush_entry* entry, const br_model* model, int index,
                 const char* what) {
    if (index < 0 || index >= model->nvertices) {
        CrushDataFault(data->file_name, entry->identifier, what);
    }
}

// The first vertex of smallest squared distance to the point; 0 for a
// model without vertices.
int NearestModelVertex(const br_vector3& p, const br_model* model) {
    int best = 0;
    float best_distance = FLT_MAX;
    for (int i = 0; model != nullptr && i < model->nvertices; i++) {
        float d = LengthSquared(Sub(p, model->vertices[i].p));
        if (d < best_distance) {
            best_distance = d;
            best = i;
        }
    }
    return best;
}

// The parent's detailed model, or null.
br_model* ParentModel(const br_actor* actor) {
    tCar_detail_list* parent = DetailList(actor->parent);
    return parent != nullptr ? parent->models[0] : nullptr;
}

// A point of the actor's frame in its parent's frame.
br_vector3 InParentFrame(const br_actor* actor, const br_vector3& p) {
    br_matrix34 m;
    BrTransformToMatrix34(&m, &actor->t);
    br_vector3 out;
    BrMatrix34ApplyP(&out, &p, &m);
    return out;
}

// Numbers the corners as ShapePoints does: k = 6 is min x, max y, max z. The detachable bit stores
// this number.
br_vector3 BoxCorner(const br_bounds3& box, int k) {
    return V3(k & 1 ? box.max.v[0] : box.min.v[0], k & 2 ? box.max.v[1] : box.min.v[1],
              k & 4 ? box.max.v[2] : box.min.v[2]);
}

// Picks the box corner and vertex a part hangs by, and the side of the car it belongs to. For
// detach type 3 the data names the joint vertex and the corner nearest to it is taken. For other
// types it goes the other way: the corner nearest to a side plane of the car's box comes first,
// and the vertex follows from it.
void ChooseDetachCorner(tDetachable_bit* bit, const br_model* model, const br_vector3& offset,
                        const br_bounds3& car_box) {
    const br_bounds3& box = model->bounds;
    float best = FLT_MAX;
    for (int k = 0; k < 8; k++) {
        br_vector3 corner = BoxCorner(box, k);
        float d;
        if (bit->detach_type == 3) {
            d = LengthSquared(Sub(corner, model->vertices[bit->joint_vertex].p));
        } else {
            br_vector3 placed = Add(corner, offset);
            d = FLT_MAX;
            for (int a = 0; a < 3; a++) {
                // Measures to the six planes of the car's box, not to its surface. With sides at x
                // = -1 and 1, a corner at x = 0.9 is 0.1 away, however far it lies from the other
                // planes.
                d = std::min({d, std::fabs(placed.v[a] - car_box.min.v[a]), std::fabs(placed.v[a] - car_box.max.v[a])});
            }
        }
        if (d < best) {
            best = d;
            bit->corner = (uint8_t)k;
        }
    }
    if (bit->detach_type != 3) {
        // Joint vertices belong to the part's own model, so the corner is looked up again without
        // the offset.
        bit->joint_vertex = (uint16_t)NearestModelVertex(BoxCorner(box, bit->corner), model);
    }
    br_vector3 centre = Add(Scale(Add(box.min, box.max), 0.5f), offset);
    best = FLT_MAX;
    for (int face = 0; face < 6; face++) {
        if (face == 2) {
            continue;  // the bottom
        }
        // Faces are numbered as twice the axis, plus 1 for the max side, so face 5 is max z and
        // face 2, left out above, is min y.
        int a = face / 2;
        float d = std::fabs(centre.v[a] - (face & 1 ? car_box.max.v[a] : car_box.min.v[a]));
        if (d < best) {
            best = d;
            bit->face = (uint8_t)face;
        }
    }
}

// Notes which vertices of the parent's detailed model lie nearest to the two extreme corners of a
// detachable part. The actor must be showing its own detailed model by now, as its bounds are read
// from there. Parts that cannot detach or have no parent model are passed over.
void FindParentCrushVertices(br_actor* actor) {
    tCrush_entry* entry = EntryOf(actor);
    br_model* parent = ParentModel(actor);
    if (entry == nullptr || entry->detachable_bit == nullptr || actor->model == nullptr || parent == nullptr) {
        return;
    }
    entry->detachable_bit->parent_vertex_min =
        (uint16_t)NearestModelVertex(InParentFrame(actor, actor->model->bounds.min), parent);
    entry->detachable_bit->parent_vertex_diz =
        (uint16_t)NearestModelVertex(InParentFrame(actor, actor->model->bounds.max), parent);
}

void PrepareCrushBit(tCrush_data* data, tCar_spec* car, br_actor* actor, float density) {
    tCrush_entry* entry = EntryOf(actor);
    if (actor->model == nullptr || entry == nullptr) {
        return;
    }
    const br_bounds3& box = actor->model->bounds;
    br_vector3 size = Sub(box.max, box.min);
    // The mass comes from the part's box, not its true volume: 0.5 by 0.2 by 0.4 at a density of
    // 100 gives 4. The floor keeps a flat panel, whose box has no volume, from ending up without
    // mass.
    entry->bit_mass = std::max(0.01f, size.v[0] * size.v[1] * size.v[2] * density);
    PrepareCarSmashables(car->car_master_actor, entry);
    if (tFlapping_bit* flap = entry->flapping_bit) {
        // The three indices are checked before the code below uses them to read vertices.
        CheckVertex(data, entry, actor->model, flap->vertex_a, "A hinge vertex beyond its model");
        CheckVertex(data, entry, actor->model, flap->vertex_b, "A hinge vertex beyond its model");
        CheckVertex(data, entry, actor->model, flap->vertex_c, "A hinge vertex beyond its model");
        br_model* parent = ParentModel(actor);
        if (parent == nullptr) {
            PDShowFatalErrorAndExit("I can't cope flapping bit doesn't have a valid parent");
        }
        const br_vertex* v = actor->model->vertices;
        // Flag 2 keeps the hinge vertices in the order the data gives them.
        if ((flap->flags & 2) == 0) {
            // The hinge turns so that the panel opens away from the body.
            br_vector3 n =
                Cross(Sub(v[flap->vertex_c].p, v[flap->vertex_a].p), Sub(v[flap->vertex_b].p, v[flap->vertex_a].p));
            br_vector3 out = Sub(Scale(Add(box.min, box.max), 0.5f), car->body->centre_of_mass);
            // Swapping a and b turns the triangle's normal round. MarkHingeSideVertices takes its
            // cross product the other way about, so after this step its normal does not point
            // against out. The swap has to come before the parent's vertices are looked up, since
            // those are stored by hinge vertex.
            if (Dot(out, n) > 0.0f) {
                std::swap(flap->vertex_a, flap->vertex_b);
            }
        }
        flap->parent_vertex_a = (uint16_t)NearestModelVertex(InParentFrame(actor, v[flap->vertex_a].p), parent);
        flap->parent_vertex_c = (uint16_t)NearestModelVertex(InParentFrame(actor, v[flap->vertex_c].p), parent);
        flap->half_length = Length(Sub(v[flap->vertex_c].p, v[flap->vertex_b].p)) * 0.5f;
        // The gap between the hinge point and the parent's nearest vertex, in the parent's frame.
        // Adding it to that vertex gives the hinge point back.
        flap->parent_offset[0] =
            Sub(InParentFrame(actor, v[flap->vertex_a].p), parent->vertices[flap->parent_vertex_a].p);
        flap->parent_offset[1] =
            Sub(InParentFrame(actor, v[flap->vertex_c].p), parent->vertices[flap->parent_vertex_c].p);
    }
    if (tDetachable_bit* bit = entry->detachable_bit) {
        bit->car = car;
        // For the other types ChooseDetachCorner finds the joint vertex itself, so there is no
        // index from the data to check.
        if (bit->detach_type == 3) {
            CheckVertex(data, entry, actor->model, bit->joint_vertex, "A joint vertex beyond its model");
        }
        for (int i = 0; i < bit->sample_count; i++) {
            CheckVertex(data, entry, actor->model, bit->samples[i], "A sample vertex beyond its model");
        }
        ChooseDetachCorner(bit, actor->model, OffsetFrom(actor, car->car_model_actor), car->body->bounds);
    }
}

// Marks the vertices that swing with a flapping bit: off the hinge line,
// on the panel's side of the hinge plane.
void MarkHingeSideVertices(const tFlapping_bit* flap, const br_model* model, tCrush_vertex* records) {
    const br_vector3& a = model->vertices[flap->vertex_a].p;
    const br_vector3& b = model->vertices[flap->vertex_b].p;
    const br_vector3& c = model->vertices[flap->vertex_c].p;
    br_vector3 n = Cross(Sub(b, a), Sub(c, a));
    float length = Length(n);
    // Three hinge vertices in one line span no plane; the x axis stands in for the normal then,
    // which avoids a division by zero.
    n = length > kTiny_length ? Scale(n, 1.0f / length) : V3(1.0f, 0.0f, 0.0f);
    for (int i = 0; i < model->nvertices; i++) {
        const br_vector3& p = model->vertices[i].p;
        // The first bound is a squared distance, about 0.0145 unsquared: a vertex 0.01 from the
        // hinge stays put, one 0.02 away may swing. The second lets vertices lie slightly behind
        // the plane. The distance is to the segment from a to b, so beyond its ends it is measured
        // from the end point.
        bool swings = PointSegmentDistanceSquared(&p, &a, &b) > 0.00021003991f && Dot(Sub(p, a), n) > -0.0014492754f;
        records[i].flags = (uint8_t)(swings ? records[i].flags | 2 : records[i].flags & ~2);
    }
}

// Writes the rest position and zone code of the vertices of a part's models at the car's detail
// levels. The limit lists must be sorted and the hinge vertices settled by now. An actor without a
// crush entry gets no records, and repairs later pass over models without records.
void PackCrushVertices(tCrush_data* data, tCar_spec* car, br_actor* actor) {
    tCar_detail_list* list = DetailList(actor);
    if (list == nullptr || list->crush_entry == nullptr) {
        return;
    }
    for (int level = 0; level < car->detail_level_count && level < kDetail_list_slots - 1; level++) {
        br_model* model = list->models[level];
        if (model == nullptr || model->nvertices == 0) {
            continue;
        }
        // The dents work in fixed buffers of this many vertices.
        if (model->nvertices > kMax_crush_vertices) {
            char text[256];
            std::snprintf(text, sizeof(text), "Model '%s' of car '%s' has more than %d vertices to crush",
                          model->identifier != nullptr ? model->identifier : "?", car->name, (int)kMax_crush_vertices);
            PDShowFatalErrorAndExit(text);
        }
        tCrush_model_data* block = ModelData(model);
        if (block == nullptr) {
            block = static_cast<tCrush_model_data*>(MemAllocate(sizeof(tCrush_model_data), kMem_crush_data));
            std::memset(block, 0, sizeof(*block));
            model->user = block;
        }
        // A model that already has its records keeps the array, and its contents are written
        // afresh below.
        if (block->vertices == nullptr) {
            block->vertices =
                static_cast<tCrush_vertex*>(MemAllocate(sizeof(tCrush_vertex) * model->nvertices, kMem_crush_data));
        }
        for (int i = 0; i < model->nvertices; i++) {
            tCrush_vertex* v = &block->vertices[i];
            std::memset(v, 0, sizeof(*v));
            // Repairs take the rest position from this record, because the model's own vertices
            // move as the car dents.
            PackVectorInRange(v->rest, &model->vertices[i].p, -kPack_range, kPack_range);
            int rigid;
            // Model vertices are coded against the bare limits, without the wheel edges the shape
            // points' zones have, and the rigid result is not used.
            v->zone_code = CrushZoneCode(&model->vertices[i].p, data->limits, data->limit_count, &rigid);
        }
        // The hinge's vertex indices were checked against the detailed model and mean nothing in
        // the coarser ones.
        if (level == 0 && list->crush_entry->flapping_bit != nullptr) {
            MarkHingeSideVertices(list->crush_entry->flapping_bit, model, block->vertices);
        }
    }
}

// Gives a plain entry to parts that have a detail list but neither an entry nor a groove. Later
// steps pass over actors without an entry, so this has to run before them. The cleared memory
// leaves such a part with no flapping or detachable bit.
void AddDefaultCrushEntries(tCar_spec* car) {
    ForEachActor(car->car_model_actor, [&](br_actor* actor) {
        tCar_detail_list* list = DetailList(actor);
        if (list == nullptr || list->crush_entry != nullptr || list->groove != nullptr) {
            return;
        }
        auto* entry = static_cast<tCrush_entry*>(MemAllocate(sizeof(tCrush_entry), kMem_crush_data));
        std::memset(entry, 0, sizeof(*entry));
        // The identifier is cut to 15 characters and its closing zero.
        std::snprintf(entry->identifier, 16, "%s", actor->identifier != nullptr ? actor->identifier : "");
        entry->crush_id = kDefault_crush_id;
        entry->crushability = 1.0f;
        list->crush_entry = entry;
    });
}

}  // namespace

void PrepareCarCrush(tCar_spec* car) {
    // The wheel check comes before the early return, so it covers cars with a body but no crush
    // data too.
    CheckWheels(car);
    tCrush_data* data = car->crush_data;
    if (data == nullptr || car->body == nullptr) {
        return;
    }
    AddDefaultCrushEntries(car);
    // The zones, crush factors and part masses are taken from the detailed
    // models, which the actors show from here on.
    SetCarDetailLevel(car, 0);
    data->split_half_model_actor->t = car->car_model_actor->t;
    ForEachActor(car->car_model_actor, FindParentCrushVertices);
    BuildCrushShapes(data, car);
    // The body's second box gives the density of its parts.
    const br_bounds3& box = car->body->rest_bounds;
    float volume = (box.max.v[0] - box.min.v[0]) * (box.max.v[1] - box.min.v[1]) * (box.max.v[2] - box.min.v[2]);
    // Written as a negation so that a volume that is not a number is caught along with zero and
    // negative ones.
    if (!(volume > 0.0f)) {
        CrushDataFault(data->file_name, nullptr, "The car body's box has no volume");
    }
    // A body of mass 1000 in a box of 2 by 1 by 4 gives 125, so a part with a box of 0.08 weighs
    // 10.
    float density = car->body->mass / volume;
    ForEachActor(car->car_model_actor, [&](br_actor* actor) { PrepareCrushBit(data, car, actor, density); });
    // BuildCrushShapes appended the body's edges at the end of these lists, and PackCrushVertices
    // needs them in scanning order.
    for (int a = 0; a < 3; a++) {
        SortLists(data->limits[a][0], data->limit_count[a][0], true);
        SortLists(data->limits[a][1], data->limit_count[a][1], false);
    }
    ForEachActor(car->car_model_actor, [&](br_actor* actor) { PackCrushVertices(data, car, actor); });
    AllocateBendStore(car);
    // Marks the car as having nothing to repair; the repair functions return early while this is
    // set.
    car->crush_clean = 1;
}
