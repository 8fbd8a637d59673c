// World face records: their collection from the kit's actor tree into a
// query box, and segment casts against face records and actor trees.
#include <cfloat>
#include <cmath>

#include "physics/collision.h"
#include "physics/collision_internal.h"

using namespace collision;

// While nonzero, the casts pass through faces whose material identifier starts with a character of
// kSkipped_marks. The box collection doesn't read it, so such faces are still collected.
int32_t gMarked_material_skip = 1;
// Zero stops model actors from adding faces, but the walk still goes down to their children.
int32_t gCollect_model_faces = 1;
// Set by WriteFace to the latest record whose material identifier starts with "!". It points into
// the caller's output array and nothing here resets it, so it can stem from an earlier collection.
tCollision_face* gLast_water_face = nullptr;

namespace {

constexpr br_scalar kParallel = 2.3841858e-7f;
// Bound for the overflow checks before a division: with |den| below 1, |num| > |den| * kHuge means
// the quotient wouldn't fit, while the product itself can't overflow.
constexpr br_scalar kHuge = 3.4028235e38f;
constexpr const char* kSkipped_marks = "!>?";
// Six planes add at most one corner each to a triangle, so 3 + 6 = 9 corners fit.
enum { kClip_room = 16 };

// The nearest hit of the actor-tree cast so far.
struct tPick_state {
    // Fraction along the cast vector; 100 stands for no hit yet.
    br_scalar t;
    br_model* model;
    int group;
    int face;
    br_actor* actor;
};
// Shared by one whole cast: LineActorIntersect resets it, PickActorTreeFaces reads t as its far
// limit and KeepNearestPick updates it. Two casts must therefore not overlap.
tPick_state gPick;

bool TwoSided(const br_material* material) { return (material->flags & kMaterial_two_sided_either) != 0; }

// Keeps the corners on the kept side of one box plane (corners on the plane
// count as kept); returns the corners left.
int ClipAgainst(const br_vector3* in, int count, br_vector3* out, int axis, br_scalar plane, bool keep_above) {
    int written = 0;
    // Starting from the last corner closes the polygon, so count must be at least 1. The in and
    // out arrays must differ, as out is filled while in is still read.
    const br_vector3* previous = &in[count - 1];
    bool previous_in = keep_above ? previous->v[axis] >= plane : previous->v[axis] <= plane;
    for (int i = 0; i < count; i++) {
        const br_vector3* current = &in[i];
        bool current_in = keep_above ? current->v[axis] >= plane : current->v[axis] <= plane;
        if (current_in != previous_in && written < kClip_room) {
            // The two corners lie on different sides, so the divisor can't be zero. With plane 2,
            // previous 0 and current 8, f is 2 / 8 = 0.25.
            br_scalar f = (plane - previous->v[axis]) / (current->v[axis] - previous->v[axis]);
            br_vector3 crossing = AddScaled(*previous, Sub(*current, *previous), f);
            // Puts the corner exactly on the plane, free of the rounding in the interpolation.
            crossing.v[axis] = plane;
            out[written++] = crossing;
        }
        if (current_in && written < kClip_room) {
            out[written++] = *current;
        }
        previous = current;
        previous_in = current_in;
    }
    return written;
}

// The query's world box, for the cheapest test of the face collection
// (it turns away most faces): whether three corners all lie beyond one of
// its planes.
struct tWorld_box_test {
    typedef float F4 __attribute__((vector_size(16)));
    F4 lo, hi;
    explicit tWorld_box_test(const br_bounds3& box)
        : lo{box.min.v[0], box.min.v[1], box.min.v[2], 0.0f}, hi{box.max.v[0], box.max.v[1], box.max.v[2], 0.0f} {}
    static F4 Load(const br_vector3& p) { return F4{p.v[0], p.v[1], p.v[2], 0.0f}; }
    // Each comparison gives a mask per axis, and the masks are joined so that all three corners
    // must be beyond the same plane. The comparisons are strict, so a corner on the plane is not
    // outside. A false result doesn't prove an overlap; FaceMeetsQuery decides that.
    bool Outside(const br_vector3& a, const br_vector3& b, const br_vector3& c) const {
        const F4 pa = Load(a), pb = Load(b), pc = Load(c);
        const auto out = ((pa < lo) & (pb < lo) & (pc < lo)) | ((pa > hi) & (pb > hi) & (pc > hi));
        return (out[0] | out[1] | out[2]) != 0;
    }
};

// The plane and clip tests of the face collection (of a face not wholly
// outside the world box).
bool FaceMeetsQuery(const tFace_query* query, const br_vector3 corners[3], const br_vector3& normal) {
    // Distance from the box centre to the face's plane against the box's bounding sphere. It needs
    // a unit normal and a centre in the same frame as the corners.
    if (std::fabs(Dot(normal, Sub(corners[0], query->centre))) > query->radius) {
        return false;
    }
    br_vector3 a[kClip_room], b[kClip_room];
    // The matrix leads from the box's frame to the faces' frame. Corners go the other way, so the
    // translation comes off before the rotation is undone; in the box's frame the six planes are
    // axis-aligned.
    const br_vector3 translation = Row(*query->matrix, 3);
    for (int k = 0; k < 3; k++) {
        a[k] = VectorToFrame(Sub(corners[k], translation), *query->matrix);
    }
    int count = 3;
    for (int axis = 0; axis < 3; axis++) {
        // The polygon goes from a to b and back for each axis, so the next axis finds it in a
        // again. Touching is enough to pass: one corner on the plane with two beyond it gives
        // crossing, corner, crossing, which are three corners at one point.
        count = ClipAgainst(a, count, b, axis, query->box.min.v[axis], true);
        if (count < 3) {
            return false;
        }
        count = ClipAgainst(b, count, a, axis, query->box.max.v[axis], false);
        if (count < 3) {
            return false;
        }
    }
    return true;
}

// Writes one face record; corners and normal carried through matrix when given.
void WriteFace(tCollision_face* out, br_actor* actor, br_material* material, const br_vector3 corners[3],
               br_vector2* const maps[3], const br_vector3& normal, br_scalar d, const br_matrix34* matrix) {
    out->material = material;
    if (matrix != nullptr) {
        for (int k = 0; k < 3; k++) {
            out->vertices[k] = PointFromFrame(corners[k], *matrix);
        }
        out->normal = VectorFromFrame(normal, *matrix);
        // The plane offset depends on the translation, so the model's d can't be carried over and
        // is taken from a moved corner.
        out->d = Dot(out->normal, out->vertices[0]);
    } else {
        for (int k = 0; k < 3; k++) {
            out->vertices[k] = corners[k];
        }
        out->normal = normal;
        out->d = d;
    }
    for (int k = 0; k < 3; k++) {
        // These pointers lead into the model's own vertices, so a record is usable only as long as
        // the model's data stays in place.
        out->maps[k] = maps[k];
    }
    out->actor = actor;
    if (MaterialNameMarked(material, "!")) {
        gLast_water_face = out;
    }
}

// The material rules of the face casts, and a segment parallel to the face.
bool SegmentSkipsFace(const tCollision_face* face, br_scalar den) {
    if (face->material != nullptr) {
        // A positive den means the vector runs along the normal and reaches the face from behind,
        // which counts only for two-sided materials. A face without a material is hit from both
        // sides.
        if (den > 0.0f && !TwoSided(face->material)) {
            return true;
        }
        if (gMarked_material_skip && MaterialNameMarked(face->material, kSkipped_marks)) {
            return true;
        }
    }
    return std::fabs(den) < kParallel;
}

br_matrix34 ActorMatrix(const br_actor* actor) {
    br_matrix34 m;
    BrTransformToMatrix34(&m, &actor->t);
    return m;
}

}  // namespace

