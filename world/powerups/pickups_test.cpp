// The track's pick-ups: raised, turned as they are drawn, the made ones
// cycling through the three pick-up models.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/test_folder.h"
#include "kit/actor.h"
#include "kit/kit_memory.h"
#include "kit/material.h"
#include "kit/model.h"
#include "kit/pixelmap.h"
#include "kit/registry.h"
#include "platform/data_path_test_support.h"
#include "platform/platform_test_support.h"
#include "world/powerups/pickup_internal.h"
#include "world/powerups/powerup_objects.h"
#include "world/powerups/tail_internal.h"

namespace {

// Checks the pick-up code on one hand-made actor, passing chosen times to SpinPickup so that turns
// and model changes can be worked out exactly. The fixture clears the pick-up tables before and
// after each test, as they are file-wide and would carry over. Tests that need the three models
// register them by name, while the fatal-error tests point the data path at a temporary folder and
// look for the missing resource's name in the message.
class PickupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        model_ = BrModelAllocate("PICK", 0, 0);
        actor_ = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
        actor_->model = model_;
        actor_->t.type = BR_TRANSFORM_MATRIX34;
        BrMatrix34Identity(&actor_->t.t.mat);
        // A height other than zero shows that the raise is added to it and that turning keeps it.
        actor_->t.t.mat.m[3][1] = 1.0f;
        ForgetPickups();
        ForgetPickupModels();
    }
    void TearDown() override {
        ForgetPickups();
        ForgetPickupModels();
        for (br_model* m : registered_) {
            // Taken out of the registry before being freed, so that no later lookup by name finds
            // a dead model.
            BrModelRemove(m);
            BrModelFree(m);
        }
        // The actor may by now show a registered model freed just above, so the pointer is dropped
        // first.
        actor_->model = nullptr;
        BrActorFree(actor_);
        BrModelFree(model_);
    }
    // The actor's turn about its up axis in angle units.
    int Turn() const {
        const br_matrix34& m = actor_->t.t.mat;
        // Reads the angle back from the first row of a rotation about Y. A quarter turn gives
        // 16384 units; a negative result such as -1 becomes 65535.
        double a = std::atan2(-m.m[0][2], m.m[0][0]);
        int units = (int)std::lround(a * 65536.0 / 6.283185307179586);
        return (units + 65536) % 65536;
    }
    // Uses the names LoadPickupModels looks up first, so no actor file is needed. The order
    // matches the model indices the test expects.
    void RegisterPickupModels() {
        for (const char* name : {"PowArm", "PowPow", "PowOff"}) {
            br_model* m = BrModelAllocate(name, 0, 0);
            BrModelAdd(m);
            registered_.push_back(m);
        }
    }

    br_model* model_ = nullptr;
    br_actor* actor_ = nullptr;
    std::vector<br_model*> registered_;
};

TEST_F(PickupTest, APickupIsRaisedAndTurnsADegreeEverySixteenMilliseconds) {
    InitPowerupPickupActor(actor_, 0);
    EXPECT_FLOAT_EQ(actor_->t.t.mat.m[3][1], 1.1f);
    EXPECT_TRUE(model_->flags & BR_MODF_CUSTOM);
    EXPECT_NE(model_->custom, nullptr);
    // Sets a known last draw time, since the actor was added at the game clock's own time. The
    // angle is read afterwards as the starting point.
    SpinPickup(actor_, 1000);
    int start = Turn();
    SpinPickup(actor_, 1160);  // 10 steps of 182
    // Adding 65536 before the remainder keeps the difference positive if the angle passed zero.
    // Two units are allowed for float rounding.
    EXPECT_NEAR((Turn() - start + 65536) % 65536, 1820, 2);
    EXPECT_FLOAT_EQ(actor_->t.t.mat.m[3][1], 1.1f);  // turned in place
    // an actor that is no pick-up is left alone
    br_actor* other = BrActorAllocate(BR_ACTOR_MODEL, nullptr);
    other->t.type = BR_TRANSFORM_MATRIX34;
    BrMatrix34Identity(&other->t.t.mat);
    SpinPickup(other, 5000);
    EXPECT_EQ(other->t.t.mat.m[0][0], 1.0f);
    BrActorFree(other);
}

