// Pixel tests of the race view's passes on a small scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "cars/car_dynamics.h"
#include "cars/cars.h"
#include "game/headup_models.h"
#include "game/headup_view.h"
#include "game/race_view_test_support.h"
#include "kit/diag.h"
#include "platform/memory.h"
#include "platform/mouse_pointer.h"
#include "platform/screen_modes.h"
#include "platform/shared_records.h"
#include "race/race_options.h"
#include "world/track.h"
#include "world/track_columns.h"
#include "world/world.h"

namespace {

// The colours are packed 0xRRGGBB and the second set holds the same three at 16 bits, 5-6-5.
// Full-strength primaries convert without rounding (0xFF0000 gives 0xF800), so the tests can
// compare pixels for equality.
constexpr br_colour kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;
constexpr uint32_t kRed565 = 0xF800, kGreen565 = 0x07E0, kBlue565 = 0x001F;

// Goes straight to the world pass with shadows and effects on, leaving out the screen cameras that
// RenderCameraView would draw first.
void RenderMainPass() { RenderWorldPass(&gCamera_to_world, gCamera, gRender_screen, gDepth_buffer, 1, 1); }

TEST_F(RaceViewTest, CoplanarDecalsWinAtTheirBiasLevelOverTheRoadAndLowerLevels) {
    // The road at level 0, an oil spill over all of it (level 3) and a skid
    // mark over its left half (level 4), all in the road's plane.
    Road(gNon_track_actor, -6, 6, Material("road", kRed));
    // All three quads share one plane, so plain depth can't order them; the bias level of the root
    // each hangs under has to.
    Road(gDepth_bias_roots[kBias_root_oil], -6, 6, Material("oil", kGreen));
    Road(gDepth_bias_roots[kBias_root_skids], -6, 0, Material("skid", kBlue));
    RenderMainPass();
    int road = 0, skid = 0, oil = 0;
    for (int y = 0; y < kHeight; y++) {
        for (int x = 0; x < kWidth; x++) {
            uint32_t p = Pixel(x, y);
            road += p == kRed565;
            skid += p == kBlue565;
            oil += p == kGreen565;
        }
    }
    // The oil covers the whole road, so a single red pixel means a bias level failed. The other
    // two counts are loose lower bounds, since part of the picture may show no road at all.
    EXPECT_EQ(road, 0);
    EXPECT_GT(skid, 20);
    EXPECT_GT(oil, 20);
    // Left of the centre line the skid mark, right of it the oil.
    EXPECT_EQ(Pixel(kWidth / 2 - 3, kHeight - 2), kBlue565);
    // The samples sit a few pixels either side of the centre line, where the skid mark ends at x =
    // 0, to keep clear of its edge.
    EXPECT_EQ(Pixel(kWidth / 2 + 2, kHeight - 2), kGreen565);
    // The pass has to leave the bias at zero, or whatever is drawn next would inherit the last
    // level's shift.
    EXPECT_EQ(gDepth_bias, 0.0f);
}

TEST_F(RaceViewTest, TheMirrorPassDrawsIntoItsOwnRectangleOnly) {
    Road(gNon_track_actor, -20, 20, Material("road", kRed));
    // A marker value that differs from the road's 0xF800, so that any write outside the mirror
    // shows up as a changed pixel.
    BrPixelmapFill(gBack_screen, 0x1234);
    // A sub-map shares its parent's pixels: 10 x 8 at (20, 2) is columns 20 to 29 and rows 2 to 9
    // of the back screen, the range tested as inside below. The origin is then set to its centre,
    // (5, 4).
    gMirror_pixelmap = BrPixelmapAllocateSub(gBack_screen, 20, 2, 10, 8);
    gMirror_pixelmap->origin_x = 5;
    gMirror_pixelmap->origin_y = 4;
    // The mirror looks back (along +z) over the same road.
    BrMatrix34RotateY(&gRearview_camera->t.t.mat, BR_ANGLE_DEG(180));
    gRearview_camera->t.t.mat.m[3][1] = 2.0f;
    gRearview_camera->t.t.mat.m[3][2] = -20.0f;
    // Has to follow the changes to the camera's transform, because the matrix is a snapshot of it.
    BrActorToActorMatrix34(&gMirror_camera_to_world, gRearview_camera, gRoot_actor);
    RenderCameraView(1, &gMirror_camera_to_world, gRearview_camera, gMirror_pixelmap, gDepth_buffer);
    int outside_changed = 0, inside_road = 0;
    for (int y = 0; y < kHeight; y++) {
        for (int x = 0; x < kWidth; x++) {
            bool inside = x >= 20 && x < 30 && y >= 2 && y < 10;
            if (!inside) {
                outside_changed += Pixel(x, y) != 0x1234;
            } else {
                inside_road += Pixel(x, y) == kRed565;
            }
        }
    }
    EXPECT_EQ(outside_changed, 0);
    EXPECT_GT(inside_road, 0);
    // The mirror flag is raised for the pass at most; left set, it would make later views count as
    // mirror views.
    EXPECT_EQ(gRendering_mirror, 0);
}

TEST_F(RaceViewTest, ScreenCamerasBeyondSixOrWithMapsOver64AreRefused) {
    // 64 x 64 is the largest map accepted. The second is one column too wide; the third is too
    // tall although 32 x 128 has the same area as 64 x 64, so each side has to be checked by
    // itself.
    br_pixelmap* small = BrPixelmapAllocate(BR_PMT_RGB_565, 64, 64, nullptr, 0);
    br_pixelmap* wide = BrPixelmapAllocate(BR_PMT_RGB_565, 65, 64, nullptr, 0);
    br_pixelmap* tall = BrPixelmapAllocate(BR_PMT_RGB_565, 32, 128, nullptr, 0);
    br_material* screen = Material("screen", 0xFFFFFF);
    screen->colour_map = small;
    br_material* too_wide = Material("wide", 0xFFFFFF);
    too_wide->colour_map = wide;
    br_material* too_tall = Material("tall", 0xFFFFFF);
    too_tall->colour_map = tall;
    ClearScreenCameraList();
    EXPECT_EQ(AddScreenCamera(gCamera, too_wide), 0);
    EXPECT_EQ(AddScreenCamera(gCamera, too_tall), 0);
    EXPECT_EQ(gScreen_camera_count, 0);
    for (int i = 0; i < kScreen_camera_capacity; i++) {
        // The same camera and material are listed six times: duplicates are not merged, and each
        // takes an entry.
        EXPECT_EQ(AddScreenCamera(gCamera, screen), 1) << i;
    }
    tScreen_camera guard = {nullptr, nullptr};
    // The seventh call passes a different camera, so the loop below would notice if it had
    // overwritten an entry.
    EXPECT_EQ(AddScreenCamera(gRearview_camera, screen), 0);
    EXPECT_EQ(gScreen_camera_count, kScreen_camera_capacity);
    for (const tScreen_camera& entry : gScreen_cameras) {
        EXPECT_EQ(entry.camera, gCamera);
    }
    EXPECT_EQ(guard.camera, nullptr);
    ClearScreenCameraList();
    EXPECT_EQ(gScreen_camera_count, 0);
    // The materials still exist at this point, so their map pointers are cleared before the maps
    // are freed.
    screen->colour_map = too_wide->colour_map = too_tall->colour_map = nullptr;
    BrPixelmapFree(small);
    BrPixelmapFree(wide);
    BrPixelmapFree(tall);
}

TEST_F(RaceViewTest, AScreenCameraViewIsRenderedIntoItsMaterialsMap) {
    Road(gNon_track_actor, -20, 20, Material("road", kRed));
    br_pixelmap* map = BrPixelmapAllocate(BR_PMT_RGB_565, 16, 16, nullptr, 0);
    // A marker that must be gone from all 256 pixels afterwards: the view has to fill the whole
    // map, background included, not just the part showing road.
    BrPixelmapFill(map, 0x1111);
    br_material* screen = Material("screen", 0xFFFFFF);
    screen->colour_map = map;
    gScreen_camera_pixelmap = BrPixelmapAllocate(BR_PMT_RGB_565, 64, 64, nullptr, 0);
    ClearScreenCameraList();
    ASSERT_EQ(AddScreenCamera(gRearview_camera, screen), 1);
    RenderCameraView(0, &gCamera_to_world, gCamera, gRender_screen, gDepth_buffer);
    int road = 0;
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 16; x++) {
            // Pixel coordinates count from the map's origin, so it is subtracted to walk the map
            // from its top left corner; with an origin of 8, column 0 is read as -8.
            uint32_t p = BrPixelmapPixelGet(map, x - map->origin_x, y - map->origin_y);
            EXPECT_NE(p, 0x1111u);
            road += p == kRed565;
        }
    }
    EXPECT_GT(road, 0);
    ClearScreenCameraList();
    screen->colour_map = nullptr;
    BrPixelmapFree(map);
    BrPixelmapFree(gScreen_camera_pixelmap);
    gScreen_camera_pixelmap = nullptr;
}

