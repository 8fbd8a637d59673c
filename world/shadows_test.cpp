// Car shadows: the darkness rows, which cars cast one, and the pixels a
// shadow darkens on a small top-down view.
#include "world/shadows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cars/car.h"
#include "cars/test_car_test_support.h"
#include "game/options.h"
#include "game/race_view_test_support.h"
#include "platform/utility.h"
#include "race/race_events_test_support.h"
#include "race/race_options.h"
#include "world/car_appearance.h"
#include "world/oil_spills.h"
#include "world/track.h"
#include "world/world.h"

namespace {

// Renders one car's shadow on a flat road seen from straight above and compares pixels with the
// plain road colour. The fixture builds the camera, a ground quad, a box-shaped car and the shadow
// actors; a test places the car, calls Render and counts or inspects the pixels that differ.
// Render draws the shadows before the ground, the order the shadow code is made for. Two tests
// without the fixture cover the height rows and the level and translucency keys.
constexpr br_colour kRoad = 0xC08040;

TEST(ShadowRows, TheDarknessFollowsTheHeightAboveTheGround) {
    // The heights -1 and 9 lie outside the clamp. At 2.0 the sum is 2.5 + 0.2 * 5 / 2.2 = 2.95,
    // which is cut to row 2.
    struct {
        float height;
        int row;
    } cases[] = {{0.0f, 7}, {-1.0f, 7}, {0.4f, 6}, {1.1f, 5}, {2.0f, 2}, {2.2f, 2}, {9.0f, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(ShadowRowForHeight(c.height), c.row) << c.height;
    }
    for (int row = 1; row < kShadow_darkness_rows; row++) {
        EXPECT_LT(gShadow_darkness_keep[row], gShadow_darkness_keep[row - 1]);
    }
}

// The edit keys: the level steps 0..3 and round (a level out of range
// starts again at 0), the translucency flips; each is named.
TEST(ShadowKeys, TheLevelCyclesAndTheTranslucencyFlips) {
    RecordedRaceEvents events;
    std::string texts[4];
    for (int n = 0; n < 4; n++) {
        texts[n] = "shadow " + std::to_string(n);
        // The table borrows the strings' storage, so its entries are cleared before the strings go
        // out of scope.
        gGame_texts[104 + n] = texts[n].data();
    }
    int kept_level = gShadow_level;
    int kept_translucent = gTranslucent_shadows;
    std::vector<int> levels;
    // 3 wraps to 0; 7 and -4 step to 8 and -3, both out of range, and restart at 0.
    for (int start : {0, 1, 2, 3, 7, -4}) {
        gShadow_level = start;
        CycleShadowLevel();
        levels.push_back(gShadow_level);
    }
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 3, 0, 0, 0}));
    EXPECT_EQ(events.Headups(4).front(), "shadow 1");
    events.Clear();
    gTranslucent_shadows = 1;
    ToggleShadowTranslucency();
    ToggleShadowTranslucency();
    // The message names the state just entered, so the first flip from translucent announces the
    // solid one.
    EXPECT_EQ(events.Headups(4), (std::vector<std::string>{"Solid shadow", "Translucent shadow"}));
    EXPECT_EQ(gTranslucent_shadows, 1);
    for (int n = 0; n < 4; n++) {
        gGame_texts[104 + n] = nullptr;
    }
    gShadow_level = kept_level;
    gTranslucent_shadows = kept_translucent;
}

