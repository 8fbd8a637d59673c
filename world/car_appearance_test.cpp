// A car's look changed over its materials: the paint, the "-AFE" flash,
// the cloak's camouflage and the repair's cleared tints.
#include "world/car_appearance.h"

#include <gtest/gtest.h>

#include <cstring>

#include "cars/test_car_test_support.h"
#include "kit/actor.h"
#include "kit/material.h"
#include "kit/model.h"
#include "kit/pixelmap.h"
#include "kit/registry.h"
#include "physics/collision.h"
#include "platform/actor_utilities.h"
#include "platform/shared_records.h"
#include "platform/win32_main.h"
#include "world/funks.h"
#include "world/powerups/powerup_test_support.h"

namespace {

// A car with one triangle and one material, which the single funk also uses. Every change of look
// can therefore be read from body_material_, model_ and funk_.
class CarAppearanceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        paint_ = BrPixelmapAllocate(BR_PMT_RGB_565, 4, 4, nullptr, 0);
        own_ = BrPixelmapAllocate(BR_PMT_RGB_565, 4, 4, nullptr, 0);
        ground_map_ = BrPixelmapAllocate(BR_PMT_RGB_565, 4, 4, nullptr, 0);
        body_material_ = BrMaterialAllocate("BODY");
        body_material_->colour_map = own_;
        model_ = BrModelAllocate("CARBODY", 3, 1);
        model_->faces[0].vertices[1] = 1;
        model_->faces[0].vertices[2] = 2;
        model_->vertices[1].p = br_vector3{{1.0f, 0.0f, 0.0f}};
        model_->vertices[2].p = br_vector3{{0.0f, 0.0f, 1.0f}};
        model_->faces[0].material = body_material_;
        model_->flags |= BR_MODF_UPDATEABLE;
        // Builds model_->prepared, whose vertices the tint test writes to directly.
        BrModelUpdate(model_, BR_MODU_ALL);
        car_.Showing(model_).WithBody(1.0f);
        // Both actor fields name the same actor, so ClearCarBodyTints and the walk from the master
        // actor reach the same model.
        car_.car_main_model_actor = car_.car_master_actor;
        funk_ = tFunk_spec{};
        funk_.owner = 0;
        // The shared material is the only link by which freezing the car finds this funk.
        funk_.material = body_material_;
        // The global funk table is swapped for a table of one and put back in TearDown, so other
        // tests see their own funks.
        kept_funks_ = gFunks;
        kept_funk_count_ = gFunk_count;
        gFunks = &funk_;
        gFunk_count = 1;
        gAfe_mode = 0;
        gNet_mode = 0;
        gAction_replay_playing = 0;
    }
    void TearDown() override {
        Unpaint();
        // The list holds a bare pointer to car_, which ends with the fixture.
        ClearCloakedCars();
        gFunks = kept_funks_;
        gFunk_count = kept_funk_count_;
        gAfe_mode = 0;
        gNet_mode = 0;
        gAction_replay_playing = 0;
        // Must run before the frees. It takes body_material_ out of the saved maps, which outlive
        // the test; a leftover entry would point to freed memory and could match a later material
        // at the same address.
        RestoreCarTextures(&car_);
        BrModelFree(model_);
        BrMaterialFree(body_material_);
        BrPixelmapFree(paint_);
        BrPixelmapFree(own_);
        BrPixelmapFree(ground_map_);
    }
    // "solidgrn" registered, with or without its picture.
    void Paint(bool with_picture) {
        // The name is the key by which the code under test looks up the paint, so it must match
        // exactly.
        green_ = BrMaterialAllocate("solidgrn");
        green_->colour_map = with_picture ? paint_ : nullptr;
        BrMaterialAdd(green_);
    }
    void Unpaint() {
        // The null check lets a test call this itself and TearDown call it again. The material
        // leaves the registry before it is freed, so no lookup can return a dead pointer.
        if (green_ != nullptr) {
            BrMaterialRemove(green_);
            BrMaterialFree(green_);
            green_ = nullptr;
        }
    }
    bool Frozen() const { return (funk_.flags & kFunk_frozen) != 0; }

    TestCar car_{eDriver_local_human};
    br_pixelmap* paint_ = nullptr;
    br_pixelmap* own_ = nullptr;
    br_pixelmap* ground_map_ = nullptr;
    br_material* body_material_ = nullptr;
    br_material* green_ = nullptr;
    br_model* model_ = nullptr;
    tFunk_spec funk_{};
    tFunk_spec* kept_funks_ = nullptr;
    int kept_funk_count_ = 0;
};