TEST_F(RaceViewTest, TheShakeSumsItsImpulsesAndFreesThemAfterASecond) {
    InitGraphicsFrameTables();
    gScreen_layout_index = 0;  // the 320 x 200 layout: limits 15 and 10
    gScreen_shakes[0] = tScreen_shake{40.0f, 4.0f, 100.0f, 1000};
    ComputeScreenShake(1000);
    // At the start time no time has passed, so the impulse counts in full: 40 is cut to the limit
    // of 15, while 4 is under 10 and stays.
    EXPECT_EQ(gView_offset_x, 15);  // 40 clamped
    EXPECT_EQ(gView_offset_y, 4);
    // 2001 - 1000 = 1001 ms, just past the second an impulse lives. Its start time goes to 0,
    // which marks the entry as free.
    ComputeScreenShake(2001);
    EXPECT_EQ(gScreen_shakes[0].start_time, 0u);
    EXPECT_EQ(gView_offset_x, 0);
    gScreen_layout_index = 1;  // 640 x 480: no shake at all
    // The entry was freed by the call before, so it is filled again; otherwise a zero offset would
    // prove nothing about the layout.
    gScreen_shakes[0] = tScreen_shake{40.0f, 4.0f, 100.0f, 1000};
    ComputeScreenShake(1000);
    EXPECT_EQ(gView_offset_x, 0);
    EXPECT_EQ(gView_offset_y, 0);
    // A sixth impulse replaces the oldest.
    for (int i = 0; i < kScreen_shake_count; i++) {
        // The start times are 500, 501, 502, 400 and 504. No entry is free, and the oldest sits at
        // index 3 so that always replacing the first or last one would fail.
        gScreen_shakes[i] = tScreen_shake{1, 1, 1, static_cast<uint32_t>(500 + (i == 3 ? -100 : i))};
    }
    AddScreenShake(2, 2, 2);
    EXPECT_EQ(gScreen_shakes[3].x_amplitude, 2.0f);
    ResetScreenShake();
}

