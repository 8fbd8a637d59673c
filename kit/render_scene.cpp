// The renderer's scenes: the target and its depth buffer, the camera's
// projection, where bounds fall on the target, scenes begun and ended, and
// points projected; the depth bias, darkening and palette settings.
#include <cmath>
#include <cstring>

#include "kit/actor.h"
#include "kit/kit_internal.h"
#include "kit/pixelmap.h"
#include "kit/raster.h"
#include "kit/render.h"
#include "kit/render_internal.h"
#include "kit/render_queue.h"

using namespace render_scene;

br_scalar gDepth_bias = 0.0f;
// Every level is zero or negative. ProjectPoints adds the bias to a depth that grows with
// distance, so a higher level pulls points nearer.
const br_scalar gDepth_bias_levels[7] = {0.0f, -1.5f, -3.0f, -4.5f, -6.0f, -7.5f, -9.0f};

// Level 2 gives -3.0; 7 or more lies past the table and turns the bias off instead of reading
// beyond it.
void SetDepthBiasLevel(br_uint32 level) { gDepth_bias = level < 7 ? gDepth_bias_levels[level] : 0.0f; }

namespace {
br_scalar gDarken_keep = 1.0f;
}

// Clamps to 0..1: 1.5 becomes 1 and -0.2 becomes 0. A NaN fails both comparisons and also ends as
// 0.
void BrRenderDarkenSet(br_scalar keep) { gDarken_keep = keep >= 1.0f ? 1.0f : keep > 0.0f ? keep : 0.0f; }
br_scalar BrRenderDarkenGet(void) { return gDarken_keep; }

namespace {

// How far past each edge of the target, in pixels, the clip volume set up in Projection reaches.
const float kGuardPixels = 8192.0f;

bool gRenderer_running;
br_pixelmap* gRender_palette;

// Corner i (bit 0 x, 1 y, 2 z: the maximum) of a box in the frame of m, in clip space.
void BoxCorner(const Scene& sc, const br_bounds3& b, const br_matrix34& m, int i, br_raster_clip_vertex* c) {
    // For i = 5 (binary 101) this picks the maximum x, the minimum y and the maximum z.
    float p[3] = {(i & 1) ? b.max.v[0] : b.min.v[0], (i & 2) ? b.max.v[1] : b.min.v[1],
                  (i & 4) ? b.max.v[2] : b.min.v[2]};
    float v[3];
    ApplyP(m, p, v);
    ToClip(sc, v, c);
}

// Bounds that say something: finite, the minimum below the maximum.
bool BoundsKnown(const br_bounds3& b) {
    // The comparison is negated so that a NaN fails it too. Equal limits pass, so a flat box is
    // still known.
    for (int k = 0; k < 3; ++k)
        if (!(b.min.v[k] <= b.max.v[k]) || !std::isfinite(b.min.v[k]) || !std::isfinite(b.max.v[k])) return false;
    return true;
}

}  // namespace