// The paint is registered from the start, so in the first half only gAfe_mode can be what stops
// the change. The second half repeats the calls with the option on.
TEST_F(CarAppearanceTest, WithoutTheAfeOptionTheFlashingLookChangesNothing) {
    Paint(true);
    br_uint32 flags = body_material_->flags;
    SetCarSolidGreen(&car_);
    EXPECT_EQ(body_material_->flags, flags);
    EXPECT_EQ(model_->custom, nullptr);
    EXPECT_EQ(car_.camouflage_texture, nullptr);
    EXPECT_FALSE(Frozen());
    RestoreCarBodyMaterials(&car_);
    EXPECT_EQ(body_material_->flags, flags);
    // with it, the materials take vertex colours and the models the flash
    gAfe_mode = 1;
    SetCarSolidGreen(&car_);
    // Bit 2 is the material's vertex colour flag.
    EXPECT_NE(body_material_->flags & 2u, 0u);
    EXPECT_NE(model_->custom, nullptr);
    RestoreCarBodyMaterials(&car_);
    EXPECT_EQ(body_material_->flags & 2u, 0u);
    EXPECT_EQ(model_->custom, nullptr);
}

// Freezing comes before the texture lookup in PaintCarSolidGreen, so the funk must stop in all
// three cases while the map changes only in the last.
TEST_F(CarAppearanceTest, PaintingWithoutAPicturedSolidgrnKeepsTheMapsButFreezesTheFunks) {
    struct tCase {
        const char* what;
        bool registered, picture;
    };
    for (const tCase& c : {tCase{"none", false, false}, tCase{"no picture", true, false}, tCase{"paint", true, true}}) {
        SCOPED_TRACE(c.what);
        // Cleared per case, so a freeze left from the previous one cannot satisfy the check.
        funk_.flags = 0;
        if (c.registered) Paint(c.picture);
        PaintCarSolidGreen(&car_);
        EXPECT_TRUE(Frozen());
        EXPECT_EQ(body_material_->colour_map, c.picture ? paint_ : own_);
        RestoreCarTextures(&car_);
        EXPECT_EQ(body_material_->colour_map, own_);
        EXPECT_FALSE(Frozen());
        // Each case registers its own material, so two of the same name never stand in the
        // registry together.
        Unpaint();
    }
}

// Compares update stamps around repeated camouflage calls: they must stay equal while the ground
// texture is the same.
TEST_F(CarAppearanceTest, ACloakedCarOnTheSameGroundDoesNotRebuildItsMaterials) {
    // CamouflageCar returns at once when the mode is 0.
    gNet_mode = 2;
    br_material ground{};
    ground.colour_map = ground_map_;
    gCached_faces[0] = tCollision_face{};
    gCached_faces[0].material = &ground;
    // A level triangle at y = -0.5 that encloses x = 0, z = 0, with its normal pointing up: the
    // ground half a unit below the origin.
    gCached_faces[0].vertices[0] = br_vector3{{-5.0f, -0.5f, -5.0f}};
    gCached_faces[0].vertices[1] = br_vector3{{5.0f, -0.5f, -5.0f}};
    gCached_faces[0].vertices[2] = br_vector3{{0.0f, -0.5f, 5.0f}};
    gCached_faces[0].normal = br_vector3{{0.0f, 1.0f, 0.0f}};
    gCached_faces[0].d = -0.5f;
    // Entry 0 becomes the body's only cached face, marked with the current stamp of the cache.
    car_.body->faces_start = 0;
    car_.body->faces_end = 1;
    car_.body->faces_stamp = gFace_cache_stamp;
    ASSERT_EQ(CloakCar(&car_), 1);
    EXPECT_EQ(GetMaterialBlendPercent(body_material_), 25);
    EXPECT_TRUE(Frozen());
    CamouflageCar(&car_);
    EXPECT_EQ(body_material_->colour_map, ground_map_);
    // Taken after the first camouflage, which does update the material and its model.
    br_uint32 material_stamp = body_material_->update_stamp;
    br_uint32 model_stamp = model_->update_stamp;
    // The car is tried twice more, once through the list and once directly; both must stop at the
    // unchanged texture.
    RefreshCloakedCars();
    CamouflageCar(&car_);
    EXPECT_EQ(body_material_->update_stamp, material_stamp);
    EXPECT_EQ(model_->update_stamp, model_stamp);
    // One call has to undo the blend, the map and the freeze as well as the listing.
    UncloakCar(&car_);
    EXPECT_FALSE(IsCarCloaked(&car_));
    EXPECT_EQ(body_material_->colour_map, own_);
    EXPECT_EQ(GetMaterialBlendPercent(body_material_), 100);
    EXPECT_FALSE(Frozen());
}