// The frame's view flags: the cockpit view needs its setting, a cockpit
// layout and no full-screen map; the mirror needs the cockpit view, its
// setting and head-up view mode 2.
TEST_F(RaceViewTest, TheCockpitAndMirrorFlagsOfAFrame) {
    gMirror_pixelmap = BrPixelmapAllocateSub(gBack_screen, 20, 2, 10, 8);
    // Five inputs, then the two flags expected. The first row turns both on, and each later row
    // changes one input of it: setting, layout, map, mirror setting, view mode. The first three
    // take the mirror down with the cockpit; the last two leave the cockpit on.
    struct {
        int setting, layout, map, mirror, view_mode;
        int cockpit_on, mirror_on;
    } cases[] = {
        {1, 0, 0, 1, 2, 1, 1}, {0, 0, 0, 1, 2, 0, 0}, {1, -1, 0, 1, 2, 0, 0},
        {1, 0, 2, 1, 2, 0, 0}, {1, 0, 0, 0, 2, 1, 0}, {1, 0, 0, 1, 1, 1, 0},
    };
    int kept_layout = gCockpit_layout_index, kept_map = gMap_mode;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.setting << c.layout << c.map << c.mirror << c.view_mode);
        gCockpit_setting = c.setting;
        gCockpit_layout_index = c.layout;
        gMap_mode = c.map;
        gMirror_setting = c.mirror;
        gHeadup_view_mode = c.view_mode;
        // The flags are worked out while the frame is drawn, so each row needs a whole frame
        // before they can be read.
        RenderFrame();
        EXPECT_EQ(gCockpit_on, c.cockpit_on);
        EXPECT_EQ(gMirror_on, c.mirror_on);
    }
    gCockpit_setting = 0;
    gMirror_setting = 1;
    gHeadup_view_mode = 0;
    gCockpit_layout_index = kept_layout;
    gMap_mode = kept_map;
}

