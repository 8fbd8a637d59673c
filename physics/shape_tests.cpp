// Segment and swept-sphere tests against collision shapes and world faces,
// in the shape's own frame.
#include <cmath>

#include "physics/collision.h"
#include "physics/collision_internal.h"

using namespace collision;

namespace {

const tConvex_hull& HullOf(const tCollision_shape* shape) { return ((const tCollision_shape_polyhedron*)shape)->hull; }

br_vector3 PlaneNormal(const br_vector4& plane) { return V3(plane.v[0], plane.v[1], plane.v[2]); }

// Hull planes have their positive side inside the shape, so a negative value means outside. With a
// unit normal the value is a distance.
br_scalar PlaneValue(const br_vector4& plane, const br_vector3& p) { return Dot(PlaneNormal(plane), p) + plane.v[3]; }

}  // namespace

// Returns 0 for a miss, -1 when the start is already in the box, and otherwise the face entered: 1
// to 3 for the high x, y, z side and 5 to 7 for the low one. Only faces the start lies beyond can
// be entered, so there is at most one candidate plane per axis.
int LineBoxIntersect(const br_vector3* s, const br_vector3* e, const br_bounds3* box, br_vector3* point, br_scalar* t) {
    br_scalar candidate[3];
    bool low[3];
    bool inside[3];
    for (int axis = 0; axis < 3; axis++) {
        inside[axis] = false;
        low[axis] = false;
        if (s->v[axis] < box->min.v[axis]) {
            candidate[axis] = box->min.v[axis];
            low[axis] = true;
        } else if (s->v[axis] > box->max.v[axis]) {
            candidate[axis] = box->max.v[axis];
        } else {
            inside[axis] = true;
        }
    }
    if (inside[0] && inside[1] && inside[2]) {
        *point = *s;
        // *t is not written in this case.
        return -1;
    }
    br_vector3 d = Sub(*e, *s);
    br_scalar fraction[3];
    for (int axis = 0; axis < 3; axis++) {
        // A fraction of -1 marks an axis without a usable crossing. If the start is outside on
        // such an axis and does not move along it, the range check on the hit below rejects the
        // segment.
        fraction[axis] = -1.0f;
        if (!inside[axis] && d.v[axis] != 0.0f) {
            fraction[axis] = (candidate[axis] - s->v[axis]) / d.v[axis];
        }
    }
    // The segment is within the box only once it has passed every candidate plane, so the largest
    // fraction is the entry. For a box from 0 to 1, start (-1, -1, 0.5) and end (1, 2, 0.5), x
    // gives 0.5 and y gives 1/3. The hit is (0, 0.5, 0.5), on the low x side, with code 5.
    int taken = 0;
    for (int axis = 1; axis < 3; axis++) {
        if (fraction[axis] > fraction[taken]) {
            taken = axis;
        }
    }
    br_scalar f = fraction[taken];
    if (f < 0.0f || f > 1.0f) {
        return 0;
    }
    br_vector3 hit;
    for (int axis = 0; axis < 3; axis++) {
        if (axis == taken) {
            // Taken straight from the box, so the point lies exactly on the face without rounding.
            hit.v[axis] = candidate[axis];
        } else {
            hit.v[axis] = s->v[axis] + f * d.v[axis];
            if (hit.v[axis] < box->min.v[axis] || hit.v[axis] > box->max.v[axis]) {
                return 0;
            }
        }
    }
    *point = hit;
    *t = f;
    return taken + 1 + (low[taken] ? 4 : 0);
}

// Turns a positive code of LineBoxIntersect into a normal that points into the box. Codes 1 and 5
// both give axis 0, and 3 and 7 both give axis 2. Zero and -1 are not valid here, as they would
// index outside the vector.
void BoxCodeNormal(int code, br_vector3* normal) {
    *normal = V3(0.0f, 0.0f, 0.0f);
    normal->v[(code - 1) % 4] = code >= 5 ? 1.0f : -1.0f;
}