namespace render_scene {

Scene gScene;

// View position to clip space (and the user plane distances).
int BoxOnScreen(Scene& sc, const br_bounds3& b, const br_matrix34& m) {
    // The result is 0 when the box is wholly outside, 2 when it is wholly inside and 1 when
    // undecided. Unknown bounds are undecided, so their faces aren't dropped, and the kept corners
    // stay as they were.
    if (!BoundsKnown(b)) return 1;
    BoxCorners& box = sc.box;
    // Serial, bounds and matrix are the key by which ModelReach recognises these corners. They are
    // stored before the corners are worked out, and each new box replaces the last.
    box.serial = sc.serial;
    box.b = b;
    box.m = m;
    uint32_t all = ~0u, any = 0;
    for (int i = 0; i < 8; ++i) {
        BoxCorner(sc, b, m, i, &box.c[i]);
        const uint32_t o = box.out[i] = Outcode(sc, box.c[i]);
        all &= o;
        any |= o;
    }
    // One bit shared by all eight corners means they are all beyond the same plane, so the convex
    // box between them is too. Corners beyond different planes prove nothing, since the box may
    // still cross the view.
    if (all & kOut_reject) return 0;
    return (any & (kOut_reject | kOut_guard)) ? 1 : 2;
}

void NoteDepthWrites(const Scene& sc, const Reach* reach) {
    // depth_pm is null when the scene draws without a depth buffer, so there is nothing to note.
    if (!sc.depth_pm) return;
    int c0 = 0, r0 = 0, c1 = sc.target.width, r1 = sc.target.height;
    if (reach) {
        // A reach has inclusive ends and may pass the target's edges, while the noted rectangle
        // excludes its far ends. On a target 640 wide, c1 = 99 gives 100 and c1 = 639 gives 640.
        // Without a reach the whole target is noted.
        c0 = reach->c0 > 0 ? reach->c0 : 0;
        r0 = reach->r0 > 0 ? reach->r0 : 0;
        c1 = reach->c1 + 1 < c1 ? reach->c1 + 1 : c1;
        r1 = reach->r1 + 1 < r1 ? reach->r1 + 1 : r1;
    }
    KitPixelsWritten(sc.depth_pm, sc.depth_store_x + c0, sc.depth_store_y + r0, sc.depth_store_x + c1,
                     sc.depth_store_y + r1);
}

bool ModelReach(const Scene& sc, const br_bounds3& b, const br_matrix34& m, Reach* r) {
    if (!BoundsKnown(b)) return false;
    // The corners BoxOnScreen took of the same box, or made again.
    const BoxCorners& box = sc.box;
    // The serial must match as well, because the same box and matrix project differently under
    // another scene's camera or target. The byte comparison may miss equal values such as 0 and
    // -0, which only costs making the corners again.
    const bool seen =
        box.serial == sc.serial && std::memcmp(&box.b, &b, sizeof b) == 0 && std::memcmp(&box.m, &m, sizeof m) == 0;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0;
    for (int i = 0; i < 8; ++i) {
        br_raster_clip_vertex made;
        if (!seen) BoxCorner(sc, b, m, i, &made);
        const br_raster_clip_vertex& c = seen ? box.c[i] : made;
        // A corner on the near side of the hither plane has no usable projection, so the box gets
        // no reach. False means "no limit known", not "invisible".
        if ((seen ? box.out[i] : Outcode(sc, c)) & kBr_clip_hither) return false;
        br_raster_vertex s;
        BrRasterProject(&c, &s, &sc.vp);
        // A finite value minus itself is 0, while an infinity or a NaN gives NaN, so one sum tests
        // all three coordinates.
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
    // Rejects boxes more than a pixel off the target and any NaN. zmin of at least 3 keeps the
    // unsigned subtraction for lower from wrapping: 3.0 gives 1.
    if (!(xmax >= -1.0f && xmin <= w + 1.0f && ymax >= -1.0f && ymin <= h + 1.0f && zmin >= 3.0f)) return false;
    // With xmin 10.7 and xmax 20.3 the columns are 9 to 21. The edge cases are settled before the
    // casts, so the results stay within the target and no huge float is converted to int.
    r->c0 = xmin < 1.0f ? 0 : (int)xmin - 1;
    r->c1 = xmax >= w - 2.0f ? sc.target.width - 1 : (int)xmax + 1;
    r->r0 = ymin < 1.0f ? 0 : (int)ymin - 1;
    r->r1 = ymax >= h - 2.0f ? sc.target.height - 1 : (int)ymax + 1;
    // Capped at the largest 16-bit depth; zmin 500.8 gives 498.
    r->lower = zmin >= 65537.0f ? 65535u : (uint32_t)zmin - 2;
    return true;
}

}  // namespace render_scene

namespace {

bool ColourTarget(Scene& sc, br_pixelmap* colour, br_pixelmap* depth) {
    // Nothing in sc is written until the colour checks and the clipping have passed, so a false
    // return leaves it untouched.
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
    // The count bounds the walk, so even a parent chain that loops ends.
    for (int guard = 0; root->parent && guard < 64; ++guard) root = root->parent;
    // Bases can be compared only when both pixelmaps address the same pixels with the same row
    // length. If the root spans columns 0 to 640, a child at 600 that is 100 wide is cut to 40.
    if (root != colour && root->pixels == colour->pixels && root->row_bytes == colour->row_bytes) {
        int rx0 = root->base_x, ry0 = root->base_y, rx1 = rx0 + root->width, ry1 = ry0 + root->height;
        if (x0 < rx0) x0 = rx0;
        if (y0 < ry0) y0 = ry0;
        if (x1 > rx1) x1 = rx1;
        if (y1 > ry1) y1 = ry1;
    }
    if (x0 >= x1 || y0 >= y1) return false;
    br_raster_target& t = sc.target;
    // Both accepted formats take two bytes a pixel, hence x0 * 2. The casts make the products in
    // pointer width.
    t.colour = static_cast<uint8_t*>(colour->pixels) + (std::ptrdiff_t)y0 * colour->row_bytes + (std::ptrdiff_t)x0 * 2;
    t.colour_stride = colour->row_bytes;
    t.width = x1 - x0;
    t.height = y1 - y0;
    t.format = format;
    t.depth = nullptr;
    t.depth_stride = 0;
    // The clipped rectangle starts (x0 - base_x, y0 - base_y) into the pixelmap.
    const int cx = x0 - colour->base_x, cy = y0 - colour->base_y;
    // Moves the origin by what was clipped from the left and top, so the picture stays in place:
    // with 10 columns cut, an origin at 50 becomes 40.
    sc.vp.ox = (float)(colour->origin_x - cx);
    sc.vp.oy = (float)(colour->origin_y - cy);
    // An unusable depth pixelmap isn't a failure: the target is still made, with a null depth.
    if (depth && depth->pixels && depth->type == BR_PMT_DEPTH_16 && depth->width && depth->height) {
        int dx = x0, dy = y0;  // the same place of the shared screen
        // If the colour rectangle's place doesn't fit in the depth buffer, both offsets drop to
        // its top left corner, even when only one axis overflows. A depth buffer still too small
        // then shrinks the colour target as well, so every pixel drawn has a depth.
        if (dx + t.width > depth->width || dy + t.height > depth->height) {
            dx = 0;
            dy = 0;
            if (t.width > depth->width) t.width = depth->width;
            if (t.height > depth->height) t.height = depth->height;
        }
        t.depth = static_cast<uint8_t*>(depth->pixels) + (std::ptrdiff_t)(depth->base_y + dy) * depth->row_bytes +
                  (std::ptrdiff_t)(depth->base_x + dx) * 2;
        t.depth_stride = depth->row_bytes;
        // Kept without the depth pixelmap's own base, which the callers add.
        sc.depth_x = dx;
        sc.depth_y = dy;
    }
    return true;
}

// Must run after ColourTarget, since it reads the viewport origin and the clipped size set there.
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
        // With h = 1 and y = 3, za is -1 and zb is 2, so view z -1 maps to 1 and -3 maps to -1:
        // near is +1 and far is -1.
        sc.za = -2.0f / (y - h);
        sc.zb = (y + h) / (y - h);
    } else {
        // The perspective divide needs a hither distance above zero.
        if (!(h > 0.0f)) h = 1e-4f;
        if (!(y > h)) return false;
        int fov = cam->field_of_view;
        // The limits keep the half angle off 0, where the sine below would be zero, and short of
        // 90 degrees, where the cotangent vanishes. A field of 16384 is a half angle of 45 degrees
        // and a cotangent of 1.
        if (fov < 16) fov = 16;
        if (fov > 65536 / 2 - 16) fov = 65536 / 2 - 16;
        double a = fov * 3.14159265358979323846 / 65536.0;  // half the field of view
        double cot = std::cos(a) / std::sin(a);
        float aspect = std::isfinite(cam->aspect) && cam->aspect > 0.0f ? cam->aspect : 1.0f;
        sc.perspective = true;
        sc.sx = (float)(cot / aspect);
        sc.sy = (float)cot;
        // Again h = 1 and y = 3: za is -2 and zb is 3, so view z -1 gives 1 over w 1, and -3 gives
        // -3 over w 3, the same +1 to -1 as the parallel case.
        sc.za = -(y + h) / (y - h);
        sc.zb = 2.0f * h * y / (y - h);
    }
    // The scale comes from the whole pixelmap, not the clipped target, so clipping a sub-pixelmap
    // doesn't stretch the picture.
    sc.vp.sx = half_w;
    sc.vp.sy = half_h;
    const float ox = sc.vp.ox, oy = sc.vp.oy;
    const float W = (float)sc.target.width, H = (float)sc.target.height;
    // The target's edges in projected units. A 640 wide target with its origin at 320 runs from -1
    // to 1. Rows count downwards, so the top row gives ymax.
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
    // Laid out for row vectors, as Project4 multiplies them, with the offset in row 3. View z is
    // negative ahead of the camera, so the -1 below makes w the distance in front of it.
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
    // Closes a scene still open, so its queue isn't left queuing after the renderer stops.
    if (gScene.active) BrSceneEnd();
    gRenderer_running = false;
}