// A head-up view change in progress comes to rest at the race loop's step:
// no view offset and no shake left, and the change over; with none in
// progress the step leaves the view alone.
TEST_F(RaceViewTest, AHeadupViewChangeEndsWithTheViewAtRest) {
    InitGraphicsFrameTables();
    for (int changing : {1, 0}) {
        SCOPED_TRACE(changing);
        gHeadup_view_changing = changing;
        // Set again on each round, because the first round brings the offsets and the shake to
        // rest and the second must find them non-zero.
        gView_offset_x = 7;
        gView_offset_y = -3;
        gScreen_shakes[0] = tScreen_shake{4.0f, 4.0f, 100.0f, 1000};
        DoHeadupViewChange();
        EXPECT_EQ(gHeadup_view_changing, 0);
        EXPECT_EQ(gView_offset_x, changing ? 0 : 7);
        EXPECT_EQ(gView_offset_y, changing ? 0 : -3);
        EXPECT_EQ(gScreen_shakes[0].start_time, changing ? 0u : 1000u);
    }
    ResetScreenShake();
    ClearViewOffset();
}

TEST_F(RaceViewTest, AHUDActorStoreBeyond128IsAKitFailure) {
    // The game's kit failure handler: the fatal exit.
    const br_diaghandler* previous = BrDiagHandlerSet(&gGame_diag_handler);
    br_actor* actor = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    for (int i = 0; i < kHUD_actor_capacity; i++) {
        // One actor can fill the list, since storing neither looks for duplicates nor needs
        // separate actors.
        StoreHUDActor(actor);
    }
    EXPECT_EQ(gHUD_actor_count, kHUD_actor_capacity);
    EXPECT_NE(ExitCodeOf([&] { StoreHUDActor(actor); }), 0);
    EXPECT_EQ(gHUD_actor_count, kHUD_actor_capacity);
    // No head-up pass runs here to empty the list, so it is emptied by hand before the actor its
    // entries point to is freed.
    gHUD_actor_count = 0;
    BrActorFree(actor);
    BrDiagHandlerSet(previous);
}