// Clamps the point to the box. *closest is written even when the result is 0, and a point inside
// the box is its own closest point.
int PointNearBox(const br_bounds3* box, const br_vector3* point, br_scalar tolerance_squared, br_vector3* closest) {
    for (int axis = 0; axis < 3; axis++) {
        br_scalar value = point->v[axis];
        if (value < box->min.v[axis]) {
            value = box->min.v[axis];
        } else if (value > box->max.v[axis]) {
            value = box->max.v[axis];
        }
        closest->v[axis] = value;
    }
    return LengthSquared(Sub(*closest, *point)) <= tolerance_squared ? 1 : 0;
}

// Adds to LineBoxIntersect a contact for a segment that misses but ends just short of the box.
// When the start is inside (-1), neither normal nor t is written.
int LineBoxTouch(const br_vector3* s, const br_vector3* e, const br_bounds3* box, br_vector3* point, br_vector3* normal,
                 br_scalar* t) {
    int code = LineBoxIntersect(s, e, box, point, t);
    if (code != 0) {
        if (code > 0) {
            BoxCodeNormal(code, normal);
        }
        return code;
    }
    // The limit is a squared distance: 0.005 * 0.005. An end at x = 1.003 beside a box reaching to
    // 1 is 0.003 away and counts as touching.
    if (!PointNearBox(box, e, 0.000025f, point)) {
        return 0;
    }
    *t = 1.0f;
    br_vector3 n = V3(0.0f, 0.0f, 0.0f);
    for (int axis = 0; axis < 3; axis++) {
        // Exact comparison works because PointNearBox copies the box's own values when it clamps.
        // Near an edge or corner several axes match and the normal becomes a diagonal; its signs
        // point inward, as in BoxCodeNormal.
        if (point->v[axis] == box->max.v[axis]) {
            n.v[axis] = -1.0f;
        } else if (point->v[axis] == box->min.v[axis]) {
            n.v[axis] = 1.0f;
        }
    }
    *normal = UnitOr(n);
    return kTouch_at_end;
}

// Returns -1 when the start is inside, with no output written, 1 for a hit and 0 for a miss. It
// reads radius_squared, so the sphere must have been prepared. A miss can still change *t, which
// means something only with a result of 1. The normal may be null.
int LineSphereIntersect(const br_vector3* s, const br_vector3* e, const tCollision_shape_sphere* sphere,
                        br_vector3* point, br_vector3* normal, br_scalar* t) {
    br_vector3 to_centre = Sub(sphere->centre, *s);
    br_scalar start_squared = LengthSquared(to_centre);
    if (start_squared < sphere->radius_squared) {
        return -1;
    }
    br_vector3 d = Sub(*e, *s);
    br_scalar d_squared = LengthSquared(d);
    // Too short a move has no dependable direction and would make the divisions below blow up.
    if (d_squared < 1e-6f) {
        return 0;
    }
    // u is the fraction at which the line comes closest to the centre, and q is the squared
    // distance there. The entry lies before u by half the chord. From (0, 0, 0) to (4, 0, 0) with
    // centre (2, 0, 0) and radius 1, u = 0.5, q = 0 and t = 0.5 - 0.25 = 0.25.
    br_scalar u = Dot(to_centre, d) / d_squared;
    br_scalar q = start_squared - d_squared * u * u;
    if (q > sphere->radius_squared) {
        return 0;
    }
    *t = u - std::sqrt((sphere->radius_squared - q) / d_squared);
    if (*t < 0.0f || *t > 1.0f) {
        return 0;
    }
    *point = AddScaled(*s, d, *t);
    if (normal != nullptr) {
        *normal = UnitOr(Sub(sphere->centre, *point));
    }
    return 1;
}

// Unlike LineSphereIntersect, this needs a normal to write to when only the end touches.
int LineSphereTouch(const br_vector3* s, const br_vector3* e, const tCollision_shape_sphere* sphere, br_vector3* point,
                    br_vector3* normal, br_scalar* t) {
    int code = LineSphereIntersect(s, e, sphere, point, normal, t);
    if (code != 0) {
        return code;
    }
    br_vector3 q = Sub(sphere->centre, *e);
    br_scalar q_squared = LengthSquared(q);
    // The end must lie on or just outside the surface: 0.4% on the square is about 0.2% of the
    // radius. The contact point is then moved onto the surface itself.
    if (q_squared > 1.004f * sphere->radius_squared || q_squared < sphere->radius_squared) {
        return 0;
    }
    *normal = UnitOr(q);
    *point = AddScaled(sphere->centre, *normal, -sphere->radius);
    *t = 1.0f;
    // For a box the code 2 means the high y side, so a code can be read only together with the
    // shape type.
    return 2;
}

