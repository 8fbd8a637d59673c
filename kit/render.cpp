// The renderer's scene layer: camera and projection, lights and user clip
// planes, the actor tree walk with bounds pruning and render styles, and the
// drawing of prepared models through the rasteriser.
#include "kit/render.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "kit/diag.h"
#include "kit/kit_internal.h"
#include "kit/raster.h"
#include "kit/render_internal.h"
#include "kit/render_queue.h"

br_scalar gDepth_bias = 0.0f;
const br_scalar gDepth_bias_levels[7] = {0.0f, -1.5f, -3.0f, -4.5f, -6.0f, -7.5f, -9.0f};

void SetDepthBiasLevel(br_uint32 level) { gDepth_bias = level < 7 ? gDepth_bias_levels[level] : 0.0f; }

namespace {
br_scalar gDarken_keep = 1.0f;
}

void BrRenderDarkenSet(br_scalar keep) { gDarken_keep = keep >= 1.0f ? 1.0f : keep > 0.0f ? keep : 0.0f; }
br_scalar BrRenderDarkenGet(void) { return gDarken_keep; }

namespace {

// Outcode bits: the clip planes as the rasteriser numbers them, then the
// edges of the target rectangle (for rejection and the on-screen test).
enum : uint32_t {
    kOut_clip = kBr_clip_all,
    kOut_view_left = 0x1000,
    kOut_view_right = 0x2000,
    kOut_view_top = 0x4000,
    kOut_view_bottom = 0x8000,
    kOut_view = 0xF000,
    kOut_guard = kBr_clip_left | kBr_clip_right | kBr_clip_top | kBr_clip_bottom,
    kOut_reject = kOut_view | kBr_clip_hither | kBr_clip_yon | (0x3Fu * kBr_clip_user),
};

const float kGuardPixels = 8192.0f;
const int kMaxTreeDepth = 512;

struct Light {
    int kind;
    float colour[3];
    float pos[3];
    float dir[3];  // direct: towards the light; spot: the way it shines
    float att_c, att_l, att_q;
    float cos_outer, cos_inner;
    bool falloff;
    float radius_inner, radius_outer;
};

// What a scene's vertex and face work reads of the scene: fixed as the
// scene begins (queued work keeps a copy of its own).
struct View {
    br_raster_target target{};
    bool perspective = true;
    float sx = 1, sy = 1, za = 0, zb = 0;
    float view_xmin = -1, view_xmax = 1, view_ymin = -1, view_ymax = 1;
    br_raster_volume volume{};
    const Light* lights = nullptr;
    int nlights = 0;
    float ambient[3] = {1, 1, 1};
    int user_count = 0;
    float user[kBr_raster_user_planes][4] = {};
};

struct Scene : View {
    bool active = false;
    bool valid = false;
    br_uint32 serial = 0;
    br_uint32 draw_serial = 0;  // the first scene's of those whose drawing is queued together
    br_actor* world = nullptr;
    br_actor* camera = nullptr;
    br_raster_viewport vp{};
    br_matrix34 world_to_view{};
    br_matrix4 view_to_screen{};
    std::vector<Light> light_list;
    // The view's copy for the batch being queued, and that batch.
    const View* queued_view = nullptr;
    uint64_t queued_batch = 0;
    // scratch
    std::vector<TransformedVertex> tv;
    std::vector<uint8_t> edge_drawn;
    std::vector<uint8_t> used;  // the vertices of a group its drawn faces use
    TextureScratch scratch;
    br_raster_depth_tiles depth_tiles;
    bool behind = false;           // drawing into the pixels of clear depth only
    int depth_x = 0, depth_y = 0;  // the target's first depth in the depth pixelmap
    // The depth pixelmap drawn into (null: none) and the store place of
    // the target's first depth.
    const br_pixelmap* depth_pm = nullptr;
    int depth_store_x = 0, depth_store_y = 0;
};

// The depth faces drawn behind are given: in front of the cleared value only.
const float kBehind_depth = 65534.25f;

Scene gScene;
bool gRenderer_running;
br_pixelmap* gRender_palette;
br_render_context* gCurrent_context;
br_uint32 gLoose_draws;
bool gStop_at_loose;  // loose draws stop the drawing
bool gStopped;        // a loose draw came while stopping: nothing more is drawn

// Counts a loose draw; whether it may be made.
bool LooseDrawMade() {
    ++gLoose_draws;
    if (gStop_at_loose) gStopped = true;
    return !gStopped;
}

inline float Clamp01(float v) { return v > 1.0f ? 1.0f : (v > 0.0f ? v : 0.0f); }

uint32_t Outcode(const View& sc, const br_raster_clip_vertex& c) {
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z) || !std::isfinite(c.w))
        return kOut_clip | kOut_view;
    uint32_t o = 0;
    const float w = c.w;
    if (c.z > w) o |= kBr_clip_hither;
    if (c.z < -w) o |= kBr_clip_yon;
    if (c.x < sc.volume.xmin * w) o |= kBr_clip_left;
    if (c.x > sc.volume.xmax * w) o |= kBr_clip_right;
    if (c.y > sc.volume.ymax * w) o |= kBr_clip_top;
    if (c.y < sc.volume.ymin * w) o |= kBr_clip_bottom;
    if (c.x < sc.view_xmin * w) o |= kOut_view_left;
    if (c.x > sc.view_xmax * w) o |= kOut_view_right;
    if (c.y > sc.view_ymax * w) o |= kOut_view_top;
    if (c.y < sc.view_ymin * w) o |= kOut_view_bottom;
    for (int i = 0; i < sc.user_count; ++i)
        if (!(c.user[i] >= 0.0f)) o |= kBr_clip_user << i;
    return o;
}

// View position to clip space (and the user plane distances).
void ToClip(const View& sc, const float v[3], br_raster_clip_vertex* c) {
    float zv = -v[2];
    c->x = v[0] * sc.sx;
    c->y = v[1] * sc.sy;
    c->z = sc.za * zv + sc.zb;
    c->w = sc.perspective ? zv : 1.0f;
    for (int i = 0; i < sc.user_count; ++i)
        c->user[i] = sc.user[i][0] * v[0] + sc.user[i][1] * v[1] + sc.user[i][2] * v[2] + sc.user[i][3];
    for (int i = sc.user_count; i < kBr_raster_user_planes; ++i) c->user[i] = 0.0f;
}

void ApplyP(const br_matrix34& m, const float p[3], float out[3]) {
    // The three columns at once, lane j the same sum as
    // p[0] m[0][j] + p[1] m[1][j] + p[2] m[2][j] + m[3][j]. Rows 0 to 2 are
    // read with the float after them (lane 3, unused); row 3 ends the matrix.
    typedef float F4 __attribute__((vector_size(16)));
    static_assert(sizeof(br_matrix34) == 48, "matrix layout");
    F4 r0, r1, r2;
    std::memcpy(&r0, &m.m[0][0], sizeof r0);
    std::memcpy(&r1, &m.m[1][0], sizeof r1);
    std::memcpy(&r2, &m.m[2][0], sizeof r2);
    const F4 r3 = {m.m[3][0], m.m[3][1], m.m[3][2], 0.0f};
    const F4 o = p[0] * r0 + p[1] * r1 + p[2] * r2 + r3;
    out[0] = o[0];
    out[1] = o[1];
    out[2] = o[2];
}

// Corner i (bit 0 x, 1 y, 2 z: the maximum) of a box in the frame of m, in clip space.
void BoxCorner(const Scene& sc, const br_bounds3& b, const br_matrix34& m, int i, br_raster_clip_vertex* c) {
    float p[3] = {(i & 1) ? b.max.v[0] : b.min.v[0], (i & 2) ? b.max.v[1] : b.min.v[1],
                  (i & 4) ? b.max.v[2] : b.min.v[2]};
    float v[3];
    ApplyP(m, p, v);
    ToClip(sc, v, c);
}

// Bounds that say something: finite, the minimum below the maximum.
bool BoundsKnown(const br_bounds3& b) {
    for (int k = 0; k < 3; ++k)
        if (!(b.min.v[k] <= b.max.v[k]) || !std::isfinite(b.min.v[k]) || !std::isfinite(b.max.v[k])) return false;
    return true;
}