namespace collision {

// Drops the axis where the normal is largest, so the projected triangle keeps as much area as it
// can, and solves p - c0 = beta * (c2 - c0) + gamma * (c1 - c0) on the other two. With c0 (0,0,0),
// c1 (4,0,0), c2 (0,0,4), normal (0,1,0) and p (1,0,1), d1 is 16 and n1 is 4, so beta is 0.25;
// gamma is -4 / -16 = 0.25, and the sum 0.5 is inside.
bool PointInFace(const br_vector3& normal, const br_vector3 c[3], const br_vector3& p, br_scalar bound, br_scalar low,
                 br_scalar high) {
    br_scalar ax = std::fabs(normal.v[0]);
    br_scalar ay = std::fabs(normal.v[1]);
    br_scalar az = std::fabs(normal.v[2]);
    int k = ay > ax ? 1 : 0;
    if (az > (k == 1 ? ay : ax)) {
        k = 2;
    }
    int i = k == 0 ? 1 : 0;
    int j = k == 2 ? 1 : 2;
    br_scalar d1 =
        (c[2].v[j] - c[0].v[j]) * (c[1].v[i] - c[0].v[i]) - (c[1].v[j] - c[0].v[j]) * (c[2].v[i] - c[0].v[i]);
    br_scalar n1 = (p.v[j] - c[0].v[j]) * (c[1].v[i] - c[0].v[i]) - (c[1].v[j] - c[0].v[j]) * (p.v[i] - c[0].v[i]);
    // Bounds the quotient before dividing; the negated form also rejects NaN. The zero test is
    // needed because n1 and d1 both zero would pass the comparison.
    if (!(std::fabs(n1) <= bound * std::fabs(d1)) || d1 == 0.0f) {
        return false;
    }
    br_scalar beta = n1 / d1;
    if (beta < low) {
        return false;
    }
    // Swapping c1 and c2 only flips the sign of the determinant, so it isn't computed again.
    br_scalar d2 = -d1;
    br_scalar n2 = (p.v[j] - c[0].v[j]) * (c[2].v[i] - c[0].v[i]) - (c[2].v[j] - c[0].v[j]) * (p.v[i] - c[0].v[i]);
    if (!(std::fabs(n2) <= bound * std::fabs(d2))) {
        return false;
    }
    br_scalar gamma = n2 / d2;
    if (gamma < low) {
        return false;
    }
    return beta + gamma <= high;
}

}  // namespace collision

