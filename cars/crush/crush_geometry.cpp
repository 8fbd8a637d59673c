// The geometry every crush shares: distances from a point to an impact of
// one to four contact points, the quick rejection of models out of reach,
// and the simple dent of one model.
#include <algorithm>
#include <cfloat>
#include <initializer_list>

#include "cars/crush/crush_internal.h"
#include "cars/crush_settings.h"
#include "kit/render.h"
#include "platform/vectors.h"
#include "platform/win32_main.h"
#include "replay/replay.h"

using namespace crush;

namespace crush {

// Turns contact points into vertex movement. PointToImpactDistanceSquared picks a point, segment,
// triangle or rectangle measure by the number of contacts, and the rejection test, the fall-off
// and the dent all rest on it; distances stay squared until a fall-off needs the root.
// SimpleCrushModel thins the contacts, rejects, moves vertices, passes the amounts to the replay
// and only then marks the model, whose update waits for its next draw. OffsetFrom adds up
// translations alone and takes no account of rotation between the actors.
br_vector3 OffsetFrom(const br_actor* actor, const br_actor* ancestor) {
    br_vector3 sum = V3(0.0f, 0.0f, 0.0f);
    for (const br_actor* a = actor; a != nullptr && a != ancestor; a = a->parent) {
        br_matrix34 m;
        BrTransformToMatrix34(&m, &a->t);
        sum = Add(sum, V3(m.m[3][0], m.m[3][1], m.m[3][2]));
    }
    return sum;
}

br_vector3 RestPosition(const tCrush_vertex* vertex) {
    // The rest position is stored packed over -kPack_range to kPack_range, so whatever packs it
    // must use the same range.
    br_vector3 p;
    UnpackVectorInRange(&p, vertex->rest, -kPack_range, kPack_range);
    return p;
}

}  // namespace crush

namespace {

// The model drawing hook of a deformed model: prepares it once, then draws
// it as usual.
void CrushedModelDrawHook(br_actor* actor, br_model* model, br_material* material, br_render_context* context,
                          br_uint8 style, int on_screen) {
    BrModelUpdate(model, BR_MODU_ALL);
    // Clearing the flag makes the update a one-time job: later draws skip this hook until
    // MarkModelChanged sets it again, so several dents between two draws cost one update.
    model->flags &= (br_uint16)~BR_MODF_CUSTOM;
    BrModelDrawDefault(actor, model, material, context, style, on_screen);
}

}  // namespace

float PointSegmentDistanceSquared(const br_vector3* p, const br_vector3* p1, const br_vector3* p2) {
    br_vector3 d = Sub(*p2, *p1);
    float length_squared = LengthSquared(d);
    // t is the position along the segment, clamped to its ends; a segment of no length gives t =
    // 0, the distance to p1. For p (3, 1, 0) and a segment from the origin to (2, 0, 0), t = 6 / 4
    // is cut to 1 and the result is 1 + 1 = 2.
    float t = length_squared > 0.0f ? Dot(Sub(*p, *p1), d) / length_squared : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return LengthSquared(Sub(*p, Add(*p1, Scale(d, t))));
}

float PointTriangleDistanceSquared(const br_vector3* p, const br_vector3* p1, const br_vector3* p2,
                                   const br_vector3* p3) {
    br_vector3 n = Cross(Sub(*p2, *p1), Sub(*p3, *p1));
    float length = Length(n);
    n = length > kTiny_length ? Scale(n, 1.0f / length) : V3(1.0f, 0.0f, 0.0f);
    // The height is signed, but only its square is returned. With corners (0, 0, 0), (1, 0, 0) and
    // (0, 1, 0), the point (0.25, 0.25, 2) has its foot inside and gives 4, while (2, 0, 1) has it
    // outside and gives 2, measured to the second corner.
    float height = Dot(Sub(*p, *p1), n);
    br_vector3 foot = Sub(*p, Scale(n, height));
    // Outside an edge: the foot lies on the other side of the edge's line
    // than the third corner.
    auto outside = [&](const br_vector3& a, const br_vector3& b, const br_vector3& c) {
        br_vector3 edge = Sub(b, a);
        return Dot(Cross(edge, Sub(foot, a)), Cross(edge, Sub(c, a))) < 0.0f;
    };
    // A foot outside the triangle is nearest its boundary; the edge it lies
    // outside of need not hold the nearest point (an obtuse corner), so all
    // three are measured.
    if (outside(*p1, *p2, *p3) || outside(*p2, *p3, *p1) || outside(*p3, *p1, *p2)) {
        return std::min({PointSegmentDistanceSquared(p, p1, p2), PointSegmentDistanceSquared(p, p2, p3),
                         PointSegmentDistanceSquared(p, p1, p3)});
    }
    return height * height;
}

