// Polygon and line clipping in homogeneous space, and the projection of
// clip-space vertices onto a target.
#include <cmath>

#include "kit/raster.h"

namespace {

// Cuts polygons and segments in homogeneous space, before any divide by w, and maps vertices to
// screen positions and depths. The inside tests share one signed distance per plane, where plane p
// is bit p of the volume's mask and zero counts as inside. Polygons pass through the planes one
// after another between two local buffers; segments narrow a parameter range and are cut once at
// the end. Projection does the divide, so it needs a positive w and gives other vertices NaN
// positions.
inline bool Finite(float f) { return std::isfinite(f); }

const int kPlaneCount = 6 + kBr_raster_user_planes;

// Linear in the vertex's fields, so the ratio of two distances locates the crossing on an edge.
// Nothing is divided by w: with xmax 1, w 2 and x 3, case 3 gives 2 - 3 = -1, outside. User
// distances are interpolated with the other fields, so they hold for new vertices too.
inline float Distance(const br_raster_clip_vertex& v, int plane, const br_raster_volume& vol) {
    switch (plane) {
    case 0: return v.w - v.z;
    case 1: return v.w + v.z;
    case 2: return v.x - vol.xmin * v.w;
    case 3: return vol.xmax * v.w - v.x;
    case 4: return vol.ymax * v.w - v.y;
    case 5: return v.y - vol.ymin * v.w;
    default: return v.user[plane - 6];
    }
}

// Walks the struct as a run of floats starting at x, so it may hold only floats. User distances
// are checked even for planes not in force, so they must be set.
bool ClipFinite(const br_raster_clip_vertex& v) {
    const float* f = &v.x;
    for (size_t i = 0; i < sizeof v / sizeof(float); ++i)
        if (!Finite(f[i])) return false;
    return true;
}

// inside + t (outside - inside), for every field.
void Interpolate(br_raster_clip_vertex* out, const br_raster_clip_vertex& in, const br_raster_clip_vertex& o, float t) {
    const float* a = &in.x;
    const float* b = &o.x;
    float* r = &out->x;
    for (size_t i = 0; i < sizeof *out / sizeof(float); ++i) r[i] = a[i] + (b[i] - a[i]) * t;
}

}  // namespace

uint32_t BrRasterOutcode(const br_raster_clip_vertex* v, const br_raster_volume* volume) {
    if (!Finite(v->x) || !Finite(v->y) || !Finite(v->z) || !Finite(v->w)) return volume->planes & kBr_clip_all;
    uint32_t code = 0;
    for (int p = 0; p < kPlaneCount; ++p) {
        uint32_t bit = 1u << p;
        // The negated >= makes a NaN distance count as outside.
        if ((volume->planes & bit) && !(Distance(*v, p, *volume) >= 0.0f)) code |= bit;
    }
    return code;
}

int BrRasterClipPolygon(const br_raster_clip_vertex* in, int count, const br_raster_volume* volume,
                        br_raster_clip_vertex* out, int capacity) {
    enum { kRoom = 32 };
    // A convex polygon gains at most one vertex per plane, so 32 - 12 = 20 input vertices still
    // fit the buffers after all twelve planes.
    if (!in || !volume || !out || count < 3 || count > kRoom - kPlaneCount || capacity <= 0) return 0;
    br_raster_clip_vertex buf[2][kRoom];
    for (int i = 0; i < count; ++i) {
        if (!ClipFinite(in[i])) return 0;
        buf[0][i] = in[i];
    }
    int n = count, cur = 0;
    for (int p = 0; p < kPlaneCount && n > 0; ++p) {
        if (!(volume->planes & (1u << p))) continue;
        const br_raster_clip_vertex* src = buf[cur];
        br_raster_clip_vertex* dst = buf[cur ^ 1];
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const br_raster_clip_vertex& a = src[i];
            const br_raster_clip_vertex& b = src[(i + 1) % n];
            float da = Distance(a, p, *volume), db = Distance(b, p, *volume);
            bool ain = da >= 0.0f, bin = db >= 0.0f;
            if (ain && m < kRoom) dst[m++] = a;
            if (ain != bin && m < kRoom) {
                // Starting from the inside vertex whichever way the edge runs gives two polygons
                // that share the edge the same new vertex. With da = 3 and db = -1, t is 3 / 4.
                if (ain)
                    Interpolate(&dst[m++], a, b, da / (da - db));
                else
                    Interpolate(&dst[m++], b, a, db / (db - da));
            }
        }
        // A triangle with one vertex exactly on the plane and the others outside gives three
        // coincident vertices here, not zero.
        n = m < 3 ? 0 : m;
        cur ^= 1;
    }
    if (n > capacity) n = capacity;
    for (int i = 0; i < n; ++i) out[i] = buf[cur][i];
    return n;
}

int BrRasterClipLine(const br_raster_clip_vertex* a, const br_raster_clip_vertex* b, const br_raster_volume* volume,
                     br_raster_clip_vertex out[2]) {
    if (!a || !b || !volume || !out || !ClipFinite(*a) || !ClipFinite(*b)) return 0;
    float t0 = 0.0f, t1 = 1.0f;
    for (int p = 0; p < kPlaneCount; ++p) {
        if (!(volume->planes & (1u << p))) continue;
        float da = Distance(*a, p, *volume), db = Distance(*b, p, *volume);
        if (da < 0.0f && db < 0.0f) return 0;
        // The segment enters at a fraction t from a: da = -1, db = 3 raises t0 to 0.25. Leaving
        // with da = 3, db = -1 lowers t1 to 0.75. Once t0 passes t1 nothing remains.
        if (da < 0.0f) {
            float t = da / (da - db);
            if (t > t0) t0 = t;
        } else if (db < 0.0f) {
            float t = da / (da - db);
            if (t < t1) t1 = t;
        }
        if (t0 > t1) return 0;
    }
    // Both ends are cut from the original a and b and written last, so out may overlap the inputs.
    br_raster_clip_vertex ca = *a, cb = *b;
    if (t0 > 0.0f) Interpolate(&ca, *a, *b, t0);
    if (t1 < 1.0f) Interpolate(&cb, *a, *b, t1);
    out[0] = ca;
    out[1] = cb;
    return 1;
}

void BrRasterProject(const br_raster_clip_vertex* in, br_raster_vertex* out, const br_raster_viewport* vp) {
    // The NaN position makes the draw calls reject the primitive as non-finite.
    if (!(in->w > 0.0f) || !Finite(in->w)) {
        out->x = out->y = NAN;
        out->z = out->q = out->u = out->v = out->r = out->g = out->b = out->fog = 0.0f;
        return;
    }
    float iw = 1.0f / in->w;
    out->x = vp->ox + in->x * iw * vp->sx;
    out->y = vp->oy - in->y * iw * vp->sy;
    // Before the bias, z = w gives 1, z = 0 gives 32768 and z = -w gives 65535.
    float d = 32768.0f - 32767.0f * (in->z * iw);
    d += vp->bias;
    out->z = d;  // spans keep their depths within 0..65535
    out->q = iw;
    out->u = in->u;
    out->v = in->v;
    out->r = in->r;
    out->g = in->g;
    out->b = in->b;
    out->fog = in->fog;
}