// Looks only at the identifier's first character and returns 1 if it is one of marks. A null
// material, a null identifier and an empty one count as unmarked.
int MaterialNameMarked(const br_material* material, const char* marks) {
    if (material == nullptr || material->identifier == nullptr || material->identifier[0] == '\0') {
        return 0;
    }
    for (const char* m = marks; *m != '\0'; m++) {
        if (material->identifier[0] == *m) {
            return 1;
        }
    }
    return 0;
}

// Sets process-wide state that holds for later casts until the other function is called.
void IgnoreMarkedMaterialFaces() { gMarked_material_skip = 1; }
void HeedMarkedMaterialFaces() { gMarked_material_skip = 0; }

// Starts both ends at the moved minimum corner, then adds each box edge's contribution per output
// axis: positive parts raise max, negative parts lower min. An edge of length 2 turned to (0, 0,
// -1) lowers min z by 2 and leaves max alone. This gives the box around all eight moved corners
// without moving them one by one.
void TransformBoundingBox(br_bounds3* out, const br_bounds3* box, const br_matrix34* matrix) {
    // Filled apart from the output, so out may be the same object as box.
    br_bounds3 result;
    result.min = PointFromFrame(box->min, *matrix);
    result.max = result.min;
    for (int j = 0; j < 3; j++) {
        br_scalar extent = box->max.v[j] - box->min.v[j];
        for (int c = 0; c < 3; c++) {
            br_scalar value = extent * matrix->m[j][c];
            if (value >= 0.0f) {
                result.max.v[c] += value;
            } else {
                result.min.v[c] += value;
            }
        }
    }
    *out = result;
}

void TransformFacesToBox(tFace_query* query) {
    br_vector3 centre = Scale(Add(query->box.min, query->box.max), 0.5f);
    query->centre = PointFromFrame(centre, *query->matrix);
    query->radius = std::sqrt(LengthSquared(Sub(query->box.max, query->box.min))) * 0.5f;
    TransformBoundingBox(&query->world_box, &query->box, query->matrix);
}

