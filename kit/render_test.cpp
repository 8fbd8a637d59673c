#include "kit/render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "kit/kit.h"
#include "kit/raster.h"
#include "kit/render_internal.h"
#include "kit/render_queue.h"

namespace {

const uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kWhite = 0xFFFF;

br_material* Material(br_colour colour, br_uint32 flags = BR_MATF_ALWAYS_VISIBLE) {
    br_material* m = BrMaterialAllocate("test");
    m->colour = colour;
    m->flags = flags;
    return m;
}

// A small world: a root, a camera under it looking along -z, a 16 x 16
// 565 pixelmap with its origin at the centre and a matching depth buffer.
struct World {
    br_actor* root;
    br_actor* camera;
    br_camera* cam;
    br_pixelmap* colour;
    br_pixelmap* depth;
    std::vector<br_model*> models;
    std::vector<br_material*> materials;

    explicit World(bool parallel = true, int w = 16, int h = 16) {
        root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        camera = BrActorAdd(root, BrActorAllocate(BR_ACTOR_CAMERA, nullptr));
        cam = static_cast<br_camera*>(camera->type_data);
        if (parallel) {
            cam->type = BR_CAMERA_PARALLEL;
            cam->width = (br_scalar)w;
            cam->height = (br_scalar)h;
            cam->hither_z = 1.0f;
            cam->yon_z = 3.0f;
        } else {
            cam->type = BR_CAMERA_PERSPECTIVE;
            cam->field_of_view = BR_ANGLE_DEG(90);
            cam->aspect = (br_scalar)w / (br_scalar)h;
            cam->hither_z = 0.5f;
            cam->yon_z = 100.0f;
        }
        colour = BrPixelmapAllocate(BR_PMT_RGB_565, w, h, nullptr, 0);
        colour->origin_x = (br_int16)(w / 2);
        colour->origin_y = (br_int16)(h / 2);
        depth = BrPixelmapMatch(colour, BR_PMMATCH_DEPTH_16);
        Clear();
    }
    ~World() {
        for (br_uint32 i = BrClipPlaneEnabledCount(); i-- > 0;) BrClipPlaneDisable(BrClipPlaneEnabled(i));
        for (br_uint32 i = BrLightEnabledCount(); i-- > 0;) BrLightDisable(BrLightEnabled(i));
        BrActorFree(root);
        for (br_model* m : models) BrModelFree(m);
        for (br_material* m : materials) BrMaterialFree(m);
        BrPixelmapFree(depth);
        BrPixelmapFree(colour);
        SetDepthBiasLevel(0);
    }
    void Clear(uint16_t c = 0) {
        BrPixelmapFill(colour, c);
        BrPixelmapFill(depth, 0xFFFF);
    }
    br_material* Mat(br_colour c, br_uint32 flags = BR_MATF_ALWAYS_VISIBLE) {
        materials.push_back(Material(c, flags));
        return materials.back();
    }
    // A white material showing map.
    br_material* MapMat(br_pixelmap* map) {
        br_material* m = Mat(BR_COLOUR_RGB(255, 255, 255));
        m->colour_map = map;
        BrMaterialUpdate(m, BR_MATU_ALL);
        return m;
    }
    // A quad from (x0, y0) to (x1, y1) at depth z, facing +z.
    br_model* QuadModel(float x0, float y0, float x1, float y1, float z) {
        br_model* m = BrModelAllocate("quad", 4, 2);
        const float p[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (int i = 0; i < 4; ++i) {
            BrVector3Set(&m->vertices[i].p, p[i][0], p[i][1], z);
            BrVector2Set(&m->vertices[i].map, uv[i][0], uv[i][1]);
            m->vertices[i].red = m->vertices[i].green = m->vertices[i].blue = 255;
        }
        const br_uint16 f[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < 3; ++k) m->faces[i].vertices[k] = f[i][k];
        BrModelUpdate(m, BR_MODU_ALL);
        models.push_back(m);
        return m;
    }
    br_actor* Actor(br_actor* parent, br_model* model, br_material* material) {
        br_actor* a = BrActorAdd(parent, BrActorAllocate(BR_ACTOR_MODEL, nullptr));
        a->model = model;
        a->material = material;
        return a;
    }
    br_actor* Quad(float x0, float y0, float x1, float y1, float z, br_material* material, br_actor* parent = nullptr) {
        return Actor(parent ? parent : root, QuadModel(x0, y0, x1, y1, z), material);
    }
    void Render() { BrSceneRender(root, camera, colour, depth); }
    uint16_t P(int x, int y) {
        return (uint16_t)BrPixelmapPixelGet(colour, x - colour->origin_x, y - colour->origin_y);
    }
    uint16_t Z(int x, int y) { return (uint16_t)BrPixelmapPixelGet(depth, x - depth->origin_x, y - depth->origin_y); }
    int Count(uint16_t c) {
        int n = 0;
        for (int y = 0; y < colour->height; ++y)
            for (int x = 0; x < colour->width; ++x) n += P(x, y) == c;
        return n;
    }
};

TEST(Render, ParallelQuadCoversExactlyItsPixels) {
    World w;
    // View x -4..4, y -2..6 is screen x 4..12, y 2..10.
    w.Quad(-4, -2, 4, 6, -2, w.Mat(BR_COLOUR_RGB(255, 0, 0)));
    w.Render();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(w.P(x, y), (x >= 4 && x < 12 && y >= 2 && y < 10) ? kRed : 0) << x << "," << y;
    EXPECT_EQ(w.Z(5, 5), 32768);  // halfway between hither 1 and yon 3
}

TEST(Render, TranslucentQuadWritesEachPixelOnce) {
    World w;
    w.Clear(kWhite);
    br_material* m = w.Mat(BR_COLOUR_RGB(0, 0, 0));
    br_token_value tokens[3] = {{BRT_BLEND_B, 1}, {BRT_OPACITY_X, 128u << 16}, {BRT_NONE, 0}};
    m->extra_prim = tokens;
    // An awkward quad: its diagonal crosses many pixels.
    br_model* q = w.QuadModel(-6.3f, -5.1f, 5.7f, 6.9f, -2);
    q->vertices[2].p.v[0] = 3.2f;
    BrModelUpdate(q, BR_MODU_ALL);
    w.Actor(w.root, q, m);
    w.Render();
    const uint16_t half = (uint16_t)((15 << 11) | (31 << 5) | 15);
    int halves = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            EXPECT_TRUE(w.P(x, y) == kWhite || w.P(x, y) == half) << x << "," << y;
            halves += w.P(x, y) == half;
        }
    EXPECT_GT(halves, 100);
}

TEST(Render, DepthRejectsTheFartherQuad) {
    for (int order = 0; order < 2; ++order) {
        World w;
        br_material* red = w.Mat(BR_COLOUR_RGB(255, 0, 0));
        br_material* blue = w.Mat(BR_COLOUR_RGB(0, 0, 255));
        // Children are drawn in list order; the newest child comes first.
        if (order == 0) {
            w.Quad(-8, -8, 2, 2, -2.5f, blue);  // farther
            w.Quad(-4, -4, 6, 6, -1.5f, red);
        } else {
            w.Quad(-4, -4, 6, 6, -1.5f, red);
            w.Quad(-8, -8, 2, 2, -2.5f, blue);
        }
        w.Render();
        EXPECT_EQ(w.P(8, 8), kRed);    // both
        EXPECT_EQ(w.P(2, 12), kBlue);  // far only
        EXPECT_EQ(w.P(12, 4), kRed);   // near only
        EXPECT_EQ(w.Count(kRed), 100);
        EXPECT_EQ(w.Count(kBlue), 100 - 36);
    }
}

// A model whose bounds lie wholly behind what is drawn where it reaches is
// not drawn at all, and one that reaches in front anywhere is drawn there:
// behind a wall, poking through it with one corner, reaching past its side,
// and across the hither plane. (Models added first are drawn last.)
TEST(Render, ModelsBehindWhatIsDrawnAreSkippedAndOnlyThose) {
    const uint16_t kYellow = 0xFFE0;
    {
        World w(false, 32, 24);
        w.Quad(-6, -4, 1, 4, -10, w.Mat(BR_COLOUR_RGB(0, 0, 255)));
        br_model* poking = w.QuadModel(-6, -4, 1, 4, -10);
        poking->vertices[2].p.v[2] = -3.0f;  // one corner in front of the wall
        BrModelUpdate(poking, BR_MODU_ALL);
        w.Actor(w.root, poking, w.Mat(BR_COLOUR_RGB(0, 255, 0)));
        // Bounds that say nothing (the minimum above the maximum) skip nothing.
        br_model* unknown = w.QuadModel(-6, -4, 1, 4, -10);
        unknown->vertices[0].p.v[2] = -3.0f;
        BrModelUpdate(unknown, BR_MODU_ALL);
        BrVector3Set(&unknown->bounds.min, 1, 1, -10);  // as a box, wholly behind the wall
        BrVector3Set(&unknown->bounds.max, -1, -1, -20);
        w.Actor(w.root, unknown, w.Mat(BR_COLOUR_RGB(255, 255, 0)));
        w.Quad(-8, -6, 8, 6, -5, w.Mat(BR_COLOUR_RGB(255, 0, 0)));  // the whole view
        w.Render();
        EXPECT_EQ(w.Count(kBlue), 0);
        EXPECT_GT(w.Count(kGreen), 10);
        EXPECT_GT(w.Count(kYellow), 10);
        EXPECT_EQ(w.Count(kGreen) + w.Count(kYellow) + w.Count(kRed), 32 * 24);
    }
    World w(false, 32, 24);
    w.Quad(-6, -4, -2, 4, -9, w.Mat(BR_COLOUR_RGB(0, 0, 255)));
    w.Quad(-6, -4, 6, 4, -9, w.Mat(BR_COLOUR_RGB(255, 255, 255)));  // past the wall's side
    br_model* across = w.QuadModel(4, -1, 6, 1, -8);
    across->vertices[3].p.v[2] = -0.1f;  // before the hither plane
    BrModelUpdate(across, BR_MODU_ALL);
    w.Actor(w.root, across, w.Mat(BR_COLOUR_RGB(255, 255, 0)));
    w.Quad(-8, -6, 0, 6, -5, w.Mat(BR_COLOUR_RGB(255, 0, 0)));  // the left half
    w.Render();
    EXPECT_EQ(w.Count(kRed), 16 * 24);
    EXPECT_EQ(w.Count(kBlue), 0);
    EXPECT_GT(w.Count(kWhite), 10);
    EXPECT_GT(w.Count(kYellow), 0);
}

TEST(Render, DepthBiasLevels) {
    const br_uint32 bad[] = {7, 100, (br_uint32)-1};
    for (br_uint32 level : bad) {
        SetDepthBiasLevel(4);
        SetDepthBiasLevel(level);
        EXPECT_EQ(gDepth_bias, 0.0f) << level;
    }
    const float want[7] = {0, -1.5f, -3, -4.5f, -6, -7.5f, -9};
    for (br_uint32 level = 0; level < 7; ++level) {
        SetDepthBiasLevel(level);
        EXPECT_EQ(gDepth_bias, want[level]);
    }
    SetDepthBiasLevel(0);
}

// A road plane seen in perspective, a coplanar skid mark and oil spill on it
// with other vertices and triangulation.
struct RoadScene : World {
    br_actor* road;
    br_actor* skid;
    br_actor* oil;
    RoadScene() : World(false, 32, 32) {
        // The plane y = -1 from z = -1 to -20.
        road = Ground(-6, 6, -1, -20, BR_COLOUR_RGB(0, 0, 255));
        skid = Ground(-2.3f, 1.7f, -1.9f, -9.7f, BR_COLOUR_RGB(255, 0, 0));
        oil = Ground(-0.9f, 3.1f, -3.3f, -12.1f, BR_COLOUR_RGB(0, 255, 0));
        BrActorRemove(road);
        BrActorRemove(skid);
        BrActorRemove(oil);
    }
    br_actor* Ground(float x0, float x1, float z0, float z1, br_colour c) {
        br_model* m = BrModelAllocate("ground", 4, 2);
        const float p[4][2] = {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
        for (int i = 0; i < 4; ++i) BrVector3Set(&m->vertices[i].p, p[i][0], -1.0f, p[i][1]);
        const br_uint16 f[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < 3; ++k) m->faces[i].vertices[k] = f[i][k];
        BrModelUpdate(m, BR_MODU_ALL);
        models.push_back(m);
        return Actor(root, m, Mat(c, 0));
    }
    void Draw(br_actor* tree, br_uint32 level) {
        BrActorAdd(root, tree);
        SetDepthBiasLevel(level);
        BrSceneRenderTree(tree);
        SetDepthBiasLevel(0);
    }
};

TEST(Render, SkidMarkAtLevelFourWinsAtEveryPixel) {
    RoadScene s;
    // The skid mark alone shows which pixels it covers.
    ASSERT_EQ(BrSceneBegin(s.root, s.camera, s.colour, s.depth), BRE_OK);
    s.Draw(s.skid, 0);
    BrSceneEnd();
    std::vector<bool> covered(32 * 32);
    int n = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            covered[y * 32 + x] = s.P(x, y) == kRed;
            n += covered[y * 32 + x];
        }
    ASSERT_GT(n, 20);