// 0 wholly off, 1 partly, 2 wholly on screen, for a box in the frame of m.
int BoxOnScreen(const Scene& sc, const br_bounds3& b, const br_matrix34& m) {
    if (!BoundsKnown(b)) return 1;
    uint32_t all = ~0u, any = 0;
    for (int i = 0; i < 8; ++i) {
        br_raster_clip_vertex c;
        BoxCorner(sc, b, m, i, &c);
        uint32_t o = Outcode(sc, c);
        all &= o;
        any |= o;
    }
    if (all & kOut_reject) return 0;
    return (any & (kOut_reject | kOut_guard)) ? 1 : 2;
}

// Where a model's faces can reach on the target: a rectangle of pixels
// holding every pixel they cover and a depth no pixel of theirs is nearer
// than, from the corners of its bounds.
struct Reach {
    int c0, c1, r0, r1;
    uint32_t lower;
};

// Notes what a draw may write of the scene's depths: the reach's
// rectangle, or (null) all the target takes.
void NoteDepthWrites(const Scene& sc, const Reach* reach) {
    if (!sc.depth_pm) return;
    int c0 = 0, r0 = 0, c1 = sc.target.width, r1 = sc.target.height;
    if (reach) {
        c0 = reach->c0 > 0 ? reach->c0 : 0;
        r0 = reach->r0 > 0 ? reach->r0 : 0;
        c1 = reach->c1 + 1 < c1 ? reach->c1 + 1 : c1;
        r1 = reach->r1 + 1 < r1 ? reach->r1 + 1 : r1;
    }
    KitPixelsWritten(sc.depth_pm, sc.depth_store_x + c0, sc.depth_store_y + r0, sc.depth_store_x + c1,
                     sc.depth_store_y + r1);
}

// False when the bounds give no such place (bounds not known, a corner
// behind the hither plane, nothing on the target).
bool ModelReach(const Scene& sc, const br_bounds3& b, const br_matrix34& m, Reach* r) {
    if (!BoundsKnown(b)) return false;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0;
    for (int i = 0; i < 8; ++i) {
        br_raster_clip_vertex c;
        BoxCorner(sc, b, m, i, &c);
        if (Outcode(sc, c) & kBr_clip_hither) return false;
        br_raster_vertex s;
        BrRasterProject(&c, &s, &sc.vp);
        if (!((s.x - s.x) + (s.y - s.y) + (s.z - s.z) == 0.0f)) return false;
        xmin = i == 0 || s.x < xmin ? s.x : xmin;
        xmax = i == 0 || s.x > xmax ? s.x : xmax;
        ymin = i == 0 || s.y < ymin ? s.y : ymin;
        ymax = i == 0 || s.y > ymax ? s.y : ymax;
        zmin = i == 0 || s.z < zmin ? s.z : zmin;
    }
    // The faces lie within the hull of the projected corners; a pixel and
    // two depth steps of margin take in snapping and rounding.
    const float w = (float)sc.target.width, h = (float)sc.target.height;
    if (!(xmax >= -1.0f && xmin <= w + 1.0f && ymax >= -1.0f && ymin <= h + 1.0f && zmin >= 3.0f)) return false;
    r->c0 = xmin < 1.0f ? 0 : (int)xmin - 1;
    r->c1 = xmax >= w - 2.0f ? sc.target.width - 1 : (int)xmax + 1;
    r->r0 = ymin < 1.0f ? 0 : (int)ymin - 1;
    r->r1 = ymax >= h - 2.0f ? sc.target.height - 1 : (int)ymax + 1;
    r->lower = zmin >= 65537.0f ? 65535u : (uint32_t)zmin - 2;
    return true;
}

// ---------------------------------------------------------------- lighting

void LightVertex(const View& sc, const MaterialInfo& mi, const float p[3], const float n[3], float out[3]) {
    float rgb[3] = {mi.ka * sc.ambient[0], mi.ka * sc.ambient[1], mi.ka * sc.ambient[2]};
    float eye[3] = {0.0f, 0.0f, 1.0f};
    if (mi.ks > 0.0f && sc.perspective) {
        float l = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (l > 1e-12f) {
            eye[0] = -p[0] / l;
            eye[1] = -p[1] / l;
            eye[2] = -p[2] / l;
        }
    }
    for (int light = 0; light < sc.nlights; ++light) {
        const Light& li = sc.lights[light];
        float L[3];
        float att = 1.0f;
        if (li.kind == BR_LIGHT_DIRECT) {
            L[0] = li.dir[0];
            L[1] = li.dir[1];
            L[2] = li.dir[2];
        } else {
            float d[3] = {li.pos[0] - p[0], li.pos[1] - p[1], li.pos[2] - p[2]};
            float dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            if (dist < 1e-12f) continue;
            L[0] = d[0] / dist;
            L[1] = d[1] / dist;
            L[2] = d[2] / dist;
            float den = li.att_c + li.att_l * dist + li.att_q * dist * dist;
            att = den > 1e-12f ? 1.0f / den : 1.0f;
            if (li.falloff) {
                if (dist >= li.radius_outer) continue;
                if (dist > li.radius_inner && li.radius_outer > li.radius_inner)
                    att *= (li.radius_outer - dist) / (li.radius_outer - li.radius_inner);
            }
            if (li.kind == BR_LIGHT_SPOT) {
                float c = -(L[0] * li.dir[0] + L[1] * li.dir[1] + L[2] * li.dir[2]);
                if (c < li.cos_outer) continue;
                if (c < li.cos_inner && li.cos_inner > li.cos_outer)
                    att *= (c - li.cos_outer) / (li.cos_inner - li.cos_outer);
            }
        }
        float ndl = n[0] * L[0] + n[1] * L[1] + n[2] * L[2];
        if (ndl <= 0.0f) continue;
        float k = mi.kd * ndl * att;
        float s = 0.0f;
        if (mi.ks > 0.0f) {
            float h[3] = {L[0] + eye[0], L[1] + eye[1], L[2] + eye[2]};
            float hl = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
            if (hl > 1e-12f) {
                float nh = (n[0] * h[0] + n[1] * h[1] + n[2] * h[2]) / hl;
                if (nh > 0.0f) s = mi.ks * std::pow(nh, mi.power > 0.0f ? mi.power : 1.0f) * att;
            }
        }
        for (int c = 0; c < 3; ++c) rgb[c] += (k + s) * li.colour[c];
    }
    for (int c = 0; c < 3; ++c) out[c] = Clamp01(rgb[c]) * mi.base[c];
}

void NormalToView(const br_matrix34& inv, const br_vector3& n, float out[3], float sign) {
    // Normals go through the inverse transpose of the model-to-view rotation.
    for (int j = 0; j < 3; ++j) out[j] = sign * (inv.m[j][0] * n.v[0] + inv.m[j][1] * n.v[1] + inv.m[j][2] * n.v[2]);
    float l = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    if (l > 1e-20f) {
        out[0] /= l;
        out[1] /= l;
        out[2] /= l;
    }
}

// ---------------------------------------------------------------- drawing

struct DrawJob {
    Scene* sc;
    const View* view;  // the scene's, or a queued copy
    const br_matrix34* mv;
    br_matrix34 inv;  // view to model
    bool facing_known;
    float eye[3];  // perspective: the eye in model space; parallel: towards the viewer
};

bool FrontFacing(const DrawJob& job, const br_vector3& n, br_scalar d) {
    float s;
    if (job.view->perspective)
        s = n.v[0] * job.eye[0] + n.v[1] * job.eye[1] + n.v[2] * job.eye[2] - d;
    else
        s = n.v[0] * job.eye[0] + n.v[1] * job.eye[1] + n.v[2] * job.eye[2];
    return s > 0.0f;
}

void SetColour(br_raster_clip_vertex* c, const float rgb[3]) {
    c->r = rgb[0];
    c->g = rgb[1];
    c->b = rgb[2];
}

