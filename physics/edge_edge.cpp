// A moving edge swept against a fixed edge over one step, with its touch
// at the step's end; the fixed edge belongs to the world or to a body.
#include <cmath>

#include "physics/collision.h"
#include "physics/collision_internal.h"
#include "physics/prax.h"

using namespace collision;

namespace {

// The axis on which e is largest (x on a tie with y; z when larger still).
int LargestAxis(const br_vector3& e) {
    int k = std::fabs(e.v[1]) > std::fabs(e.v[0]) ? 1 : 0;
    if (std::fabs(e.v[2]) > std::fabs(e.v[k])) {
        k = 2;
    }
    return k;
}

// Both ends count as inside; NaN fails both comparisons and is rejected.
bool InUnit(br_scalar x) { return x >= 0.0f && x <= 1.0f; }

}  // namespace

// Accepts edges whose lines end the step less than 0.002 apart, with the nearest points within
// both edges. Nothing is written to the record before the last test has passed, so a return of 0
// leaves it untouched.
int EndEdgeEdgeTouch(const br_vector3* p0, const br_vector3* e, const br_vector3* a0, const br_vector3* b0,
                     const br_vector3* da, const br_vector3* db, tContact* record, tCollision_object* body_a,
                     tCollision_object* body_b) {
    // A contact already found within the step wins over a touch at its end.
    if (!(record->time > 1.0f)) {
        return 0;
    }
    br_vector3 a1 = Add(*a0, *da);
    br_vector3 b1 = Add(*b0, *db);
    br_vector3 n = Cross(b1, *e);
    br_scalar length = std::sqrt(LengthSquared(n));
    if (!(length > 1e-7f)) {
        return 0;
    }
    br_vector3 rel = Sub(a1, *p0);
    br_scalar gap = Dot(rel, n) / length;
    if (!(std::fabs(gap) < 0.002f)) {
        return 0;
    }
    n = Scale(n, 1.0f / length);
    br_vector3 w = Cross(*e, n);
    br_scalar den = Dot(b1, w);
    if (!(std::fabs(den) > 1e-7f)) {
        return 0;
    }
    // w is perpendicular to both e and the normal, so this is the fraction along the moving edge
    // where the two lines pass closest.
    br_scalar s = -Dot(rel, w) / den;
    if (!InUnit(s)) {
        return 0;
    }
    br_scalar e_squared = LengthSquared(*e);
    if (e_squared == 0.0f) {
        return 0;
    }
    br_scalar r = Dot(Sub(AddScaled(a1, b1, s), *p0), *e) / e_squared;
    if (!InUnit(r)) {
        return 0;
    }
    record->time = 1.0f;
    if (Dot(Cross(*b0, *e), Sub(*a0, *p0)) < 0.0f) {
        n = Neg(n);
    }
    // This flip has the last word: the normal faces the side where the moving edge ends. The
    // starting side decides only when rel . n is exactly 0.
    if (Dot(rel, n) < 0.0f) {
        n = Neg(n);
    }
    br_vector3 moving_point = AddScaled(*a0, *b0, s);
    record->point_b = AddScaled(*p0, *e, r);
    if (body_b == nullptr) {
        if (std::fabs(Dot(rel, n)) < 0.001f) {
            // A time above 1 keeps the record open, so a later hit within the step can still
            // replace this one. A gap of 0.0015 stays at 1.0; a gap of 0.0005 becomes 1.1.
            record->time = 1.1f;
        }
        WorldToLocalPoint(&record->point_a, &moving_point, &body_a->matrix);
        record->normal_a = VectorToFrame(n, body_a->matrix);
        record->normal_b = n;
    } else {
        record->normal_b = VectorFromFrame(n, body_b->matrix);
        br_vector3 world = PointFromFrame(moving_point, body_b->matrix);
        WorldToLocalPoint(&record->point_a, &world, &body_a->matrix);
    }
    return 1;
}

