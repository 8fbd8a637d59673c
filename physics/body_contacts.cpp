// The shapes of two bodies swept against each other over one step, each
// feature tested in the frame of the other body: contacts of kinds 5 to 8.
#include <cmath>

#include "physics/collision.h"
#include "physics/collision_internal.h"

using namespace collision;

namespace {

// Marks a point that starts inside the other shape. Outcodes use six bits and reach 63 at most, so
// 255 cannot be mistaken for one.
enum { kInside_mark = 255 };

bool HullShape(const tCollision_shape* shape) {
    return shape->type == kShape_polyhedron || shape->type == kShape_polygon;
}

// Valid only when HullShape() accepts the shape, since the cast is unchecked; polyhedra and
// polygons are both read through the same struct.
const tConvex_hull& HullOf(const tCollision_shape* shape) { return ((const tCollision_shape_polyhedron*)shape)->hull; }

// Points of a shape into the other body's frame: forward carries the
// shape's frame into the other's (through the relative matrices), else by
// the inverse carriage.
void PlacePoints(const tCollision_shape* shape, tShape_points* points, const br_matrix34& m0, const br_matrix34& m1,
                 bool forward) {
    BuildShapePoints(shape, points);
    for (int i = 0; i < points->count; i++) {
        if (forward) {
            points->start[i] = PointFromFrame(points->local[i], m0);
            points->end[i] = PointFromFrame(points->local[i], m1);
        } else {
            WorldToLocalPoint(&points->start[i], &points->local[i], &m0);
            WorldToLocalPoint(&points->end[i], &points->local[i], &m1);
        }
    }
}

// Outcodes of points (start and end) against a box grown by 0.005; the
// common bits of all of them are returned.
int Outcodes(tShape_points* points, const br_bounds3& box) {
    // Starts with all six side bits set and keeps those that every point shares. A bit that
    // survives means the whole point set stays beyond one side of the box throughout the step, so
    // the pair cannot touch.
    int common = 0x3F;
    for (int i = 0; i < points->count; i++) {
        int code = 0;
        for (int axis = 0; axis < 3; axis++) {
            br_scalar low = box.min.v[axis] - 0.005f;
            br_scalar high = box.max.v[axis] + 0.005f;
            // Both ends of the path must lie beyond the same side. With a box top at 0.5 the limit
            // is 0.505: a point going from 0.506 to 0.5051 gets bit 8 << 1 = 16, while one ending
            // at 0.504 gets none. A point that crosses from one side to the other also gets none
            // and is still tested.
            if (points->start[i].v[axis] < low && points->end[i].v[axis] < low) {
                code |= 1 << axis;
            }
            if (points->start[i].v[axis] > high && points->end[i].v[axis] > high) {
                code |= 8 << axis;
            }
        }
        points->mark[i] = (uint8_t)code;
        common &= code;
    }
    // With no points the common bits would still be 0x3F and reject the pair, so an empty set
    // answers 0.
    return points->count > 0 ? common : 0;
}

// An edge whose ends share an outside bit lies wholly beyond that side and can be skipped. An end
// marked inside shares bits with any nonzero mark, but the edge stays open if the other end's mark
// is 0.
bool EdgeOpen(const tShape_points& points, int k) {
    int i = points.edges[k].v[0];
    int j = points.edges[k].v[1];
    return (points.mark[i] & points.mark[j]) == 0;
}

// n in world axes, blended between a body's two placements.
br_vector3 BlendToWorld(const br_vector3& n, const tCollision_object* body, br_scalar t) {
    // body->matrix is the placement at the start of the step and BodyActorMatrix the one at its
    // end. The result need not have unit length when the body turns.
    return Blend(VectorFromFrame(n, body->matrix), VectorFromFrame(n, *BodyActorMatrix((tCollision_object*)body)), t);
}

br_vector3 BlendFromWorld(const br_vector3& n, const tCollision_object* body, br_scalar t) {
    return Blend(VectorToFrame(n, body->matrix), VectorToFrame(n, *BodyActorMatrix((tCollision_object*)body)), t);
}

br_vector3 BoundsCentre(const br_bounds3& box) { return Scale(Add(box.min, box.max), 0.5f); }

// Velocity of a body's point (in its own frame).
br_vector3 PointVelocity(const tCollision_object* body, const br_vector3& point) {
    // Linear velocity plus spin about the centre of mass. A spin of (0, 0, 1) and a point at (1,
    // 0, 0) from the centre add (0, 1, 0).
    return Add(body->body_velocity, Cross(body->step_angular_velocity, Sub(point, body->centre_of_mass)));
}

// Sweeps the points of x, given in y's frame, along their paths against y's shape. Points with an
// outcode are skipped. Those that start inside get kInside_mark, which the edge test reads later,
// so this must run before AddShapeEdgeContacts.
int AddShapePointContacts(tCollision_object* x, tCollision_object* y, const tCollision_shape* shape_x,
                          const tCollision_shape* shape_y, tShape_points* points, tContact* slice, int n) {
    for (int i = 0; i < points->count; i++) {
        if (points->mark[i] != 0) {
            continue;
        }
        br_vector3 point, normal;
        br_scalar t;
        int code = LineShapeTouch(&points->start[i], &points->end[i], shape_y, &point, &normal, &t);
        // The point was inside before the step began, so there is no moment of entry to record.
        // Both bodies are flagged instead and no contact is added.
        if (code == -1) {
            points->mark[i] = kInside_mark;
            x->flags |= kBody_penetrating;
            y->flags |= kBody_penetrating;
        } else if (code > 0) {
            br_vector3 own;
            ShapePointInOwnFrame(&own, shape_x, i);
            br_scalar sort_value;
            br_vector3 world;
            // The point only comes within the margin at the end of its path. 1.05 sorts it behind
            // all real hits, whose times do not exceed 1, and the normal is turned by the end
            // placement alone.
            if ((code & kTouch_at_end) != 0) {
                sort_value = 1.05f;
                world = Neg(VectorFromFrame(normal, *BodyActorMatrix(y)));
            } else {
                sort_value = t;
                // The touch normal points into y; negated, it pushes x out. UnitOr restores the
                // length that blending two rotated copies can lose.
                world = Neg(UnitOr(BlendToWorld(normal, y, t)));
            }
            n = AddBodyContact(slice, &own, sort_value, &point, &world, n, x, y, kContact_body_point, 0.0f);
        }
    }
    return n;
}

// Sweeps every open edge of x against every open edge of y in y's frame, where y's edges stand
// still and x's move.
int AddShapeEdgeContacts(tCollision_object* x, tCollision_object* y, const tCollision_shape* shape_x,
                         const tCollision_shape* shape_y, const tShape_points* x_in_y, const tShape_points* y_in_x,
                         tContact* slice, int n) {
    for (int k = 0; k < x_in_y->edge_count; k++) {
        int i = x_in_y->edges[k].v[0];
        int j = x_in_y->edges[k].v[1];
        // An edge with an end already inside y is left out, since it overlaps from the start and
        // has no first meeting.
        if (!EdgeOpen(*x_in_y, k) || x_in_y->mark[i] == kInside_mark || x_in_y->mark[j] == kInside_mark) {
            continue;
        }
        // The moving edge is written as start point a0 plus edge vector b0, with da the movement
        // of the point and db the change of the vector. An edge that slides without turning has db
        // = 0.
        br_vector3 a0 = x_in_y->start[i];
        br_vector3 b0 = Sub(x_in_y->start[j], a0);
        br_vector3 da = Sub(x_in_y->end[i], a0);
        br_vector3 db = Sub(Sub(x_in_y->end[j], x_in_y->end[i]), b0);
        for (int f = 0; f < y_in_x->edge_count; f++) {
            if (!EdgeOpen(*y_in_x, f)) {
                continue;
            }
            int p = y_in_x->edges[f].v[0];
            int q = y_in_x->edges[f].v[1];
            const br_vector3& p0 = y_in_x->local[p];
            br_vector3 e = Sub(y_in_x->local[q], p0);
            tContact record;
            // Later than any time in the step, which ends at 1, so a hit within the step comes
            // before it.
            record.time = 2.0f;
            if (!SweptEdgeEdgeHit(&p0, &e, &a0, &b0, &da, &db, &record, x, y)) {
                continue;
            }
            br_vector3 point;
            br_scalar t;
            // If either edge already cuts the other body's shape at the start, the bodies overlap
            // there and the hit is dropped. Each edge is tested in the frame of the shape it is
            // tested against.
            if (LineShapeIntersect(&x_in_y->start[i], &x_in_y->start[j], shape_y, &point, &t, nullptr) != 0 ||
                LineShapeIntersect(&y_in_x->start[p], &y_in_x->start[q], shape_x, &point, &t, nullptr) != 0) {
                continue;
            }
            // The record's points go in as own-frame points and its normal_b as the world normal,
            // which is how AddBodyContact reads them.
            n = AddBodyContact(slice, &record.point_a, record.time, &record.point_b, &record.normal_b, n, x, y,
                               kContact_body_edge, 0.0f);
        }
    }
    return n;
}

// Returns the new count; found is set when an edge of X crosses into Y's shape.
int AddPushApartContacts(tCollision_object* x, tCollision_object* y, const tCollision_shape* shape_y,
                         const tShape_points* x_in_y, const br_vector3& d, tContact* slice, int n, bool* found) {
    // Works on start positions only. An edge gives a contact when exactly one end is inside y, the
    // surface there faces along d, and the bodies are closing at that point.
    for (int k = 0; k < x_in_y->edge_count; k++) {
        if (!EdgeOpen(*x_in_y, k)) {
            continue;
        }
        int i = x_in_y->edges[k].v[0];
        int j = x_in_y->edges[k].v[1];
        br_vector3 point, normal, back_point, back_normal;
        br_scalar t, back_t;
        int code = LineShapeIntersect(&x_in_y->start[i], &x_in_y->start[j], shape_y, &point, &t, &normal);
        // Any other answer, including an edge wholly inside, sets found. The caller thus learns of
        // an overlap even when no contact comes of it.
        if (code == 0) {
            continue;
        }
        *found = true;
        int back =
            LineShapeIntersect(&x_in_y->start[j], &x_in_y->start[i], shape_y, &back_point, &back_t, &back_normal);
        if (code == -1) {
            // i lies inside: the crossing is where the reverse segment enters.
            if (back <= 0) {
                continue;
            }
            point = back_point;
            normal = back_normal;
            // back_t runs from j to i and is turned round to measure from i: 0.25 becomes 0.75.
            t = 1.0f - back_t;
        } else if (back != -1) {
            // Point i is outside and so is j: the edge passes right through, and neither end shows
            // which way to push.
            continue;
        }
        br_vector3 out = Neg(normal);
        // d points from y towards x. Faces turned more than about 78 degrees away from it (cosine
        // 0.2) would push x sideways or deeper, so they are skipped.
        if (Dot(out, d) < 0.2f) {
            continue;
        }
        const br_vector3 edge_point = AddScaled(x_in_y->local[i], Sub(x_in_y->local[j], x_in_y->local[i]), t);
        br_vector3 out_in_x = VectorToFrame(VectorFromFrame(out, y->matrix), x->matrix);
        // Speed of y's point minus that of x's point, both along out. If y stands still and x
        // moves at -1 along out, the result is 1 and they are closing; at 0 or below they are
        // already parting and need no push.
        br_scalar closing = Dot(PointVelocity(y, point), out) - Dot(PointVelocity(x, edge_point), out_in_x);
        if (closing > 0.0f) {
            br_vector3 world = VectorFromFrame(out, y->matrix);
            // Time 0 sorts the push ahead of any swept hit later in the step.
            n = AddBodyContact(slice, &edge_point, 0.0f, &point, &world, n, x, y, kContact_body_edge, 0.0f);
        }
    }
    return n;
}

int AddShapeShapeContacts(tCollision_object* a, tCollision_object* b, const tCollision_shape* shape_a,
                          const tCollision_shape* shape_b, tShape_points* a_in_b, tShape_points* b_in_a,
                          tContact* slice, int n) {
    // Both calls are needed before the early return is decided, because they also fill the marks
    // that the later tests read. Each set is checked against the box of the shape whose frame it
    // is in.
    int common_b = Outcodes(b_in_a, shape_a->box);
    int common_a = Outcodes(a_in_b, shape_b->box);
    if (common_a != 0 || common_b != 0) {
        return n;
    }
    // Bodies that overlapped before are pushed apart instead of swept. If no edge crosses any
    // more, the code falls through to the swept tests below.
    if (((a->flags | b->flags) & kBody_was_penetrating) != 0) {
        int before = n;
        br_vector3 centre_a = PointFromFrame(BoundsCentre(a->bounds), a->matrix);
        br_vector3 centre_a_in_b;
        WorldToLocalPoint(&centre_a_in_b, &centre_a, &b->matrix);
        br_vector3 d = UnitOr(Sub(centre_a_in_b, BoundsCentre(b->bounds)));
        bool found = false;
        n = AddPushApartContacts(a, b, shape_b, a_in_b, d, slice, n, &found);
        // The second pass swaps the roles, so the direction is reversed and carried into a's
        // frame.
        br_vector3 d_in_a = VectorToFrame(VectorFromFrame(Neg(d), b->matrix), a->matrix);
        n = AddPushApartContacts(b, a, shape_a, b_in_a, d_in_a, slice, n, &found);
        if (found) {
            a->flags |= kBody_penetrating;
            b->flags |= kBody_penetrating;
            // Two children of one parent may overlap: both stay flagged, but the old count is
            // returned and the pair adds nothing.
            if (a->parent != nullptr && a->parent == b->parent) {
                return before;
            }
            return n;
        }
    }
    int before = n;
    // Points are never swept against a wire frame; such shapes take part through their edges
    // alone.
    if (shape_b->type != kShape_wire_frame) {
        n = AddShapePointContacts(a, b, shape_a, shape_b, a_in_b, slice, n);
    }
    if (shape_a->type != kShape_wire_frame) {
        n = AddShapePointContacts(b, a, shape_b, shape_a, b_in_a, slice, n);
    }
    // The edges run with the body that leads the earliest contact as x, so their contacts name the
    // same body_a. Without a new contact from this pair, a goes first.
    if (n > before && slice[0].body_a == b) {
        n = AddShapeEdgeContacts(b, a, shape_b, shape_a, b_in_a, a_in_b, slice, n);
    } else {
        n = AddShapeEdgeContacts(a, b, shape_a, shape_b, a_in_b, b_in_a, slice, n);
    }
    return n;
}

// x carries the sphere; sphere_in_y is its centre in y's frame, y_in_x y's points in x's frame.
int AddSphereShapeContacts(tCollision_object* x, tCollision_object* y, const tCollision_shape_sphere* sphere,
                           const tCollision_shape* shape_y, const tShape_points* sphere_in_y, tShape_points* y_in_x,
                           tContact* slice, int n) {
    if (Outcodes(y_in_x, sphere->head.box) != 0) {
        return n;
    }
    // First the points of y against the sphere, in x's frame. These contacts have the sphere's
    // body as body_a, while the touches below have y.
    for (int i = 0; i < y_in_x->count; i++) {
        if (y_in_x->mark[i] != 0) {
            continue;
        }
        br_vector3 point, normal;
        br_scalar t;
        int code = LineSphereTouch(&y_in_x->start[i], &y_in_x->end[i], sphere, &point, &normal, &t);
        if (code == -1) {
            y_in_x->mark[i] = kInside_mark;
        } else if (code > 0) {
            br_vector3 world = UnitOr(BlendToWorld(normal, x, t));
            n = AddBodyContact(slice, &point, t, &y_in_x->local[i], &world, n, x, y, kContact_body_point, 0.0f);
        }
    }
    const br_vector3& s = sphere_in_y->start[0];
    const br_vector3& e = sphere_in_y->end[0];
    br_vector3 movement = Sub(e, s);
    // One touch of the sphere against the shape or an edge, in y's frame.
    auto add_touch = [&](const br_vector3& point, const br_vector3& normal, br_scalar t) {
        br_vector3 world = UnitOr(BlendToWorld(normal, y, t));
        br_vector3 seen = UnitOr(BlendFromWorld(world, x, t));
        br_vector3 touching = AddScaled(sphere->centre, seen, sphere->radius);
        n = AddBodyContact(slice, &point, t, &touching, &world, n, y, x, kContact_body_sphere_shape,
                           Dot(movement, normal));
    };
    br_vector3 point, normal;
    // A shape that is neither a box nor a hull leaves t at 100, and the face touch is skipped.
    br_scalar t = 100.0f;
    if (shape_y->type == kShape_box) {
        SweptSphereBoxHit(sphere->radius, &shape_y->box, &s, &e, &point, &normal, &t);
    } else if (HullShape(shape_y)) {
        const tConvex_hull& hull = HullOf(shape_y);
        SweptSpherePolyhedronHit(sphere->radius, hull.face_count, hull.faces, &s, &e, &point, &normal, &t);
    }
    if (t <= 1.0f) {
        add_touch(point, normal, t);
    }
    for (int k = 0; k < y_in_x->edge_count; k++) {
        if (!EdgeOpen(*y_in_x, k)) {
            continue;
        }
        const br_vector3& p = y_in_x->local[y_in_x->edges[k].v[0]];
        const br_vector3& q = y_in_x->local[y_in_x->edges[k].v[1]];
        SweptSphereEdgeHit(&p, &q, &s, &e, sphere, &point, &normal, &t, -1, -1);
        if (t <= 1.0f) {
            add_touch(point, normal, t);
        }
    }
    return n;
}

// Both contact normals in A's frame, or the first's B-frame normal against another body's A.
bool NormalsAgree(const tContact& first, const tContact& other) {
    // The limit of 0.707 allows about 45 degrees. When the other contact has the bodies swapped,
    // its normal_a is in the frame of first's normal_b but points the opposite way, hence the
    // minus sign.
    if (other.body_a == first.body_a) {
        return Dot(other.normal_a, first.normal_a) >= 0.707f;
    }
    return -Dot(other.normal_a, first.normal_b) >= 0.707f;
}

}  // namespace