// Clips the segment against the half-spaces of a convex body. Returns -1 if the start is inside, 0
// for a miss, or the number of the entered plane plus one. A margin above zero moves each plane
// outward. *t is 2 unless a plane is entered. With no planes at all the start counts as inside.
int LinePolyhedronIntersect(const br_vector3* s, const br_vector3* e, int plane_count, const br_vector4* planes,
                            br_vector3* point, br_scalar margin, br_scalar* t) {
    *t = 2.0f;
    br_vector3 d = Sub(*e, *s);
    br_scalar entry = 0.0f;
    int entry_plane = -1;
    bool inside = true;
    for (int i = 0; i < plane_count; i++) {
        br_vector3 n = PlaneNormal(planes[i]);
        br_scalar l = Dot(n, d);
        br_scalar o = Dot(n, *s) + planes[i].v[3] + margin;
        if (l != 0.0f) {
            br_scalar fraction = -o / l;
            // A positive l means moving inward through this plane. The last plane crossed inward
            // is the entry; planes the start has already passed give negative fractions and drop
            // out. A fraction above 1 means the end is still outside.
            if (l > 0.0f && fraction >= entry) {
                if (fraction > 1.0f) {
                    return 0;
                }
                entry = fraction;
                entry_plane = i;
            }
        } else if (o < 0.0f) {
            // Parallel to the plane and outside it, so the segment can never get in.
            return 0;
        }
        if (o < 0.0f) {
            inside = false;
        }
    }
    if (inside) {
        return -1;
    }
    // The start is outside some plane, but none is crossed inward, so the segment leads away.
    if (entry_plane < 0) {
        return 0;
    }
    // Has to wait for the final entry. If the segment leaves through some plane before it has
    // entered through the last one, it passes the body by. Between faces at x = 0 and x = 1, going
    // from -1 to 3, entry is at 0.25 and exit at 0.5, so it hits.
    for (int i = 0; i < plane_count; i++) {
        br_vector3 n = PlaneNormal(planes[i]);
        br_scalar l = Dot(n, d);
        if (l < 0.0f) {
            br_scalar o = Dot(n, *s) + planes[i].v[3] + margin;
            if (entry > -o / l) {
                return 0;
            }
        }
    }
    *point = AddScaled(*s, d, entry);
    *t = entry;
    return entry_plane + 1;
}

int LinePolyhedronTouch(const br_vector3* s, const br_vector3* e, const tConvex_hull* hull, br_vector3* point,
                        br_vector3* normal, br_scalar* t) {
    int code = LinePolyhedronIntersect(s, e, hull->face_count, hull->faces, point, 0.0f, t);
    // No face was crossed, so a fixed direction stands in for the normal. The point is not written
    // and *t stays 2.
    if (code == -1) {
        *normal = V3(1.0f, 0.0f, 0.0f);
        return code;
    }
    if (code > 0) {
        *normal = PlaneNormal(hull->faces[code - 1]);
        return code;
    }
    // The segment missed, but its end may still lie within 0.005 outside the surface. One face
    // farther out than that rules it out. The normals of the faces it is slightly behind are added
    // up, so near an edge the result points between them.
    br_vector3 sum = V3(0.0f, 0.0f, 0.0f);
    int behind = 0;
    for (int i = 0; i < hull->face_count; i++) {
        br_scalar a = PlaneValue(hull->faces[i], *e);
        if (a < -0.005f) {
            return 0;
        }
        if (a < 0.0f) {
            sum = Add(sum, PlaneNormal(hull->faces[i]));
            behind++;
        }
    }
    // An end on the surface without a plane behind it still gets a direction.
    *normal = behind == 1 ? sum : UnitOr(sum);
    *point = *e;
    *t = 1.0f;
    return kTouch_at_end;
}