// A clip-space vertex onto the target (at the behind depth when drawing behind).
void Project(const br_raster_viewport& vp, bool behind, const br_raster_clip_vertex* c, br_raster_vertex* s) {
    BrRasterProject(c, s, &vp);
    if (behind) s->z = kBehind_depth;
}

void Project(const Scene& sc, const br_raster_clip_vertex* c, br_raster_vertex* s) { Project(sc.vp, sc.behind, c, s); }

// A set-up a group's faces are drawn with (queued: copied into the sink
// when its first triangle is).
struct FaceSetUp {
    br_raster_setup s;
    const br_raster_setup* queued = nullptr;
    void Make(const br_raster_target& target, const br_raster_state& state, br_raster_depth_tiles* tiles) {
        BrRasterSetUp(&s, &target, &state);
        BrRasterSetUpDepthTiles(&s, tiles);
        queued = nullptr;
    }
};

// What a group's vertex and face work reads, fixed as the group is handed
// over (so that it can be done later, on another thread).
struct FaceWork {
    DrawJob job;  // job.mv: mv
    br_matrix34 mv;
    br_raster_viewport vp;  // with the depth bias of the tree handed over
    bool behind;
    MaterialInfo mi;
    br_raster_state state;
    const br_prep_vertex* verts;
    br_uint32 nverts;
    const br_prep_face* faces;
    br_uint32 nfaces;
    br_raster_depth_tiles* tiles;  // for the faces' set-ups
    bool part;                     // faces of a group handed over in parts
};

// Where a group's triangles go: the rasteriser, or a queue's sink.
struct FaceOut {
    render_queue::Sink* sink = nullptr;
    const br_raster_setup* Queued(FaceSetUp& f) {
        if (!f.queued) f.queued = sink->SetUp(f.s);
        return f.queued;
    }
    void Ready(FaceSetUp& f, const TransformedVertex& a, const TransformedVertex& b, const TransformedVertex& c) {
        if (sink)
            sink->Triangle(Queued(f), &a.s, &b.s, &c.s);
        else
            BrRasterTriangleReady(&f.s, &a.s, &b.s, &c.s);
    }
    void Projected(FaceSetUp& f, const br_raster_vertex& a, const br_raster_vertex& b, const br_raster_vertex& c) {
        if (sink)
            sink->Triangle(Queued(f), a, b, c);
        else
            BrRasterTriangleSetUp(&f.s, &a, &b, &c);
    }
};

void DrawClippedTriangle(const FaceWork& w, FaceOut& out, FaceSetUp& f, const br_raster_clip_vertex* in) {
    br_raster_clip_vertex clipped[3 + 12 + 1];
    int n = BrRasterClipPolygon(in, 3, &w.job.view->volume, clipped, (int)(sizeof clipped / sizeof clipped[0]));
    if (n < 3) return;
    br_raster_vertex s[3 + 12 + 1];
    for (int i = 0; i < n; ++i) Project(w.vp, w.behind, &clipped[i], &s[i]);
    for (int i = 1; i + 1 < n; ++i) out.Projected(f, s[0], s[i], s[i + 1]);
}

void DrawLine(Scene& sc, const br_raster_state& state, const TransformedVertex& a, const TransformedVertex& b) {
    if (a.out & b.out & kOut_reject) return;
    if ((a.out | b.out) & kOut_clip) {
        br_raster_clip_vertex seg[2];
        if (!BrRasterClipLine(&a.c, &b.c, &sc.volume, seg)) return;
        br_raster_vertex s[2];
        Project(sc, &seg[0], &s[0]);
        Project(sc, &seg[1], &s[1]);
        BrRasterLine(&sc.target, &state, &s[0], &s[1]);
        return;
    }
    BrRasterLine(&sc.target, &state, &a.s.v, &b.s.v);
}

// Vertex i of tv, placed by at (null: at its number).
inline TransformedVertex& At(TransformedVertex* tv, const uint32_t* at, br_uint32 i) { return at ? tv[at[i]] : tv[i]; }

// The group's vertices into view and clip space, and, for those that can
// show, their colour, fog and place on the target (made ready for the
// set-up base of the group's faces when faces are drawn). used: a byte a
// vertex (with at, marked with the vertices to take). at: where in tv each
// vertex goes (null: at its number).
void TransformVertices(FaceWork& w, const FaceSetUp& base, bool draw_faces, TransformedVertex* tv, uint8_t* used,
                       const uint32_t* at) {
    const View& sc = *w.job.view;
    const MaterialInfo& mi = w.mi;
    const br_prep_vertex* verts = w.verts;
    const br_prep_face* faces = w.faces;
    const br_uint32 nverts = w.nverts, nfaces = w.nfaces;
    const br_matrix34& mv = w.mv;
    const bool smooth_lit = mi.mode == kColour_lit && mi.smooth;
    for (br_uint32 i = 0; i < nverts; ++i) {
        if (at && !used[i]) continue;
        TransformedVertex& t = At(tv, at, i);
        ApplyP(mv, verts[i].p.v, t.view);
        ToClip(sc, t.view, &t.c);
        t.out = Outcode(sc, t.c);
    }
    const bool no_cull = (mi.flags & (BR_MATF_TWO_SIDED | BR_MATF_ALWAYS_VISIBLE)) != 0;
    // Drawing lit or fogged faces, only the vertices of faces facing the
    // camera (or not culled) and not wholly outside the view are coloured
    // and projected (for the others the extra walk over the faces costs
    // more than it saves).
    if (draw_faces && (smooth_lit || mi.fog)) {
        std::memset(used, 0, nverts);
        for (br_uint32 f = 0; f < nfaces; ++f) {
            const br_prep_face& face = faces[f];
            const br_uint16 i0 = face.vertices[0], i1 = face.vertices[1], i2 = face.vertices[2];
            if (i0 >= nverts || i1 >= nverts || i2 >= nverts) continue;
            if (!no_cull && !FrontFacing(w.job, face.n, face.d)) continue;
            if (At(tv, at, i0).out & At(tv, at, i1).out & At(tv, at, i2).out & kOut_reject) continue;
            used[i0] = used[i1] = used[i2] = 1;
        }
    } else if (!at) {
        used = nullptr;
    }
    for (br_uint32 i = 0; i < nverts; ++i) {
        if (used && !used[i]) continue;
        const br_prep_vertex& pv = verts[i];
        TransformedVertex& t = At(tv, at, i);
        float u = pv.map.v[0], v = pv.map.v[1];
        if (mi.textured && !mi.identity_map) {
            u = pv.map.v[0] * mi.map.m[0][0] + pv.map.v[1] * mi.map.m[1][0] + mi.map.m[2][0];
            v = pv.map.v[0] * mi.map.m[0][1] + pv.map.v[1] * mi.map.m[1][1] + mi.map.m[2][1];
        }
        t.c.u = u;
        t.c.v = v;
        float rgb[3] = {mi.base[0], mi.base[1], mi.base[2]};
        if (mi.mode == kColour_prelit) {
            float k[3] = {(float)((pv.colour >> 16) & 255), (float)((pv.colour >> 8) & 255), (float)(pv.colour & 255)};
            for (int c = 0; c < 3; ++c) rgb[c] = k[c] * mi.base[c] / 255.0f;
        } else if (smooth_lit) {
            float n[3];
            NormalToView(w.job.inv, pv.n, n, 1.0f);
            LightVertex(sc, mi, t.view, n, rgb);
        }
        SetColour(&t.c, rgb);
        t.c.fog = 0.0f;
        if (mi.fog) {
            float zv = -t.view[2];
            float f;
            if (mi.fog_max > mi.fog_min)
                f = (zv - mi.fog_min) / (mi.fog_max - mi.fog_min);
            else
                f = zv >= mi.fog_max ? 1.0f : 0.0f;
            t.c.fog = Clamp01(f);
        }
        if (!(t.out & kOut_clip)) {
            Project(w.vp, w.behind, &t.c, &t.s.v);
            if (draw_faces) BrRasterReady(&base.s, &t.s);
        }
    }
}