    s.Clear();
    BrActorRemove(s.skid);
    ASSERT_EQ(BrSceneBegin(s.root, s.camera, s.colour, s.depth), BRE_OK);
    s.Draw(s.road, 0);
    s.Draw(s.skid, 4);
    BrSceneEnd();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (covered[y * 32 + x]) {
                EXPECT_EQ(s.P(x, y), kRed) << x << "," << y;
            }
    EXPECT_EQ(s.Count(kRed), n);
}

TEST(Render, HigherLevelsWinAndLevelZeroUsesTheExactDepth) {
    RoadScene s;
    ASSERT_EQ(BrSceneBegin(s.root, s.camera, s.colour, s.depth), BRE_OK);
    s.Draw(s.road, 0);
    s.Draw(s.skid, 4);
    s.Draw(s.oil, 3);
    BrSceneEnd();
    // Where skid (4) and oil (3) overlap the skid is in front; oil shows elsewhere.
    EXPECT_GT(s.Count(kRed), 20);
    EXPECT_GT(s.Count(kGreen), 20);
    // The same road again at level 0 with another colour changes nothing.
    int blue = s.Count(kBlue);
    EXPECT_GT(blue, 100);
    br_actor* again = s.Actor(s.root, s.road->model, s.Mat(BR_COLOUR_RGB(255, 255, 255), 0));
    BrActorRemove(again);
    ASSERT_EQ(BrSceneBegin(s.root, s.camera, s.colour, s.depth), BRE_OK);
    s.Draw(again, 0);
    BrSceneEnd();
    EXPECT_EQ(s.Count(kWhite), 0);
    EXPECT_EQ(s.Count(kBlue), blue);
}

int gHook_calls;
int gHook_on_screen;

void BiasChangingHook(br_actor* actor, br_model* model, br_material* material, br_render_context* ctx, br_uint8 style,
                      int on_screen) {
    ++gHook_calls;
    gHook_on_screen = on_screen;
    SetDepthBiasLevel(0);  // too late: the tree was handed over at level 4
    BrModelDrawDefault(actor, model, material, ctx, style, on_screen);
}

TEST(Render, BiasIsLatchedWhenTheTreeIsHandedOver) {
    RoadScene s;
    s.skid->model->custom = BiasChangingHook;
    s.skid->model->flags |= BR_MODF_CUSTOM;
    gHook_calls = 0;
    ASSERT_EQ(BrSceneBegin(s.root, s.camera, s.colour, s.depth), BRE_OK);
    s.Draw(s.road, 0);
    BrActorAdd(s.root, s.skid);
    SetDepthBiasLevel(4);
    BrSceneRenderTree(s.skid);
    EXPECT_EQ(gDepth_bias, 0.0f);
    BrSceneEnd();
    EXPECT_EQ(gHook_calls, 1);
    EXPECT_EQ(gHook_on_screen, 1);  // partly: its near corners are off screen
    EXPECT_GT(s.Count(kRed), 20);
    s.skid->model->custom = nullptr;
}

TEST(Render, VertexBehindHitherIsClippedAtEveryLevel) {
    std::vector<uint16_t> first;
    std::vector<uint16_t> first_depth;
    for (br_uint32 level = 0; level < 7; ++level) {
        World w(false);
        // One corner behind the camera (z > 0), two in front.
        br_model* m = BrModelAllocate("tri", 3, 1);
        BrVector3Set(&m->vertices[0].p, -1.0f, -1.0f, -2.0f);
        BrVector3Set(&m->vertices[1].p, 1.0f, -1.0f, -2.0f);
        BrVector3Set(&m->vertices[2].p, 0.0f, 1.0f, 3.0f);
        m->faces[0].vertices[0] = 0;
        m->faces[0].vertices[1] = 1;
        m->faces[0].vertices[2] = 2;
        BrModelUpdate(m, BR_MODU_ALL);
        w.models.push_back(m);
        w.Actor(w.root, m, w.Mat(BR_COLOUR_RGB(255, 255, 255)));
        SetDepthBiasLevel(level);
        w.Render();
        SetDepthBiasLevel(0);
        std::vector<uint16_t> px, dz;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                px.push_back(w.P(x, y));
                dz.push_back(w.Z(x, y));
            }
        int n = w.Count(kWhite);
        EXPECT_GT(n, 20) << level;
        if (level == 0) {
            first = px;
            first_depth = dz;
            continue;
        }
        EXPECT_EQ(px, first) << level;
        // Depths move by the bias (clamped at 0 near the hither plane).
        for (size_t i = 0; i < px.size(); ++i) {
            if (px[i] != kWhite) {
                continue;
            }
            int want = (int)first_depth[i] + (int)gDepth_bias_levels[level];
            EXPECT_LE(std::abs((int)dz[i] - (want < 0 ? 0 : want)), 1) << i << " level " << level;
        }
    }
}

TEST(Render, FogAtTheFarDistanceIsTheFogColour) {
    World w(true);
    w.cam->yon_z = 10.0f;
    br_material* m = w.Mat(BR_COLOUR_RGB(255, 255, 255), BR_MATF_ALWAYS_VISIBLE | BR_MATF_FOG);
    m->fog_min = 1.0f;
    m->fog_max = 5.0f;
    m->fog_colour = BR_COLOUR_RGB(40, 200, 120);
    w.Quad(-8, -8, 0, 8, -5.0f, m);  // exactly at the far distance
    w.Quad(0, -8, 8, 8, -1.0f, w.Mat(BR_COLOUR_RGB(255, 255, 255), BR_MATF_ALWAYS_VISIBLE | BR_MATF_FOG));
    w.materials.back()->fog_min = 1.0f;
    w.materials.back()->fog_max = 5.0f;
    w.materials.back()->fog_colour = BR_COLOUR_RGB(40, 200, 120);
    w.Render();
    const uint16_t fog = BrRasterPixel(40, 200, 120, kBr_raster_565);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(w.P(x, y), x < 8 ? fog : kWhite) << x << "," << y;
}

TEST(Render, SubPixelmapIsNeverLeft) {
    br_pixelmap* screen = BrPixelmapAllocate(BR_PMT_RGB_565, 40, 30, nullptr, 0);
    br_pixelmap* zbuf = BrPixelmapMatch(screen, BR_PMMATCH_DEPTH_16);
    BrPixelmapFill(screen, 0x5A5A);
    BrPixelmapFill(zbuf, 0x1234);
    br_pixelmap* sub = BrPixelmapAllocateSub(screen, 10, 7, 16, 12);
    sub->origin_x = 8;
    sub->origin_y = 6;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) BrPixelmapPixelSet(zbuf, x + 10, y + 7, 0xFFFF);
    World w(false);
    // A huge quad through the camera's view, far outside every edge.
    w.Quad(-1e5f, -1e5f, 1e5f, 1e5f, -3.0f, w.Mat(BR_COLOUR_RGB(255, 255, 255)));
    BrSceneRender(w.root, w.camera, sub, zbuf);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            bool in = x >= 10 && x < 26 && y >= 7 && y < 19;
            EXPECT_EQ(BrPixelmapPixelGet(screen, x, y), in ? kWhite : 0x5A5Au) << x << "," << y;
            if (!in) {
                EXPECT_EQ(BrPixelmapPixelGet(zbuf, x, y), 0x1234u) << x << "," << y;
            } else {
                EXPECT_LT(BrPixelmapPixelGet(zbuf, x, y), 0xFFFFu);
            }
        }
    BrPixelmapFree(sub);
    BrPixelmapFree(zbuf);
    BrPixelmapFree(screen);
}

TEST(Render, ScreenCameraTargetUsesTheCornerOfALargerDepthBuffer) {
    br_pixelmap* tex = BrPixelmapAllocate(BR_PMT_RGB_565, 8, 8, nullptr, 0);
    tex->origin_x = tex->origin_y = 4;
    World w(true, 8, 8);
    br_pixelmap* big = BrPixelmapAllocate(BR_PMT_DEPTH_16, 64, 48, nullptr, 0);
    BrPixelmapFill(big, 0xFFFF);
    w.Quad(-4, -4, 4, 4, -2, w.Mat(BR_COLOUR_RGB(0, 255, 0)));
    BrSceneRender(w.root, w.camera, tex, big);
    EXPECT_EQ(BrPixelmapPixelGet(tex, 0, 0), kGreen);
    EXPECT_EQ(BrPixelmapPixelGet(big, 7, 7), 32768u);
    EXPECT_EQ(BrPixelmapPixelGet(big, 8, 8), 0xFFFFu);
    BrPixelmapFree(big);
    BrPixelmapFree(tex);
}

