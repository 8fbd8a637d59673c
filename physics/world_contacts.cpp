// A body's shapes swept over one step against its cached world faces: the
// world contacts of kinds 0 to 4, at most four per test, sorted by the
// fraction of the step they happen at.
#include <cmath>
#include <cstring>

#include "physics/collision.h"
#include "physics/collision_internal.h"

using namespace collision;

// While nonzero, FindBodyWorldContacts tests lines from the centre of mass to each shape point
// where it stands, in place of the points' motion over the step.
int32_t gStatic_probe = 0;

namespace {

// Contacts one slice can hold; FindBodyWorldContacts starts a slice only when that many places are
// left in the buffer.
enum { kSlice_room = 4 };

// Room around a face edge beyond which no moving edge touches it (well over
// the touch tolerance of the edge tests), growing with the coordinates.
constexpr br_scalar kEdge_sweep_margin = 0.01f;
constexpr br_scalar kEdge_sweep_relative = 1e-5f;

tCollision_face* BodyFaces(const tCollision_object* body) { return &gCached_faces[body->faces_start]; }
int BodyFaceCount(const tCollision_object* body) { return body->faces_end - body->faces_start; }

// Not infinite nor not-a-number: the exponent bits are not all set.
bool Finite(br_scalar value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7F800000u) != 0x7F800000u;
}

// Bits 0 to 2 of the flags belong to the edges; edge k runs from vertex k to vertex (k + 1) % 3.
bool InnerEdge(const tCollision_face* face, int k) { return (face->flags & (1u << k)) != 0; }

// Calls visit (face, k) for edge k of every unmarked cached face that is not an inner edge.
template <typename F>
void ForOuterEdges(tCollision_object* body, F visit) {
    tCollision_face* faces = BodyFaces(body);
    for (int f = 0; f < BodyFaceCount(body); f++) {
        tCollision_face* face = &faces[f];
        if ((face->flags & kFace_skip_mark) != 0) {
            continue;
        }
        for (int k = 0; k < 3; k++) {
            if (!InnerEdge(face, k)) {
                visit(face, k);
            }
        }
    }
}

// The facing value of a hit: its normal against the way to the centre of mass.
br_scalar Facing(const br_vector3& normal, const br_vector3& centre, const br_vector3& hit) {
    return Dot(normal, UnitOr(Sub(centre, hit)));
}

// The leading run of contacts whose normals agree with the first's.
int LeadingRun(const tContact* slice, int n) {
    int run = 1;
    while (run < n && Dot(slice[run].normal_a, slice[0].normal_a) > 0.95f) {
        run++;
    }
    return run;
}

}  // namespace

namespace collision {

// Returns the slot for a contact at sort_value, or null when four earlier or equal ones fill the
// slice. With times 0.2 and 0.5 and a new 0.3, a third slot opens at time 2, 0.5 moves to index 2
// and slot 1 is returned. In a full slice the latest contact falls off the end. Sort values must
// stay below 2, the time of an empty slot.
tContact* TakeSortedPlace(tContact* slice, int* n, br_scalar sort_value) {
    if (*n < kSlice_room) {
        slice[*n].time = 2.0f;
        (*n)++;
    }
    int place = 0;
    while (place < *n && !(slice[place].time > sort_value)) {
        place++;
    }
    if (place == *n) {
        return nullptr;
    }
    for (int i = *n - 1; i > place; i--) {
        slice[i] = slice[i - 1];
    }
    return &slice[place];
}

}  // namespace collision

void WorldToLocalPoint(br_vector3* out, const br_vector3* point, const br_matrix34* matrix) {
    *out = VectorToFrame(Sub(*point, Row(*matrix, 3)), *matrix);
}

int BoxesOverlap(const br_bounds3* a, const br_bounds3* b) {
    for (int axis = 2; axis >= 0; axis--) {
        if (a->min.v[axis] > b->max.v[axis] || b->min.v[axis] > a->max.v[axis]) {
            return 0;
        }
    }
    // Comparisons with not-a-number are false, so such a box would get through the loop above as
    // overlapping. Infinite corners are turned down as well.
    const br_vector3* corners[4] = {&a->min, &a->max, &b->min, &b->max};
    for (const br_vector3* corner : corners) {
        for (int axis = 0; axis < 3; axis++) {
            if (!Finite(corner->v[axis])) {
                return 0;
            }
        }
    }
    return 1;
}