// Returns the room left, not the number written; callers subtract to get the count. The query must
// be in the model's frame, while matrix, if given, carries the written records out of it.
int CollectModelFacesInBox(br_actor* actor, const tFace_query* query, br_model* model, br_material* material,
                           tCollision_face* output, int room, const br_matrix34* matrix) {
    if (room < 1) {
        return 0;
    }
    br_vector3 corners[3];
    br_vector2* maps[3];
    const tWorld_box_test box(query->world_box);
    // Updateable models are read from their own face and vertex arrays; others, or those lacking
    // the arrays, from the prepared groups.
    if ((model->flags & BR_MODF_UPDATEABLE) != 0 && model->faces != nullptr && model->vertices != nullptr) {
        for (int f = 0; f < model->nfaces && room > 0; f++) {
            br_face* face = &model->faces[f];
            // A face with an index past the vertex array is dropped whole, before any vertex is
            // read.
            if (face->vertices[0] >= model->nvertices || face->vertices[1] >= model->nvertices ||
                face->vertices[2] >= model->nvertices) {
                continue;
            }
            if (box.Outside(model->vertices[face->vertices[0]].p, model->vertices[face->vertices[1]].p,
                            model->vertices[face->vertices[2]].p)) {
                continue;
            }
            for (int k = 0; k < 3; k++) {
                corners[k] = model->vertices[face->vertices[k]].p;
                maps[k] = &model->vertices[face->vertices[k]].map;
            }
            if (!FaceMeetsQuery(query, corners, face->n)) {
                continue;
            }
            br_material* face_material = face->material != nullptr ? face->material : material;
            WriteFace(output, actor, face_material, corners, maps, face->n, face->d, matrix);
            // Marks that face indexes model->faces rather than a prepared group.
            output->group = -1;
            output->face = (uint16_t)f;
            output->flags = face->flags;
            output++;
            room--;
        }
        return room;
    }
    br_prepared_model* prepared = model->prepared;
    if (prepared == nullptr) {
        return room;
    }
    for (br_uint32 g = 0; g < prepared->ngroups && room > 0; g++) {
        br_prep_group* group = &prepared->groups[g];
        for (br_uint32 f = 0; f < group->nfaces && room > 0; f++) {
            br_prep_face* face = &group->faces[f];
            if (box.Outside(group->vertices[face->vertices[0]].p, group->vertices[face->vertices[1]].p,
                            group->vertices[face->vertices[2]].p)) {
                continue;
            }
            for (int k = 0; k < 3; k++) {
                br_prep_vertex* vertex = &group->vertices[face->vertices[k]];
                corners[k] = vertex->p;
                maps[k] = &vertex->map;
            }
            if (!FaceMeetsQuery(query, corners, face->n)) {
                continue;
            }
            br_material* face_material = group->material != nullptr ? group->material : material;
            WriteFace(output, actor, face_material, corners, maps, face->n, face->d, matrix);
            output->group = (int16_t)g;
            output->face = (uint16_t)f;
            output->flags = 0;
            for (int k = 0; k < 3; k++) {
                // Bit k is set when edge k is zero: edges of 0, 5, 0 give flags 1 + 4 = 5.
                if (face->edges[k] == 0) {
                    output->flags |= 1u << k;
                }
            }
            output++;
            room--;
        }
    }
    return room;
}