TEST_F(CarAppearanceTest, TheCloakRowListsTheCarOnlyInANetworkGameAndItsLoseRestoresIt) {
    const tPowerup_action_row& cloak = gPowerup_actions[54];
    PowerupTableForTest table;
    tPowerup& powerup = table.Entry(54, 20, 0, 54);
    // The same car goes through both modes, so the lose call of the first round must leave it
    // ready for the second.
    for (int net : {0, 2}) {
        SCOPED_TRACE(net);
        gNet_mode = net;
        cloak.got(&powerup, &car_);
        EXPECT_EQ(IsCarCloaked(&car_), net != 0);
        EXPECT_EQ(CloakedCarCount(), net != 0 ? 1 : 0);
        EXPECT_EQ(GetMaterialBlendPercent(body_material_), net != 0 ? 25 : 100);
        EXPECT_EQ(Frozen(), net != 0);
        // once per car
        cloak.got(&powerup, &car_);
        EXPECT_EQ(CloakedCarCount(), net != 0 ? 1 : 0);
        cloak.lose(&powerup, &car_);
        EXPECT_FALSE(IsCarCloaked(&car_));
        EXPECT_EQ(GetMaterialBlendPercent(body_material_), 100);
        EXPECT_EQ(body_material_->colour_map, own_);
        EXPECT_FALSE(Frozen());
    }
}

TEST_F(CarAppearanceTest, ClearingTheBodyTintsDuringPlaybackDoesNothing) {
    // Playback comes first and must leave the colour alone; the second round shows that the same
    // value is cleared otherwise.
    for (int playing : {1, 0}) {
        SCOPED_TRACE(playing);
        gAction_replay_playing = playing;
        br_prep_vertex& vertex = model_->prepared->groups[0].vertices[0];
        // The top byte 0x40 is what marks the vertex as tinted; with 0 there it would be skipped
        // in both rounds.
        vertex.colour = 0x40102030u;
        ClearCarBodyTints(&car_);
        EXPECT_EQ(vertex.colour, playing ? 0x40102030u : 0u);
    }
}

TEST(FlashChannel, StaysInAByteAndRisesHoldsAndFalls) {
    struct tCase {
        uint32_t t;
        int phase, value;
    };
    // For example t = 300 with phase -512 gives -212, wrapped to 812, and 1023 - 812 = 211. At t =
    // 1024 with phase 256 the step is 256, where the raw 767 is capped at 255.
    for (const tCase& c : {tCase{0, 0, 0}, tCase{255, 0, 255}, tCase{600, 0, 255}, tCase{1000, 0, 23},
                           tCase{0, -512, 255}, tCase{100, -512, 255}, tCase{300, -512, 211}, tCase{1024, 256, 255}}) {
        EXPECT_EQ(FlashChannel(c.t, c.phase), c.value) << c.t << " " << c.phase;
    }
    // Covers four cycles of 1024. The stride of 7 does not divide the cycle, so each cycle is
    // sampled at different steps.
    for (uint32_t t = 0; t < 4096; t += 7) {
        for (int phase : {0, 256, -512}) {
            int v = FlashChannel(t, phase);
            EXPECT_TRUE(v >= 0 && v <= 255) << t;
        }
    }
}

TEST(CloakedCars, AtMostElevenAreListed) {
    // One car more than the list holds, so the last CloakCar must be refused.
    TestCar cars[12];
    for (int i = 0; i < 12; i++) {
        EXPECT_EQ(CloakCar(&cars[i]), i < kMax_cloaked_cars ? 1 : 0) << i;
    }
    EXPECT_EQ(CloakCar(&cars[0]), 0);
    // Removal from the middle moves the last listed car into slot 3; the neighbour, car 4, must
    // still be found.
    ForgetCloakedCar(&cars[3]);
    EXPECT_FALSE(IsCarCloaked(&cars[3]));
    EXPECT_TRUE(IsCarCloaked(&cars[4]));
    // Also needed for later tests: the list is global and the cars are locals that end here.
    ClearCloakedCars();
    EXPECT_FALSE(IsCarCloaked(&cars[4]));
}

}  // namespace
