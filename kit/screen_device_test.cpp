/*
 * Opens screens under both device names and checks the whole path to the host: registration,
 * refusals, a rendered frame copied to the front and presented, and the palette handed to the
 * renderer. The tests share the process-wide device table and renderer palette, so the fixture
 * removes both devices after each one. Removing a device also closes its screens, which is why
 * most tests never close the front they open. Back screens, depth buffers and source palettes
 * belong to the test and are freed by hand.
 */
#include "kit/screen_device.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host/host.h"
#include "kit/kit.h"
#include "kit/render.h"

namespace {

struct ScreenDevice : ::testing::Test {
    // Runs even when an ASSERT ends a test early, so a failed test leaves no registered device
    // behind for the next.
    void TearDown() override {
        for (const char* name : {"3DFX_WIN", "D3D"})
            if (br_device* d = BrDevFind(name)) BrDevRemove(d);
    }
};

TEST_F(ScreenDevice, OpensByEitherNameAsA640By480Screen) {
    for (const char* name : {"3DFX_WIN", "D3D"}) {
        // Taken before the device is registered, so the comparison at the end covers the device,
        // its screen and the identifier copy together.
        br_uint32 blocks = BrMemBlockCount();
        // The option stands for any token: BrScreenOpen takes the list without reading it.
        const br_token_value options[] = {{0x196, 1}, {BRT_NONE, 0}};
        br_pixelmap* front = BrScreenOpen(name, nullptr, 640, 480, 16, BR_PMT_RGB_565, options);
        ASSERT_NE(front, nullptr) << name;
        EXPECT_EQ(front->width, 640);
        EXPECT_EQ(front->height, 480);
        EXPECT_EQ(front->type, BR_PMT_RGB_565);
        br_device* dev = BrDevFind(name);
        ASSERT_NE(dev, nullptr);
        EXPECT_EQ(front->device, dev);
        EXPECT_STREQ(dev->identifier, name);
        // A matching back screen and depth buffer come from the pixelmap calls.
        br_pixelmap* back = BrPixelmapMatch(front, BR_PMMATCH_OFFSCREEN);
        br_pixelmap* depth = BrPixelmapMatch(back, BR_PMMATCH_DEPTH_16);
        ASSERT_NE(back, nullptr);
        ASSERT_NE(depth, nullptr);
        EXPECT_EQ(back->type, BR_PMT_RGB_565);
        EXPECT_EQ(depth->type, BR_PMT_DEPTH_16);
        // These two are not in the device's screen slots, so removing the device would not free
        // them and the block count would differ.
        BrPixelmapFree(depth);
        BrPixelmapFree(back);
        // Removing the device closes its screens.
        EXPECT_EQ(BrDevRemove(dev), (br_error)BRE_OK);
        EXPECT_EQ(BrDevFind(name), nullptr);
        EXPECT_EQ(BrMemBlockCount(), blocks);
    }
}

TEST_F(ScreenDevice, StaticRegistrationAndDefaults) {
    br_device* dev = nullptr;
    // Null arguments select the first device, so the identifier comes from the device table and
    // not from the caller.
    ASSERT_EQ(BrDevAddStatic(&dev, BrScreenDeviceBegin, nullptr), (br_error)BRE_OK);
    EXPECT_STREQ(dev->identifier, "3DFX_WIN");
    EXPECT_EQ(BrDevCount("3DFX_WIN"), 1u);
    // The lower-case name must find the device already registered. Zero width and height together
    // give 640 x 480, and type 0 gives RGB 565.
    br_pixelmap* front = BrScreenOpen("3dfx_win", nullptr, 0, 0, 16, 0, nullptr);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->device, dev);
    EXPECT_EQ(front->width, 640);
    EXPECT_EQ(BrDevCount("3DFX_WIN"), 1u);  // not registered twice
    BrScreenClose(front);
}