// Sorts by type, with normal allowed to be null. Positive codes differ in meaning: a box side, a
// face number plus one, or simply 1 for a sphere. A wire frame has no surface to hit and gives 0.
int LineShapeIntersect(const br_vector3* s, const br_vector3* e, const tCollision_shape* shape, br_vector3* point,
                       br_scalar* t, br_vector3* normal) {
    switch (shape->type) {
    case kShape_box: {
        int code = LineBoxIntersect(s, e, &shape->box, point, t);
        // Misses and starts inside have no face, so the caller's normal is left alone.
        if (normal != nullptr && code > 0) {
            BoxCodeNormal(code, normal);
        }
        return code;
    }
    case kShape_polyhedron:
    case kShape_polygon: {
        const tConvex_hull& hull = HullOf(shape);
        int code = LinePolyhedronIntersect(s, e, hull.face_count, hull.faces, point, 0.0f, t);
        if (normal != nullptr && code > 0) {
            *normal = PlaneNormal(hull.faces[code - 1]);
        }
        return code;
    }
    case kShape_wire_frame: return 0;
    case kShape_sphere: return LineSphereIntersect(s, e, (const tCollision_shape_sphere*)shape, point, normal, t);
    default: PRAXFatalError(kPhysics_error_shape_type, "Unknown shape type");
    }
}

// Counterpart of LineShapeIntersect that also accepts a segment ending just short of the surface.
// Here the normal must not be null.
int LineShapeTouch(const br_vector3* s, const br_vector3* e, const tCollision_shape* shape, br_vector3* point,
                   br_vector3* normal, br_scalar* t) {
    switch (shape->type) {
    case kShape_box: return LineBoxTouch(s, e, &shape->box, point, normal, t);
    case kShape_polyhedron:
    case kShape_polygon: return LinePolyhedronTouch(s, e, &HullOf(shape), point, normal, t);
    case kShape_wire_frame: return 0;
    case kShape_sphere: return LineSphereTouch(s, e, (const tCollision_shape_sphere*)shape, point, normal, t);
    default: PRAXFatalError(kPhysics_error_shape_type, "Unknown shape type");
    }
}

// Reports the end position as a contact only in the thin shell between radius and radius + 0.002.
// Outside it nothing is written, so the caller's "no hit" value of t survives.
void SphereSphereEndTouch(const br_vector3* centre, const br_vector3* e, br_scalar radius, br_vector3* normal,
                          br_scalar* t) {
    br_vector3 g = Sub(*centre, *e);
    br_scalar q = LengthSquared(g);
    br_scalar outer = radius + 0.002f;
    if (radius * radius < q && q < outer * outer) {
        *normal = UnitOr(g);
        *t = 1.0f;
    }
}

// Shrinks the moving sphere to a point and grows the other by its radius. *t = 100 means no hit.
// With radii 1 and 0.5 and a move from x = -4 to the centre at 0, r = 1.5 and u = 1, and the hit
// comes at 1 - 1.5 / 4 = 0.625, where x = -1.5.
void SweptSphereSphereHit(const tCollision_shape_sphere* a, br_scalar radius_b, const br_vector3* s,
                          const br_vector3* e, br_vector3* normal, br_scalar* t) {
    *t = 100.0f;
    br_scalar r = a->radius + radius_b;
    br_vector3 d = Sub(*e, *s);
    br_scalar d_squared = LengthSquared(d);
    if (d_squared >= 1e-6f) {
        br_vector3 offset = Sub(*s, a->centre);
        br_scalar u = -Dot(d, offset) / d_squared;
        br_scalar q = LengthSquared(offset) - d_squared * u * u;
        br_scalar outer = r + 0.002f;
        // The whole line stays outside the shell, so the end cannot touch either. Between r and
        // outer only the end test at the bottom can still succeed.
        if (q > outer * outer) {
            return;
        }
        if (q <= r * r) {
            br_scalar hit = u - std::sqrt((r * r - q) / d_squared);
            if (hit >= 0.0f && hit <= 1.0f) {
                *t = hit;
                *normal = UnitOr(Sub(a->centre, AddScaled(*s, d, hit)));
                return;
            }
        }
    }
    SphereSphereEndTouch(&a->centre, e, r, normal, t);
}