// A scene's depth fill (and a pixelmap's refill) leaves every depth its
// view takes at the value, however the buffer was written since its last
// whole fill: by scenes into its corner or all of it, through pixelmap
// calls, straight into the pixels (told), or filled whole with another
// value.
TEST(Render, SceneDepthFillClearsWhatWasWrittenSinceTheWholeFill) {
    World w(true, 8, 8);
    br_pixelmap* screen = BrPixelmapAllocate(BR_PMT_RGB_565, 32, 24, nullptr, 0);
    screen->origin_x = 16;
    screen->origin_y = 12;
    br_pixelmap* corner = BrPixelmapAllocate(BR_PMT_RGB_565, 8, 8, nullptr, 0);
    corner->origin_x = corner->origin_y = 4;
    br_pixelmap* view = BrPixelmapAllocateSub(screen, -16, -8, 32, 16);  // rows 4 .. 19 of the screen
    br_pixelmap* big = BrPixelmapAllocate(BR_PMT_DEPTH_16, 32, 24, nullptr, 0);
    w.Quad(-40, -40, 40, 40, -2, w.Mat(BR_COLOUR_RGB(0, 255, 0)));
    auto all_at = [&](br_uint32 value, int y0, int y1) {
        int wrong = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 32; ++x)
                wrong += BrPixelmapPixelGet(big, x - big->origin_x, y - big->origin_y) != value;
        return wrong;
    };
    struct Case {
        const char* what;
        int writes;  // 0 scenes only, 1 a pixel set, 2 a told straight write, 3 a whole fill of another value
    };
    for (const Case& c : {Case{"scenes", 0}, Case{"pixel set", 1}, Case{"straight write", 2}, Case{"other fill", 3}}) {
        BrPixelmapFill(big, 0xFFFF);
        BrSceneRender(w.root, w.camera, corner, big);  // the corner's 8 x 8 depths
        EXPECT_EQ(all_at(0xFFFF, 0, 24), 64) << c.what;
        BrSceneDepthFill(view, big, 0xFFFF);  // the view's rows only: the corner's top four stay
        EXPECT_EQ(all_at(0xFFFF, 4, 20), 0) << c.what;
        EXPECT_EQ(all_at(0xFFFF, 0, 4), 32) << c.what;
        BrSceneRender(w.root, w.camera, view, big);
        if (c.writes == 1) BrPixelmapPixelSet(big, 3 - big->origin_x, 21 - big->origin_y, 7);
        if (c.writes == 2) {
            static_cast<uint16_t*>(big->pixels)[22 * 32 + 5] = 9;
            BrPixelmapDirty(big);
        }
        if (c.writes == 3) BrPixelmapFill(big, 0x1234);
        // The screen's scene fill, or the pixelmap's own, alike.
        if (c.writes % 2 == 0)
            BrSceneDepthFill(screen, big, 0xFFFF);
        else
            BrPixelmapRefill(big, 0xFFFF);
        EXPECT_EQ(all_at(0xFFFF, 0, 24), 0) << c.what;
    }
    BrPixelmapFree(big);
    BrPixelmapFree(view);
    BrPixelmapFree(corner);
    BrPixelmapFree(screen);
}

TEST(Render, BadModelsDrawNothingWrong) {
    World w(false);
    br_material* m = w.Mat(BR_COLOUR_RGB(255, 255, 255));
    // No faces at all.
    br_model* empty = BrModelAllocate("empty", 3, 0);
    BrModelUpdate(empty, BR_MODU_ALL);
    w.models.push_back(empty);
    w.Actor(w.root, empty, m);
    // A NaN corner, a degenerate face and a good face in one model.
    br_model* bad = BrModelAllocate("bad", 6, 3);
    BrVector3Set(&bad->vertices[0].p, NAN, 0, -2);
    BrVector3Set(&bad->vertices[1].p, 1, 0, -2);
    BrVector3Set(&bad->vertices[2].p, 0, 1, -2);
    BrVector3Set(&bad->vertices[3].p, -1, -1, -2);
    BrVector3Set(&bad->vertices[4].p, -1, -1, -2);
    BrVector3Set(&bad->vertices[5].p, 0, -1, -2);
    const br_uint16 f[3][3] = {{0, 1, 2}, {3, 4, 5}, {3, 5, 2}};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) bad->faces[i].vertices[k] = f[i][k];
    BrModelUpdate(bad, BR_MODU_ALL);
    bad->flags |= BR_MODF_CUSTOM_BOUNDS;  // NaN-free bounds so the model is not pruned
    BrBoundsEmpty(&bad->bounds);
    br_vector3 lo = {{-1, -1, -2}}, hi = {{1, 1, -2}};
    BrBoundsAddPoint(&bad->bounds, &lo);
    BrBoundsAddPoint(&bad->bounds, &hi);
    w.models.push_back(bad);
    w.Actor(w.root, bad, m);
    // A huge triangle.
    br_model* huge = BrModelAllocate("huge", 3, 1);
    BrVector3Set(&huge->vertices[0].p, -1e7f, -1e7f, -50);
    BrVector3Set(&huge->vertices[1].p, 1e7f, -1e7f, -50);
    BrVector3Set(&huge->vertices[2].p, 0, 1e7f, -50);
    huge->faces[0].vertices[1] = 1;
    huge->faces[0].vertices[2] = 2;
    BrModelUpdate(huge, BR_MODU_ALL);
    w.models.push_back(huge);
    w.Actor(w.root, huge, w.Mat(BR_COLOUR_RGB(0, 0, 255)));
    // A model actor with no model and one whose prepared form is missing.
    BrActorAdd(w.root, BrActorAllocate(BR_ACTOR_MODEL, nullptr));
    w.Render();
    EXPECT_GT(w.Count(kWhite), 0);  // the good face
    EXPECT_EQ(w.Count(kWhite) + w.Count(kBlue), 256);
}

TEST(Render, ColourKeyPaletteAndConvertedMaps) {
    World w;
    // 565 map: the left half texel 0.
    br_pixelmap* map16 = BrPixelmapAllocate(BR_PMT_RGB_565, 2, 1, nullptr, 0);
    BrPixelmapPixelSet(map16, 0, 0, 0);
    BrPixelmapPixelSet(map16, 1, 0, kRed);
    br_material* m16 = w.Mat(0, BR_MATF_ALWAYS_VISIBLE);
    m16->colour_map = map16;
    w.Quad(-8, 0, 8, 8, -2, m16);  // top half of the screen
    // 8-bit map through its palette: index 0 transparent, 1 green.
    br_pixelmap* map8 = BrPixelmapAllocate(BR_PMT_INDEX_8, 2, 1, nullptr, 0);
    BrPixelmapPixelSet(map8, 0, 0, 1);
    BrPixelmapPixelSet(map8, 1, 0, 0);
    br_pixelmap* pal = BrPixelmapAllocate(BR_PMT_RGBX_888, 1, 256, nullptr, 0);
    BrPixelmapPixelSet(pal, 0, 1, 0x0000FF00);
    map8->map = pal;
    br_material* m8 = w.Mat(0, BR_MATF_ALWAYS_VISIBLE);
    m8->colour_map = map8;
    w.Quad(-8, -4, 8, 0, -2, m8);
    // 4444 map: alpha 0 is transparent.
    br_pixelmap* map4 = BrPixelmapAllocate(BR_PMT_RGBA_4444, 2, 1, nullptr, 0);
    BrPixelmapPixelSet(map4, 0, 0, 0x00FF);  // blue, opaque
    BrPixelmapPixelSet(map4, 1, 0, 0xF000);  // red, transparent
    br_material* m4 = w.Mat(0, BR_MATF_ALWAYS_VISIBLE);
    m4->colour_map = map4;
    w.Quad(-8, -8, 8, -4, -2, m4);
    w.Clear(0x1234);
    w.Render();
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(w.P(x, 2), x < 8 ? 0x1234 : kRed) << x;
        EXPECT_EQ(w.P(x, 10), x < 8 ? kGreen : 0x1234) << x;
        EXPECT_EQ(w.P(x, 14), x < 8 ? kBlue : 0x1234) << x;
    }
    EXPECT_EQ(w.Z(2, 2), 0xFFFF);  // transparent texels leave the depth too
    // A changed map is seen after BrMapUpdate.
    BrPixelmapPixelSet(map4, 0, 0, 0x0F0F);
    BrMapUpdate(map4, BR_MAPU_ALL);
    w.Clear();
    w.Render();
    EXPECT_EQ(w.P(2, 14), kGreen);
    BrPixelmapFree(map16);
    BrPixelmapFree(map8);
    BrPixelmapFree(pal);
    BrPixelmapFree(map4);
}

TEST(Render, PrelitTexturedQuadTakesTheVertexColours) {
    World w;
    br_pixelmap* map = BrPixelmapAllocate(BR_PMT_RGB_565, 1, 1, nullptr, 0);
    BrPixelmapPixelSet(map, 0, 0, kWhite);
    br_material* m = w.Mat(BR_COLOUR_RGB(255, 255, 255), BR_MATF_ALWAYS_VISIBLE | BR_MATF_PRELIT | BR_MATF_SMOOTH);
    m->colour_map = map;
    br_model* q = w.QuadModel(-8, -8, 8, 8, -2);
    for (int i = 0; i < 4; ++i) {
        q->vertices[i].red = 0;
        q->vertices[i].green = 255;
        q->vertices[i].blue = 0;
    }
    BrModelUpdate(q, BR_MODU_ALL);
    w.Actor(w.root, q, m);
    w.Render();
    EXPECT_EQ(w.Count(kGreen), 256);
    BrPixelmapFree(map);
}

TEST(Render, LightingTerms) {
    struct Case {
        bool light;
        bool ambient_light;
        float ka, kd;
        uint16_t want;
    };
    const Case cases[] = {
        {false, false, 0.5f, 0.5f, BrRasterPixel(127, 127, 127, kBr_raster_565)},  // ka x white (127.5)
        {true, false, 0.25f, 0.5f, BrRasterPixel(191, 191, 191, kBr_raster_565)},  // + kd x 1
        {true, true, 1.0f, 0.0f, BrRasterPixel(255, 0, 0, kBr_raster_565)},        // ka x red ambient
    };
    for (const Case& k : cases) {
        World w;
        br_material* m = w.Mat(BR_COLOUR_RGB(255, 255, 255), BR_MATF_LIGHT | BR_MATF_SMOOTH);
        m->ka = k.ka;
        m->kd = k.kd;
        w.Quad(-8, -8, 8, 8, -2, m);
        if (k.light) {
            br_actor* l = BrActorAdd(w.root, BrActorAllocate(BR_ACTOR_LIGHT, nullptr));
            if (k.ambient_light) {
                static_cast<br_light*>(l->type_data)->type = BR_LIGHT_AMBIENT;
                static_cast<br_light*>(l->type_data)->colour = BR_COLOUR_RGB(255, 0, 0);
            }
            BrLightEnable(l);  // direct: shines along -z, onto the quad's front
        }
        w.Render();
        EXPECT_EQ(w.P(8, 8), k.want) << k.ka << " " << k.kd;
        EXPECT_EQ(w.Count(w.P(8, 8)), 256);
    }
}

TEST(Render, BackFacesAreCulledUnlessTwoSided) {
    const br_uint32 flags[] = {0, BR_MATF_TWO_SIDED, BR_MATF_ALWAYS_VISIBLE};
    for (br_uint32 f : flags) {
        World w;
        br_model* q = w.QuadModel(-8, -8, 8, 8, -2);
        std::swap(q->faces[0].vertices[1], q->faces[0].vertices[2]);
        std::swap(q->faces[1].vertices[1], q->faces[1].vertices[2]);
        BrModelUpdate(q, BR_MODU_ALL);
        w.Actor(w.root, q, w.Mat(BR_COLOUR_RGB(255, 0, 0), f));
        w.Quad(-8, -8, 8, 8, -2.5f, w.Mat(BR_COLOUR_RGB(0, 0, 255), 0));  // a front-facing one behind
        w.Render();
        EXPECT_EQ(w.Count(f ? kRed : kBlue), 256) << f;
    }
}