TEST_F(PickupTest, ATintedPickupsMaterialCarriesTheTint) {
    br_material* material = BrMaterialAllocate("PICKMAT");
    actor_->material = material;
    InitPowerupPickupActor(actor_, 7);
    ASSERT_NE(material->user, nullptr);
    EXPECT_EQ(static_cast<int32_t*>(material->user)[3], 7 * 65536);
    // Detached before the material is freed, because TearDown still uses the actor.
    actor_->material = nullptr;
    BrMaterialFree(material);
}

TEST_F(PickupTest, AMadePickupCyclesThroughTheThreeModelsEvery256Milliseconds) {
    RegisterPickupModels();
    CreatePowerupPickup(actor_);
    EXPECT_EQ(actor_->model, registered_[0]);
    struct tCase {
        uint32_t now;
        int model;
    };
    // The times sit on the edges of the periods: 511 / 256 is still 1, 512 / 256 is 2, and 768 /
    // 256 = 3 wraps to model 0.
    for (const tCase& c : {tCase{256, 1}, tCase{511, 1}, tCase{512, 2}, tCase{768, 0}, tCase{1024, 1}}) {
        SpinPickup(actor_, c.now);
        EXPECT_EQ(actor_->model, registered_[c.model]) << c.now;
    }
    for (int n = 0; n < 3; n++) EXPECT_EQ(PickupModel(n), registered_[n]);
}

TEST_F(PickupTest, WithoutItsModelsAndThePickupListAMadePickupIsFatal) {
    DataPathForTest data_path;
    TempFolder folder("pickup_models");
    data_path.Use(folder.path());
    EXPECT_NE(FatalMessage([&] { CreatePowerupPickup(actor_); }).find("POWRSHIT.TXT"), std::string::npos);
    // Clears the recorded error so that it does not reach the next test.
    ClearFatalError();
}

}  // namespace

namespace {

// The start-up's objects need their picture and models: each missing one
// is fatal, naming it.
TEST(PowerupModels, EachMissingResourceIsFatalNamingIt) {
    DataPathForTest data_path;
    TempFolder folder("powerup_models");
    data_path.Use(folder.path());
    br_pixelmap* beam = BrPixelmapAllocate(BR_PMT_RGB_565, 4, 4, nullptr, 0);
    beam->identifier = BrResStrDup(beam, "REPULSE.PIX");
    br_model* link = BrModelAllocate("TAILLINK", 0, 0);
    br_model* ball = BrModelAllocate("TAILBALL", 0, 0);
    struct tCase {
        bool picture, tail;
        const char* named;
    };
    // Each case supplies one resource more than the last, so the next one missing is named. This
    // also fixes the order of the checks: picture, tail models, mine.
    for (const tCase& c :
         {tCase{false, false, "REPULSE.PIX"}, tCase{true, false, "TAILLINK"}, tCase{true, true, "SHITMINE.ACT"}}) {
        if (c.picture) BrMapAdd(beam);
        if (c.tail) {
            BrModelAdd(link);
            BrModelAdd(ball);
        }
        EXPECT_NE(FatalMessage([] { LoadPowerupModels(); }).find(c.named), std::string::npos) << c.named;
        ClearFatalError();
        // The registries are emptied after each case, so the next starts from nothing and adds
        // just what it lists.
        BrMapRemove(beam);
        BrModelRemove(link);
        BrModelRemove(ball);
    }
    // Tail and beams are cleared before the models and picture they may use are freed.
    DisposeTail();
    ClearBeams();
    BrModelFree(link);
    BrModelFree(ball);
    BrPixelmapFree(beam);
}

}  // namespace