// Adds one contact to the sorted slice and returns the new count, or n unchanged when the contact
// is dropped. The point and normal are in the body's frame, and the point is stored relative to
// the centre of mass.
int AddWorldContact(tContact* slice, const br_vector3* point, br_scalar sort_value, const br_vector3* normal, int n,
                    tCollision_object* body, int kind, tCollision_face* face, const br_vector3* second_point) {
    const tPhysics_joint* joint = body->world_joint;
    // A root body held by a world joint gets no contacts close to that joint. u is the largest,
    // over the axes, of the distances to the nearer side of the bounds: with half-extents 1, 1, 3
    // about the origin and a joint at (0, 1, 0) these are 1, 0 and 3, so u = 3. The height
    // difference must also be under half the body's height.
    if (body->parent == nullptr && joint != nullptr && joint->type != kJoint_none) {
        const br_vector3& j = joint->body_point;
        br_scalar u = 0.0f;
        for (int axis = 0; axis < 3; axis++) {
            br_scalar low = std::fabs(body->bounds.min.v[axis] - j.v[axis]);
            br_scalar high = std::fabs(body->bounds.max.v[axis] - j.v[axis]);
            br_scalar nearer = low < high ? low : high;
            if (nearer > u) {
                u = nearer;
            }
        }
        br_scalar dy = std::fabs(point->v[1] - j.v[1]);
        if (std::fabs(point->v[0] - j.v[0]) < u + 0.01f && dy < u + 0.01f &&
            body->bounds.max.v[1] - body->bounds.min.v[1] > 2.0f * dy && std::fabs(point->v[2] - j.v[2]) < u + 0.01f) {
            return n;
        }
    }
    br_vector3 p = Sub(*point, body->centre_of_mass);
    // A contact within about 0.022 of a stored one with a like normal is a duplicate; one within
    // about 0.067 with an opposed normal is dropped too, so two contacts do not push against each
    // other at one spot. The one added first stays, even if the new one is earlier in the step.
    for (int i = 0; i < n; i++) {
        br_scalar d_squared = LengthSquared(Sub(slice[i].point_a, p));
        if (d_squared < 0.0045f) {
            br_scalar k = Dot(slice[i].normal_a, *normal);
            if ((k > 0.95f && d_squared < 0.0005f) || k < -0.95f) {
                return n;
            }
        }
    }
    tContact* c = TakeSortedPlace(slice, &n, sort_value);
    if (c == nullptr) {
        return n;
    }
    c->time = sort_value;
    c->body_a = body;
    c->body_b = nullptr;
    c->face = face;
    c->normal_a = *normal;
    c->point_a = p;
    if (second_point != nullptr) {
        c->point_b = *second_point;
    }
    c->kind = kind;
    return n;
}