// Trees are told opaque only when every face they would draw is opaque and
// depth-tested: a see-through, forced-front or custom material anywhere
// (own, a group's or inherited), a custom model hook, faces drawn as edges,
// or a model not prepared makes the tree not opaque; a hidden subtree
// counts for nothing; outside a scene or without a depth buffer no tree is
// opaque. Two opaque trees give the same pixels in either order.
TEST(Render, OpaqueTreesAreTold) {
    struct Case {
        const char* what;
        bool opaque;
        void (*change)(World& w, br_actor* tree, br_actor* leaf);
    };
    static br_token_value half[] = {{BRT_OPACITY_X, 128u << 16}, {BRT_NONE, 0}};
    const Case cases[] = {
        {"plain", true, [](World&, br_actor*, br_actor*) {}},
        {"see-through leaf", false, [](World&, br_actor*, br_actor* leaf) { leaf->material->opacity = 128; }},
        {"opacity token", false, [](World&, br_actor*, br_actor* leaf) { leaf->material->extra_prim = half; }},
        {"forced front", false,
         [](World&, br_actor*, br_actor* leaf) { leaf->material->flags |= BR_MATF_FORCE_FRONT; }},
        {"custom hook", false, [](World&, br_actor*, br_actor* leaf) { leaf->model->flags |= BR_MODF_CUSTOM; }},
        {"edges", false, [](World&, br_actor* tree, br_actor*) { tree->render_style = BR_RSTYLE_EDGES; }},
        {"inherited see-through", false,
         [](World& w, br_actor* tree, br_actor* leaf) {
             leaf->material = nullptr;
             tree->material = w.Mat(0x00FF00);
             tree->material->opacity = 100;
         }},
        {"see-through group", false,
         [](World& w, br_actor*, br_actor* leaf) {
             leaf->model->prepared->groups[0].material = w.Mat(0x0000FF);
             leaf->model->prepared->groups[0].material->opacity = 10;
         }},
        {"hidden see-through subtree", true,
         [](World& w, br_actor*, br_actor* leaf) {
             br_actor* hidden = w.Quad(-2, -2, 2, 2, -2.0f, w.Mat(0xFF0000), leaf);
             hidden->material->opacity = 50;
             hidden->render_style = BR_RSTYLE_NONE;
         }},
    };
    for (const Case& c : cases) {
        World w;
        br_actor* tree = BrActorAdd(w.root, BrActorAllocate(BR_ACTOR_NONE, nullptr));
        br_actor* leaf = w.Quad(-4, -4, 4, 4, -2.0f, w.Mat(0xFF0000), tree);
        w.Quad(-6, -2, 0, 6, -1.5f, w.Mat(0x00FFFF), tree);
        c.change(w, tree, leaf);
        EXPECT_FALSE(BrActorTreeOpaque(tree)) << c.what << ": outside a scene";
        BrSceneBegin(w.root, w.camera, w.colour, nullptr);
        EXPECT_FALSE(BrActorTreeOpaque(tree)) << c.what << ": without depth";
        BrSceneEnd();
        BrSceneBegin(w.root, w.camera, w.colour, w.depth);
        EXPECT_EQ(BrActorTreeOpaque(tree) != 0, c.opaque) << c.what;
        BrSceneEnd();
    }
    EXPECT_FALSE(BrActorTreeOpaque(nullptr));

    World w;
    br_actor* near = w.Quad(-5, -5, 3, 3, -1.5f, w.Mat(0xFF0000));
    br_actor* far = w.Quad(-3, -3, 6, 6, -2.5f, w.Mat(0x00FF00));
    BrSceneBegin(w.root, w.camera, w.colour, w.depth);
    ASSERT_TRUE(BrActorTreeOpaque(near) && BrActorTreeOpaque(far));
    BrSceneEnd();
    std::vector<uint16_t> pictures[2];
    for (int order = 0; order < 2; ++order) {
        w.Clear();
        BrSceneBegin(w.root, w.camera, w.colour, w.depth);
        BrSceneRenderTree(order ? far : near);
        BrSceneRenderTree(order ? near : far);
        BrSceneEnd();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                pictures[order].push_back(w.P(x, y));
                pictures[order].push_back(w.Z(x, y));
            }
    }
    EXPECT_EQ(pictures[0], pictures[1]);
    EXPECT_EQ(w.Count(kRed), 64);
}

// A background drawn behind the world after it gives the pixels and depths
// of the background drawn first without depth, wherever it lies (here
// nearer than the world, and not over the whole view); only draws that are
// not opaque and depth-tested count as loose.
TEST(Render, BackgroundDrawnBehindMatchesBackgroundFirst) {
    World w;
    br_actor* sky = BrActorAdd(w.root, BrActorAllocate(BR_ACTOR_NONE, nullptr));
    br_actor* world = BrActorAdd(w.root, BrActorAllocate(BR_ACTOR_NONE, nullptr));
    w.Quad(-8, -8, 5, 8, -1.2f, w.Mat(0x00FF00), sky);
    w.Quad(-6, -6, 2, 2, -2.0f, w.Mat(0xFF0000), world);
    w.Quad(-1, -3, 7, 5, -2.5f, w.Mat(0x0000FF), world);
    std::vector<uint16_t> pictures[2];
    br_uint32 loose[2] = {0, 0};
    for (int pass = 0; pass < 2; ++pass) {
        w.Clear(kWhite);
        const br_uint32 before = BrRenderLooseDrawCount();
        if (pass == 0) {
            BrSceneBegin(w.root, w.camera, w.colour, nullptr);
            BrSceneRenderTree(sky);
            BrSceneEnd();
            BrSceneBegin(w.root, w.camera, w.colour, w.depth);
            BrSceneRenderTree(world);
            BrSceneEnd();
        } else {
            BrSceneBegin(w.root, w.camera, w.colour, w.depth);
            BrSceneRenderTree(world);
            EXPECT_EQ(BrRenderLooseDrawCount(), before);
            BrSceneBehind(1);
            BrSceneRenderTree(sky);
            BrSceneBehind(0);
            BrSceneEnd();
        }
        loose[pass] = BrRenderLooseDrawCount() - before;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                pictures[pass].push_back(w.P(x, y));
                pictures[pass].push_back(w.Z(x, y));
            }
    }
    EXPECT_EQ(pictures[0], pictures[1]);
    EXPECT_EQ(w.Count(kGreen), 13 * 16 - (64 + 48 - 15));  // the sky less the world's quads over it
    EXPECT_EQ(w.Count(kWhite), 3 * 16 - 2 * 8);            // neither sky nor world
    EXPECT_EQ(loose[0], 1u);                               // the sky without depth
    EXPECT_EQ(loose[1], 1u);                               // the sky behind

    // A see-through quad is a loose draw; the behind mode ends with the scene.
    br_actor* glass = w.Quad(-2, -2, 2, 2, -1.5f, w.Mat(0xFFFFFF), world);
    glass->material->opacity = 128;
    const br_uint32 before = BrRenderLooseDrawCount();
    BrSceneBegin(w.root, w.camera, w.colour, w.depth);
    BrSceneBehind(1);
    BrSceneEnd();
    w.Clear();
    w.Render();
    EXPECT_EQ(BrRenderLooseDrawCount() - before, 1u);  // the glass alone
}

// Stopping at loose draws: the opaque draws before the first loose one are
// made, that one and every draw after it are not (and are counted); a
// custom model hook is not called. Off again, everything draws.
TEST(Render, StoppingAtALooseDrawKeepsOnlyTheOpaqueDrawsBeforeIt) {
    World w;
    br_actor* first = w.Quad(-8, -8, 0, 0, -2.0f, w.Mat(0xFF0000));
    br_actor* glass = w.Quad(-4, -4, 4, 4, -1.5f, w.Mat(0x00FF00));
    glass->material->opacity = 100;
    br_actor* after = w.Quad(0, 0, 8, 8, -2.0f, w.Mat(0x0000FF));
    br_actor* hooked = w.Quad(-8, 4, -4, 8, -1.2f, w.Mat(0xFFFFFF));
    static int calls;
    calls = 0;
    hooked->model->custom = [](br_actor*, br_model*, br_material*, br_render_context*, br_uint8, int) { ++calls; };
    hooked->model->flags |= BR_MODF_CUSTOM;
    for (bool stop : {true, false}) {
        w.Clear();
        const br_uint32 before = BrRenderLooseDrawCount();
        BrRenderStopAtLoose(stop);
        BrSceneBegin(w.root, w.camera, w.colour, w.depth);
        for (br_actor* a : {first, glass, after, hooked}) BrSceneRenderTree(a);
        BrSceneEnd();
        BrRenderStopAtLoose(0);
        EXPECT_EQ(w.Count(kRed), stop ? 64 : 64 - 16) << stop;
        EXPECT_EQ(w.Count(kBlue), stop ? 0 : 64 - 16) << stop;
        EXPECT_EQ(calls, stop ? 0 : 1) << stop;
        EXPECT_EQ(BrRenderLooseDrawCount() - before, 2u) << stop;  // the glass and the hook
    }
}

TEST(Render, ForceFrontDrawsOverNearerSurfaces) {
    World w;
    w.Quad(-8, -8, 8, 8, -2.5f, w.Mat(BR_COLOUR_RGB(0, 255, 0), BR_MATF_ALWAYS_VISIBLE | BR_MATF_FORCE_FRONT));
    w.Quad(-8, -8, 8, 8, -1.2f, w.Mat(BR_COLOUR_RGB(255, 0, 0)));  // nearer, drawn first
    w.Render();
    EXPECT_EQ(w.Count(kGreen), 256);
}

TEST(Render, RenderStyles) {
    World w;
    br_material* m = w.Mat(BR_COLOUR_RGB(255, 255, 255));
    // A hidden parent hides its child.
    br_actor* hidden = BrActorAdd(w.root, BrActorAllocate(BR_ACTOR_NONE, nullptr));
    hidden->render_style = BR_RSTYLE_NONE;
    w.Quad(-8, -8, 8, 8, -2, m, hidden);
    w.Render();
    EXPECT_EQ(w.Count(kWhite), 0);
    BrActorFree(hidden);

    // The line model: vertices 0 and 1, one face (0, 0, 1) whose edges 0 and 2 are inner.
    br_model* line = BrModelAllocate("line", 2, 1);
    BrVector3Set(&line->vertices[0].p, -6.5f, 0.5f, -2);
    BrVector3Set(&line->vertices[1].p, 5.5f, 0.5f, -2);
    line->faces[0].vertices[0] = 0;
    line->faces[0].vertices[1] = 0;
    line->faces[0].vertices[2] = 1;
    line->faces[0].flags = BR_FACEF_COPLANAR_0 | BR_FACEF_COPLANAR_2;
    BrModelUpdate(line, BR_MODU_ALL);
    w.models.push_back(line);
    br_actor* la = w.Actor(w.root, line, w.Mat(BR_COLOUR_RGB(255, 255, 255), BR_MATF_TWO_SIDED));
    la->render_style = BR_RSTYLE_EDGES;
    w.Render();
    EXPECT_EQ(w.Count(kWhite), 13);
    for (int x = 1; x <= 13; ++x) EXPECT_EQ(w.P(x, 7), kWhite) << x;
    BrActorFree(la);

    // Points and bounding edges of a quad.
    w.Clear();
    br_actor* pts = w.Quad(-4, -4, 4, 4, -2, m);
    pts->render_style = BR_RSTYLE_POINTS;
    w.Render();
    EXPECT_EQ(w.Count(kWhite), 4);  // the four corners
    pts->render_style = BR_RSTYLE_BOUNDING_EDGES;
    w.Clear();
    w.Render();
    EXPECT_EQ(w.P(4, 8), kWhite);
    EXPECT_EQ(w.P(8, 8), 0);
    pts->render_style = BR_RSTYLE_BOUNDING_FACES;
    w.Clear();
    w.Render();
    EXPECT_EQ(w.Count(kWhite), 64);
}

