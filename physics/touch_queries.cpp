// Whether a body, where it stands now, overlaps the world or other bodies.
#include "physics/collision.h"
#include "physics/collision_internal.h"

using namespace collision;

tCollision_object* gLast_touched_body = nullptr;

namespace {

br_vector3 BoxCentre(const br_bounds3& box) { return Scale(Add(box.min, box.max), 0.5f); }

bool HullShape(const tCollision_shape* shape) {
    return shape->type == kShape_polyhedron || shape->type == kShape_polygon;
}

}  // namespace

// Tests a's edges, at the poses both bodies have now, against shape_b in b's frame. This is
// one-sided: a shape_b lying wholly within shape_a without meeting an edge gives 0, so BodiesTouch
// asks both ways round.
int ShapeEdgesTouchShape(tCollision_object* a, tCollision_object* b, const tCollision_shape* shape_a,
                         const tCollision_shape* shape_b) {
    if (shape_a->type > kShape_sphere || shape_b->type > kShape_sphere || shape_a->type < 0 || shape_b->type < 0) {
        return 0;
    }
    tShape_points points;
    if (HullShape(shape_a)) {
        BuildShapePoints(shape_a, &points);
    } else {
        // Spheres too are stood for by the edges of their bounding box. The copy lets the type
        // change without altering the body's own shape.
        tCollision_shape box_only = *shape_a;
        box_only.type = kShape_box;
        BuildShapePoints(&box_only, &points);
    }
    for (int i = 0; i < points.count; i++) {
        br_vector3 world = PointFromFrame(points.local[i], a->matrix);
        WorldToLocalPoint(&points.start[i], &world, &b->matrix);
    }
    // The box grows by the same 0.005 that the hull test takes as its margin, so both kinds of
    // shape_b treat near misses alike.
    br_bounds3 grown = shape_b->box;
    for (int axis = 0; axis < 3; axis++) {
        grown.min.v[axis] -= 0.005f;
        grown.max.v[axis] += 0.005f;
    }
    for (int e = 0; e < points.edge_count; e++) {
        const br_vector3* s = &points.start[points.edges[e].v[0]];
        const br_vector3* f = &points.start[points.edges[e].v[1]];
        br_vector3 point;
        br_scalar t;
        int code;
        if (HullShape(shape_b)) {
            const tConvex_hull& hull = ((const tCollision_shape_polyhedron*)shape_b)->hull;
            code = LinePolyhedronIntersect(s, f, hull.face_count, hull.faces, &point, 0.005f, &t);
        } else {
            code = LineBoxIntersect(s, f, &grown, &point, &t);
        }
        // A code of -1, an edge that starts inside, counts as touching too.
        if (code != 0) {
            return 1;
        }
    }
    return 0;
}

int BodiesTouch(tCollision_object* a, tCollision_object* b) {
    if ((a->collision_category & b->collision_ignore) != 0 || (b->collision_category & a->collision_ignore) != 0 ||
        ((a->flags | b->flags) & kBody_no_body_contacts) != 0) {
        return 0;
    }
    // Reads swept_box as it stands, so both must be current; CollideBodyWithOthers refreshes just
    // that of its own body.
    if (!BoxesOverlap(&a->swept_box, &b->swept_box)) {
        return 0;
    }
    for (tCollision_shape* sa = a->shapes; sa != nullptr; sa = sa->next) {
        for (tCollision_shape* sb = b->shapes; sb != nullptr; sb = sb->next) {
            if (ShapeEdgesTouchShape(a, b, sa, sb) || ShapeEdgesTouchShape(b, a, sb, sa)) {
                return 1;
            }
        }
    }
    return 0;
}

// Goes down other's tree depth first. The body itself and its direct parent or child are not
// tested, but their children are still visited.
int BodyTreeTouches(tCollision_object* body, tCollision_object* other) {
    if (body != other && other != body->parent && body != other->parent && BodiesTouch(body, other)) {
        return 1;
    }
    for (tCollision_object* child = other->first_child; child != nullptr; child = child->next) {
        if (BodyTreeTouches(body, child)) {
            return 1;
        }
    }
    return 0;
}

// Returns 0 for a touch and -1 when nothing is met. A world contact ends the search before the
// list is looked at and leaves gLast_touched_body null.
int CollideBodyWithOthers(tCollision_object* body, tCollision_object* list, br_vector3* direction,
                          tPhysics_callbacks* table) {
    gLast_touched_body = nullptr;
    TransformBoundingBox(&body->swept_box, &body->bounds, &body->matrix);
    CacheBodyWorldFaces(body, table);
    tContact contacts[kMax_iteration_contacts];
    // The flag must hold for this one call only, since the ordinary sweep reads the same global.
    gStatic_probe = 1;
    int n = FindBodyWorldContacts(body, contacts, 0);
    gStatic_probe = 0;
    if (n > 0) {
        // normal_a is in the body's frame, so the sum is turned to world axes afterwards.
        br_vector3 sum = V3(0.0f, 0.0f, 0.0f);
        for (int i = 0; i < n; i++) {
            sum = Add(sum, contacts[i].normal_a);
        }
        *direction = VectorFromFrame(UnitOr(sum), body->matrix);
        return 0;
    }
    for (tCollision_object* other = list; other != nullptr; other = other->next) {
        bool touches = other != body && other != body->parent && other->parent != body && BodiesTouch(body, other);
        for (tCollision_object* child = other->first_child; child != nullptr && !touches; child = child->next) {
            touches = BodyTreeTouches(body, child) != 0;
        }
        // The direction runs from the touched entry towards the body. The list entry is recorded
        // even when it was one of its children that touched.
        if (touches) {
            *direction = UnitOr(Sub(BoxCentre(body->tree_box), BoxCentre(other->tree_box)));
            gLast_touched_body = other;
            return 0;
        }
    }
    return -1;
}