// Marks the cached faces this shape cannot meet in the step and returns how many are left. The
// work box, in the end pose's frame, covers the shape at both ends of the step; move carries the
// start pose into that frame. The marks are rewritten for each shape.
int CullShapeFaces(tCollision_object* body, tCollision_shape* shape, const br_matrix34* move) {
    const br_matrix34& end = *BodyActorMatrix(body);
    br_bounds3 moved;
    TransformBoundingBox(&moved, &shape->box, move);
    for (int axis = 0; axis < 3; axis++) {
        shape->work_box.min.v[axis] =
            moved.min.v[axis] < shape->box.min.v[axis] ? moved.min.v[axis] : shape->box.min.v[axis];
        shape->work_box.max.v[axis] =
            moved.max.v[axis] > shape->box.max.v[axis] ? moved.max.v[axis] : shape->box.max.v[axis];
    }
    const br_bounds3& box = shape->work_box;
    br_vector3 corner = PointFromFrame(box.min, end);
    br_vector3 edges[3];
    for (int axis = 0; axis < 3; axis++) {
        edges[axis] = Scale(Row(end, axis), box.max.v[axis] - box.min.v[axis]);
    }
    const br_vector3 translation = Row(end, 3);
    tCollision_face* faces = BodyFaces(body);
    int kept = 0;
    for (int f = 0; f < BodyFaceCount(body); f++) {
        tCollision_face* face = &faces[f];
        // Signed distance of one box corner from the face plane; the positive edge parts lead to
        // the highest corner and the negative ones to the lowest. A base of -0.2 with parts 0.5,
        // -0.1 and 0 gives 0.3 and -0.3, so the box straddles the plane.
        br_scalar base = Dot(face->normal, Sub(corner, face->vertices[0]));
        br_scalar highest = base;
        br_scalar lowest = base;
        for (int axis = 0; axis < 3; axis++) {
            br_scalar part = Dot(face->normal, edges[axis]);
            if (part >= 0.0f) {
                highest += part;
            } else {
                lowest += part;
            }
        }
        bool culled = (lowest > 0.005f && highest > 0.005f) || (lowest < -0.005f && highest < -0.005f) ||
                      MaterialNameMarked(face->material, "!>");
        for (int axis = 0; axis < 3 && !culled; axis++) {
            br_vector3 row = Row(end, axis);
            // A world point dotted with a row includes the translation's share, so the box limits
            // are moved by the same amount.
            br_scalar shift = Dot(translation, row);
            br_scalar low = box.min.v[axis] + shift - 0.005f;
            br_scalar high = box.max.v[axis] + shift + 0.005f;
            br_scalar p0 = Dot(face->vertices[0], row);
            br_scalar p1 = Dot(face->vertices[1], row);
            br_scalar p2 = Dot(face->vertices[2], row);
            if ((p0 < low && p1 < low && p2 < low) || (p0 > high && p1 > high && p2 > high)) {
                culled = true;
            }
        }
        if (culled) {
            face->flags |= kFace_skip_mark;
        } else {
            face->flags &= ~(uint32_t)kFace_skip_mark;
            kept++;
        }
    }
    return kept;
}

int AddSphereEdgeContacts(tCollision_object* body, const tCollision_shape_sphere* sphere, tContact* slice, int n,
                          const tShape_points* points) {
    const br_matrix34& end = *BodyActorMatrix(body);
    ForOuterEdges(body, [&](tCollision_face* face, int k) {
        br_vector3 point, m;
        br_scalar t;
        SweptSphereEdgeHit(&face->vertices[k], &face->vertices[(k + 1) % 3], &points->start[0], &points->end[0], sphere,
                           &point, &m, &t, 0, 0);
        // m points from the sphere's centre to the edge. In body axes that direction differs
        // between the two poses, so the contact point uses a blend by t, while the normal is the
        // reverse of m in the start pose. A miss gives t = 100 and is passed over.
        if (t <= 1.0f) {
            br_vector3 m0 = VectorToFrame(m, body->matrix);
            br_vector3 m1 = VectorToFrame(m, end);
            br_vector3 w = UnitOr(Blend(m0, m1, t));
            br_vector3 contact = AddScaled(sphere->centre, w, sphere->radius);
            br_vector3 normal = Neg(m0);
            n = AddWorldContact(slice, &contact, t, &normal, n, body, kContact_sphere_edge, face, nullptr);
        }
    });
    return n;
}