TEST_F(ScreenDevice, RefusesUnknownNamesAndFormats) {
    EXPECT_EQ(BrScreenOpen("VESA", nullptr, 640, 480, 16, BR_PMT_RGB_565, nullptr), nullptr);
    EXPECT_EQ(BrScreenOpen(nullptr, nullptr, 640, 480, 16, BR_PMT_RGB_565, nullptr), nullptr);
    EXPECT_EQ(BrScreenOpen("D3D", nullptr, 640, 480, 8, BR_PMT_INDEX_8, nullptr), nullptr);
    EXPECT_EQ(BrScreenOpen("D3D", nullptr, -1, 480, 16, BR_PMT_RGB_565, nullptr), nullptr);
    // 100000 is above the limit of 4096 a side.
    EXPECT_EQ(BrScreenOpen("D3D", nullptr, 100000, 480, 16, BR_PMT_RGB_565, nullptr), nullptr);
    // Has the format of a screen but was never opened as one, so the refusals below come from the
    // screen lookup and not from the pixel type.
    br_pixelmap* plain = BrPixelmapAllocate(BR_PMT_RGB_565, 8, 8, nullptr, 0);
    EXPECT_EQ(BrScreenDoubleBuffer(plain, plain), (br_error)BRE_BAD_ARGUMENT);
    EXPECT_EQ(BrScreenDoubleBuffer(nullptr, plain), (br_error)BRE_BAD_ARGUMENT);
    // 8 x 8 is a valid screen, since any side from 1 to 4096 is taken. Only the pixel type differs
    // from the other map.
    br_pixelmap* front = BrScreenOpen("D3D", nullptr, 8, 8, 16, BR_PMT_RGB_565, nullptr);
    br_pixelmap* other = BrPixelmapAllocate(BR_PMT_RGB_555, 8, 8, nullptr, 0);
    EXPECT_EQ(BrScreenDoubleBuffer(front, other), (br_error)BRE_BAD_ARGUMENT);
    // The first call has a usable palette but no screen, the second a screen but no palette.
    EXPECT_EQ(BrScreenPaletteSet(plain, other), (br_error)BRE_BAD_ARGUMENT);
    EXPECT_EQ(BrScreenPaletteSet(front, nullptr), (br_error)BRE_BAD_ARGUMENT);
    BrPixelmapFree(other);
    BrPixelmapFree(plain);
}

TEST_F(ScreenDevice, RenderedFrameReachesTheHost) {
    br_pixelmap* front = BrScreenOpen("3DFX_WIN", nullptr, 640, 480, 16, BR_PMT_RGB_565, nullptr);
    ASSERT_NE(front, nullptr);
    br_pixelmap* back = BrPixelmapMatch(front, BR_PMMATCH_OFFSCREEN);
    br_pixelmap* depth = BrPixelmapMatch(back, BR_PMMATCH_DEPTH_16);
    BrPixelmapFill(back, 0);
    // 0xFFFF is the farthest 16-bit depth, so the quad passes the depth test wherever it is drawn.
    BrPixelmapFill(depth, 0xFFFF);
    // A HUD-like quad through a parallel camera with the origin at the top left.
    br_actor* root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    br_actor* cam = BrActorAdd(root, BrActorAllocate(BR_ACTOR_CAMERA, nullptr));
    br_camera* c = static_cast<br_camera*>(cam->type_data);
    // A 640 x 480 view on a 640 x 480 target makes one unit one pixel. The camera looks down
    // negative z, so the quad at z -2 lies midway between the near plane at 1 and the far plane at
    // 3.
    c->type = BR_CAMERA_PARALLEL;
    c->width = 640;
    c->height = 480;
    c->hither_z = 1;
    c->yon_z = 3;
    br_model* quad = BrModelAllocate("hud", 4, 2);
    // Y points up, so rows below the top edge have negative y: -20 to -100 covers rows 20 to 99,
    // and x 150 to 200 covers columns 150 to 199.
    const float p[4][2] = {{150, -20}, {200, -20}, {200, -100}, {150, -100}};
    for (int i = 0; i < 4; ++i) BrVector3Set(&quad->vertices[i].p, p[i][0], p[i][1], -2.0f);
    const br_uint16 f[2][3] = {{0, 1, 2}, {2, 3, 0}};
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 3; ++k) quad->faces[i].vertices[k] = f[i][k];
    // Has to follow the vertex and face writes, because the renderer draws the prepared form made
    // from them here.
    BrModelUpdate(quad, BR_MODU_ALL);
    br_material* mat = BrMaterialAllocate("hud");
    // Both sides are drawn, so the winding of the two triangles does not matter.
    mat->flags = BR_MATF_ALWAYS_VISIBLE;
    mat->colour = BR_COLOUR_RGB(255, 0, 0);
    br_actor* a = BrActorAdd(root, BrActorAllocate(BR_ACTOR_MODEL, nullptr));
    a->model = quad;
    a->material = mat;
    ASSERT_EQ(BrRendererBegin(BR_PMT_RGB_565, BR_PMT_DEPTH_16, nullptr, 0), (br_error)BRE_OK);
    BrSceneRender(root, cam, back, depth);
    // The counter runs on across tests, so only the difference is checked.
    int before = HostFramesPresented();
    ASSERT_EQ(BrScreenDoubleBuffer(front, back), (br_error)BRE_OK);
    EXPECT_EQ(HostFramesPresented(), before + 1);
    const uint16_t* pixels = nullptr;
    int w = 0, h = 0;
    ASSERT_TRUE(HostLastFrame(&pixels, &w, &h));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    int red = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The right and bottom edges are left out, which gives 50 columns by 80 rows, or 4000
            // pixels. Full red in RGB 565 is 31 << 11, or 0xF800.
            bool in = x >= 150 && x < 200 && y >= 20 && y < 100;
            red += pixels[y * w + x] == 0xF800;
            if (in != (pixels[y * w + x] == 0xF800)) {
                ADD_FAILURE() << x << "," << y;
                // Ends the outer loop as well, so one wrong pixel is reported instead of
                // thousands; red then holds only a partial count.
                y = h;
                break;
            }
        }
    EXPECT_EQ(red, 50 * 80);
    // The front pixelmap must hold the copied picture too, not just the host's frame.
    EXPECT_EQ(BrPixelmapPixelGet(front, 160, 50), 0xF800u);
    BrRendererEnd();
    // Frees the camera and model actors with their root. The model and material are separate and
    // are freed after it.
    BrActorFree(root);
    BrModelFree(quad);
    BrMaterialFree(mat);
    BrPixelmapFree(depth);
    BrPixelmapFree(back);
}