// The edges' lines meet when offset(t) . normal(t) = 0, where both factors are linear in t. That
// gives k2 t^2 + k1 t + k0 = 0. Whenever no usable root turns up, or the lines meet outside either
// edge, the touch at the step's end is tried instead.
int SweptEdgeEdgeHit(const br_vector3* p0, const br_vector3* e, const br_vector3* a0, const br_vector3* b0,
                     const br_vector3* da, const br_vector3* db, tContact* record, tCollision_object* body_a,
                     tCollision_object* body_b) {
    br_vector3 n0 = Cross(*b0, *e);
    br_vector3 n1 = Cross(*db, *e);
    br_vector3 offset = Sub(*a0, *p0);
    br_scalar k2 = Dot(*da, n1);
    br_scalar k1 = Dot(offset, n1) + Dot(*da, n0);
    br_scalar k0 = Dot(offset, n0);
    // Kept before the sign change below, because its sign tells on which side the moving edge
    // started.
    const br_scalar first_k0 = k0;
    if (k2 < 0.0f) {
        k2 = -k2;
        k1 = -k1;
        k0 = -k0;
    }
    br_scalar t;
    bool fallback = false;
    // The strict test fails when k2 is 0, so the divisions by 2 k2 inside are defined. When k1
    // squared dominates, -k1 and the root nearly cancel and digits are lost, hence the separate
    // branch.
    if (k1 * k1 < 1000.0f * std::fabs(4.0f * k2 * k0)) {
        br_scalar disc = k1 * k1 - 4.0f * k2 * k0;
        if (disc < 0.0f) {
            fallback = true;
        } else {
            // k2 is positive by now, so this is the earlier root: k2 = 1, k1 = -1, k0 = 0.1875
            // gives 0.25, and the other root is 0.75.
            t = (-k1 - std::sqrt(disc)) / (2.0f * k2);
            if (t > 1.0f) {
                fallback = true;
            } else if (t >= 0.0f) {
                if (LengthSquared(AddScaled(n0, n1, t)) < 1e-7f) {
                    fallback = true;
                }
            } else {
                t = (std::sqrt(disc) - k1) / (2.0f * k2);
            }
        }
    } else if (!(std::fabs(k1) > 1e-7f)) {
        fallback = true;
    } else {
        t = -k0 / k1 + 1.3333334f * k2 * k0 * k0 / (k1 * k1 * k1);
        if (t < 0.0f || t > 1.0f || gStatic_probe) {
            if (k2 == 0.0f) {
                fallback = true;
            } else {
                // The roots add up to -k1 / k2, so the other one follows by subtraction.
                t = -k1 / k2 - t;
            }
        }
    }
    if (!fallback && (!InUnit(t) || LengthSquared(AddScaled(n0, n1, t)) < 1e-7f)) {
        fallback = true;
    }
    if (fallback) {
        return EndEdgeEdgeTouch(p0, e, a0, b0, da, db, record, body_a, body_b);
    }
    // An earlier or equal contact already in the record is kept.
    if (record->time <= t) {
        return 0;
    }
    br_vector3 n = UnitOr(AddScaled(n0, n1, t));
    br_vector3 a = AddScaled(*a0, *da, t);
    br_vector3 b = AddScaled(*b0, *db, t);
    br_scalar e_squared = LengthSquared(*e);
    // Equals e x (e x b), which is perpendicular to e, so the dot products with it drop the fixed
    // edge's direction and leave s alone. Parallel edges give den = 0, and -1 then fails the range
    // check.
    br_vector3 w = Sub(Scale(*e, Dot(b, *e)), Scale(b, e_squared));
    br_scalar den = Dot(b, w);
    br_scalar s = den != 0.0f ? Dot(Sub(*p0, a), w) / den : -1.0f;
    // Dividing by the largest component avoids a zero or tiny divisor for any edge with length.
    int k = LargestAxis(*e);
    br_scalar r = e->v[k] != 0.0f ? Sub(AddScaled(a, b, s), *p0).v[k] / e->v[k] : -1.0f;
    if (!InUnit(s) || !InUnit(r)) {
        return EndEdgeEdgeTouch(p0, e, a0, b0, da, db, record, body_a, body_b);
    }
    if (first_k0 < 0.0f) {
        n = Neg(n);
    }
    record->time = t;
    // s was found at time t but is applied to the edge's starting position, so the point is turned
    // into body_a's frame from there.
    br_vector3 moving_point = AddScaled(*a0, *b0, s);
    record->point_b = AddScaled(*p0, *e, r);
    if (body_b == nullptr) {
        record->normal_a = VectorToFrame(n, body_a->matrix);
        record->normal_b = n;
        WorldToLocalPoint(&record->point_a, &moving_point, &body_a->matrix);
    } else {
        // With a body the edges are given in its frame. The normal is turned to world by both of
        // the body's matrices and mixed by t; normal_a is written only for world edges.
        record->normal_b =
            UnitOr(Blend(VectorFromFrame(n, body_b->matrix), VectorFromFrame(n, *BodyActorMatrix(body_b)), t));
        br_vector3 world = PointFromFrame(moving_point, body_b->matrix);
        WorldToLocalPoint(&record->point_a, &world, &body_a->matrix);
    }
    return 1;
}