// Walks the tree depth first and returns the room left. An actor without its own model or material
// takes the one passed down, and passes its own on to its children. BR_RSTYLE_NONE cuts off the
// actor with its whole subtree.
int CollectActorFacesInBox(const tFace_query* query, br_actor* actor, br_model* model, br_material* material,
                           tCollision_face* output, int room, const br_matrix34* matrix, tPhysics_callbacks* table) {
    if (actor->model != nullptr) {
        model = actor->model;
    }
    if (actor->material != nullptr) {
        material = actor->material;
    }
    if (actor->render_style == BR_RSTYLE_NONE) {
        return room;
    }
    tFace_query local;
    br_matrix34 local_matrix, accumulated;
    // Only an identifier starting with "&" makes the actor's transform count. Other actors share
    // their parent's frame, whatever their transform holds.
    if (actor->identifier != nullptr && actor->identifier[0] == '&') {
        if (model == nullptr) {
            return room;
        }
        br_matrix34 placement = ActorMatrix(actor);
        // A cheap rejection in the parent's frame before any matrix is inverted. It is left out
        // for actors with children, since the model's bounds don't speak for them.
        if (actor->children == nullptr) {
            if (actor->type != BR_ACTOR_MODEL) {
                return room;
            }
            br_bounds3 placed;
            TransformBoundingBox(&placed, &model->bounds, &placement);
            if (!BoxesOverlap(&placed, &query->world_box)) {
                return room;
            }
        }
        br_matrix34 inverse;
        BrMatrix34LPInverse(&inverse, &placement);
        // Moves the query into the actor's frame: box to parent, then parent to actor. The radius
        // is copied as it stands, which relies on the placement preserving lengths, as the LP
        // inverse does too.
        BrMatrix34Mul(&local_matrix, query->matrix, &inverse);
        local.matrix = &local_matrix;
        local.box = query->box;
        local.radius = query->radius;
        local.centre = PointFromFrame(query->centre, inverse);
        TransformBoundingBox(&local.world_box, &local.box, local.matrix);
        // The opposite direction, actor to parent to root, so that records end up in the frame of
        // the tree's root. A null matrix means the parent is already in that frame.
        if (matrix != nullptr) {
            BrMatrix34Mul(&accumulated, &placement, matrix);
        } else {
            accumulated = placement;
        }
        // A digit after the "&", as in "&3", adds a stricter check: the bounds are tested in the
        // actor's frame and again in the box's own frame, because a box enlarged by rotation can
        // overlap where the real one doesn't.
        if (actor->identifier[1] >= '0' && actor->identifier[1] <= '9') {
            if (!BoxesOverlap(&local.world_box, &model->bounds)) {
                return room;
            }
            br_matrix34 query_inverse, carry;
            // A zero determinant means the query matrix has no inverse, so the second test can't
            // be made and the actor is left out.
            if (BrMatrix34Inverse(&query_inverse, query->matrix) == 0.0f) {
                return room;
            }
            BrMatrix34Mul(&carry, &placement, &query_inverse);
            br_bounds3 in_box;
            TransformBoundingBox(&in_box, &model->bounds, &carry);
            if (!BoxesOverlap(&in_box, &query->box)) {
                return room;
            }
            // Asked only after both box tests have passed; a nonzero answer leaves out the actor
            // and its children.
            if (table != nullptr && table->actor_met != nullptr && table->actor_met(actor) != 0) {
                return room;
            }
        }
        // From here the actor's own faces and its children use the moved query. Both locals live
        // in this call, which outlasts the recursion below.
        query = &local;
        matrix = &accumulated;
    }
    if (actor->type == BR_ACTOR_MODEL) {
        if (model == nullptr) {
            return room;
        }
        if (gCollect_model_faces && BoxesOverlap(&query->world_box, &model->bounds)) {
            int left = CollectModelFacesInBox(actor, query, model, material, output, room, matrix);
            // Reported only when this model added at least one face and a matrix applies, so not
            // for faces already in the root's frame.
            if (left < room && matrix != nullptr && table != nullptr && table->faces_taken != nullptr) {
                table->faces_taken(actor);
            }
            output += room - left;
            room = left;
        }
    } else if (actor->type == BR_ACTOR_BOUNDS || actor->type == BR_ACTOR_BOUNDS_CORRECT) {
        // A bounds actor adds no faces but gates its subtree: without a box, or with one the query
        // misses, the children are not visited.
        const br_bounds3* bounds = (const br_bounds3*)actor->type_data;
        if (bounds == nullptr || !BoxesOverlap(&query->world_box, bounds)) {
            return room;
        }
    }
    for (br_actor* child = actor->children; child != nullptr; child = child->next) {
        int left = CollectActorFacesInBox(query, child, model, material, output, room, matrix, table);
        output += room - left;
        room = left;
    }
    return room;
}

// Leaves t at 100 for a miss; a hit has t from 0 to 1. The point can be written even when the face
// is then missed, so t must be checked first.
void LineFaceIntersect(const tCollision_face* face, const br_vector3* start, const br_vector3* vector,
                       br_vector3* normal, br_scalar* t, br_vector3* point) {
    *t = 100.0f;
    br_scalar den = Dot(face->normal, *vector);
    if (SegmentSkipsFace(face, den)) {
        return;
    }
    // Height of the start over the face's plane, measured along the normal.
    br_scalar num = Dot(Sub(*start, face->vertices[0]), face->normal);
    if (std::fabs(den) < 1.0f && std::fabs(num) > std::fabs(den) * kHuge) {
        return;
    }
    // The start must be on the side the vector comes from, and the end may fall short of the plane
    // by up to 0.003. With num 1.002 and den -1 the limit is 1.003, so it counts, and the fraction
    // 1.002 is cut to 1.
    if (den > 0.0f) {
        if (!(-num >= 0.0f && -num <= den + 0.003f)) {
            return;
        }
    } else if (!(num >= 0.0f && num <= 0.003f - den)) {
        return;
    }
    br_scalar fraction = -num / den;
    if (fraction > 1.0f) {
        fraction = 1.0f;
    }
    *point = AddScaled(*start, *vector, fraction);
    // The slightly widened limits keep a segment from slipping through the seam between
    // neighbouring faces. On a hit from behind the normal is flipped, so it faces the start.
    if (PointInFace(face->normal, face->vertices, *point, 1.0001f, -0.0001f, 1.0001f)) {
        *t = fraction;
        *normal = den > 0.0f ? Neg(face->normal) : face->normal;
    }
}