float PointRectangleDistanceSquared(const br_vector3* p, const br_vector3* p1, const br_vector3* p2,
                                    const br_vector3* p3) {
    // Three points fix the rectangle, and the one with the right angle becomes the corner. For (0,
    // 0, 0), (1, 1, 0), (1, 0, 0) the first two tests fail, so p3 is taken without a test of its
    // own.
    const br_vector3 *corner, *a, *b;
    if (std::fabs(Dot(Sub(*p3, *p1), Sub(*p2, *p1))) <= 0.001f) {
        corner = p1, a = p2, b = p3;
    } else if (std::fabs(Dot(Sub(*p3, *p2), Sub(*p1, *p2))) <= 0.001f) {
        corner = p2, a = p1, b = p3;
    } else {
        corner = p3, a = p1, b = p2;
    }
    br_vector3 e1 = Sub(*a, *corner), e2 = Sub(*b, *corner), d = Sub(*p, *corner);
    auto along = [&](const br_vector3& e) {
        float l = LengthSquared(e);
        float t = l > 0.0f ? Dot(d, e) / l : 0.0f;
        return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    };
    // Clamping each side separately finds the nearest point only because the two sides are
    // perpendicular.
    br_vector3 nearest = Add(*corner, Add(Scale(e1, along(e1)), Scale(e2, along(e2))));
    return LengthSquared(Sub(*p, nearest));
}

float PointToImpactDistanceSquared(const br_vector3* v, int n, const br_vector3* points) {
    switch (n) {
    case 0: return 0.0f;
    case 1: return LengthSquared(Sub(*v, points[0]));
    case 2: return PointSegmentDistanceSquared(v, &points[0], &points[1]);
    case 3: return PointTriangleDistanceSquared(v, &points[0], &points[1], &points[2]);
    case 4: return PointRectangleDistanceSquared(v, &points[0], &points[1], &points[2]);
    default: break;
    }
    // Five or more contacts have no assumed shape, so the nearest triangle over all triples
    // counts: 5 points make 10 triangles. The cost grows steeply with n, and it is paid for each
    // vertex measured.
    float best = FLT_MAX;
    for (int i = 0; i < n; i++) {
        for (int j = i + 1; j < n; j++) {
            for (int k = j + 1; k < n; k++) {
                best = std::min(best, PointTriangleDistanceSquared(v, &points[i], &points[j], &points[k]));
            }
        }
    }
    return best;
}

bool ImpactOutOfReach(const br_model* model, int n, const br_vector3* points, float radius_squared) {
    float reach = LengthSquared(Sub(model->bounds.max, model->bounds.min)) + radius_squared;
    return PointToImpactDistanceSquared(&model->bounds.min, n, points) > reach ||
           PointToImpactDistanceSquared(&model->bounds.max, n, points) > reach;
}

float CrushFalloff(const br_vector3* point, int n, const br_vector3* points, float radius_squared) {
    // Written as a negation so that a NaN radius is refused along with 0, which would divide by
    // zero below. With a squared radius of 0.04, a point at squared distance 0.01 gets 1 -
    // sqrt(0.25) = 0.5.
    if (!(radius_squared > 0.0f)) {
        return 0.0f;
    }
    float d2 = PointToImpactDistanceSquared(point, n, points);
    if (d2 > radius_squared) {
        return 0.0f;
    }
    return std::max(0.0f, 1.0f - std::sqrt(d2 / radius_squared));
}