// Holds the scene for the pixel tests. It replaces the globals that the shadow code reads and puts
// the saved ones back afterwards, so tests can run in any order.
class ShadowTest : public RaceViewTest {
  protected:
    void SetUp() override {
        RaceViewTest::SetUp();
        kept_track_ = gTrack_spec;
        kept_accessories_ = gTrack_accessories_actor;
        kept_self_ = gSelf_car_spec;
        kept_level_ = gShadow_level;
        // With an empty track spec, the ground faces come from the accessories actor the tests
        // set.
        std::memset((void*)&gTrack_spec, 0, sizeof(gTrack_spec));
        // The camera 3 above the origin looking straight down, world -z up the screen.
        br_matrix34& c = gCamera->t.t.mat;
        BrMatrix34Identity(&c);
        // Row 1, the camera's up, becomes (0, 0, -1) and row 2, its backward axis, (0, 1, 0), so
        // its view along its own -z points down.
        c.m[1][1] = 0.0f;
        c.m[1][2] = -1.0f;
        c.m[2][1] = 1.0f;
        c.m[2][2] = 0.0f;
        c.m[3][1] = 3.0f;
        // RenderCarShadows takes the eye from this matrix, so it has to be renewed after the
        // camera is moved.
        BrActorToActorMatrix34(&gCamera_to_world, gCamera, gRoot_actor);
        road_material_ = Material("ROAD", kRoad);
        ground_holder_ = BrActorAllocate(BR_ACTOR_NONE, nullptr);
        const float ground[4][3] = {{-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {-5, 0, -5}};
        Quad(ground_holder_, ground, road_material_);
        gTrack_accessories_actor = ground_holder_;
        // Needs the root made by the base SetUp, because the shadow actors are attached to it when
        // they are made.
        InitShadows();
        car_model_ = BrModelAllocate("car", 1, 0);
        // The model has no faces to measure; the flag keeps the bounds set here from being
        // recomputed.
        car_model_->flags |= BR_MODF_CUSTOM_BOUNDS;
        car_model_->bounds.min = br_vector3{{-0.5f, 0.0f, -1.0f}};
        car_model_->bounds.max = br_vector3{{0.5f, 0.5f, 1.0f}};
        car_ = std::make_unique<TestCar>(eDriver_local_human);
        car_->Showing(car_model_);
        // With all wheels down, the wheel count alone does not force a fresh face search.
        car_->wheels_on_ground = 4;
        gSelf_car_spec = car_.get();
        gShadow_level = 1;
        gTranslucent_shadows = 1;
    }
    void TearDown() override {
        // The car shows car_model_, so it goes before the model does.
        car_.reset();
        BrModelFree(car_model_);
        BrActorFree(ground_holder_);
        for (br_actor*& plane : gShadow_clip_planes) {
            plane = nullptr;  // freed with the root
        }
        // Freeing an actor does not free its model, so the model is freed here and the actor goes
        // with the root.
        BrModelFree(gShadow_actor->model);
        gShadow_actor = nullptr;
        gTrack_spec = kept_track_;
        gTrack_accessories_actor = kept_accessories_;
        gSelf_car_spec = kept_self_;
        gShadow_level = kept_level_;
        RaceViewTest::TearDown();
    }
    void PlaceCar(float x, float y, float z) {
        br_matrix34& m = car_->car_master_actor->t.t.mat;
        // Also clears any rotation, so the car stands upright and its prism has four planes.
        BrMatrix34Identity(&m);
        m.m[3][0] = x;
        m.m[3][1] = y;
        m.m[3][2] = z;
    }
    // The shadows, then the ground itself over a cleared view.
    void Render() {
        BrPixelmapFill(gBack_screen, 0);
        // The farthest depth, so that whatever is drawn first passes the depth test.
        BrPixelmapFill(gDepth_buffer, 0xFFFFFFFFu);
        RenderCarShadows(gRender_screen, gDepth_buffer, gCamera, &gCamera_to_world);
        BrSceneBegin(gRoot_actor, gCamera, gRender_screen, gDepth_buffer);
        // Where a shadow was drawn, its biased depth holds this ground back; elsewhere the plain
        // road appears.
        BrSceneRenderTree(ground_holder_);
        BrSceneEnd();
    }
    static bool Plain(uint32_t p) { return p == PlainRoad(); }
    // Packs the road colour as 5-6-5 bits: 24, 32 and 8 give 0xC408.
    static uint32_t PlainRoad() { return ((0xC0 >> 3) << 11) | ((0x80 >> 2) << 5) | (0x40 >> 3); }
    // The pixel rectangle of a world rectangle on the ground.
    void Project(float x0, float z0, float x1, float z1, float* px0, float* py0, float* px1, float* py1) {
        br_vector3 corners[2] = {{{x0, 0, z0}}, {{x1, 0, z1}}};
        br_vector2 out[2];
        // The projection needs an open scene, which supplies the camera and the view size.
        BrSceneBegin(gRoot_actor, gCamera, gRender_screen, gDepth_buffer);
        BrProjectPointsXY(corners, out, 2);
        BrSceneEnd();
        *px0 = std::min(out[0].v[0], out[1].v[0]) + gRender_screen->origin_x;
        *px1 = std::max(out[0].v[0], out[1].v[0]) + gRender_screen->origin_x;
        *py0 = std::min(out[0].v[1], out[1].v[1]) + gRender_screen->origin_y;
        *py1 = std::max(out[0].v[1], out[1].v[1]) + gRender_screen->origin_y;
    }
    int DarkPixels() {
        int n = 0;
        for (int y = 0; y < kHeight; y++) {
            for (int x = 0; x < kWidth; x++) {
                // Background pixels would count as dark too, so a result of 0 also shows that the
                // ground fills the view.
                n += !Plain(Pixel(x, y));
            }
        }
        return n;
    }

    tTrack_spec kept_track_;
    br_actor* kept_accessories_ = nullptr;
    tCar_spec* kept_self_ = nullptr;
    int kept_level_ = 0;
    br_material* road_material_ = nullptr;
    br_actor* ground_holder_ = nullptr;
    br_model* car_model_ = nullptr;
    std::unique_ptr<TestCar> car_;
};

TEST_F(ShadowTest, OnlyThePixelsInsideTheClippedPrismAreDarkened) {
    PlaceCar(0.0f, 0.0f, 0.0f);  // touching the ground: the prism shrinks by 0.08
    Render();
    float x0, y0, x1, y1;
    // The box is 0.5 by 1.0 from its centre; less 8 percent, that is 0.46 by 0.92.
    Project(-0.46f, -0.92f, 0.46f, 0.92f, &x0, &y0, &x1, &y1);
    int inside = 0;
    for (int y = 0; y < kHeight; y++) {
        for (int x = 0; x < kWidth; x++) {
            float cx = (float)x + 0.5f, cy = (float)y + 0.5f;
            uint32_t p = Pixel(x, y);
            // A border one pixel wide on each side of the outline is left unchecked, since
            // rounding decides those pixels. Inside it, red 0xC0 * 3 / 10 = 57 becomes 7 in five
            // bits.
            if (cx > x0 + 1 && cx < x1 - 1 && cy > y0 + 1 && cy < y1 - 1) {
                inside++;
                // Row 7 keeps 0.3 of the colour.
                EXPECT_EQ(p >> 11, (uint32_t)((0xC0 * 3 / 10) >> 3)) << x << "," << y;
            } else if (cx < x0 - 1 || cx > x1 + 1 || cy < y0 - 1 || cy > y1 + 1) {
                EXPECT_TRUE(Plain(p)) << x << "," << y;
            }
        }
    }
    // Keeps the test from passing with no pixel inside the outline.
    EXPECT_GT(inside, 30);
}

TEST_F(ShadowTest, AHighCarCastsThePalestSmallerShadow) {
    // The probe starts at 3.0 and meets the ground 3.0 below; less the box height of 0.5 that is
    // 2.5, clamped to 2.2. That gives row 2, which keeps 0.8, and a prism of 0.2 by 0.4 from the
    // centre.
    PlaceCar(0.0f, 2.5f, 0.0f);
    Render();
    uint32_t centre = Pixel(kWidth / 2, kHeight / 2);
    EXPECT_EQ(centre >> 11, (uint32_t)((0xC0 * 8 / 10) >> 3));
    int high = DarkPixels();
    PlaceCar(0.0f, 0.0f, 0.0f);
    Render();
    EXPECT_LT(high, DarkPixels());
}

TEST_F(ShadowTest, TheLevelAndTheCameraDecideWhichCarsCastOne) {
    // Level 0 ends before any car is looked at, and levels 1 and 3 both include the player's own
    // car. At z 5.5 the squared distance is 9 + 30.25 = 39.25, beyond the limit of 36.
    struct {
        int level;
        float z;  // the car's distance from below the camera
        bool shadow;
    } cases[] = {{0, 0.0f, false}, {1, 0.0f, true}, {1, 5.5f, false}, {3, 0.0f, true}};
    for (const auto& c : cases) {
        gShadow_level = c.level;
        PlaceCar(0.0f, 0.0f, c.z);  // 5.5 along z: 6.3 from the camera
        Render();
        EXPECT_EQ(DarkPixels() > 0, c.shadow) << c.level << " " << c.z;
    }
}

TEST_F(ShadowTest, ACloakedCarCastsNone) {
    PlaceCar(0.0f, 0.0f, 0.0f);
    ASSERT_EQ(CloakCar(car_.get()), 1);
    Render();
    EXPECT_EQ(DarkPixels(), 0);
    UncloakCar(car_.get());
    Render();
    EXPECT_GT(DarkPixels(), 0);
    // Empties the list of cloaked cars so that nothing carries over to the next test.
    ClearCloakedCars();
}

TEST_F(ShadowTest, ACeilingStopsTheShadowAndAtMostSixteenFacesAreCopied) {
    // A low roof within the car's box: nothing on the ground below it is shadowed.
    // The roof is among the faces found, not among those drawn after.
    const float roof[4][3] = {{-3, 0.4f, -3}, {3, 0.4f, -3}, {3, 0.4f, 3}, {-3, 0.4f, 3}};
    const float ground[4][3] = {{-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {-5, 0, -5}};
    br_actor* found = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    Quad(found, ground, road_material_);
    br_actor* ceiling = Quad(found, roof, road_material_);
    gTrack_accessories_actor = found;
    PlaceCar(0.0f, 0.0f, 0.0f);
    Render();
    EXPECT_EQ(DarkPixels(), 0);
    // With the ceiling out of the searched tree, the same car casts a shadow again.
    BrActorRemove(ceiling);
    Render();
    EXPECT_GT(DarkPixels(), 0);
    BrActorFree(ceiling);
    BrActorFree(found);
    // Forty small ground faces under the car: sixteen are drawn.
    br_actor* tiles = BrActorAllocate(BR_ACTOR_NONE, nullptr);
    // Twenty strips, each 0.05 wide and two triangles, fill the width of the box with 40 faces.
    for (int i = 0; i < 20; i++) {
        float x = -0.5f + 0.05f * (float)i;
        const float tile[4][3] = {{x, 0, 1}, {x + 0.05f, 0, 1}, {x + 0.05f, 0, -1}, {x, 0, -1}};
        Quad(tiles, tile, road_material_);
    }
    gTrack_accessories_actor = tiles;
    Render();
    EXPECT_EQ(gShadow_actor->model->nfaces, kShadow_max_faces);
    // Put back before the strips are freed, so the global never points at freed actors.
    gTrack_accessories_actor = ground_holder_;
    BrActorFree(tiles);
}

// The shadow model's faces are copies of the track's, with their
// materials: the race's end lets them go, and the next race's shadows are
// made afresh.
TEST_F(ShadowTest, TheRacesEndLetsGoOfTheTrackFacesCopiedIntoTheShadow) {
    PlaceCar(0.0f, 0.0f, 0.0f);
    Render();
    br_model* model = gShadow_actor->model;
    const int copied = model->nfaces;
    ASSERT_GT(copied, 0);
    // The copy holds the road's own material pointer, which is why it must be dropped before the
    // track goes.
    ASSERT_EQ(model->faces[0].material, road_material_);
    FreeShadowMaterials();
    EXPECT_EQ(model->nfaces, 0);
    EXPECT_EQ(model->nvertices, 0);
    // The face array outlives the reset counts, so the old entries can still be read.
    for (int i = 0; i < copied; i++) {
        EXPECT_EQ(model->faces[i].material, nullptr) << i;
    }
    Render();
    EXPECT_GT(DarkPixels(), 0);
    // The same car on the same ground fills the same number of slots again.
    EXPECT_EQ(model->nfaces, copied);
    // Without a shadow model there is nothing to let go.
    br_actor* shadow = gShadow_actor;
    gShadow_actor = nullptr;
    FreeShadowMaterials();
    // TearDown reads the model through this pointer, so it has to be back by then.
    gShadow_actor = shadow;
}

TEST_F(ShadowTest, SolidShadowsWithoutTheirMaterialUseTheDefault) {
    // The fixture registers no material of that name, so the copied faces carry a null material in
    // solid mode.
    EXPECT_EQ(gShadow_material, nullptr);
    gTranslucent_shadows = 0;
    PlaceCar(0.0f, 0.0f, 0.0f);
    Render();
    EXPECT_GT(DarkPixels(), 0);
    gTranslucent_shadows = 1;
}

}  // namespace