int AddEdgePenetrationContacts(tCollision_object* body, tContact* slice, int n, tShape_points* points, int* reported) {
    const br_matrix34& end = *BodyActorMatrix(body);
    br_vector3 centre = PointFromFrame(body->centre_of_mass, body->matrix);
    tCollision_face* faces = BodyFaces(body);
    int count = BodyFaceCount(body);
    for (int e = 0; e < points->edge_count; e++) {
        int u = points->edges[e].v[0];
        int w = points->edges[e].v[1];
        br_vector3 forward = Sub(points->start[w], points->start[u]);
        br_vector3 backward = Neg(forward);
        br_vector3 n1, h1, n2, h2;
        br_scalar t1, t2;
        tCollision_face* f1 = NearestLineFaceHitUnmarked(&points->start[u], &forward, &n1, &t1, &h1, faces, count);
        tCollision_face* f2 = NearestLineFaceHitUnmarked(&points->start[w], &backward, &n2, &t2, &h2, faces, count);
        bool take_forward = false, take_backward = false;
        if (f1 != nullptr && f2 != nullptr) {
            br_scalar v1 = Facing(n1, centre, h1);
            br_scalar v2 = Facing(n2, centre, h2);
            if (v1 < 0.05f && v2 < 0.05f) {
                continue;
            }
            if (v1 < v2) {
                take_backward = true;
            } else {
                take_forward = true;
            }
        } else if (f1 != nullptr) {
            take_forward = Facing(n1, centre, h1) > 0.01f;
        } else if (f2 != nullptr) {
            take_backward = Facing(n2, centre, h2) >= 0.01f;
        }
        if (!take_forward && !take_backward) {
            continue;
        }
        // The end beyond the chosen face is marked so that AddPointSweepContacts passes it over:
        // it is through the face, and its sweep would start from the far side.
        if (take_forward) {
            points->mark[w] = 1;
        } else {
            points->mark[u] = 1;
        }
        const br_vector3& h = take_forward ? h1 : h2;
        const br_vector3& normal = take_forward ? n1 : n2;
        tCollision_face* face = take_forward ? f1 : f2;
        *reported = 1;
        br_vector3 body_point;
        WorldToLocalPoint(&body_point, &h, &body->matrix);
        br_vector3 moved = PointFromFrame(body_point, end);
        // A contact while the point moves on into the face (against the normal).
        if (Dot(Sub(moved, h), normal) < 0.0f) {
            br_vector3 local_normal = VectorToFrame(normal, body->matrix);
            n = AddWorldContact(slice, &body_point, 0.0f, &local_normal, n, body, kContact_point_face, face, nullptr);
        }
    }
    return n;
}

int AddPointSweepContacts(tCollision_object* body, tContact* slice, int n, const tShape_points* points) {
    tCollision_face* faces = BodyFaces(body);
    int count = BodyFaceCount(body);
    for (int i = 0; i < points->count; i++) {
        if (points->mark[i] != 0) {
            continue;
        }
        br_vector3 d = Sub(points->end[i], points->start[i]);
        // The path is made about 0.001 longer so that a point stopping just short of a face still
        // meets it.
        d = AddScaled(d, UnitOr(d), 0.0010434783f);
        br_vector3 normal, hit;
        br_scalar t;
        tCollision_face* face = NearestLineFaceHitUnmarked(&points->start[i], &d, &normal, &t, &hit, faces, count);
        if (face != nullptr) {
            br_vector3 body_point;
            // In a static probe the start is the centre of mass, so the contact sits there;
            // CollideBodyWithOthers reads only its normal.
            WorldToLocalPoint(&body_point, &points->start[i], &body->matrix);
            br_vector3 local_normal = VectorToFrame(normal, body->matrix);
            n = AddWorldContact(slice, &body_point, t, &local_normal, n, body, kContact_point_face, face, nullptr);
        }
    }
    return n;
}