// Casts several segments with one shared vector. Each start gets its own t, with 100 for a miss,
// but there is a single normal, written only if some segment hits.
void RaysAgainstFace(int count, const tCollision_face* face, const br_vector3* starts, const br_vector3* vector,
                     br_vector3* normal, br_scalar* t) {
    for (int i = 0; i < count; i++) {
        t[i] = 100.0f;
    }
    br_scalar den = Dot(face->normal, *vector);
    if (SegmentSkipsFace(face, den)) {
        return;
    }
    // Checks every start before any hit is recorded: one quotient that would overflow leaves all
    // of them as misses.
    for (int i = 0; i < count; i++) {
        br_scalar num = Dot(Sub(starts[i], face->vertices[0]), face->normal);
        if (std::fabs(den) < 1.0f && std::fabs(num) > std::fabs(den) * kHuge) {
            return;
        }
    }
    for (int i = 0; i < count; i++) {
        br_scalar num = Dot(Sub(starts[i], face->vertices[0]), face->normal);
        bool qualifies;
        if (den > 0.0f) {
            // Unlike LineFaceIntersect, a start up to 0.001 past the plane still counts. With num
            // -0.0005 and den -1 the fraction becomes -0.0005, so t can be slightly negative.
            qualifies = -num >= -0.001f && -num <= den + 0.003f;
        } else {
            qualifies = num >= -0.001f && num <= 0.003f - den;
        }
        if (!qualifies) {
            continue;
        }
        br_scalar fraction = -num / den;
        if (fraction > 1.0f) {
            fraction = 1.0f;
        }
        br_vector3 hit = AddScaled(starts[i], *vector, fraction);
        if (PointInFace(face->normal, face->vertices, hit, 1.0001f, -0.0001f, 1.0001f)) {
            t[i] = fraction;
            *normal = den > 0.0f ? Neg(face->normal) : face->normal;
        }
    }
}

namespace {

tCollision_face* NearestHit(const br_vector3* start, const br_vector3* vector, br_vector3* normal, br_scalar* t,
                            br_vector3* point, tCollision_face* faces, int count, bool unmarked_only) {
    // Above any hit fraction, which ends at 1, and below the 100 of a miss, so misses never win.
    // If nothing is hit, t comes back as 2 and normal and point stay untouched.
    br_scalar best = 2.0f;
    tCollision_face* best_face = nullptr;
    for (int i = 0; i < count; i++) {
        if (unmarked_only && (faces[i].flags & kFace_skip_mark) != 0) {
            continue;
        }
        // Local results, because LineFaceIntersect may write a point for a face it misses.
        br_vector3 n, p;
        br_scalar fraction;
        LineFaceIntersect(&faces[i], start, vector, &n, &fraction, &p);
        // Strict, so of two equally near faces the earlier one in the array stays.
        if (fraction < best) {
            best = fraction;
            best_face = &faces[i];
            *normal = n;
            *point = p;
        }
    }
    *t = best;
    return best < 2.0f ? best_face : nullptr;
}

}  // namespace

tCollision_face* NearestLineFaceHit(const br_vector3* start, const br_vector3* vector, br_vector3* normal, br_scalar* t,
                                    br_vector3* point, tCollision_face* faces, int count) {
    return NearestHit(start, vector, normal, t, point, faces, count, false);
}

tCollision_face* NearestLineFaceHitUnmarked(const br_vector3* start, const br_vector3* vector, br_vector3* normal,
                                            br_scalar* t, br_vector3* point, tCollision_face* faces, int count) {
    return NearestHit(start, vector, normal, t, point, faces, count, true);
}