// Treats the fixed point as a sphere and the moving centre as a point. On a miss nothing is
// written, so the caller must preset *t. A sphere that covers the point from the start gives a
// negative v and no hit.
void SweptSpherePointHit(const br_vector3* x, const br_vector3* s, const br_vector3* d,
                         const tCollision_shape_sphere* sphere, br_vector3* point, br_vector3* normal, br_scalar* t) {
    br_scalar d_squared = LengthSquared(*d);
    if (d_squared == 0.0f) {
        return;
    }
    br_vector3 b = Sub(*x, *s);
    br_scalar u = Dot(b, *d) / d_squared;
    br_scalar q = LengthSquared(b) - d_squared * u * u;
    if (q > sphere->radius_squared) {
        return;
    }
    br_scalar v = u - std::sqrt((sphere->radius_squared - q) / d_squared);
    if (v < 0.0f || v > 1.0f) {
        return;
    }
    *point = *x;
    *normal = UnitOr(Sub(*x, AddScaled(*s, *d, v)));
    *t = v;
}

void SphereEdgeEndTouch(const br_vector3* p, const br_vector3* q, const br_vector3* edge, br_scalar edge_squared,
                        const br_vector3* e, const tCollision_shape_sphere* sphere, br_vector3* point,
                        br_vector3* normal, br_scalar* t) {
    // An edge of zero length is treated as the point p, which avoids dividing by zero.
    br_scalar along = edge_squared > 0.0f ? Dot(Sub(*e, *p), *edge) / edge_squared : 0.0f;
    br_vector3 closest = along <= 0.0f ? *p : along >= 1.0f ? *q : AddScaled(*p, *edge, along);
    br_vector3 g = Sub(closest, *e);
    br_scalar g_squared = LengthSquared(g);
    // The shell is measured on squares: (r + 0.002) squared is r * r + 0.004 * r plus a negligible
    // rest.
    if (sphere->radius_squared < g_squared && g_squared < sphere->radius_squared + 0.004f * sphere->radius) {
        *point = closest;
        *normal = UnitOr(g);
        *t = 1.0f;
    }
}

// Finds where a moving sphere first meets an edge, then tries its corners, and last the end
// position. *t = 100 means no hit. A negative test_p or test_q skips the swept test of that
// corner, though the end test may still report it.
void SweptSphereEdgeHit(const br_vector3* p, const br_vector3* q, const br_vector3* s, const br_vector3* e,
                        const tCollision_shape_sphere* sphere, br_vector3* point, br_vector3* normal, br_scalar* t,
                        int test_p, int test_q) {
    *t = 100.0f;
    br_vector3 edge = Sub(*q, *p);
    br_vector3 d = Sub(*e, *s);
    br_scalar edge_squared = LengthSquared(edge);
    if (edge_squared > 0.0f) {
        br_vector3 offset = Sub(*p, *s);
        // Removing the parts along the edge leaves a flat problem: a point moving towards a
        // circle. For an edge from (0, 0, 0) to (2, 0, 0), radius 1 and a move from (1, 3, 0) to
        // (1, -1, 0), u = 0.75 and v = 0.75 - 0.25 = 0.5. The centre is then at (1, 1, 0) and the
        // contact at (1, 0, 0).
        br_vector3 d_across = AddScaled(d, edge, -(Dot(d, edge) / edge_squared));
        br_vector3 m_across = AddScaled(offset, edge, -(Dot(offset, edge) / edge_squared));
        br_scalar across_squared = LengthSquared(d_across);
        // A move parallel to the edge never gets closer to its line, so only the end test remains.
        if (across_squared >= 1e-6f) {
            br_scalar u = Dot(d_across, m_across) / across_squared;
            br_scalar closest = LengthSquared(m_across) - across_squared * u * u;
            if (closest > sphere->radius_squared + 0.004f * sphere->radius) {
                return;
            }
            if (closest <= sphere->radius_squared) {
                br_scalar v = u - std::sqrt((sphere->radius_squared - closest) / across_squared);
                br_vector3 centre = AddScaled(*s, d, v);
                // Position of the contact along the edge, 0 at p and 1 at q. Beyond either end the
                // sphere can meet only the corner there.
                br_scalar l = Dot(Sub(centre, *p), edge) / edge_squared;
                if (l < 0.0f) {
                    if (test_p >= 0) {
                        SweptSpherePointHit(p, s, &d, sphere, point, normal, t);
                        // SweptSpherePointHit leaves the 100 in place on a miss, so any value
                        // below 2 is a real hit.
                        if (*t < 2.0f) {
                            return;
                        }
                    }
                } else if (l > 1.0f) {
                    if (test_q >= 0) {
                        SweptSpherePointHit(q, s, &d, sphere, point, normal, t);
                        if (*t < 2.0f) {
                            return;
                        }
                    }
                } else if (v >= 0.0f && v <= 1.0f) {
                    *point = AddScaled(*p, edge, l);
                    *normal = UnitOr(Sub(*point, centre));
                    *t = v;
                    return;
                }
            }
        }
    }
    SphereEdgeEndTouch(p, q, &edge, edge_squared, e, sphere, point, normal, t);
}