int AddWorldEdgeContacts(tCollision_object* body, const tCollision_shape* shape, tContact* slice, int n,
                         const tShape_points* points, tCollision_face* face, const br_vector3* p, const br_vector3* q) {
    const br_matrix34& end = *BodyActorMatrix(body);
    const br_bounds3& box = shape->work_box;
    // Needs the work box as AddFaceEdgeContacts has shifted it; otherwise these dot products of
    // world points could not be compared with it.
    for (int axis = 0; axis < 3; axis++) {
        br_vector3 row = Row(end, axis);
        br_scalar pp = Dot(*p, row);
        br_scalar pq = Dot(*q, row);
        br_scalar low = box.min.v[axis] - 0.005f;
        br_scalar high = box.max.v[axis] + 0.005f;
        if ((pp < low && pq < low) || (pp > high && pq > high)) {
            return n;
        }
    }
    if (body->edge_mode == 0) {
        const br_vector3* ends[2] = {p, q};
        for (const br_vector3* vertex : ends) {
            br_vector3 s0, s1, point, normal;
            br_scalar t;
            // Seen from the body, a world vertex moves from its place in the start frame to that
            // in the end frame, so the shape can be tested at rest. Codes above kTouch_at_end are
            // filed at 1.1, behind hits within the step but below the empty time 2.
            WorldToLocalPoint(&s0, vertex, &body->matrix);
            WorldToLocalPoint(&s1, vertex, &end);
            int code = LineShapeTouch(&s0, &s1, shape, &point, &normal, &t);
            if (code > 0) {
                n = AddWorldContact(slice, &point, code > kTouch_at_end ? 1.1f : t, &normal, n, body,
                                    kContact_vertex_shape, face, nullptr);
            }
        }
    }
    br_vector3 e = Sub(*q, *p);
    // records[1 - current] holds the earliest hit so far and records[current] is the one to write
    // over. Hits at 0.6, 0.4 and 0.5 go to records 0, 1 and 0, ending with 0.5 and 0.4. The other
    // record is what was last written there, not necessarily the second earliest hit.
    tContact records[2];
    records[0].time = 2.0f;
    records[1].time = 2.0f;
    int current = 0;
    // An edge whose sweep stays clear of the face edge's box by more than
    // any touch reaches cannot meet it.
    br_vector3 low, high;
    for (int axis = 0; axis < 3; axis++) {
        const br_scalar margin =
            kEdge_sweep_margin + kEdge_sweep_relative * (std::fabs(p->v[axis]) + std::fabs(q->v[axis]));
        low.v[axis] = std::fmin(p->v[axis], q->v[axis]) - margin;
        high.v[axis] = std::fmax(p->v[axis], q->v[axis]) + margin;
    }
    for (int k = 0; k < points->edge_count; k++) {
        int i = points->edges[k].v[0];
        int j = points->edges[k].v[1];
        // The ends move in straight lines, so the swept edge stays within the hull of its four end
        // positions; all four past one side of the box rule it out.
        bool clear = false;
        for (int axis = 0; axis < 3 && !clear; axis++) {
            const br_scalar c0 = points->start[i].v[axis], c1 = points->start[j].v[axis], c2 = points->end[i].v[axis],
                            c3 = points->end[j].v[axis];
            clear = (c0 < low.v[axis] && c1 < low.v[axis] && c2 < low.v[axis] && c3 < low.v[axis]) ||
                    (c0 > high.v[axis] && c1 > high.v[axis] && c2 > high.v[axis] && c3 > high.v[axis]);
        }
        if (clear) {
            continue;
        }
        br_vector3 a0 = points->start[i];
        br_vector3 b0 = Sub(points->start[j], points->start[i]);
        // da is the motion of the edge's first end and db the change of its span, so turning as
        // well as sliding is covered.
        br_vector3 da = Sub(points->end[i], points->start[i]);
        br_vector3 db = Sub(Sub(points->end[j], points->end[i]), b0);
        if (SweptEdgeEdgeHit(p, &e, &a0, &b0, &da, &db, &records[current], body, nullptr) &&
            records[current].time < records[1 - current].time) {
            current = 1 - current;
        }
    }
    if (!(records[0].time < 2.0f)) {
        return n;
    }
    // When the edge normal goes against the face, a face edge that runs through the shape in the
    // start pose gives no edge contacts. Vertex contacts added above stay.
    if (Dot(face->normal, records[0].normal_b) < 0.0f) {
        br_vector3 lp, lq, point;
        br_scalar t;
        WorldToLocalPoint(&lp, p, &body->matrix);
        WorldToLocalPoint(&lq, q, &body->matrix);
        if (LineShapeIntersect(&lp, &lq, shape, &point, &t, nullptr) != 0) {
            return n;
        }
    }
    for (int r = 0; r < 2; r++) {
        if (records[r].time < 2.0f) {
            n = AddWorldContact(slice, &records[r].point_a, records[r].time, &records[r].normal_a, n, body,
                                kContact_edge_edge, face, &records[r].point_b);
        }
    }
    return n;
}

int AddFaceEdgeContacts(tCollision_object* body, tCollision_shape* shape, tContact* slice, int n,
                        const tShape_points* points) {
    const br_matrix34& end = *BodyActorMatrix(body);
    // Measures the work box from the world's origin along the end pose's axes: for an unrotated
    // body at x = 10 the range -1 to 1 becomes 9 to 11. The box is changed in place, so this may
    // run just once after each CullShapeFaces.
    br_vector3 shift = VectorToFrame(Row(end, 3), end);
    shape->work_box.min = Add(shape->work_box.min, shift);
    shape->work_box.max = Add(shape->work_box.max, shift);
    ForOuterEdges(body, [&](tCollision_face* face, int k) {
        n = AddWorldEdgeContacts(body, shape, slice, n, points, face, &face->vertices[k], &face->vertices[(k + 1) % 3]);
    });
    return n;
}