TEST_F(RaceViewTest, TheHeadupSceneLiesOverTheWorldHoweverNearTheWorldIs) {
    // The world drawn at the nearest depth everywhere.
    BrPixelmapFill(gDepth_buffer, 0);
    BrPixelmapFill(gBack_screen, 0);
    gHUD_root = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    gHUD_camera = BrActorAdd(gHUD_root, BrActorAllocate(BR_ACTOR_CAMERA, nullptr));
    br_camera* camera = static_cast<br_camera*>(gHUD_camera->type_data);
    // A parallel view of kWidth by kHeight units maps one unit to one pixel. Both quads, at depths
    // 1.5 and 2.5, lie between the near plane at 1 and the far plane at 3.
    camera->type = BR_CAMERA_PARALLEL;
    camera->hither_z = 1.0f;
    camera->yon_z = 3.0f;
    camera->width = kWidth;
    camera->height = kHeight;
    br_actor* holder = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    // Two quads of the head-up scene (screen pixels, y negated): the nearer
    // one wins between them.
    const float far[4][3] = {{0, -12, -2.5f}, {20, -12, -2.5f}, {20, 0, -2.5f}, {0, 0, -2.5f}};
    const float near[4][3] = {{4, -8, -1.5f}, {12, -8, -1.5f}, {12, -2, -1.5f}, {4, -2, -1.5f}};
    br_actor* back = Quad(holder, far, Material("back", 0x0000FF));
    br_actor* front = Quad(holder, near, Material("front", 0xFF0000));
    // The quads were built under the holder. They are detached first because an actor can have one
    // parent at a time.
    BrActorRemove(back);
    BrActorRemove(front);
    // The nearer quad is stored first, so painting in stored order would leave the far one on top;
    // depth has to decide between them.
    StoreHUDActor(front);
    StoreHUDActor(back);
    RenderHUDActors();
    EXPECT_EQ(Pixel(8, 5), 0xF800u);   // the near quad
    EXPECT_EQ(Pixel(16, 5), 0x001Fu);  // only the far one
    EXPECT_EQ(Pixel(28, 20), 0u);      // outside both
    EXPECT_EQ(gHUD_actor_count, 0);
    BrActorFree(front);
    BrActorFree(back);
    BrActorFree(holder);
    // Freeing an actor frees its children too, so the camera goes with the root and both pointers
    // are cleared together.
    BrActorFree(gHUD_root);
    gHUD_root = gHUD_camera = nullptr;
}

TEST_F(RaceViewTest, PointsOutOfSightOfEveryCamera) {
    br_vector3 ahead = {{0, 2, -10}};
    br_vector3 behind = {{0, 2, 10}};
    br_vector3 far_ahead = {{0, 2, -200}};
    // A limit of 0 means no distance limit. Other limits are squared distances: 36 below stands
    // for 6 units, less than the 10 to this point.
    EXPECT_EQ(PointIsOutOfSight(&ahead, 0.0f), 0);
    EXPECT_EQ(PointIsOutOfSight(&behind, 0.0f), 1);
    EXPECT_EQ(PointIsOutOfSight(&far_ahead, 0.0f), 1);  // beyond the yon
    EXPECT_EQ(PointIsOutOfSight(&ahead, 36.0f), 1);     // beyond the squared limit
    ClearScreenCameraList();
    br_material* screen = Material("screen", 0xFFFFFF);
    br_pixelmap* map = BrPixelmapAllocate(BR_PMT_RGB_565, 8, 8, nullptr, 0);
    screen->colour_map = map;
    AddScreenCamera(gRearview_camera, screen);  // at (0, 2, 0): behind is in its reach
    // A point is out of sight when no camera sees it, so one listed screen camera is enough to
    // bring this one back into view.
    EXPECT_EQ(PointIsOutOfSight(&behind, 0.0f), 0);
    ClearScreenCameraList();
    screen->colour_map = nullptr;
    BrPixelmapFree(map);
}

TEST(DepthBiasLevels, LevelsOutsideTheTableGiveNoBias) {
    for (br_uint32 level : {7u, 100u, 0xFFFFFFFFu}) {
        // A valid level is set first, so the call under test has to reset the bias and not merely
        // leave it untouched.
        SetDepthBiasLevel(4);
        SetDepthBiasLevel(level);
        EXPECT_EQ(gDepth_bias, 0.0f) << level;
    }
}

}  // namespace