TEST_F(ScreenDevice, PaletteIsRecordedForEightBitMaps) {
    br_pixelmap* front = BrScreenOpen("D3D", nullptr, 16, 16, 16, BR_PMT_RGB_565, nullptr);
    ASSERT_NE(front, nullptr);
    br_pixelmap* pal = BrPixelmapAllocate(BR_PMT_RGBX_888, 1, 256, nullptr, 0);
    // Red rises and blue falls with the index, so each entry is distinct: entry 7 is 7 << 16 |
    // 248.
    for (int i = 0; i < 256; ++i) BrPixelmapPixelSet(pal, 0, i, (br_uint32)(i << 16 | (255 - i)));
    ASSERT_EQ(BrScreenPaletteSet(front, pal), (br_error)BRE_OK);
    br_pixelmap* kept = BrScreenPalette(front);
    ASSERT_NE(kept, nullptr);
    // The device keeps its own copy, so later writes to pal show up only after another palette
    // call.
    EXPECT_NE(kept, pal);
    EXPECT_EQ(BrPixelmapPixelGet(kept, 0, 7), (br_uint32)(7 << 16 | 248));
    EXPECT_EQ(BrRenderPaletteGet(), kept);
    // A range changes only its entries.
    for (int i = 0; i < 256; ++i) BrPixelmapPixelSet(pal, 0, i, 0x00123456);
    // Takes entries 10 and 11 alone. Entry 12 still has its first value, 12 << 16 | 243, although
    // pal now differs there.
    ASSERT_EQ(BrScreenPaletteSetRange(front, pal, 10, 2), (br_error)BRE_OK);
    EXPECT_EQ(BrPixelmapPixelGet(kept, 0, 10), 0x00123456u);
    EXPECT_EQ(BrPixelmapPixelGet(kept, 0, 11), 0x00123456u);
    EXPECT_EQ(BrPixelmapPixelGet(kept, 0, 12), (br_uint32)(12 << 16 | 243));
    // Out-of-range requests are cut to the palette.
    EXPECT_EQ(BrScreenPaletteSetRange(front, pal, -5, 1000), (br_error)BRE_OK);
    EXPECT_EQ(BrPixelmapPixelGet(kept, 0, 255), 0x00123456u);
    BrPixelmapFree(pal);
    // Ending the device must also take its palette away from the renderer, which would otherwise
    // point at freed memory.
    BrDevRemove(BrDevFind("D3D"));
    EXPECT_EQ(BrRenderPaletteGet(), nullptr);
}

}  // namespace