br_boolean BrRendererRunning(void) { return gRenderer_running; }

br_error BrSceneBegin(br_actor* world, br_actor* camera, br_pixelmap* colour, br_pixelmap* depth) {
    Scene& sc = gScene;
    // Active is set before the checks, and valid only once all have passed. A failed begin
    // therefore still leaves an active scene for BrSceneEnd to close, while ProjectPoints refuses
    // to use it.
    sc.active = true;
    sc.valid = false;
    // A new serial also retires the box corners kept from the scene before.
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
        // With depth_pm null, NoteDepthWrites does nothing, so the pixelmap is marked as a whole
        // here.
        BrPixelmapDirty(depth);
    }
    if (!Projection(sc, static_cast<const br_camera*>(camera->type_data), colour)) return BRE_BAD_ARGUMENT;
    br_matrix34 camera_to_world;
    BrActorToActorMatrix34(&camera_to_world, camera, world);
    // A zero result means the camera's matrix has no inverse, for instance when a scale of 0
    // flattens it.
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
    // A scene of its own, so a fill during a scene leaves gScene alone while following the same
    // clipping and depth placement as BrSceneBegin.
    Scene sc;
    if (!depth || !ColourTarget(sc, colour, depth) || !sc.target.depth) return;
    const int x = depth->base_x + sc.depth_x, y = depth->base_y + sc.depth_y;
    KitPixelsRefill(depth, x, y, x + sc.target.width, y + sc.target.height, value);
}