// Casts one unit straight down. If that finds nothing, it tries again from raise higher with the
// same length: from y 0 with raise 0.5 the casts cover 0 to -1, then 0.5 to -0.5. A raise of 0
// means no second try, and out_point is left alone when null is returned.
tCollision_face* FindNearestFaceWithRetry(const br_vector3* point, tCollision_face* faces, int count, br_scalar raise,
                                          br_vector3* out_point) {
    const br_vector3 down = V3(0.0f, -1.0f, 0.0f);
    br_vector3 normal;
    br_scalar t;
    tCollision_face* face = NearestLineFaceHitUnmarked(point, &down, &normal, &t, out_point, faces, count);
    if (face == nullptr && raise != 0.0f) {
        br_vector3 raised = *point;
        raised.v[1] += raise;
        face = NearestLineFaceHitUnmarked(&raised, &down, &normal, &t, out_point, faces, count);
    }
    return face;
}

// Narrows the range near to far by the box's two planes on each axis and returns 1 if some of it
// remains; a single shared point is enough. The outputs may be null and are written only on a hit.
int SegmentBoxSlabTest(const br_bounds3* box, const br_vector3* start, const br_vector3* vector, br_scalar near,
                       br_scalar far, br_scalar* out_near, br_scalar* out_far) {
    for (int axis = 0; axis < 3; axis++) {
        br_scalar component = vector->v[axis];
        br_scalar s = start->v[axis];
        // No crossing can be computed along this axis, so the start must already lie between the
        // two planes.
        if (component >= -kParallel && component <= kParallel) {
            if (!(box->min.v[axis] <= s && s <= box->max.v[axis])) {
                return 0;
            }
            continue;
        }
        // The sign in r turns (s - plane) into the distance to the plane. For planes 2 and 4, s 0
        // and component 8, r is -0.125, entry 0.25 and exit 0.5.
        br_scalar r = -1.0f / component;
        br_scalar a = (s - box->max.v[axis]) * r;
        br_scalar b = (s - box->min.v[axis]) * r;
        br_scalar entry = component < 0.0f ? a : b;
        br_scalar exit = component < 0.0f ? b : a;
        if (entry > near) {
            near = entry < kHuge ? entry : kHuge;
        }
        if (exit < far) {
            far = exit > -kHuge ? exit : -kHuge;
        }
    }
    if (near > far) {
        return 0;
    }
    if (out_near != nullptr) {
        *out_near = near;
    }
    if (out_far != nullptr) {
        *out_far = far;
    }
    return 1;
}

// Follows the same inheritance, visibility and "&" rules as CollectActorFacesInBox. A nonzero
// callback result stops the whole walk and is returned.
int PickActorTreeFaces(br_actor* actor, const br_vector3* start, const br_vector3* vector, br_model* model,
                       br_material* material, tPick_model_callback callback) {
    if (actor->model != nullptr) {
        model = actor->model;
    }
    if (actor->material != nullptr) {
        material = actor->material;
    }
    if (actor->render_style == BR_RSTYLE_NONE) {
        return 0;
    }
    br_vector3 local_start, local_vector;
    if (actor->identifier != nullptr && actor->identifier[0] == '&') {
        br_matrix34 placement = ActorMatrix(actor);
        br_matrix34 inverse;
        if (BrMatrix34Inverse(&inverse, &placement) == 0.0f) {
            return 0;
        }
        // Start and vector move together, so a fraction along the vector means the same in every
        // frame and gPick.t can be compared between actors.
        local_start = PointFromFrame(*start, inverse);
        local_vector = VectorFromFrame(*vector, inverse);
        start = &local_start;
        vector = &local_vector;
    }
    if (actor->type == BR_ACTOR_MODEL && model != nullptr) {
        // Missing the model's bounds skips only its faces; the children are still visited, unlike
        // below a bounds actor.
        if (SegmentBoxSlabTest(&model->bounds, start, vector, 0.0f, 1.0f, nullptr, nullptr)) {
            // Faces beyond the nearest hit so far needn't be reported.
            br_scalar far = gPick.t < 1.0f ? gPick.t : 1.0f;
            int result = callback(actor, model, material, start, vector, 0.0f, far);
            if (result != 0) {
                return result;
            }
        }
    } else if (actor->type == BR_ACTOR_BOUNDS || actor->type == BR_ACTOR_BOUNDS_CORRECT) {
        const br_bounds3* bounds = (const br_bounds3*)actor->type_data;
        if (bounds == nullptr || !SegmentBoxSlabTest(bounds, start, vector, 0.0f, 1.0f, nullptr, nullptr)) {
            return 0;
        }
    }
    for (br_actor* child = actor->children; child != nullptr; child = child->next) {
        int result = PickActorTreeFaces(child, start, vector, model, material, callback);
        if (result != 0) {
            return result;
        }
    }
    return 0;
}