int DominantAxis(const br_vector3* u) {
    // Expects a unit vector, in which at most one component can exceed kCos_45. Z is the answer
    // when neither x nor y does, even if z is not the largest: (0.6, 0.6, 0.53) gives 2.
    if (std::fabs(u->v[0]) > kCos_45) {
        return 0;
    }
    return std::fabs(u->v[1]) > kCos_45 ? 1 : 2;
}

int ReduceImpactPoints(int n, const br_vector3* points, br_vector3* out) {
    n = std::min(n, (int)kMax_impact_points);
    int kept = 0;
    for (int i = 0; i < n; i++) {
        bool distinct = true;
        for (int k = 0; k < kept && distinct; k++) {
            // Points are the same only if all three coordinates differ by less than 0.005, and
            // they are compared with kept points alone. For x = 0, 0.004 and 0.008 the second is
            // dropped and the third kept. The first point always stays, so n of 1 or more never
            // yields 0.
            distinct = std::fabs(points[i].v[0] - out[k].v[0]) >= 0.005f ||
                       std::fabs(points[i].v[1] - out[k].v[1]) >= 0.005f ||
                       std::fabs(points[i].v[2] - out[k].v[2]) >= 0.005f;
        }
        if (distinct) {
            out[kept++] = points[i];
        }
    }
    return kept;
}

void SimpleCrushModel(br_model* model, int n, const br_vector3* given, const br_vector3* push, const float limits[6]) {
    if (model == nullptr || n < 1) {
        return;
    }
    // The amounts array below has a fixed size, so a larger model would write past its end.
    if (model->nvertices > kMax_crush_vertices) {
        PDShowFatalErrorAndExit("SimpleCrushModel can't cope with that many vertices");
    }
    br_vector3 points[kMax_impact_points];
    n = ReduceImpactPoints(n, given, points);
    if (ImpactOutOfReach(model, n, points, gCrush_radius_squared)) {
        return;
    }
    float length = Length(*push);
    br_vector3 u = length > kTiny_length ? Scale(*push, 1.0f / length) : V3(1.0f, 0.0f, 0.0f);
    int a = DominantAxis(&u);
    // A push with no size along its own dominant axis moves nothing.
    if (!(std::fabs(push->v[a]) >= 2.4e-7f)) {
        return;
    }
    float amounts[kMax_crush_vertices] = {};
    for (int i = 0; i < model->nvertices; i++) {
        br_vector3* v = &model->vertices[i].p;
        float d2 = PointToImpactDistanceSquared(v, n, points);
        // The fall-off 1 - 6.9 x distance stops at 0 however large the radius.
        float amount = d2 > gCrush_radius_squared ? 0.0f : std::max(0.0f, 1.0f - std::sqrt(d2 * 47.61f));
        // The two limits bound a core on the dominant axis, and the smaller t leads to its nearer
        // face. With limits -0.5 and 0.5, a vertex at 0.9 pushed by -1 gets t = 1.4 and 0.4 and
        // stops at 0.5. A vertex inside the core, or pushed away from it, has a t below 0 and
        // stays.
        if (amount != 0.0f) {
            float t = std::min((limits[a] - v->v[a]) / push->v[a], (limits[3 + a] - v->v[a]) / push->v[a]);
            amount = t <= 0.0f ? 0.0f : std::min(amount, t);
        }
        if (amount != 0.0f) {
            *v = Add(*v, Scale(*push, amount));
            amounts[i] = amount;
        }
    }
    PipeModelGeometry(model, push, amounts);
    MarkModelChanged(model);
}

void MarkModelChanged(br_model* model) {
    // A model that already has a custom hook and its own data keeps that hook and is only flagged;
    // installing the draw hook here would replace it.
    if ((model->flags & BR_MODF_CUSTOM) != 0 && ModelData(model) != nullptr) {
        ModelData(model)->changed = 1;
        return;
    }
    model->custom = CrushedModelDrawHook;
    model->flags |= BR_MODF_CUSTOM;
}