namespace {

TEST(RaceViewSetUp, TheScreenSizeTakesStepsOffEachEdge) {
    int kept = gScreen_size;
    gGraphics_mode_index = 1;
    gHeadup_layout_set = 0;
    // Each step takes 32 pixels off the left and right and 26 off the top and bottom: size 2 gives
    // 64 and 52, then 640 - 64 = 576 and 480 - 52 = 428. Sizes are held to 0 to 8 before they are
    // used, which also keeps INT_MAX from overflowing the product.
    struct {
        int size;
        tView_rect want;
    } cases[] = {{0, {0, 0, 640, 480}},
                 {1, {32, 26, 608, 454}},
                 {2, {64, 52, 576, 428}},
                 {8, {256, 208, 384, 272}},
                 // An option file's size beyond the keys' steps.
                 {INT_MAX, {256, 208, 384, 272}},
                 {-3, {0, 0, 640, 480}}};
    for (const auto& c : cases) {
        gScreen_size = c.size;
        CalcRenderViewport();
        EXPECT_EQ(gView_rect.left, c.want.left) << c.size;
        EXPECT_EQ(gView_rect.top, c.want.top) << c.size;
        EXPECT_EQ(gView_rect.right, c.want.right) << c.size;
        EXPECT_EQ(gView_rect.bottom, c.want.bottom) << c.size;
    }
    gScreen_size = kept;
}

TEST_F(RaceViewTest, TheMirrorViewIsTheCarsRectangleOfTheBackScreen) {
    tCar_spec car = {};
    car.cockpit_camera.mirror[0] = 40.0f;
    car.cockpit_camera.mirror[3] = 1.5f;
    // Left, top, right and bottom, with the last two exclusive: 20 - 4 = 16 wide and 10 - 2 = 8
    // high. From these come the origin at half the width, 8, and the camera's aspect, 16 / 8 = 2.
    const int rect[4] = {4, 2, 20, 10};
    std::copy(rect, rect + 4, car.mirror_rect);
    gSelf_car_spec = &car;
    SetUpMirrorView();
    ASSERT_NE(gMirror_pixelmap, nullptr);
    EXPECT_EQ(gMirror_pixelmap->base_x, 4);
    EXPECT_EQ(gMirror_pixelmap->width, 16);
    EXPECT_EQ(gMirror_pixelmap->height, 8);
    EXPECT_EQ(gMirror_pixelmap->origin_x, 8);
    const br_camera* camera = static_cast<br_camera*>(gRearview_camera->type_data);
    EXPECT_EQ(camera->field_of_view, BR_ANGLE_DEG(40));
    EXPECT_FLOAT_EQ(camera->aspect, 2.0f);
    EXPECT_FLOAT_EQ(gRearview_camera->t.t.mat.m[3][2], 1.5f);
    // A car without a mirror (an empty rectangle), or one off the screen: none.
    std::fill(car.mirror_rect, car.mirror_rect + 4, 0);
    // Setting up again drops the earlier view, so a car without a mirror does not keep the
    // previous car's map.
    SetUpMirrorView();
    EXPECT_EQ(gMirror_pixelmap, nullptr);
    // This rectangle starts on the screen and runs past its right edge; it is refused as a whole,
    // not cut to fit.
    const int outside[4] = {20, 2, 40, 10};
    std::copy(outside, outside + 4, car.mirror_rect);
    SetUpMirrorView();
    EXPECT_EQ(gMirror_pixelmap, nullptr);
    // The car is local to this test, so the pointer has to move off it before the function
    // returns.
    gSelf_car_spec = &gSelf_car;
}

}  // namespace

namespace {

TEST(RaceViewSetUp, TheViewSizeKeysStayWithinTheirStepsAndIdleOverTheFullMap) {
    int kept_size = gScreen_size, kept_map = gMap_mode;
    gMap_mode = 1;
    gScreen_size = 8;
    // The size counts steps taken off the edges, so increasing it makes the view smaller, and 8 is
    // the smallest view.
    IncreaseScreenSize();
    EXPECT_EQ(gScreen_size, 8);
    DecreaseScreenSize();
    EXPECT_EQ(gScreen_size, 7);
    gScreen_size = 0;
    DecreaseScreenSize();
    EXPECT_EQ(gScreen_size, 0);
    gMap_mode = 2;
    // Size 0 has room to grow, so it can stay at 0 only because of map mode 2; in mode 1 above the
    // keys still worked.
    IncreaseScreenSize();
    EXPECT_EQ(gScreen_size, 0);
    gScreen_size = kept_size;
    gMap_mode = kept_map;
}

}  // namespace
