// Calls between the renderer's own modules.
#ifndef KIT_RENDER_INTERNAL_H
#define KIT_RENDER_INTERNAL_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kit/actor.h"
#include "kit/material.h"
#include "kit/pixelmap.h"
#include "kit/raster.h"
#include "kit/render.h"

// A vertex of the model being drawn: clip space with its attributes, the
// projection (valid when no clip plane cuts it; made ready for the group's
// own set-up when faces are drawn) and the view position.
struct TransformedVertex {
    br_raster_clip_vertex c;
    br_raster_ready_vertex s;
    uint32_t out;
    float view[3];
};

enum { kColour_unlit = 0, kColour_prelit, kColour_lit };

// A material as the rasteriser draws it.
struct MaterialInfo {
    br_raster_state state;  // flags, flat colour, opacity, fog colour, texture
    uint32_t flags;         // the material's
    int mode;               // kColour_*
    bool smooth;
    bool textured;
    bool identity_map;
    bool fog;
    float base[3];  // what lighting scales: the colour, or 255 under a texture
    float ka, kd, ks, power;
    br_matrix23 map;
    float fog_min, fog_max;
    int shade_rows;  // > 0: an 8-bit map shades through this many rows
};

// The converted form of a colour map (kept in the pixelmap's render_data
// when the pixelmap is a kit block, else in the scene's scratch).
struct TextureCache {
    uint32_t magic;
    uint32_t serial;  // scene it was made in
    uint32_t stamp;   // the pixelmap's update stamp then
    int format;
    const void* pixels;
    int32_t row_bytes;
    uint16_t base_x, base_y, width, height;
    uint8_t type;
    const br_pixelmap* palette;
    uint16_t lut[256];
    uint16_t* converted;  // width x height texels (a child block), or null
};

struct TextureScratch {
    TextureCache cache;
    std::vector<uint16_t> pixels;
};

// Fills info for drawing with material into a target of the format; false
// when the material draws nothing at all (fully transparent).
bool ResolveMaterial(const br_material* material, int format, uint32_t serial, TextureScratch* scratch,
                     MaterialInfo* info);

// Stored pixels of the kit's types (render_material.cpp): bytes per pixel
// (0: a type the renderer does not read), the value at p, and its red,
// green, blue (0..255) and alpha (0 transparent).
int RenderPixelBytes(uint8_t type);
uint32_t RenderLoadPixel(const uint8_t* p, int bytes);
bool RenderDecodePixel(uint8_t type, uint32_t value, int* red, int* green, int* blue, int* alpha);