// Needs the body's faces cached beforehand. Returns how many contacts stand from buffer[count] on;
// with no faces or fewer than four free places it returns 0 and leaves the body unchanged.
int FindBodyWorldContacts(tCollision_object* body, tContact* buffer, int count) {
    if (body->faces_start == body->faces_end || count >= kMax_iteration_contacts - 3) {
        return 0;
    }
    tContact* slice = &buffer[count];
    int n = 0;
    const br_matrix34& end = *BodyActorMatrix(body);
    br_matrix34 move = MulRigidInverse(body->matrix, end);
    int penetrated = 0;
    tShape_points points;
    for (tCollision_shape* shape = body->shapes; shape != nullptr; shape = shape->next) {
        if (CullShapeFaces(body, shape, &move) == 0) {
            continue;
        }
        BuildShapePoints(shape, &points);
        for (int i = 0; i < points.count; i++) {
            points.start[i] = PointFromFrame(points.local[i], body->matrix);
            points.end[i] = gStatic_probe ? points.start[i] : PointFromFrame(points.local[i], end);
        }
        if (gStatic_probe) {
            br_vector3 centre = PointFromFrame(body->centre_of_mass, body->matrix);
            for (int i = 0; i < points.count; i++) {
                points.start[i] = centre;
            }
        }
        if (shape->type == kShape_sphere) {
            const tCollision_shape_sphere* sphere = (const tCollision_shape_sphere*)shape;
            int before = n;
            br_scalar best = 2.0f;
            tCollision_face* best_face = nullptr;
            br_vector3 best_normal;
            tCollision_face* faces = BodyFaces(body);
            for (int f = 0; f < BodyFaceCount(body); f++) {
                br_vector3 normal;
                br_scalar t;
                SweptSphereFaceHit(&faces[f], &points.start[0], &points.end[0], sphere->radius, &normal, &t);
                if (t < best) {
                    best = t;
                    best_face = &faces[f];
                    best_normal = normal;
                }
            }
            if (best <= 1.0f) {
                br_vector3 contact = AddScaled(sphere->centre, VectorToFrame(best_normal, end), -sphere->radius);
                br_vector3 normal = VectorToFrame(best_normal, body->matrix);
                n = AddWorldContact(slice, &contact, best, &normal, n, body, kContact_sphere_face, best_face, nullptr);
            }
            n = AddSphereEdgeContacts(body, sphere, slice, n, &points);
            // A sphere raises the count by one at most. The slice is sorted over all shapes, so
            // the cut drops the latest contacts: with 0.5 stored and 0.2 and 0.4 added, 0.2 and
            // 0.4 remain.
            if (n > before) {
                n = before + 1;
            }
            continue;
        }
        int reported = 0;
        if (body->edge_mode == 1) {
            n = AddEdgePenetrationContacts(body, slice, n, &points, &reported);
        }
        // Must follow the penetration test, which sets the marks read here.
        n = AddPointSweepContacts(body, slice, n, &points);
        if (!reported) {
            n = AddFaceEdgeContacts(body, shape, slice, n, &points);
        }
        if (reported) {
            penetrated = 1;
        }
    }
    // The mode stays 1 while penetration is still reported and drops to 0 once it is not; nothing
    // in this function raises it from 0 to 1.
    body->edge_mode = (uint8_t)penetrated;
    if (n == 0) {
        return 0;
    }
    // Contacts past the leading run stay in the buffer but are not counted, so the counted ones
    // have normals within about 18 degrees of the first.
    int run = n > 1 ? LeadingRun(slice, n) : 1;
    body->angular_velocity = body->step_angular_velocity;
    return run;
}

// Puts previous contacts behind the present ones, leaving out the zero impulse kind, and returns
// the new count. What does not fit the buffer is dropped.
int AppendPreviousContacts(tContact* buffer, int count, const tContact* previous, int previous_count) {
    for (int i = 0; i < previous_count && count < kMax_iteration_contacts; i++) {
        if (previous[i].kind != kContact_zero_impulse) {
            buffer[count++] = previous[i];
        }
    }
    return count;
}