// Tests the prepared faces only, in the model's frame, and reports each hit between near and far,
// in table order rather than by distance. A nonzero callback result ends the search.
int PickModelFacesNear(br_model* model, br_material* material, br_actor* actor, const br_vector3* start,
                       const br_vector3* vector, br_scalar near, br_scalar far, tPick_face_callback callback) {
    br_prepared_model* prepared = model->prepared;
    if (prepared == nullptr) {
        return 0;
    }
    for (br_uint32 g = 0; g < prepared->ngroups; g++) {
        br_prep_group* group = &prepared->groups[g];
        br_material* face_material = group->material != nullptr ? group->material : material;
        for (br_uint32 f = 0; f < group->nfaces; f++) {
            br_prep_face* face = &group->faces[f];
            br_scalar den = Dot(face->n, *vector);
            if (std::fabs(den) < kParallel) {
                continue;
            }
            if (face_material != nullptr) {
                if (gMarked_material_skip && MaterialNameMarked(face_material, kSkipped_marks)) {
                    continue;
                }
                if (!TwoSided(face_material) && den > 0.0f) {
                    continue;
                }
            }
            // Uses the stored plane offset, so the corners are fetched only for faces that pass
            // the range test.
            br_scalar num = Dot(face->n, *start) - face->d;
            if (std::fabs(den) < 1.0f && std::fabs(num) > std::fabs(den) * kHuge) {
                continue;
            }
            br_scalar t = -num / den;
            if (!(t >= near - 0.00001f && t <= far + 0.00001f)) {
                continue;
            }
            br_vector3 corners[3];
            for (int k = 0; k < 3; k++) {
                corners[k] = group->vertices[face->vertices[k]].p;
            }
            br_vector3 hit = AddScaled(*start, *vector, t);
            if (!PointInFace(face->n, corners, hit, 1.0f, 0.0f, 1.0f)) {
                continue;
            }
            int result = callback(model, actor, face_material, start, vector, t, (int)g, (int)f);
            if (result != 0) {
                return result;
            }
        }
    }
    return 0;
}

int KeepNearestPick(br_model* model, br_actor* actor, br_material*, const br_vector3*, const br_vector3*, br_scalar t,
                    int group, int face) {
    // Strict, so an equally near later face doesn't replace the first. Returning 0 lets the search
    // go on, as the next face may be nearer.
    if (t < gPick.t) {
        gPick.t = t;
        gPick.model = model;
        gPick.group = group;
        gPick.face = face;
        gPick.actor = actor;
    }
    return 0;
}

int PickModelCallback(br_actor* actor, br_model* model, br_material* material, const br_vector3* start,
                      const br_vector3* vector, br_scalar near, br_scalar far) {
    PickModelFacesNear(model, material, actor, start, vector, near, far, KeepNearestPick);
    return 0;
}

// Reports the nearest hit through t; at 100 nothing was hit and the other outputs are untouched.
// The actor output may be null.
void LineActorIntersect(const br_vector3* start, const br_vector3* vector, br_actor* root, br_vector3* normal,
                        br_scalar* t, br_material** material, br_actor** actor) {
    gPick = tPick_state{100.0f, nullptr, 0, 0, nullptr};
    PickActorTreeFaces(root, start, vector, nullptr, nullptr, PickModelCallback);
    *t = gPick.t;
    if (gPick.t < 100.0f) {
        br_prep_group* group = &gPick.model->prepared->groups[gPick.group];
        *normal = group->faces[gPick.face].n;
        *material = group->material;
        if (actor != nullptr) {
            *actor = gPick.actor;
        }
    }
}