// Tests the flat faces only: a contact beyond the rectangle of a face is not reported, so edges
// and corners yield nothing here. *t = 100 means no hit, and the normal points into the box.
void SweptSphereBoxHit(br_scalar radius, const br_bounds3* box, const br_vector3* s, const br_vector3* e,
                       br_vector3* point, br_vector3* normal, br_scalar* t) {
    *t = 100.0f;
    for (int axis = 0; axis < 3; axis++) {
        br_scalar high = box->max.v[axis] + radius + 0.002f;
        br_scalar low = box->min.v[axis] - radius - 0.002f;
        // Both ends lie beyond the same side, so the path cannot come near the box.
        if ((s->v[axis] > high && e->v[axis] > high) || (s->v[axis] < low && e->v[axis] < low)) {
            return;
        }
    }
    br_vector3 d = Sub(*e, *s);
    for (int axis = 0; axis < 3; axis++) {
        for (int side = 0; side < 2; side++) {
            br_scalar m;
            bool crosses;
            // Each face is moved out by the radius, which lets the centre be treated as a point.
            // The sphere must start clear of that plane and end past it or within 0.002 of it.
            if (side == 0) {
                m = box->min.v[axis] - radius;
                crosses = s->v[axis] < m && e->v[axis] > m - 0.002f;
            } else {
                m = box->max.v[axis] + radius;
                crosses = s->v[axis] > m && e->v[axis] < m + 0.002f;
            }
            if (!crosses) {
                continue;
            }
            br_scalar f;
            br_vector3 hit;
            bool reaches = side == 0 ? e->v[axis] > m : e->v[axis] < m;
            if (reaches) {
                f = (m - s->v[axis]) / (e->v[axis] - s->v[axis]);
                hit = AddScaled(*s, d, f);
                // Goes from the centre to the contact on the face. For a box starting at x = 0,
                // radius 0.5 and a move from -2 to 0, the plane is at -0.5, f = 1.5 / 2 = 0.75 and
                // the contact is at x = 0.
                hit.v[axis] += side == 0 ? radius : -radius;
            } else {
                f = 1.0f;
                hit = *e;
            }
            int u = (axis + 1) % 3;
            int w = (axis + 2) % 3;
            if (hit.v[u] >= box->min.v[u] && hit.v[u] <= box->max.v[u] && hit.v[w] >= box->min.v[w] &&
                hit.v[w] <= box->max.v[w]) {
                *point = hit;
                *t = f;
                *normal = V3(0.0f, 0.0f, 0.0f);
                normal->v[axis] = side == 0 ? 1.0f : -1.0f;
                return;
            }
        }
    }
}