// The triangles of the group's faces (its vertices transformed).
void DrawFaces(FaceWork& w, FaceSetUp& base, TransformedVertex* tv, const uint32_t* at, FaceOut& out) {
    const View& sc = *w.job.view;
    const MaterialInfo& mi = w.mi;
    const br_prep_vertex* verts = w.verts;
    const br_prep_face* faces = w.faces;
    const br_uint32 nverts = w.nverts, nfaces = w.nfaces;
    const bool smooth_lit = mi.mode == kColour_lit && mi.smooth;
    const bool two_sided = (mi.flags & BR_MATF_TWO_SIDED) != 0;
    const bool no_cull = (mi.flags & (BR_MATF_TWO_SIDED | BR_MATF_ALWAYS_VISIBLE)) != 0;
    const bool flat_colour = mi.mode != kColour_unlit && !(mi.mode == kColour_prelit ? mi.smooth : smooth_lit);
    // Faces whose state is the group's share one set-up; flat textured faces
    // share a shaded one; flat untextured and shade-table faces make their own.
    const bool per_face_state = (flat_colour && !mi.textured) || mi.shade_rows > 0;
    FaceSetUp shaded, own;
    bool shaded_ready = false;
    for (br_uint32 f = 0; f < nfaces; ++f) {
        const br_prep_face& face = faces[f];
        const br_uint16 i0 = face.vertices[0], i1 = face.vertices[1], i2 = face.vertices[2];
        if (i0 >= nverts || i1 >= nverts || i2 >= nverts) continue;
        const bool front = FrontFacing(w.job, face.n, face.d);
        if (!front && !no_cull) continue;
        const TransformedVertex& a = At(tv, at, i0);
        const TransformedVertex& b = At(tv, at, i1);
        const TransformedVertex& c = At(tv, at, i2);
        if (a.out & b.out & c.out & kOut_reject) continue;
        const bool clip = ((a.out | b.out | c.out) & kOut_clip) != 0;
        const bool back_lit = smooth_lit && !front && two_sided;
        if (!clip && !flat_colour && !back_lit && !per_face_state) {
            out.Ready(base, a, b, c);
            continue;
        }
        br_raster_clip_vertex cv[3] = {a.c, b.c, c.c};
        bool recoloured = false;
        if (back_lit) {
            // The back of a two-sided face is lit from behind.
            const br_prep_vertex* pv[3] = {&verts[i0], &verts[i1], &verts[i2]};
            for (int k = 0; k < 3; ++k) {
                float n[3], rgb[3];
                NormalToView(w.job.inv, pv[k]->n, n, -1.0f);
                LightVertex(sc, mi, At(tv, at, face.vertices[k]).view, n, rgb);
                SetColour(&cv[k], rgb);
            }
            recoloured = true;
        }
        float flat[3] = {0, 0, 0};
        if (flat_colour) {
            if (mi.mode == kColour_prelit) {
                flat[0] = a.c.r;
                flat[1] = a.c.g;
                flat[2] = a.c.b;
            } else {
                float n[3];
                NormalToView(w.job.inv, face.n, n, (!front && two_sided) ? -1.0f : 1.0f);
                float p[3];
                for (int k = 0; k < 3; ++k) p[k] = (a.view[k] + b.view[k] + c.view[k]) / 3.0f;
                LightVertex(sc, mi, p, n, flat);
            }
            for (int k = 0; k < 3; ++k) SetColour(&cv[k], flat);
            recoloured = true;
        }
        FaceSetUp* setup = &base;
        if (per_face_state) {
            br_raster_state fs = w.state;
            if (flat_colour && !mi.textured) {
                fs.flags &= ~(uint32_t)kBr_raster_shade;
                fs.colour[0] = (uint8_t)(flat[0] + 0.5f);
                fs.colour[1] = (uint8_t)(flat[1] + 0.5f);
                fs.colour[2] = (uint8_t)(flat[2] + 0.5f);
            }
            if (mi.shade_rows > 0) {
                // 8-bit maps shade through a row of the table instead of modulating.
                float level = 0.0f;
                for (int k = 0; k < 3; ++k) level += (cv[k].r + cv[k].g + cv[k].b) / (3.0f * 255.0f);
                level /= 3.0f;
                fs.texture.shade_row = (int)(Clamp01(level) * (float)(mi.shade_rows - 1) + 0.5f);
                fs.flags &= ~(uint32_t)kBr_raster_shade;
            }
            own.Make(sc.target, fs, w.tiles);
            setup = &own;
        } else if (flat_colour) {
            if (!shaded_ready) {
                br_raster_state fs = w.state;
                fs.flags |= kBr_raster_shade;
                shaded.Make(sc.target, fs, w.tiles);
                shaded_ready = true;
            }
            setup = &shaded;
        }
        if (!clip && !recoloured) {
            out.Ready(*setup, a, b, c);
        } else if (!clip) {
            br_raster_vertex s[3];
            for (int k = 0; k < 3; ++k) Project(w.vp, w.behind, &cv[k], &s[k]);
            out.Projected(*setup, s[0], s[1], s[2]);
        } else {
            DrawClippedTriangle(w, out, *setup, cv);
        }
    }
}

// Faces of a group made by one task.
const br_uint32 kFaces_a_part = 256;
// Models of at most this many vertices and faces are copied as they are queued.
const br_uint32 kCopied_vertices = 64;

// A queued group's work, on a drawing thread.
void MakeFaces(void* work, render_queue::Sink& sink) {
    FaceWork& w = *static_cast<FaceWork*>(work);
    thread_local std::vector<uint8_t> used;
    thread_local std::vector<uint32_t> at;
    if (used.size() < w.nverts) used.resize(w.nverts);
    // A part keeps only the vertices its faces use, marked and placed
    // one after another.
    br_uint32 kept = w.nverts;
    if (w.part) {
        if (at.size() < w.nverts) at.resize(w.nverts);
        std::memset(used.data(), 0, w.nverts);
        kept = 0;
        for (br_uint32 f = 0; f < w.nfaces; ++f) {
            const br_uint16* v = w.faces[f].vertices;
            if (v[0] >= w.nverts || v[1] >= w.nverts || v[2] >= w.nverts) continue;
            for (int k = 0; k < 3; ++k)
                if (!used[v[k]]) {
                    used[v[k]] = 1;
                    at[v[k]] = kept++;
                }
        }
    }
    TransformedVertex* tv = static_cast<TransformedVertex*>(sink.Room(sizeof(TransformedVertex) * (kept ? kept : 1)));
    // Faces whose state is the group's share one set-up, made before the
    // vertices so that they are made ready for it.
    FaceSetUp base;
    base.Make(w.job.view->target, w.state, w.tiles);
    TransformVertices(w, base, true, tv, used.data(), w.part ? at.data() : nullptr);
    FaceOut out;
    out.sink = &sink;
    DrawFaces(w, base, tv, w.part ? at.data() : nullptr, out);
}

// The scene's view as the work queued into the current batch reads it: a
// copy in the batch's room, made at its first group of the scene.
const View* QueuedView(Scene& sc) {
    const uint64_t batch = render_queue::BatchSerial();
    if (sc.queued_view && sc.queued_batch == batch) return sc.queued_view;
    View* view = new (render_queue::Room(sizeof(View))) View(static_cast<const View&>(sc));
    if (sc.nlights > 0) {
        Light* lights = static_cast<Light*>(render_queue::Room(sizeof(Light) * (size_t)sc.nlights));
        std::memcpy(lights, sc.lights, sizeof(Light) * (size_t)sc.nlights);
        view->lights = lights;
    }
    sc.queued_view = view;
    sc.queued_batch = batch;
    return view;
}