void CountingHook(br_actor*, br_model*, br_material*, br_render_context*, br_uint8, int on_screen) {
    ++gHook_calls;
    gHook_on_screen = on_screen;
}

TEST(Render, BoundsPruneModelsAndSubtrees) {
    World w;
    br_model* q = w.QuadModel(-2, -2, 2, 2, -2);
    q->custom = CountingHook;
    q->flags |= BR_MODF_CUSTOM;
    br_actor* a = w.Actor(w.root, q, w.Mat(BR_COLOUR_RGB(255, 255, 255)));
    struct Case {
        float x;
        int calls;
        int on;
    };
    const Case cases[] = {{0, 1, 2}, {7, 1, 1}, {30, 0, 0}, {-11, 0, 0}};
    for (const Case& k : cases) {
        a->t.type = BR_TRANSFORM_TRANSLATION;
        BrVector3Set(&a->t.t.translate.t, k.x, 0, 0);
        gHook_calls = 0;
        gHook_on_screen = -1;
        w.Render();
        EXPECT_EQ(gHook_calls, k.calls) << k.x;
        if (k.calls) {
            EXPECT_EQ(gHook_on_screen, k.on) << k.x;
        }
    }
    // A bounds actor whose box is out of view prunes its children.
    br_actor* b = BrActorAdd(w.root, BrActorAllocate(BR_ACTOR_BOUNDS, nullptr));
    br_bounds3* box = static_cast<br_bounds3*>(b->type_data);
    BrVector3Set(&box->min, 50, 50, -3);
    BrVector3Set(&box->max, 60, 60, -1);
    BrActorAdd(b, a);
    a->t.type = BR_TRANSFORM_IDENTITY;
    gHook_calls = 0;
    w.Render();
    EXPECT_EQ(gHook_calls, 0);
    BrVector3Set(&box->min, -1, -1, -3);
    w.Render();
    EXPECT_EQ(gHook_calls, 1);
}

void MovingHook(br_actor* actor, br_model* model, br_material* material, br_render_context* ctx, br_uint8 style,
                int on_screen) {
    ++gHook_calls;
    for (int i = 0; i < model->nvertices; ++i) model->vertices[i].p.v[0] += 4.0f;
    BrModelUpdate(model, BR_MODU_VERTEX_POSITIONS);
    model->flags &= ~BR_MODF_CUSTOM;  // once: later frames draw the model as it now is
    BrModelDrawDefault(actor, model, material, ctx, style, on_screen);
}

TEST(Render, CustomHookMayPrepareTheModelAgain) {
    World w;
    br_model* q = w.QuadModel(-8, -2, -4, 2, -2);
    q->custom = MovingHook;
    q->flags |= BR_MODF_UPDATEABLE | BR_MODF_CUSTOM;
    w.Actor(w.root, q, w.Mat(BR_COLOUR_RGB(255, 0, 0)));
    gHook_calls = 0;
    w.Render();
    EXPECT_EQ(gHook_calls, 1);
    EXPECT_EQ(w.P(2, 8), 0);
    EXPECT_EQ(w.P(6, 8), kRed);
    EXPECT_EQ(w.Count(kRed), 16);
    // The hook cleared its flag: the next frame draws the moved model without it.
    w.Clear();
    w.Render();
    EXPECT_EQ(gHook_calls, 1);
    EXPECT_EQ(w.P(6, 8), kRed);
    EXPECT_EQ(w.Count(kRed), 16);
}

TEST(Render, UserClipPlanesCut) {
    World w;
    w.Quad(-8, -8, 8, 8, -2, w.Mat(BR_COLOUR_RGB(255, 255, 255)));
    br_actor* plane = BrActorAdd(w.root, BrActorAllocate(BR_ACTOR_CLIP_PLANE, nullptr));
    BrVector4Set(static_cast<br_vector4*>(plane->type_data), 1, 0, 0, -2);  // keep x >= 2
    BrClipPlaneEnable(plane);
    w.Render();
    for (int x = 0; x < 16; ++x) EXPECT_EQ(w.P(x, 5), x >= 10 ? kWhite : 0) << x;
    BrClipPlaneDisable(plane);
    w.Clear();
    w.Render();
    EXPECT_EQ(w.Count(kWhite), 256);
}

TEST(Render, TransformsAndInheritance) {
    World w;
    br_material* red = w.Mat(BR_COLOUR_RGB(255, 0, 0));
    br_actor* parent = BrActorAdd(w.root, BrActorAllocate(BR_ACTOR_NONE, nullptr));
    parent->material = red;  // inherited by the child without one
    parent->t.type = BR_TRANSFORM_TRANSLATION;
    BrVector3Set(&parent->t.t.translate.t, 4, 0, 0);
    br_actor* child = w.Quad(-2, -2, 2, 2, -2, nullptr, parent);
    child->t.type = BR_TRANSFORM_EULER;
    child->t.t.euler.e.a = 0;
    child->t.t.euler.e.b = 0;
    child->t.t.euler.e.c = BR_ANGLE_DEG(90);
    child->t.t.euler.e.order = BR_EULER_XYZ_S;
    BrVector3Set(&child->t.t.euler.t, 0, 2, 0);
    w.Render();
    // The quad's centre lands at view (4, 2): screen (12, 6).
    EXPECT_EQ(w.Count(kRed), 16);
    EXPECT_EQ(w.P(12, 6), kRed);
    EXPECT_EQ(w.P(10, 4), kRed);
    EXPECT_EQ(w.P(9, 4), 0);
}

TEST(Render, PerspectiveCameraAndScreenOrigin) {
    World w(false);
    w.colour->origin_x = 4;  // the view's centre off the middle
    w.Quad(-0.5f, -0.5f, 0.5f, 0.5f, -2.0f, w.Mat(BR_COLOUR_RGB(255, 255, 255)));
    w.Render();
    // 90 degrees, distance 2: half a unit is a quarter of the half width (2 pixels).
    EXPECT_EQ(w.Count(kWhite), 16);
    EXPECT_EQ(w.P(2, 6), kWhite);
    EXPECT_EQ(w.P(5, 9), kWhite);
    EXPECT_EQ(w.P(6, 9), 0);
    // Points project through the same mapping, depth -32767 z/w + bias.
    ASSERT_EQ(BrSceneBegin(w.root, w.camera, w.colour, w.depth), BRE_OK);
    br_vector3 p = {{0.5f, 0.5f, -2.0f}};
    br_vector3 out;
    SetDepthBiasLevel(4);
    EXPECT_EQ(BrProjectPointsXYZ(&p, &out, 1), 1u);
    br_vector2 xy;
    EXPECT_EQ(BrProjectPointsXY(&p, &xy, 1), 1u);
    SetDepthBiasLevel(0);
    BrSceneEnd();
    EXPECT_FLOAT_EQ(out.v[0], 2.0f);
    EXPECT_FLOAT_EQ(out.v[1], -2.0f);
    EXPECT_FLOAT_EQ(xy.v[0], 2.0f);
    float zn = (-(100.0f + 0.5f) / 99.5f * 2.0f + 2.0f * 0.5f * 100.0f / 99.5f) / 2.0f;
    EXPECT_NEAR(out.v[2], -32767.0f * zn - 6.0f, 0.05f);
    EXPECT_EQ(BrProjectPointsXY(&p, &xy, 1), 0u);  // outside a scene
}

TEST(Render, TranslucentPalettedSpriteIsSeen) {
    // A smoke-like sprite: 8-bit map through its palette, lit and prelit
    // (vertex colours win), opacity from the token list.
    World w(false);
    w.Clear(BrRasterPixel(0, 0, 255, kBr_raster_565));
    br_pixelmap* map = BrPixelmapAllocate(BR_PMT_INDEX_8, 4, 4, nullptr, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) BrPixelmapPixelSet(map, x, y, (x == 0 || y == 0) ? 0 : 9);  // a transparent border
    br_pixelmap* pal = BrPixelmapAllocate(BR_PMT_RGBX_888, 1, 256, nullptr, 0);
    BrPixelmapPixelSet(pal, 0, 9, 0x00FFFFFF);
    map->map = pal;
    br_material* m = w.Mat(BR_COLOUR_RGB(255, 255, 255), 39);
    m->colour_map = map;
    br_token_value tokens[3] = {{BRT_BLEND_B, 1}, {BRT_OPACITY_X, 128u << 16}, {BRT_NONE, 0}};
    m->extra_prim = tokens;
    br_model* q = w.QuadModel(-1, -1, 1, 1, -2);
    for (int i = 0; i < 4; ++i) {
        q->vertices[i].red = 255;
        q->vertices[i].green = 0;
        q->vertices[i].blue = 0;
    }
    BrModelUpdate(q, BR_MODU_ALL);
    w.Actor(w.root, q, m);
    w.Render();
    // Half red over blue inside, the border texels and outside untouched.
    const uint16_t mix = (uint16_t)((15 << 11) | 15);
    EXPECT_EQ(w.P(9, 9), mix);
    EXPECT_EQ(w.P(1, 1), BrRasterPixel(0, 0, 255, kBr_raster_565));
    EXPECT_EQ(w.P(4, 8), BrRasterPixel(0, 0, 255, kBr_raster_565));  // the map's left column, index 0
    EXPECT_GT(w.Count(mix), 10);
    BrPixelmapFree(map);
    BrPixelmapFree(pal);
}

TEST(Render, PointLightAttenuates) {
    // Vertices at (+-1, +-1, -2); a point light on the axis at height h:
    // intensity = kd (n . L) / (0.25 d^2) at every vertex.
    for (float h : {0.0f, 2.0f}) {
        World w;
        br_material* m = w.Mat(BR_COLOUR_RGB(255, 255, 255), BR_MATF_LIGHT | BR_MATF_SMOOTH);
        m->ka = 0.0f;
        m->kd = 1.0f;
        w.Quad(-1, -1, 1, 1, -2, m);
        br_actor* l = BrActorAdd(w.root, BrActorAllocate(BR_ACTOR_LIGHT, nullptr));
        br_light* light = static_cast<br_light*>(l->type_data);
        light->type = BR_LIGHT_POINT;
        light->attenuation_c = 0.0f;
        light->attenuation_q = 0.25f;
        l->t.type = BR_TRANSFORM_TRANSLATION;
        BrVector3Set(&l->t.t.translate.t, 0, 0, h);
        BrLightEnable(l);
        w.Render();
        const float dz = h + 2.0f, d2 = 2.0f + dz * dz;
        const float i = std::fmin(1.0f, (dz / std::sqrt(d2)) * 4.0f / d2);
        const int want = (int)(i * 255.0f) >> 3;
        EXPECT_LE(std::abs((w.P(8, 8) >> 11) - want), 1) << h;
        EXPECT_GT(want, h == 0.0f ? 15 : 4);
    }
}