void BrRenderFlush(void) { KitRenderSettle(); }

void BrRenderThreadsSet(int count) { render_queue::SetThreads(count); }
int BrRenderThreads(void) { return render_queue::Threads(); }

// BrSceneBegin clears this, so it must be set after the begin, for each scene that wants it.
void BrSceneBehind(br_boolean on) { gScene.behind = on != 0; }

void BrSceneEnd(void) {
    render_queue::End();
    gScene.active = false;
    gScene.valid = false;
}

void BrSceneRender(br_actor* world, br_actor* camera, br_pixelmap* colour, br_pixelmap* depth) {
    // The end runs even when the begin fails, because the begin has already marked the scene
    // active.
    if (BrSceneBegin(world, camera, colour, depth) == BRE_OK) BrSceneRenderTree(world);
    BrSceneEnd();
}

namespace {

// Projects points through the current model (or the world) into screen
// x, y and depth; 0 when no scene is active.
template <typename Store>
br_uint32 ProjectPoints(const br_vector3* points, br_uint32 count, Store store) {
    Scene& sc = gScene;
    if (!sc.active || !sc.valid || !points) return 0;
    // Points are taken in the current model's frame when there is one, otherwise in the world's.
    const br_matrix34& mv = gCurrent_context ? gCurrent_context->model_to_view : sc.world_to_view;
    for (br_uint32 i = 0; i < count; ++i) {
        float c[4];
        Project4(mv, sc.view_to_screen, points[i], c);
        // A w of 0 puts the point at 0, 0 with only the bias as depth. Points behind the camera
        // aren't rejected and still count in the result.
        float iw = c[3] != 0.0f ? 1.0f / c[3] : 0.0f;
        // x and y are pixels from the viewport origin, with y downwards: on a 640 by 480 pixelmap,
        // 0.5 and 0.5 after the divide give 160 and -120. Depth runs from -32767 at hither to
        // 32767 at yon, before the bias.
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

void BrRenderPaletteSet(br_pixelmap* palette) {
    KitRenderSettle();  // queued scenes share the caches made through the palette
    // Only the pointer is kept, so the palette must outlive its use here.
    gRender_palette = palette;
}
br_pixelmap* BrRenderPaletteGet(void) { return gRender_palette; }