// Draws one run of prepared vertices and faces with one material. reach:
// where the faces can reach, or null. queue: the faces may be queued (the
// vertices and faces last until they are drawn).
void DrawGroup(DrawJob& job, br_render_context* ctx, br_material* material, const br_prep_vertex* verts,
               br_uint32 nverts, const br_prep_face* faces, br_uint32 nfaces, br_uint8 style, br_uint32 nedges,
               const Reach* reach, bool queue, bool copy = false) {
    Scene& sc = *job.sc;
    if (!verts || nverts == 0) return;
    MaterialInfo mi;
    if (!ResolveMaterial(material, sc.target.format, sc.draw_serial, &sc.scratch, &mi)) return;
    br_raster_state state = mi.state;
    if (sc.target.depth == nullptr) state.flags &= ~(uint32_t)(kBr_raster_depth | kBr_raster_depth_front);
    if (sc.behind && sc.target.depth)
        state.flags = (state.flags & ~(uint32_t)kBr_raster_depth_front) | kBr_raster_depth | kBr_raster_depth_keep;
    const bool opaque = (state.flags & kBr_raster_depth) &&
                        !(state.flags & (kBr_raster_depth_front | kBr_raster_depth_keep | kBr_raster_blend));

    const bool draw_faces = style != BR_RSTYLE_POINTS && style != BR_RSTYLE_BOUNDING_POINTS &&
                            style != BR_RSTYLE_EDGES && style != BR_RSTYLE_BOUNDING_EDGES;
    // A custom material hook may do anything: its group is a loose draw.
    const bool hooked = (material->flags & BR_MATF_CUSTOM) && material->custom;
    if (gStopped || ((!draw_faces || !opaque || hooked) && !LooseDrawMade())) return;
    if (hooked) {
        KitRenderSettle();
        NoteDepthWrites(sc, nullptr);
        material->custom(material, ctx);
    }
    Reach behind_reach;
    if (reach && sc.behind) {
        // Every face lies at the behind depth.
        behind_reach = *reach;
        behind_reach.lower = (uint32_t)kBehind_depth - 1;
        reach = &behind_reach;
    }
    NoteDepthWrites(sc, draw_faces ? reach : nullptr);
    queue = queue && draw_faces && render_queue::Open();
    FaceWork w;
    w.job = job;
    w.mv = *job.mv;
    w.job.mv = &w.mv;
    w.vp = sc.vp;
    w.behind = sc.behind;
    w.mi = mi;
    w.state = state;
    w.verts = verts;
    w.nverts = nverts;
    w.faces = faces;
    w.nfaces = nfaces;
    w.part = false;
    // Faces wholly behind what the target holds where they reach draw
    // nothing (queued: in each band where they are).
    const bool tested = (state.flags & kBr_raster_depth) && !(state.flags & kBr_raster_depth_front);
    if (queue) {
        if (copy) {
            // A small model's vertices and faces go with the work: the model
            // may be changed before the work is done.
            br_prep_vertex* v = static_cast<br_prep_vertex*>(render_queue::Room(sizeof(br_prep_vertex) * nverts));
            br_prep_face* f =
                static_cast<br_prep_face*>(render_queue::Room(sizeof(br_prep_face) * (nfaces ? nfaces : 1)));
            std::memcpy(v, verts, sizeof(br_prep_vertex) * nverts);
            std::memcpy(f, faces, sizeof(br_prep_face) * nfaces);
            w.verts = v;
            w.faces = f;
            faces = f;
        }
        const bool known = reach && tested;
        // Many faces are handed over in parts, made on several threads;
        // each part's work lives in the room of the batch it joins.
        w.part = nfaces > kFaces_a_part;
        for (br_uint32 first = 0; first < nfaces; first += kFaces_a_part) {
            FaceWork* part = new (render_queue::Room(sizeof(FaceWork))) FaceWork(w);
            part->job.mv = &part->mv;
            // What lives with the batch the part joins.
            part->job.view = QueuedView(sc);
            part->tiles = render_queue::SetUpTiles();
            if (mi.textured) {
                const br_raster_texture& t = state.texture;
                render_queue::Reads(t.pixels, t.stride, t.width * (t.kind == kBr_texels_8 ? 1 : 2), t.height);
            }
            part->faces = faces + first;
            part->nfaces = nfaces - first < kFaces_a_part ? nfaces - first : kFaces_a_part;
            render_queue::Group(known, known ? reach->c0 : 0, known ? reach->c1 : 0, known ? reach->r0 : 0,
                                known ? reach->r1 : 0, known ? reach->lower : 0, MakeFaces, part, part->nfaces,
                                first > 0);
        }
        return;
    }
    // Drawn at once: after what is queued.
    KitRenderSettle();
    FaceSetUp base;
    if (draw_faces) {
        // Within the group only the rasteriser writes the depth buffer.
        BrRasterDepthTilesReset(&sc.depth_tiles, &sc.target);
        w.tiles = &sc.depth_tiles;
        base.Make(sc.target, state, w.tiles);
        if (reach && tested &&
            BrRasterDepthTilesHidden(&sc.depth_tiles, reach->c0, reach->c1, reach->r0, reach->r1, reach->lower))
            return;
    }
    if (sc.tv.size() < nverts) sc.tv.resize(nverts);
    if (sc.used.size() < nverts) sc.used.resize(nverts);
    TransformedVertex* tv = sc.tv.data();
    TransformVertices(w, base, draw_faces, tv, sc.used.data(), nullptr);

    if (style == BR_RSTYLE_POINTS || style == BR_RSTYLE_BOUNDING_POINTS) {
        for (br_uint32 i = 0; i < nverts; ++i)
            if (!(tv[i].out & (kOut_clip | kOut_view))) BrRasterPoint(&sc.target, &state, &tv[i].s.v);
        return;
    }
    if (style == BR_RSTYLE_EDGES || style == BR_RSTYLE_BOUNDING_EDGES) {
        br_raster_state ls = state;
        ls.flags &= ~(uint32_t)(kBr_raster_texture | kBr_raster_perspective | kBr_raster_bilinear);
        if (mi.textured && !(ls.flags & kBr_raster_shade)) {
            // Texture-modulating colours become the line's own.
            ls.colour[0] = (uint8_t)mi.base[0];
            ls.colour[1] = (uint8_t)mi.base[1];
            ls.colour[2] = (uint8_t)mi.base[2];
        }
        for (br_uint32 f = 0; f < nfaces; ++f) {
            const br_prep_face& face = faces[f];
            for (int k = 0; k < 3; ++k) {
                br_uint16 e = face.edges[k];
                br_uint16 a = face.vertices[k], b = face.vertices[(k + 1) % 3];
                if (e == 0 || a >= nverts || b >= nverts) continue;
                if (e <= nedges) {
                    if (sc.edge_drawn[e]) continue;
                    sc.edge_drawn[e] = 1;
                }
                DrawLine(sc, ls, tv[a], tv[b]);
            }
        }
        return;
    }
    FaceOut out;
    DrawFaces(w, base, tv, nullptr, out);
}