TEST(Render, MapTransformAndShadeTable) {
    World w;
    br_pixelmap* map = BrPixelmapAllocate(BR_PMT_RGB_565, 2, 1, nullptr, 0);
    BrPixelmapPixelSet(map, 0, 0, kRed);
    BrPixelmapPixelSet(map, 1, 0, kGreen);
    br_material* m = w.Mat(0, BR_MATF_ALWAYS_VISIBLE);
    m->colour_map = map;
    BrMatrix23Scale(&m->map_transform, 2, 1);  // the map twice across
    w.Quad(-8, -8, 8, 8, -2, m);
    w.Render();
    const uint16_t want[4] = {kRed, kGreen, kRed, kGreen};
    for (int x = 0; x < 16; ++x) EXPECT_EQ(w.P(x, 8), want[x / 4]) << x;

    // An 8-bit map shading through the row of its table that the light gives.
    World s;
    br_pixelmap* map8 = BrPixelmapAllocate(BR_PMT_INDEX_8, 1, 1, nullptr, 0);
    BrPixelmapPixelSet(map8, 0, 0, 1);
    br_pixelmap* pal = BrPixelmapAllocate(BR_PMT_RGBX_888, 1, 256, nullptr, 0);
    BrPixelmapPixelSet(pal, 0, 1, 0x00FF0000);
    BrPixelmapPixelSet(pal, 0, 2, 0x0000FF00);
    BrPixelmapPixelSet(pal, 0, 3, 0x000000FF);
    map8->map = pal;
    br_pixelmap* shade = BrPixelmapAllocate(BR_PMT_INDEX_8, 256, 3, nullptr, 0);
    for (int row = 0; row < 3; ++row) BrPixelmapPixelSet(shade, 1, row, (br_uint32)(row + 1));
    br_material* lit = s.Mat(BR_COLOUR_RGB(255, 255, 255), BR_MATF_LIGHT | BR_MATF_ALWAYS_VISIBLE);
    lit->colour_map = map8;
    lit->index_shade = shade;
    lit->ka = 0.5f;  // half way: the middle row
    lit->kd = 0.0f;
    s.Quad(-8, -8, 8, 8, -2, lit);
    s.Render();
    EXPECT_EQ(s.Count(kGreen), 256);
    BrPixelmapFree(map);
    BrPixelmapFree(map8);
    BrPixelmapFree(pal);
    BrPixelmapFree(shade);
}

TEST(Render, BadScenesDrawNothing) {
    World w;
    w.Quad(-8, -8, 8, 8, -2, w.Mat(BR_COLOUR_RGB(255, 255, 255)));
    EXPECT_EQ(BrSceneBegin(w.root, w.root, w.colour, w.depth), (br_error)BRE_BAD_ARGUMENT);  // not a camera
    BrSceneRenderTree(w.root);
    BrSceneEnd();
    br_pixelmap* pm8 = BrPixelmapAllocate(BR_PMT_INDEX_8, 16, 16, nullptr, 0);
    EXPECT_EQ(BrSceneBegin(w.root, w.camera, pm8, w.depth), (br_error)BRE_BAD_ARGUMENT);
    BrSceneEnd();
    w.cam->yon_z = w.cam->hither_z;
    w.Render();
    w.cam->yon_z = 3.0f;
    w.cam->width = 0.0f;
    w.Render();
    EXPECT_EQ(w.Count(kWhite), 0);
    // Without a depth buffer the scene still draws.
    w.cam->width = 16.0f;
    BrSceneRender(w.root, w.camera, w.colour, nullptr);
    EXPECT_EQ(w.Count(kWhite), 256);
    BrPixelmapFree(pm8);
    EXPECT_EQ(BrRendererBegin(BR_PMT_INDEX_8, BR_PMT_DEPTH_16, nullptr, 0), (br_error)BRE_BAD_ARGUMENT);
    static uint8_t work[300000];
    EXPECT_EQ(BrRendererBegin(BR_PMT_RGB_565, BR_PMT_DEPTH_16, work, sizeof work), (br_error)BRE_OK);
    EXPECT_TRUE(BrRendererRunning());
    BrRendererEnd();
    EXPECT_FALSE(BrRendererRunning());
}

}  // namespace

TEST(Render, DarkeningScalesEveryKindOfDrawAndOneLeavesItAlone) {
    br_pixelmap* map = BrPixelmapAllocate(BR_PMT_RGB_565, 1, 1, nullptr, 0);
    BrPixelmapPixelSet(map, 0, 0, kWhite);
    struct Case {
        const char* what;
        br_uint32 flags;
        bool textured;
    } cases[] = {
        {"flat unlit", BR_MATF_ALWAYS_VISIBLE, false},
        {"textured unlit", BR_MATF_ALWAYS_VISIBLE, true},
        {"textured prelit", BR_MATF_ALWAYS_VISIBLE | BR_MATF_PRELIT | BR_MATF_SMOOTH, true},
    };
    for (const Case& c : cases) {
        uint16_t plain = 0, darkened = 0, undone = 0;
        for (br_scalar keep : {1.0f, 0.5f, 1.0f}) {
            World w;
            br_material* m = w.Mat(BR_COLOUR_RGB(255, 255, 255), c.flags);
            m->colour_map = c.textured ? map : nullptr;
            w.Quad(-8, -8, 8, 8, -2, m);
            BrRenderDarkenSet(keep);
            w.Render();
            BrRenderDarkenSet(1.0f);
            (keep < 1.0f ? darkened : (plain == 0 ? plain : undone)) = w.P(8, 8);
        }
        EXPECT_EQ(plain, kWhite) << c.what;
        EXPECT_EQ(undone, kWhite) << c.what;
        EXPECT_NEAR(darkened >> 11, 15, 1) << c.what;
        EXPECT_NEAR((darkened >> 5) & 63, 31, 1) << c.what;
        EXPECT_NEAR(darkened & 31, 15, 1) << c.what;
    }
    BrRenderDarkenSet(-3.0f);
    EXPECT_EQ(BrRenderDarkenGet(), 0.0f);
    BrRenderDarkenSet(7.0f);
    EXPECT_EQ(BrRenderDarkenGet(), 1.0f);
    BrPixelmapFree(map);
}

namespace {

// A crowd of models of every kind the scene layer draws, on a perspective
// view of several bands: triangles at random places and depths (some
// through the hither plane), lit, prelit, flat and smooth, textured from
// 16-bit, 8-bit and converted maps, filtered and perspective-mapped,
// fogged, see-through, forced to the front, two-sided, shade-table mapped.
struct Crowd : World {
    std::vector<br_pixelmap*> maps;
    br_actor* trees[3];

    explicit Crowd(uint32_t seed, int width = 160, int height = 120) : World(false, width, height) {
        uint32_t r = seed * 2654435761u + 1;
        auto next = [&r]() {
            r ^= r << 13;
            r ^= r >> 17;
            r ^= r << 5;
            return r;
        };
        auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * (float)(next() % 10001) / 10000.0f; };
        br_pixelmap* map16 = BrPixelmapAllocate(BR_PMT_RGB_565, 8, 8, nullptr, 0);
        br_pixelmap* map8 = BrPixelmapAllocate(BR_PMT_INDEX_8, 8, 8, nullptr, 0);
        br_pixelmap* pal = BrPixelmapAllocate(BR_PMT_RGBX_888, 1, 256, nullptr, 0);
        br_pixelmap* map4 = BrPixelmapAllocate(BR_PMT_RGBA_4444, 8, 8, nullptr, 0);
        br_pixelmap* shade = BrPixelmapAllocate(BR_PMT_INDEX_8, 256, 16, nullptr, 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                BrPixelmapPixelSet(map16, x, y, next() & 0xFFFF);
                BrPixelmapPixelSet(map8, x, y, next() & 3);
                BrPixelmapPixelSet(map4, x, y, next() & 0xFFFF);
            }
        for (int i = 0; i < 256; ++i) BrPixelmapPixelSet(pal, 0, i, next() & 0xFFFFFF);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 256; ++x) BrPixelmapPixelSet(shade, x, y, (x + y * 7) & 255);
        map8->map = pal;
        maps = {map16, map8, pal, map4, shade};
        const br_uint32 kinds[] = {
            BR_MATF_ALWAYS_VISIBLE,
            BR_MATF_LIGHT | BR_MATF_SMOOTH,
            BR_MATF_LIGHT,
            BR_MATF_PRELIT | BR_MATF_SMOOTH | BR_MATF_ALWAYS_VISIBLE,
            BR_MATF_PRELIT | BR_MATF_TWO_SIDED,
            BR_MATF_LIGHT | BR_MATF_SMOOTH | BR_MATF_TWO_SIDED | BR_MATF_FOG,
            BR_MATF_ALWAYS_VISIBLE | BR_MATF_FOG | BR_MATF_MAP_INTERPOLATION,
            BR_MATF_ALWAYS_VISIBLE | BR_MATF_PERSPECTIVE | BR_MATF_COLOUR_KEY,
            BR_MATF_LIGHT | BR_MATF_SMOOTH | BR_MATF_FOG | BR_MATF_PERSPECTIVE,
            BR_MATF_ALWAYS_VISIBLE | BR_MATF_FORCE_FRONT,
        };
        std::vector<br_material*> pool;
        for (br_uint32 flags : kinds)
            for (int t = 0; t < 5; ++t) {
                br_material* m = Mat(next() & 0xFFFFFF, flags);
                m->ka = uniform(0.1f, 0.6f);
                m->kd = uniform(0.2f, 0.9f);
                m->ks = (next() & 1) ? uniform(0.1f, 0.5f) : 0.0f;
                m->power = 8.0f;
                m->fog_min = uniform(1.0f, 10.0f);
                m->fog_max = m->fog_min + uniform(0.0f, 20.0f);
                m->fog_colour = next() & 0xFFFFFF;
                m->opacity = (next() % 4 == 0) ? (br_uint8)uniform(40, 200) : 255;
                m->colour_map = t == 0 ? nullptr : t == 1 ? map16 : t == 2 ? map8 : t == 3 ? map4 : map8;
                if (t == 4) m->index_shade = shade;
                BrMaterialUpdate(m, BR_MATU_ALL);
                pool.push_back(m);
            }
        br_actor* light = BrActorAdd(root, BrActorAllocate(BR_ACTOR_LIGHT, nullptr));
        BrLightEnable(light);
        br_actor* point = BrActorAdd(root, BrActorAllocate(BR_ACTOR_LIGHT, nullptr));
        static_cast<br_light*>(point->type_data)->type = BR_LIGHT_POINT;
        static_cast<br_light*>(point->type_data)->colour = BR_COLOUR_RGB(255, 200, 100);
        point->t.type = BR_TRANSFORM_TRANSLATION;
        BrVector3Set(&point->t.t.translate.t, 2, 3, -6);
        BrLightEnable(point);
        for (br_actor*& tree : trees) tree = BrActorAdd(root, BrActorAllocate(BR_ACTOR_NONE, nullptr));
        // Many small models, and two whose faces are made in parts (the
        // second in more parts than a group is cut into).
        for (int n = 0; n < 152; ++n) {
            const int faces = n == 150 ? 600 : n == 151 ? 16700 : 1 + (int)(next() % 30);
            br_model* m = BrModelAllocate("crowd", faces * 3, faces);
            const float cx = uniform(-12, 12), cy = uniform(-9, 9), cz = uniform(-30, -1), size = uniform(0.2f, 6);
            for (int i = 0; i < faces * 3; ++i) {
                br_vertex& v = m->vertices[i];
                BrVector3Set(&v.p, cx + uniform(-size, size), cy + uniform(-size, size), cz + uniform(-size, size));
                BrVector2Set(&v.map, uniform(-2, 3), uniform(-2, 3));
                v.red = (br_uint8)(next() & 255);
                v.green = (br_uint8)(next() & 255);
                v.blue = (br_uint8)(next() & 255);
                BrVector3Set(&v.n, uniform(-1, 1), uniform(-1, 1), uniform(0.1f, 1));
            }
            for (int f = 0; f < faces; ++f)
                for (int k = 0; k < 3; ++k) m->faces[f].vertices[k] = (br_uint16)(f * 3 + k);
            BrModelUpdate(m, BR_MODU_ALL);
            models.push_back(m);
            Actor(trees[n % 3], m, pool[next() % pool.size()]);
        }
    }
    ~Crowd() {
        for (br_pixelmap* map : maps) BrPixelmapFree(map);
    }
    // The crowd drawn as the race draws a view: trees at depth bias
    // levels, the last behind what was drawn.
    void Scene() {
        BrSceneBegin(root, camera, colour, depth);
        SetDepthBiasLevel(2);
        BrSceneRenderTree(trees[0]);
        SetDepthBiasLevel(0);
        BrSceneRenderTree(trees[1]);
        BrSceneBehind(1);
        BrSceneRenderTree(trees[2]);
        BrSceneBehind(0);
        BrSceneEnd();
    }
    // Its pixels and depths after.
    void Read(std::vector<uint16_t>* out) {
        for (int y = 0; y < colour->height; ++y)
            for (int x = 0; x < colour->width; ++x) {
                out->push_back(P(x, y));
                out->push_back(Z(x, y));
            }
    }
    std::vector<uint16_t> Draw() {
        Clear(0x3333);
        Scene();
        std::vector<uint16_t> out;
        Read(&out);
        return out;
    }
};

}  // namespace