// Does for hull faces what SweptSphereBoxHit does for box sides, again without edges and corners.
// *t starts at 100 for no hit, and the first face that qualifies is taken.
void SweptSpherePolyhedronHit(br_scalar radius, int plane_count, const br_vector4* planes, const br_vector3* s,
                              const br_vector3* e, br_vector3* point, br_vector3* normal, br_scalar* t) {
    *t = 100.0f;
    for (int i = 0; i < plane_count; i++) {
        // Adding the radius makes the value zero when the sphere just touches the plane from
        // outside, and negative while it is clear of it.
        br_scalar g = PlaneValue(planes[i], *s) + radius;
        br_scalar h = PlaneValue(planes[i], *e) + radius;
        if (g < -0.002f && h < -0.002f) {
            return;
        }
    }
    br_vector3 d = Sub(*e, *s);
    for (int i = 0; i < plane_count; i++) {
        br_scalar g = PlaneValue(planes[i], *s) + radius;
        br_scalar h = PlaneValue(planes[i], *e) + radius;
        if (!(h > -0.002f && g < 0.0f)) {
            continue;
        }
        br_scalar a;
        br_vector3 centre;
        if (h >= 0.0f) {
            // g is negative and h is not, so the divisor is above zero. With g = -3 and h = 1 the
            // contact is at 0.75.
            a = -g / (h - g);
            centre = AddScaled(*s, d, a);
        } else {
            a = 1.0f;
            centre = *e;
        }
        br_vector3 n = PlaneNormal(planes[i]);
        br_vector3 touching = AddScaled(centre, n, radius);
        bool inside = true;
        for (int j = 0; j < plane_count && inside; j++) {
            // The contact must lie strictly inside all the other planes. Plane i is left out
            // because the contact lies on it and its value is about zero.
            if (j != i && !(PlaneValue(planes[j], touching) > 0.0f)) {
                inside = false;
            }
        }
        if (inside) {
            *point = touching;
            *t = a;
            *normal = n;
            return;
        }
    }
}

// Tests a sphere against the flat part of one world face. The plane is normal * p = d, with d
// subtracted, unlike hull planes, which add their last value. The normal returned points towards
// the sphere, the reverse of the shape tests above. *t = 100 means no hit.
void SweptSphereFaceHit(const tCollision_face* face, const br_vector3* s, const br_vector3* e, br_scalar radius,
                        br_vector3* normal, br_scalar* t) {
    *t = 100.0f;
    if (MaterialNameMarked(face->material, "!>?")) {
        return;
    }
    br_scalar s0 = Dot(face->normal, *s) - face->d;
    br_scalar s1 = Dot(face->normal, *e) - face->d;
    br_vector3 n = face->normal;
    if (s0 >= 0.0f) {
        // A sphere that already overlaps the plane at the start gives no contact.
        if (s0 < radius) {
            return;
        }
    } else {
        if (s0 > -radius) {
            return;
        }
        // From behind, only a two-sided material can be hit; a face without material counts as
        // one-sided.
        if (face->material == nullptr || (face->material->flags & kMaterial_two_sided) == 0) {
            return;
        }
        // Mirrors the case, so that the code below can treat both sides as a sphere coming from
        // the front.
        n = Neg(n);
        s0 = -s0;
        s1 = -s1;
    }
    if (s1 > radius + 0.002f) {
        return;
    }
    // Fraction at which the distance equals the radius: from 3 to -1 with radius 1 it is -2 / -4 =
    // 0.5. Equal distances would divide by zero and take the start. An end slightly farther out
    // than the radius gives a value outside 0 to 1, which is clamped.
    br_scalar f = s1 != s0 ? (radius - s0) / (s1 - s0) : 0.0f;
    if (f < 0.0f) {
        f = 0.0f;
    } else if (f > 1.0f) {
        f = 1.0f;
    }
    br_vector3 centre = AddScaled(*s, Sub(*e, *s), f);
    // Uses the face's own normal, not the mirrored n, because the signed distance must match it.
    // This brings the centre onto the plane from either side, and the hit counts only if that
    // point is in the face.
    br_vector3 projected = AddScaled(centre, face->normal, -(Dot(face->normal, centre) - face->d));
    if (PointInFace(face->normal, face->vertices, projected, 1.001f, -0.0001f, 1.0001f)) {
        *t = f;
        *normal = n;
    }
}