void DrawBox(DrawJob& job, br_render_context* ctx, br_material* material, const br_bounds3& box, br_uint8 style) {
    br_prep_vertex v[8];
    std::memset(v, 0, sizeof v);
    for (int i = 0; i < 8; ++i) {
        v[i].p.v[0] = (i & 1) ? box.max.v[0] : box.min.v[0];
        v[i].p.v[1] = (i & 2) ? box.max.v[1] : box.min.v[1];
        v[i].p.v[2] = (i & 4) ? box.max.v[2] : box.min.v[2];
        v[i].colour = 0xFFFFFFu;
    }
    // Two triangles per side; the diagonals are inner edges.
    static const br_uint16 sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                          {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    static const br_uint16 side_normals[6][3] = {{2, 0, 0}, {2, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {0, 1, 0}};
    br_prep_face f[12];
    std::memset(f, 0, sizeof f);
    auto edge_number = [](br_uint16 a, br_uint16 b) -> br_uint16 {
        if (a > b) {
            br_uint16 t = a;
            a = b;
            b = t;
        }
        // The 12 box edges join corners differing in one bit.
        static const br_uint16 pairs[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                               {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        for (int i = 0; i < 12; ++i)
            if (pairs[i][0] == a && pairs[i][1] == b) return (br_uint16)(i + 1);
        return 0;
    };
    for (int s = 0; s < 6; ++s) {
        br_vector3 n = {{0, 0, 0}};
        int axis = side_normals[s][0];
        n.v[axis] = side_normals[s][1] ? 1.0f : -1.0f;
        br_scalar d = side_normals[s][1] ? box.max.v[axis] : -box.min.v[axis];
        const br_uint16* q = sides[s];
        const br_uint16 tri[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
        for (int t = 0; t < 2; ++t) {
            br_prep_face& face = f[s * 2 + t];
            for (int k = 0; k < 3; ++k) {
                face.vertices[k] = tri[t][k];
                face.edges[k] = edge_number(tri[t][k], tri[t][(k + 1) % 3]);
            }
            face.n = n;
            face.d = d;
        }
    }
    job.sc->edge_drawn.assign(13, 0);
    DrawGroup(job, ctx, material, v, 8, f, 12, style, 12, nullptr, false);
}

void DrawModel(Scene& sc, br_render_context* ctx, br_model* model, br_material* inherited, br_uint8 style) {
    if (!model) return;
    if (!model->prepared && model->vertices && model->faces && model->nvertices && model->nfaces)
        BrModelUpdate(model, BR_MODU_ALL);
    DrawJob job;
    job.sc = &sc;
    job.view = &sc;
    job.mv = &ctx->model_to_view;
    if (BrMatrix34Inverse(&job.inv, &ctx->model_to_view) == 0.0f) return;
    if (sc.perspective) {
        job.eye[0] = job.inv.m[3][0];
        job.eye[1] = job.inv.m[3][1];
        job.eye[2] = job.inv.m[3][2];
    } else {
        job.eye[0] = job.inv.m[2][0];
        job.eye[1] = job.inv.m[2][1];
        job.eye[2] = job.inv.m[2][2];
    }
    br_material* fallback = inherited ? inherited : BrMaterialDefault();
    if (style >= BR_RSTYLE_BOUNDING_POINTS && style <= BR_RSTYLE_BOUNDING_FACES) {
        const br_bounds3& b = model->bounds;
        for (int k = 0; k < 3; ++k)
            if (!(b.min.v[k] <= b.max.v[k])) return;
        DrawBox(job, ctx, fallback, b, (br_uint8)(style - BR_RSTYLE_BOUNDING_POINTS + BR_RSTYLE_POINTS));
        return;
    }
    br_prepared_model* prep = model->prepared;
    if (!prep || !prep->groups) return;
    if (style == BR_RSTYLE_EDGES) sc.edge_drawn.assign((size_t)prep->nedges + 1, 0);
    Reach reach;
    const bool reached = style != BR_RSTYLE_POINTS && style != BR_RSTYLE_EDGES && sc.target.depth &&
                         ModelReach(sc, model->bounds, ctx->model_to_view, &reach);
    // Queued drawing reads a model as it is drawn: a small one is copied
    // into the queued work, a larger one marked (changing or freeing it
    // draws the queue first).
    const bool copy = prep->nvertices <= kCopied_vertices && prep->nfaces <= kCopied_vertices;
    if (render_queue::Open() && !copy) prep->queued = gKit_render_queue;
    for (br_uint32 g = 0; g < prep->ngroups; ++g) {
        const br_prep_group& group = prep->groups[g];
        if (!group.faces && group.nfaces) continue;
        br_material* m = group.material ? group.material : fallback;
        DrawGroup(job, ctx, m, group.vertices, group.nvertices, group.faces, group.nfaces, style, prep->nedges,
                  reached ? &reach : nullptr, true, copy);
    }
}

void RenderActor(Scene& sc, br_actor* a, const br_matrix34& mv, br_model* model, br_material* material, br_uint8 style,
                 int depth) {
    if (!a || depth > kMaxTreeDepth || a->render_style == BR_RSTYLE_NONE) return;
    if (a->render_style != BR_RSTYLE_DEFAULT && a->render_style <= BR_RSTYLE_MAX) style = a->render_style;
    if (a->model) model = a->model;
    if (a->material) material = a->material;
    if (a->type == BR_ACTOR_MODEL && model) {
        int on = BoxOnScreen(sc, model->bounds, mv);
        if (on != 0) {
            br_render_context ctx;
            ctx.model_to_view = mv;
            ctx.view_to_screen = sc.view_to_screen;
            ctx.actor = a;
            ctx.model = model;
            ctx.material = material;
            ctx.style = style;
            ctx.on_screen = on;
            ctx.scene = &sc;
            br_render_context* previous = gCurrent_context;
            gCurrent_context = &ctx;
            if (model->custom && (model->flags & BR_MODF_CUSTOM)) {
                if (LooseDrawMade()) {
                    KitRenderSettle();
                    NoteDepthWrites(sc, nullptr);
                    model->custom(a, model, material, &ctx, style, on);
                }
            } else
                DrawModel(sc, &ctx, model, material, style);
            gCurrent_context = previous;
        }
    } else if ((a->type == BR_ACTOR_BOUNDS || a->type == BR_ACTOR_BOUNDS_CORRECT) && a->type_data) {
        if (BoxOnScreen(sc, *static_cast<const br_bounds3*>(a->type_data), mv) == 0) return;
    }
    for (br_actor* child = a->children; child; child = child->next) {
        br_matrix34 m;
        if (child->t.type == BR_TRANSFORM_IDENTITY) {
            m = mv;
        } else {
            br_matrix34 t;
            BrTransformToMatrix34(&t, &child->t);
            BrMatrix34Mul(&m, &t, &mv);
        }
        RenderActor(sc, child, m, model, material, style, depth + 1);
    }
}

bool ColourTarget(Scene& sc, br_pixelmap* colour, br_pixelmap* depth) {
    if (!colour || !colour->pixels || colour->width == 0 || colour->height == 0) return false;
    int format;
    if (colour->type == BR_PMT_RGB_565)
        format = kBr_raster_565;
    else if (colour->type == BR_PMT_RGB_555)
        format = kBr_raster_555;
    else
        return false;
    // Keep a sub-pixelmap inside the pixelmap whose pixels it shares.
    int x0 = colour->base_x, y0 = colour->base_y;
    int x1 = x0 + colour->width, y1 = y0 + colour->height;
    const br_pixelmap* root = colour;
    for (int guard = 0; root->parent && guard < 64; ++guard) root = root->parent;
    if (root != colour && root->pixels == colour->pixels && root->row_bytes == colour->row_bytes) {
        int rx0 = root->base_x, ry0 = root->base_y, rx1 = rx0 + root->width, ry1 = ry0 + root->height;
        if (x0 < rx0) x0 = rx0;
        if (y0 < ry0) y0 = ry0;
        if (x1 > rx1) x1 = rx1;
        if (y1 > ry1) y1 = ry1;
    }
    if (x0 >= x1 || y0 >= y1) return false;
    br_raster_target& t = sc.target;
    t.colour = static_cast<uint8_t*>(colour->pixels) + (std::ptrdiff_t)y0 * colour->row_bytes + (std::ptrdiff_t)x0 * 2;
    t.colour_stride = colour->row_bytes;
    t.width = x1 - x0;
    t.height = y1 - y0;
    t.format = format;
    t.depth = nullptr;
    t.depth_stride = 0;
    // The clipped rectangle starts (x0 - base_x, y0 - base_y) into the pixelmap.
    const int cx = x0 - colour->base_x, cy = y0 - colour->base_y;
    sc.vp.ox = (float)(colour->origin_x - cx);
    sc.vp.oy = (float)(colour->origin_y - cy);
    if (depth && depth->pixels && depth->type == BR_PMT_DEPTH_16 && depth->width && depth->height) {
        int dx = x0, dy = y0;  // the same place of the shared screen
        if (dx + t.width > depth->width || dy + t.height > depth->height) {
            dx = 0;
            dy = 0;
            if (t.width > depth->width) t.width = depth->width;
            if (t.height > depth->height) t.height = depth->height;
        }
        t.depth = static_cast<uint8_t*>(depth->pixels) + (std::ptrdiff_t)(depth->base_y + dy) * depth->row_bytes +
                  (std::ptrdiff_t)(depth->base_x + dx) * 2;
        t.depth_stride = depth->row_bytes;
        sc.depth_x = dx;
        sc.depth_y = dy;
    }
    return true;
}

bool Projection(Scene& sc, const br_camera* cam, const br_pixelmap* colour) {
    float h = cam->hither_z, y = cam->yon_z;
    if (!std::isfinite(h) || !std::isfinite(y)) return false;
    const float half_w = colour->width * 0.5f, half_h = colour->height * 0.5f;
    if (cam->type == BR_CAMERA_PARALLEL) {
        if (!(y > h) || !(cam->width > 0.0f) || !(cam->height > 0.0f) || !std::isfinite(cam->width) ||
            !std::isfinite(cam->height))
            return false;
        sc.perspective = false;
        sc.sx = 2.0f / cam->width;
        sc.sy = 2.0f / cam->height;
        sc.za = -2.0f / (y - h);
        sc.zb = (y + h) / (y - h);
    } else {
        if (!(h > 0.0f)) h = 1e-4f;
        if (!(y > h)) return false;
        int fov = cam->field_of_view;
        if (fov < 16) fov = 16;
        if (fov > 65536 / 2 - 16) fov = 65536 / 2 - 16;
        double a = fov * 3.14159265358979323846 / 65536.0;  // half the field of view
        double cot = std::cos(a) / std::sin(a);
        float aspect = std::isfinite(cam->aspect) && cam->aspect > 0.0f ? cam->aspect : 1.0f;
        sc.perspective = true;
        sc.sx = (float)(cot / aspect);
        sc.sy = (float)cot;
        sc.za = -(y + h) / (y - h);
        sc.zb = 2.0f * h * y / (y - h);
    }
    sc.vp.sx = half_w;
    sc.vp.sy = half_h;
    const float ox = sc.vp.ox, oy = sc.vp.oy;
    const float W = (float)sc.target.width, H = (float)sc.target.height;
    sc.view_xmin = -ox / half_w;
    sc.view_xmax = (W - ox) / half_w;
    sc.view_ymax = oy / half_h;
    sc.view_ymin = (oy - H) / half_h;
    sc.volume.xmin = (-kGuardPixels - ox) / half_w;
    sc.volume.xmax = (W + kGuardPixels - ox) / half_w;
    sc.volume.ymax = (oy + kGuardPixels) / half_h;
    sc.volume.ymin = (oy - H - kGuardPixels) / half_h;
    br_matrix4& m = sc.view_to_screen;
    std::memset(&m, 0, sizeof m);
    m.m[0][0] = sc.sx;
    m.m[1][1] = sc.sy;
    m.m[2][2] = -sc.za;
    m.m[3][2] = sc.zb;
    if (sc.perspective)
        m.m[2][3] = -1.0f;
    else
        m.m[3][3] = 1.0f;
    return true;
}

void TakeLights(Scene& sc) {
    sc.light_list.clear();
    float ambient[3] = {0, 0, 0};
    bool any_ambient = false;
    br_uint32 n = BrLightEnabledCount();
    for (br_uint32 i = 0; i < n; ++i) {
        br_actor* a = BrLightEnabled(i);
        if (!a || a->type != BR_ACTOR_LIGHT || !a->type_data) continue;
        const br_light* l = static_cast<const br_light*>(a->type_data);
        float col[3] = {BR_RED(l->colour) / 255.0f, BR_GRN(l->colour) / 255.0f, BR_BLU(l->colour) / 255.0f};
        int kind = l->type & BR_LIGHT_TYPE;
        if (kind == BR_LIGHT_AMBIENT) {
            for (int c = 0; c < 3; ++c) ambient[c] += col[c];
            any_ambient = true;
            continue;
        }
        br_matrix34 m;
        if (l->type & BR_LIGHT_VIEW)
            BrTransformToMatrix34(&m, &a->t);
        else
            BrActorToActorMatrix34(&m, a, sc.camera);
        Light li;
        std::memset(&li, 0, sizeof li);
        li.kind = kind;
        for (int c = 0; c < 3; ++c) {
            li.colour[c] = col[c];
            li.pos[c] = m.m[3][c];
        }
        float z[3] = {m.m[2][0], m.m[2][1], m.m[2][2]};
        float zl = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
        if (!(zl > 1e-20f)) {
            z[0] = z[1] = 0.0f;
            z[2] = zl = 1.0f;
        }
        // Direct lights shine along -z: towards the light is +z. Spots shine along -z.
        float sign = kind == BR_LIGHT_DIRECT ? 1.0f : -1.0f;
        for (int c = 0; c < 3; ++c) li.dir[c] = sign * z[c] / zl;
        li.att_c = l->attenuation_c;
        li.att_l = l->attenuation_l;
        li.att_q = l->attenuation_q;
        li.cos_outer = std::cos(BrAngleToRadian(l->cone_outer));
        li.cos_inner = std::cos(BrAngleToRadian(l->cone_inner));
        li.falloff = (l->type & BR_LIGHT_LINEAR_FALLOFF) != 0;
        li.radius_inner = l->radius_inner;
        li.radius_outer = l->radius_outer;
        bool finite = true;
        for (float f : {li.pos[0], li.pos[1], li.pos[2], li.dir[0], li.dir[1], li.dir[2], li.att_c, li.att_l, li.att_q})
            finite = finite && std::isfinite(f);
        if (finite) sc.light_list.push_back(li);
    }
    sc.lights = sc.light_list.data();
    sc.nlights = (int)sc.light_list.size();
    for (int c = 0; c < 3; ++c) sc.ambient[c] = any_ambient ? ambient[c] : 1.0f;
}

void TakeClipPlanes(Scene& sc) {
    sc.user_count = 0;
    br_uint32 n = BrClipPlaneEnabledCount();
    for (br_uint32 i = 0; i < n && sc.user_count < kBr_raster_user_planes; ++i) {
        br_actor* a = BrClipPlaneEnabled(i);
        if (!a || a->type != BR_ACTOR_CLIP_PLANE || !a->type_data) continue;
        const br_vector4* p = static_cast<const br_vector4*>(a->type_data);
        br_matrix34 m, q;
        BrActorToActorMatrix34(&m, a, sc.camera);
        if (BrMatrix34Inverse(&q, &m) == 0.0f) continue;
        float* out = sc.user[sc.user_count];
        // In view space: n' = Q3x3 n, d' = d + Q.t . n
        for (int k = 0; k < 3; ++k) out[k] = q.m[k][0] * p->v[0] + q.m[k][1] * p->v[1] + q.m[k][2] * p->v[2];
        out[3] = p->v[3] + q.m[3][0] * p->v[0] + q.m[3][1] * p->v[1] + q.m[3][2] * p->v[2];
        if (std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2]) && std::isfinite(out[3]))
            ++sc.user_count;
    }
}

void Project4(const br_matrix34& mv, const br_matrix4& vs, const br_vector3& p, float c[4]) {
    float v[3];
    ApplyP(mv, p.v, v);
    for (int j = 0; j < 4; ++j) c[j] = v[0] * vs.m[0][j] + v[1] * vs.m[1][j] + v[2] * vs.m[2][j] + vs.m[3][j];
}

}  // namespace

// ---------------------------------------------------------------- public

br_error BrRendererBegin(br_uint8 colour_type, br_uint8 depth_type, void*, br_size_t) {
    if ((colour_type != BR_PMT_RGB_565 && colour_type != BR_PMT_RGB_555) || depth_type != BR_PMT_DEPTH_16)
        return BRE_BAD_ARGUMENT;
    gRenderer_running = true;
    return BRE_OK;
}

void BrRendererEnd(void) {
    if (gScene.active) BrSceneEnd();
    gRenderer_running = false;
}

br_boolean BrRendererRunning(void) { return gRenderer_running; }

br_error BrSceneBegin(br_actor* world, br_actor* camera, br_pixelmap* colour, br_pixelmap* depth) {
    Scene& sc = gScene;
    sc.active = true;
    sc.valid = false;
    ++sc.serial;
    sc.queued_view = nullptr;
    sc.world = world;
    sc.camera = camera;
    sc.vp.bias = 0.0f;
    sc.behind = false;
    if (!world || !camera || camera->type != BR_ACTOR_CAMERA || !camera->type_data) {
        BrPixelmapDirty(depth);
        return BRE_BAD_ARGUMENT;
    }
    if (!ColourTarget(sc, colour, depth)) {
        BrPixelmapDirty(depth);
        return BRE_BAD_ARGUMENT;
    }
    // The depths the scene writes are noted draw by draw.
    sc.depth_pm = nullptr;
    if (sc.target.depth) {
        sc.depth_pm = depth;
        sc.depth_store_x = depth->base_x + sc.depth_x;
        sc.depth_store_y = depth->base_y + sc.depth_y;
    } else {
        BrPixelmapDirty(depth);
    }
    if (!Projection(sc, static_cast<const br_camera*>(camera->type_data), colour)) return BRE_BAD_ARGUMENT;
    br_matrix34 camera_to_world;
    BrActorToActorMatrix34(&camera_to_world, camera, world);
    if (BrMatrix34Inverse(&sc.world_to_view, &camera_to_world) == 0.0f) return BRE_BAD_ARGUMENT;
    TakeLights(sc);
    TakeClipPlanes(sc);
    sc.volume.planes = kBr_clip_hither | kBr_clip_yon | kOut_guard;
    for (int i = 0; i < sc.user_count; ++i) sc.volume.planes |= kBr_clip_user << i;
    sc.valid = true;
    // Scenes queued one after another share their texture caches.
    if (!render_queue::Start(sc.target)) sc.draw_serial = sc.serial;
    return BRE_OK;
}

void BrSceneDepthFill(br_pixelmap* colour, br_pixelmap* depth, br_uint32 value) {
    Scene sc;
    if (!depth || !ColourTarget(sc, colour, depth) || !sc.target.depth) return;
    const int x = depth->base_x + sc.depth_x, y = depth->base_y + sc.depth_y;
    KitPixelsRefill(depth, x, y, x + sc.target.width, y + sc.target.height, value);
}

void BrSceneRenderTree(br_actor* tree) {
    Scene& sc = gScene;
    if (!sc.active || !sc.valid || !tree) return;
    const float previous_bias = sc.vp.bias;
    sc.vp.bias = gDepth_bias;  // the value in effect as the tree is handed over
    br_matrix34 to_world, mv;
    if (tree == sc.world)
        BrMatrix34Identity(&to_world);
    else
        BrActorToActorMatrix34(&to_world, tree, sc.world);
    BrMatrix34Mul(&mv, &to_world, &sc.world_to_view);
    RenderActor(sc, tree, mv, nullptr, nullptr, BR_RSTYLE_FACES, 0);
    sc.vp.bias = previous_bias;
}

void BrRenderFlush(void) { KitRenderSettle(); }

void BrRenderThreadsSet(int count) { render_queue::SetThreads(count); }
int BrRenderThreads(void) { return render_queue::Threads(); }

void BrSceneBehind(br_boolean on) { gScene.behind = on != 0; }

br_uint32 BrRenderLooseDrawCount(void) { return gLoose_draws; }

void BrRenderStopAtLoose(br_boolean on) {
    gStop_at_loose = on != 0;
    gStopped = false;
}

void BrSceneEnd(void) {
    render_queue::End();
    gScene.active = false;
    gScene.valid = false;
}

void BrSceneRender(br_actor* world, br_actor* camera, br_pixelmap* colour, br_pixelmap* depth) {
    if (BrSceneBegin(world, camera, colour, depth) == BRE_OK) BrSceneRenderTree(world);
    BrSceneEnd();
}

void BrModelDrawDefault(br_actor*, br_model* model, br_material* material, br_render_context* context, br_uint8 style,
                        int) {
    Scene& sc = gScene;
    if (!context || context->scene != &sc || !sc.active || !sc.valid || !model) return;
    br_render_context* previous = gCurrent_context;
    gCurrent_context = context;
    DrawModel(sc, context, model, material, style);
    gCurrent_context = previous;
}

namespace {

// Whether the material draws opaque, depth-tested faces by itself.
bool MaterialOpaque(const br_material* m) {
    if (!m || m->opacity < 255 || (m->flags & (BR_MATF_FORCE_FRONT | BR_MATF_CUSTOM))) return false;
    if (m->extra_prim) {
        for (int i = 0; i < 64 && m->extra_prim[i].t != BRT_NONE; ++i)
            if (m->extra_prim[i].t == BRT_OPACITY_X && (m->extra_prim[i].v >> 16) < 255) return false;
    }
    return true;
}

// The same for a tree drawn with the model and material it inherits.
bool TreeOpaque(const br_actor* a, const br_model* model, const br_material* material, int depth) {
    if (depth > kMaxTreeDepth) return false;
    if (a->render_style == BR_RSTYLE_NONE) return true;
    if (a->render_style != BR_RSTYLE_DEFAULT && a->render_style != BR_RSTYLE_FACES) return false;
    if (a->model) model = a->model;
    if (a->material) material = a->material;
    if (a->type == BR_ACTOR_MODEL && model) {
        if ((model->flags & BR_MODF_CUSTOM) || !model->prepared) return false;
        const br_prepared_model* prep = model->prepared;
        for (br_uint32 g = 0; g < prep->ngroups; ++g)
            if (!MaterialOpaque(prep->groups[g].material ? prep->groups[g].material
                                : material               ? material
                                                         : BrMaterialDefault()))
                return false;
    }
    for (const br_actor* child = a->children; child; child = child->next)
        if (!TreeOpaque(child, model, material, depth + 1)) return false;
    return true;
}

// Whether drawing the tree, as RenderActor walks it, reaches a model (or
// goes deeper than it would look).
bool TreeDraws(const br_actor* a, const br_model* model, int depth) {
    if (depth > kMaxTreeDepth) return true;
    if (a->render_style == BR_RSTYLE_NONE) return false;
    if (a->model) model = a->model;
    if (a->type == BR_ACTOR_MODEL && model) return true;
    for (const br_actor* child = a->children; child; child = child->next)
        if (TreeDraws(child, model, depth + 1)) return true;
    return false;
}

// Projects points through the current model (or the world) into screen
// x, y and depth; 0 when no scene is active.
template <typename Store>
br_uint32 ProjectPoints(const br_vector3* points, br_uint32 count, Store store) {
    Scene& sc = gScene;
    if (!sc.active || !sc.valid || !points) return 0;
    const br_matrix34& mv = gCurrent_context ? gCurrent_context->model_to_view : sc.world_to_view;
    for (br_uint32 i = 0; i < count; ++i) {
        float c[4];
        Project4(mv, sc.view_to_screen, points[i], c);
        float iw = c[3] != 0.0f ? 1.0f / c[3] : 0.0f;
        store(i, c[0] * iw * sc.vp.sx, -c[1] * iw * sc.vp.sy, -32767.0f * c[2] * iw + gDepth_bias);
    }
    return count;
}

}  // namespace

br_uint32 BrProjectPointsXY(const br_vector3* points, br_vector2* out, br_uint32 count) {
    if (!out) return 0;
    return ProjectPoints(points, count, [out](br_uint32 i, float x, float y, float) {
        out[i].v[0] = x;
        out[i].v[1] = y;
    });
}

br_uint32 BrProjectPointsXYZ(const br_vector3* points, br_vector3* out, br_uint32 count) {
    if (!out) return 0;
    return ProjectPoints(points, count, [out](br_uint32 i, float x, float y, float z) {
        out[i].v[0] = x;
        out[i].v[1] = y;
        out[i].v[2] = z;
    });
}

br_boolean BrActorTreeDraws(const br_actor* tree) { return tree && TreeDraws(tree, nullptr, 0); }

br_boolean BrActorTreeOpaque(const br_actor* tree) {
    const Scene& sc = gScene;
    return tree && sc.active && sc.valid && sc.target.depth && !sc.behind && TreeOpaque(tree, nullptr, nullptr, 0);
}

void BrRenderPaletteSet(br_pixelmap* palette) {
    KitRenderSettle();  // queued scenes share the caches made through the palette
    gRender_palette = palette;
}
br_pixelmap* BrRenderPaletteGet(void) { return gRender_palette; }