// Drawing threads draw the same pixels and depths as drawing at once.
TEST(RenderThreads, CrowdsDrawTheSamePixelsOnAnyNumberOfThreads) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        Crowd crowd(seed);
        BrRenderThreadsSet(0);
        const std::vector<uint16_t> at_once = crowd.Draw();
        int drawn = 0;
        for (size_t i = 0; i < at_once.size(); i += 2) drawn += at_once[i] != 0x3333;
        EXPECT_GT(drawn, 160 * 120 / 2) << seed;
        for (int threads : {1, 3, 7, 15}) {
            BrRenderThreadsSet(threads);
            EXPECT_EQ(BrRenderThreads(), threads);
            EXPECT_TRUE(crowd.Draw() == at_once) << "seed " << seed << ", " << threads << " threads";
        }
    }
    BrRenderThreadsSet(-1);
}

void DrawingHook(br_actor* actor, br_model* model, br_material* material, br_render_context* ctx, br_uint8 style,
                 int on_screen) {
    BrModelDrawDefault(actor, model, material, ctx, style, on_screen);
}

// Custom hooks among the crowd (each settles what is queued before it; the
// few faces it draws and those after it are drawn by the caller) leave
// the pixels and depths of drawing everything at once.
TEST(RenderThreads, HookedModelsAmongTheCrowdDrawTheSamePixelsOnAnyNumberOfThreads) {
    for (uint32_t seed = 5; seed <= 6; ++seed) {
        Crowd crowd(seed);
        for (size_t i = 0; i < crowd.models.size(); i += 9) {
            crowd.models[i]->custom = DrawingHook;
            crowd.models[i]->flags |= BR_MODF_CUSTOM;
        }
        BrRenderThreadsSet(0);
        const std::vector<uint16_t> at_once = crowd.Draw();
        for (int threads : {1, 3, 15}) {
            BrRenderThreadsSet(threads);
            EXPECT_TRUE(crowd.Draw() == at_once) << "seed " << seed << ", " << threads << " threads";
        }
    }
    BrRenderThreadsSet(-1);
}

// A clip-space vertex's outcode: each plane of the guard and edge of the
// view it lies beyond (on one is inside), every plane for a coordinate
// that is not finite.
TEST(RenderScene, OutcodesMarkThePlanesAVertexLiesBeyond) {
    using namespace render_scene;
    View view;
    view.volume.xmin = -3.0f;
    view.volume.xmax = 4.0f;
    view.volume.ymin = -5.0f;
    view.volume.ymax = 6.0f;
    view.view_xmin = -1.0f;
    view.view_xmax = 1.5f;
    view.view_ymin = -2.0f;
    view.view_ymax = 2.5f;
    view.user_count = 2;
    const float inf = INFINITY, nan = NAN;
    struct Case {
        float x, y, z, w, user0, user1;
        uint32_t out;
    };
    const Case cases[] = {
        {0, 0, 0, 2, 1, 1, 0},
        {-2, -4, -2, 2, 0, 0, 0},  // on the view's left and bottom edges, the yon plane and the user planes
        {3, 5, 2, 2, 0, 0, 0},     // on its right and top edges and the hither plane
        {-2.5f, 0, 0, 2, 1, 1, kOut_view_left},
        {3.5f, 0, 0, 2, 1, 1, kOut_view_right},
        {0, 5.5f, 0, 2, 1, 1, kOut_view_top},
        {0, -4.5f, 0, 2, 1, 1, kOut_view_bottom},
        {-7, 13, 0, 2, 1, 1, kBr_clip_left | kBr_clip_top | kOut_view_left | kOut_view_top},
        {9, -11, 0, 2, 1, 1, kBr_clip_right | kBr_clip_bottom | kOut_view_right | kOut_view_bottom},
        {0, 0, 3, 2, 1, 1, kBr_clip_hither},
        {0, 0, -3, 2, 1, 1, kBr_clip_yon},
        {0, 0, 0, 2, -1, 1, kBr_clip_user},
        {0, 0, 0, 2, 1, nan, kBr_clip_user << 1},
        // Behind the eye (negative w) every edge turns over.
        {0, 0, 0, -1, 1, 1,
         kBr_clip_hither | kBr_clip_yon | kBr_clip_left | kBr_clip_right | kBr_clip_top | kBr_clip_bottom | kOut_view},
        {inf, 0, 0, 2, 1, 1, kOut_clip | kOut_view},
        {0, -inf, 0, 2, 1, 1, kOut_clip | kOut_view},
        {0, 0, nan, 2, 1, 1, kOut_clip | kOut_view},
        {0, 0, 0, inf, 1, 1, kOut_clip | kOut_view},
    };
    for (const Case& c : cases) {
        br_raster_clip_vertex v{};
        v.x = c.x;
        v.y = c.y;
        v.z = c.z;
        v.w = c.w;
        v.user[0] = c.user0;
        v.user[1] = c.user1;
        v.user[2] = -1.0f;  // beyond the planes in use
        EXPECT_EQ(Outcode(view, v), c.out) << c.x << " " << c.y << " " << c.z << " " << c.w;
    }
}

// A frame as the race draws one: a small view of its own (a screen camera)
// copied into the map a model of the main view shows, fills, small scenes
// on the main view with their own clip plane and darkening and a model
// changed between them (the shadows), then the main view: its scenes'
// drawing, the copy and the fills are queued together, each waiting only
// for what it shares memory with. The same pixels as drawing each at once.
TEST(RenderThreads, AFrameOfScenesOnSeveralTargetsDrawsAsEachAtOnce) {
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        Crowd view(seed), screen(seed + 10, 48, 40);
        br_pixelmap* map = BrPixelmapAllocate(BR_PMT_RGB_565, 48, 40, nullptr, 0);
        view.Quad(-6, -4, 6, 4, -5.0f, view.MapMat(map), view.trees[1]);
        br_actor* shadow = view.Quad(-3, -3, 3, 3, -4.0f, view.Mat(BR_COLOUR_RGB(90, 200, 40)));
        br_actor* plane = BrActorAdd(view.root, BrActorAllocate(BR_ACTOR_CLIP_PLANE, nullptr));
        auto frame = [&]() {
            view.Clear(0x3333);
            screen.Clear(0x1111);
            screen.Scene();
            BrPixelmapCopy(map, screen.colour);
            // Fills queued after what they meet: the copy's source, a corner
            // of the view, and of its depths before the shadows draw.
            BrPixelmapFill(screen.colour, 0x2222);
            BrPixelmapRectangleFill(view.colour, -70, -50, 60, 40, 0x7BEF);
            BrPixelmapRectangleFill(view.depth, -20, -20, 90, 50, 0x0100);
            for (int i = 0; i < 4; ++i) {
                br_model* m = shadow->model;
                for (int v = 0; v < 4; ++v) m->vertices[v].p.v[0] += 1.5f;
                BrModelUpdate(m, BR_MODU_ALL);
                BrVector4Set(static_cast<br_vector4*>(plane->type_data), 1.0f, 0.0f, 0.0f, 2.0f - (float)i);
                BrClipPlaneEnable(plane);
                BrRenderDarkenSet(0.5f + 0.1f * (float)i);
                BrSceneBegin(view.root, view.camera, view.colour, view.depth);
                BrSceneRenderTree(shadow);
                BrSceneEnd();
                BrClipPlaneDisable(plane);
            }
            BrRenderDarkenSet(1.0f);
            for (int v = 0; v < 4; ++v) shadow->model->vertices[v].p.v[0] -= 6.0f;
            BrModelUpdate(shadow->model, BR_MODU_ALL);
            view.Scene();
            std::vector<uint16_t> out;
            view.Read(&out);
            screen.Read(&out);
            for (int y = 0; y < map->height; ++y)
                for (int x = 0; x < map->width; ++x) out.push_back((uint16_t)BrPixelmapPixelGet(map, x, y));
            return out;
        };
        BrRenderThreadsSet(0);
        const std::vector<uint16_t> at_once = frame();
        for (int threads : {1, 3, 7, 15}) {
            BrRenderThreadsSet(threads);
            EXPECT_TRUE(frame() == at_once) << "seed " << seed << ", " << threads << " threads";
        }
        BrRenderThreadsSet(-1);
        BrPixelmapFree(map);
    }
}

// A group whose texture queued writes make is drawn after all of them,
// however long the drawing they wait for takes: a copy of the whole map,
// or a copy into its top rows behind that drawing and then fills of
// squares in its bottom rows (as the billboard draws) that wait for
// nothing.
TEST(RenderThreads, AGroupShowingAMapIsDrawnAfterTheCopyIntoIt) {
    Crowd screen(5, 64, 48);
    World view(true, 32, 32);
    br_pixelmap* map = BrPixelmapAllocate(BR_PMT_RGB_565, 64, 48, nullptr, 0);
    view.Quad(-16, -16, 16, 16, -2.0f, view.MapMat(map));
    const std::function<void()> writes[] = {
        [&] { BrPixelmapCopy(map, screen.colour); },
        [&] {
            BrPixelmapRectangleCopy(map, 0, 0, screen.colour, 0, 0, 64, 24);
            for (int x = 0; x < 16; x += 4) BrPixelmapRectangleFill(map, x, 36, 3, 3, 0xF800);
        },
    };
    for (const auto& write : writes) {
        auto frame = [&]() {
            BrPixelmapFill(map, 0x0841);
            screen.Clear(0x3333);
            view.Clear(0);
            screen.Scene();
            write();
            view.Render();
            std::vector<uint16_t> out;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) out.push_back(view.P(x, y));
            return out;
        };
        BrRenderThreadsSet(0);
        const std::vector<uint16_t> at_once = frame();
        for (int threads : {3, 7, 15}) {
            BrRenderThreadsSet(threads);
            for (int round = 0; round < 4; ++round) EXPECT_TRUE(frame() == at_once) << threads << " threads";
        }
    }
    BrRenderThreadsSet(-1);
    BrPixelmapFree(map);
}