// Takes each point in its own body's frame and the normal in world axes, pushing a away from b.
// The slice stays sorted by sort_value and keeps the four earliest, so callers must carry on with
// the returned count.
int AddBodyContact(tContact* slice, const br_vector3* point_a, br_scalar sort_value, const br_vector3* point_b,
                   const br_vector3* world_normal, int n, tCollision_object* a, tCollision_object* b, int kind,
                   br_scalar aux) {
    tContact* c = TakeSortedPlace(slice, &n, sort_value);
    if (c == nullptr) {
        return n;
    }
    c->time = sort_value;
    c->body_a = a;
    c->body_b = b;
    c->face = nullptr;
    c->aux = aux;
    // Points are stored relative to the centre of mass, and the normal once in each body's frame
    // at the start of the step.
    c->point_a = Sub(*point_a, a->centre_of_mass);
    c->point_b = Sub(*point_b, b->centre_of_mass);
    c->normal_a = VectorToFrame(*world_normal, a->matrix);
    c->normal_b = VectorToFrame(*world_normal, b->matrix);
    c->kind = kind;
    return n;
}

int FindBodyBodyContacts(tCollision_object* a, tCollision_object* b, tContact* buffer, int count) {
    // A slice can grow to four contacts, so four entries must still be free from count onwards.
    if (count >= kMax_iteration_contacts - 3) {
        return 0;
    }
    tContact* slice = &buffer[count];
    int n = 0;
    // m0 and m1 carry b's frame into a's at the start and end of the step. That is why a's points
    // are placed with forward false and b's with true.
    const br_matrix34 m0 = MulRigidInverse(b->matrix, a->matrix);
    const br_matrix34 m1 = MulRigidInverse(*BodyActorMatrix(b), *BodyActorMatrix(a));
    tShape_points a_in_b, b_in_a;
    for (tCollision_shape* shape_a = a->shapes; shape_a != nullptr; shape_a = shape_a->next) {
        for (tCollision_shape* shape_b = b->shapes; shape_b != nullptr; shape_b = shape_b->next) {
            PlacePoints(shape_a, &a_in_b, m0, m1, false);
            PlacePoints(shape_b, &b_in_a, m0, m1, true);
            bool sphere_a = shape_a->type == kShape_sphere;
            bool sphere_b = shape_b->type == kShape_sphere;
            if (sphere_a && sphere_b) {
                const tCollision_shape_sphere* sa = (const tCollision_shape_sphere*)shape_a;
                const tCollision_shape_sphere* sb = (const tCollision_shape_sphere*)shape_b;
                br_vector3 normal;
                br_scalar t;
                SweptSphereSphereHit(sa, sb->radius, &b_in_a.start[0], &b_in_a.end[0], &normal, &t);
                if (t <= 1.0f) {
                    // The normal pushes a away from b, so a's touching point lies on the opposite
                    // side of its centre, and b's lies along the normal.
                    br_vector3 point_a = AddScaled(sa->centre, normal, -sa->radius);
                    br_vector3 world = BlendToWorld(normal, a, t);
                    br_vector3 point_b = AddScaled(sb->centre, BlendFromWorld(world, b, t), sb->radius);
                    n = AddBodyContact(slice, &point_a, t, &point_b, &world, n, a, b, kContact_body_spheres, 0.0f);
                }
            } else if (sphere_a) {
                n = AddSphereShapeContacts(a, b, (const tCollision_shape_sphere*)shape_a, shape_b, &a_in_b, &b_in_a,
                                           slice, n);
            } else if (sphere_b) {
                // The same routine with the bodies swapped, so that x is again the one with the
                // sphere.
                n = AddSphereShapeContacts(b, a, (const tCollision_shape_sphere*)shape_b, shape_a, &b_in_a, &a_in_b,
                                           slice, n);
            } else {
                n = AddShapeShapeContacts(a, b, shape_a, shape_b, &a_in_b, &b_in_a, slice, n);
            }
        }
    }
    if (n == 0) {
        return 0;
    }
    // Reached only with a contact; a pair that gives none keeps its angular velocities, though its
    // penetrating flags may have been set.
    a->angular_velocity = a->step_angular_velocity;
    b->angular_velocity = b->step_angular_velocity;
    int run = 1;
    // Counts the leading contacts that agree with the earliest and stops at the first that does
    // not. If the second disagrees, the result is 1 even when the third agrees.
    while (run < n && NormalsAgree(slice[0], slice[run])) {
        run++;
    }
    return run;
}