// ---------------------------------------------------------------- the scene
// What the scene layer's files share: render_scene.cpp (the target, the
// camera's projection, scenes begun and ended), render_lights.cpp,
// render_walk.cpp (the actor tree) and render_models.cpp (prepared models
// drawn through the rasteriser).
namespace render_scene {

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

// The corners of the last box BoxOnScreen took, in clip space, with their
// outcodes (for ModelReach of the same box).
struct BoxCorners {
    br_uint32 serial = 0;  // the scene's (0: none)
    br_bounds3 b{};
    br_matrix34 m{};
    br_raster_clip_vertex c[8];
    uint32_t out[8];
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
    std::vector<uint8_t> used;   // the vertices of a group its drawn faces use
    std::vector<uint8_t> front;  // the faces of a group facing the camera
    BoxCorners box;
    TextureScratch scratch;
    br_raster_depth_tiles depth_tiles;
    bool behind = false;           // drawing into the pixels of clear depth only
    int depth_x = 0, depth_y = 0;  // the target's first depth in the depth pixelmap
    // The depth pixelmap drawn into (null: none) and the store place of
    // the target's first depth.
    const br_pixelmap* depth_pm = nullptr;
    int depth_store_x = 0, depth_store_y = 0;
};

// The scene being drawn (render_scene.cpp), the context of the model being
// drawn and whether loose draws stopped the drawing (render_walk.cpp).
extern Scene gScene;
extern br_render_context* gCurrent_context;
extern bool gStopped;  // a loose draw came while stopping: nothing more is drawn

// Counts a loose draw; whether it may be made.
bool LooseDrawMade();

inline float Clamp01(float v) { return v > 1.0f ? 1.0f : (v > 0.0f ? v : 0.0f); }

// The outcode of a clip-space vertex; a view position into clip space
// (inline, as the lighting below: they run for every vertex drawn).
inline uint32_t Outcode(const View& sc, const br_raster_clip_vertex& c) {
    // (x - x) is 0 for a finite x, NaN else.
    if (!((c.x - c.x) + (c.y - c.y) + (c.z - c.z) + (c.w - c.w) == 0.0f)) return kOut_clip | kOut_view;
    // The guard's and the view's edges at once: lanes x < xmin w, x > xmax w,
    // y < ymin w, y > ymax w.
    typedef float F4 __attribute__((vector_size(16)));
    typedef int32_t I4 __attribute__((vector_size(16)));
    static_assert(offsetof(br_raster_volume, ymax) == 3 * sizeof(float), "guard layout");
    static_assert(offsetof(View, view_ymax) - offsetof(View, view_xmin) == 3 * sizeof(float), "view layout");
    const float w = c.w;
    F4 guard, view;
    std::memcpy(&guard, &sc.volume.xmin, sizeof guard);
    std::memcpy(&view, &sc.view_xmin, sizeof view);
    const F4 W = {w, w, w, w}, X = {c.x, c.x, c.y, c.y};
    guard = guard * W;
    view = view * W;
    const I4 below = {-1, 0, -1, 0};
    const I4 out_guard = ((X < guard) & below) | ((X > guard) & ~below);
    const I4 out_view = ((X < view) & below) | ((X > view) & ~below);
    const I4 bits = (out_guard & I4{kBr_clip_left, kBr_clip_right, kBr_clip_bottom, kBr_clip_top}) |
                    (out_view & I4{kOut_view_left, kOut_view_right, kOut_view_bottom, kOut_view_top});
    uint32_t o = (uint32_t)(bits[0] | bits[1] | bits[2] | bits[3]);
    if (c.z > w) o |= kBr_clip_hither;
    if (c.z < -w) o |= kBr_clip_yon;
    for (int i = 0; i < sc.user_count; ++i)
        if (!(c.user[i] >= 0.0f)) o |= kBr_clip_user << i;
    return o;
}
inline void ToClip(const View& sc, const float v[3], br_raster_clip_vertex* c) {
    float zv = -v[2];
    c->x = v[0] * sc.sx;
    c->y = v[1] * sc.sy;
    c->z = sc.za * zv + sc.zb;
    c->w = sc.perspective ? zv : 1.0f;
    // (All cleared first: a loop from user_count would be a call to memset.)
    for (int i = 0; i < kBr_raster_user_planes; ++i) c->user[i] = 0.0f;
    for (int i = 0; i < sc.user_count; ++i)
        c->user[i] = sc.user[i][0] * v[0] + sc.user[i][1] * v[1] + sc.user[i][2] * v[2] + sc.user[i][3];
}

inline void ApplyP(const br_matrix34& m, const float p[3], float out[3]) {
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

// 0 wholly off, 1 partly, 2 wholly on screen, for a box in the frame of m.
int BoxOnScreen(Scene& sc, const br_bounds3& b, const br_matrix34& m);

// Where a model's faces can reach on the target: a rectangle of pixels
// holding every pixel they cover and a depth no pixel of theirs is nearer
// than, from the corners of its bounds.
struct Reach {
    int c0, c1, r0, r1;
    uint32_t lower;
};

// Notes what a draw may write of the scene's depths: the reach's
// rectangle, or (null) all the target takes.
void NoteDepthWrites(const Scene& sc, const Reach* reach);
// Where the faces within bounds b in the frame of m can reach. False when
// the bounds give no such place (bounds not known, a corner behind the
// hither plane, nothing on the target).
bool ModelReach(const Scene& sc, const br_bounds3& b, const br_matrix34& m, Reach* r);

// Lights and clip planes (render_lights.cpp): the enabled ones taken into
// the camera's frame as the scene begins; a vertex at p with unit normal n
// (view space) lit with the material; a model normal into view space
// through the view-to-model matrix, scaled by sign and made unit.
void TakeLights(Scene& sc);
void TakeClipPlanes(Scene& sc);
inline void LightVertex(const View& sc, const MaterialInfo& mi, const float p[3], const float n[3], float out[3]) {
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
// The view-to-model matrix's rotation by columns, as normals are taken
// through it (its inverse transpose turns them into view space).
struct NormalMatrix {
    typedef float F4 __attribute__((vector_size(16)));
    F4 c0, c1, c2;
    explicit NormalMatrix(const br_matrix34& inv)
        : c0{inv.m[0][0], inv.m[1][0], inv.m[2][0], 0.0f},
          c1{inv.m[0][1], inv.m[1][1], inv.m[2][1], 0.0f},
          c2{inv.m[0][2], inv.m[1][2], inv.m[2][2], 0.0f} {}
};
inline void NormalToView(const NormalMatrix& m, const br_vector3& n, float out[3], float sign) {
    // Lane j: sign (inv[j][0] n0 + inv[j][1] n1 + inv[j][2] n2), then each
    // divided by the length, as three scalar sums and quotients would be.
    NormalMatrix::F4 o = sign * (m.c0 * n.v[0] + m.c1 * n.v[1] + m.c2 * n.v[2]);
    float l = std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]);
    if (l > 1e-20f) o = o / l;
    out[0] = o[0];
    out[1] = o[1];
    out[2] = o[2];
}
inline void NormalToView(const br_matrix34& inv, const br_vector3& n, float out[3], float sign) {
    NormalToView(NormalMatrix(inv), n, out, sign);
}

// Draws a model with the material it inherits in the given style
// (render_models.cpp).
void DrawModel(Scene& sc, br_render_context* ctx, br_model* model, br_material* inherited, br_uint8 style);

}  // namespace render_scene

#endif