// What the renderer converts as a scene is queued, a map of 32-bit pixels
// or the palette of an 8-bit map, is converted once a queued copy into it
// is made.
TEST(RenderThreads, AMapOrPaletteConvertedForDrawingHasTheQueuedCopyIntoIt) {
    Crowd screen(7, 64, 48);
    World view(true, 16, 16);
    br_pixelmap* map32 = BrPixelmapAllocate(BR_PMT_RGBX_888, 8, 8, nullptr, 0);
    br_pixelmap* map8 = BrPixelmapAllocate(BR_PMT_INDEX_8, 8, 8, nullptr, 0);
    map8->map = BrPixelmapAllocate(BR_PMT_RGBX_888, 1, 256, nullptr, 0);
    BrPixelmapFill(map8, 5);
    br_pixelmap* red32 = BrPixelmapAllocate(BR_PMT_RGBX_888, 8, 8, nullptr, 0);
    br_pixelmap* red_palette = BrPixelmapAllocate(BR_PMT_RGBX_888, 1, 256, nullptr, 0);
    BrPixelmapFill(red32, 0xFF0000);
    BrPixelmapFill(red_palette, 0xFF0000);
    struct {
        br_pixelmap *shown, *copied, *red;
    } cases[] = {{map32, map32, red32}, {map8, map8->map, red_palette}};
    for (const auto& c : cases) {
        br_actor* quad = view.Quad(-8, -8, 8, 8, -2.0f, view.MapMat(c.shown));
        for (int threads : {0, 3, 7, 15}) {
            BrRenderThreadsSet(threads);
            for (int round = 0; round < 4; ++round) {
                BrPixelmapFill(c.copied, 0x00FF00);
                BrMapUpdate(c.shown, BR_MAPU_ALL);
                view.Clear(0);
                screen.Scene();
                BrPixelmapCopy(c.copied, c.red);
                BrMapUpdate(c.shown, BR_MAPU_ALL);
                view.Render();
                EXPECT_EQ(view.Count(kRed), 16 * 16) << (int)c.shown->type << ", " << threads << " threads";
            }
        }
        BrActorRemove(quad);
        BrActorFree(quad);
    }
    BrRenderThreadsSet(-1);
    BrPixelmapFree(red_palette);
    BrPixelmapFree(red32);
    BrPixelmapFree(map8->map);
    BrPixelmapFree(map8);
    BrPixelmapFree(map32);
}

// A small model changed straight in its prepared vertices between two
// trees of a scene (as the smoke recolours its puffs) is drawn as it was
// each time: its vertices go with the queued work.
TEST(RenderThreads, ASmallModelRecolouredBetweenTwoTreesIsDrawnInEachColour) {
    for (int threads : {0, 3}) {
        BrRenderThreadsSet(threads);
        World w(true, 16, 16);
        br_actor* puff =
            w.Quad(-8, -8, 0, 8, -2.0f, w.Mat(BR_COLOUR_RGB(255, 255, 255), BR_MATF_ALWAYS_VISIBLE | BR_MATF_PRELIT));
        br_prepared_model* prep = puff->model->prepared;
        ASSERT_NE(prep, nullptr);
        auto colour = [&](br_uint32 rgb) {
            for (br_uint32 v = 0; v < prep->nvertices; ++v) prep->vertices[v].colour = rgb;
        };
        BrSceneBegin(w.root, w.camera, w.colour, w.depth);
        colour(0xFF0000);
        BrSceneRenderTree(puff);
        colour(0x0000FF);
        puff->t.type = BR_TRANSFORM_TRANSLATION;
        BrVector3Set(&puff->t.t.translate.t, 8, 0, 0);
        BrSceneRenderTree(puff);
        BrSceneEnd();
        EXPECT_EQ(w.P(4, 8), kRed) << threads << " threads";
        EXPECT_EQ(w.P(12, 8), kBlue) << threads << " threads";
    }
    BrRenderThreadsSet(-1);
}

void ReadingHook(br_actor* actor, br_model* model, br_material* material, br_render_context* ctx, br_uint8 style,
                 int on_screen) {
    // The hook reads the target's pixels straight from memory.
    World* w = static_cast<World*>(actor->user);
    const uint16_t* row = static_cast<const uint16_t*>(w->colour->pixels) + 8 * (w->colour->row_bytes / 2);
    static_cast<uint16_t*>(model->user)[0] = row[4];
    BrModelDrawDefault(actor, model, material, ctx, style, on_screen);
}

// What a scene has drawn so far is there for whatever looks at the pixels
// before the scene ends: kit calls, hooks, code after BrRenderFlush; a
// model updated between two trees of a scene is drawn as it was, then as
// it is.
TEST(RenderThreads, QueuedDrawsAreMadeBeforeAnythingLooksAtThePixels) {
    BrRenderThreadsSet(3);
    World w(true, 16, 16);
    br_actor* red = w.Quad(-8, -8, 8, 8, -2.0f, w.Mat(BR_COLOUR_RGB(255, 0, 0)));
    br_actor* green = w.Quad(-8, -8, 0, 8, -1.5f, w.Mat(BR_COLOUR_RGB(0, 255, 0)));
    uint16_t seen = 0;
    green->user = &w;
    green->model->user = &seen;
    green->model->custom = ReadingHook;
    green->model->flags |= BR_MODF_CUSTOM;
    br_actor* moved = w.Quad(0, 4, 2, 6, -1.2f, w.Mat(BR_COLOUR_RGB(0, 0, 255)));
    BrSceneBegin(w.root, w.camera, w.colour, w.depth);
    BrSceneRenderTree(red);
    EXPECT_EQ(w.P(12, 12), kRed);  // a kit call
    BrSceneRenderTree(green);
    EXPECT_EQ(seen, kRed);  // the hook, straight from memory
    BrRenderFlush();
    const uint16_t* row = static_cast<const uint16_t*>(w.colour->pixels) + 8 * (w.colour->row_bytes / 2);
    EXPECT_EQ(row[4], kGreen);
    BrSceneRenderTree(moved);
    for (int i = 0; i < 4; ++i)
        BrVector3Set(&moved->model->vertices[i].p, moved->model->vertices[i].p.v[0] - 6,
                     moved->model->vertices[i].p.v[1] - 8, -1.2f);
    BrModelUpdate(moved->model, BR_MODU_ALL);
    BrSceneRenderTree(moved);
    BrSceneEnd();
    EXPECT_EQ(w.P(9, 3), kBlue);   // where it was
    EXPECT_EQ(w.P(3, 11), kBlue);  // where it is
    EXPECT_EQ(w.Count(kBlue), 8);
    BrRenderThreadsSet(-1);
}

void StraightDepthHook(br_actor* actor, br_model*, br_material*, br_render_context*, br_uint8, int) {
    // A hook may write the depths itself.
    World* w = static_cast<World*>(actor->user);
    static_cast<uint16_t*>(w->depth->pixels)[3 * (w->depth->row_bytes / 2) + 5] = 77;
}

// Whatever a scene's draws write of the depths, the next refill clears:
// models whose bounds place them, models reaching behind the eye, lines,
// hooks, at once and on drawing threads.
TEST(RenderThreads, TheDepthsEveryDrawWritesAreClearedByTheNextRefill) {
    for (int threads : {0, 3}) {
        BrRenderThreadsSet(threads);
        World w(false, 32, 24);
        br_actor* small = w.Quad(-0.5f, -0.5f, 0.5f, 0.5f, -3.0f, w.Mat(BR_COLOUR_RGB(255, 0, 0)));
        br_actor* near = w.Quad(-1, -1, 1, 1, 0.0f, w.Mat(BR_COLOUR_RGB(0, 255, 0)));
        BrVector3Set(&near->model->vertices[0].p, -2, -2, -0.2f);  // reaching behind the eye
        BrVector3Set(&near->model->vertices[1].p, 2, -2, -8.0f);
        BrVector3Set(&near->model->vertices[2].p, 2, 2, -8.0f);
        BrVector3Set(&near->model->vertices[3].p, -2, 2, -8.0f);
        BrModelUpdate(near->model, BR_MODU_ALL);
        br_actor* line = w.Quad(2, 2, 3, 3, -4.0f, w.Mat(BR_COLOUR_RGB(0, 0, 255)));
        line->render_style = BR_RSTYLE_EDGES;
        br_actor* hooked = w.Quad(-3, 1, -2, 2, -4.0f, w.Mat(BR_COLOUR_RGB(255, 255, 255)));
        hooked->user = &w;
        hooked->model->custom = StraightDepthHook;
        hooked->model->flags |= BR_MODF_CUSTOM;
        for (br_actor* drawn : {small, near, line, hooked}) {
            BrPixelmapFill(w.depth, 0xFFFF);
            BrSceneBegin(w.root, w.camera, w.colour, w.depth);
            BrSceneRenderTree(drawn);
            BrSceneEnd();
            int written = 0;
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 32; ++x) written += w.Z(x, y) != 0xFFFF;
            EXPECT_GT(written, 0) << threads;
            BrPixelmapRefill(w.depth, 0xFFFF);
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 32; ++x) EXPECT_EQ(w.Z(x, y), 0xFFFF) << x << "," << y << " threads " << threads;
        }
    }
    BrRenderThreadsSet(-1);
}

// RUCKSTORM_DRAW_THREADS counts the drawing threads with the caller's; 0,
// nothing or what is not a count takes one worker fewer than the processors.
TEST(RenderThreads, TheSettingCountsTheCallersThreadAmongTheDrawingThreads) {
    struct Case {
        const char* setting;
        int processors, workers;
    };
    const Case cases[] = {{nullptr, 16, 15}, {"", 16, 15},    {"0", 16, 15},    {"1", 16, 0}, {"4", 16, 3},
                          {"2", 1, 1},       {"99", 4, 15},   {"x", 4, 3},      {"-3", 4, 3}, {"3x", 8, 7},
                          {nullptr, 2, 0},   {nullptr, 3, 2}, {nullptr, 40, 15}};
    for (const Case& c : cases)
        EXPECT_EQ(render_queue::ThreadsOf(c.setting, c.processors), c.workers)
            << (c.setting ? c.setting : "(none)") << " on " << c.processors;
}

// A fill in bands on the drawing threads writes the same pixels as one at
// once (of a sub-pixelmap: rows a stride apart) on any number of threads,
// and the queue takes scenes as before after it.
TEST(RenderThreads, AFillInBandsWritesTheSamePixels) {
    for (int threads : {0, 1, 3, 15}) {
        BrRenderThreadsSet(threads);
        br_pixelmap* pm = BrPixelmapAllocate(BR_PMT_RGB_565, 400, 300, nullptr, 0);
        ASSERT_NE(pm, nullptr);
        BrPixelmapFillBanded(pm, 0x1111);
        br_pixelmap* sub = BrPixelmapAllocateSub(pm, 3, 5, 391, 290);
        ASSERT_NE(sub, nullptr);
        BrPixelmapFillBanded(sub, 0xBEEF);
        BrPixelmapFree(sub);
        int wrong = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) {
                uint16_t v;
                std::memcpy(&v, static_cast<uint8_t*>(pm->pixels) + y * pm->row_bytes + 2 * x, 2);
                const bool inside = x >= 3 && x < 394 && y >= 5 && y < 295;
                wrong += v != (inside ? 0xBEEF : 0x1111);
            }
        EXPECT_EQ(wrong, 0) << threads << " threads";
        BrPixelmapFree(pm);
    }
    Crowd crowd(2);
    BrRenderThreadsSet(0);
    const std::vector<uint16_t> at_once = crowd.Draw();
    BrRenderThreadsSet(3);
    EXPECT_TRUE(crowd.Draw() == at_once);
    BrRenderThreadsSet(-1);
}
