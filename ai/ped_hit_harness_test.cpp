#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ai/drones.h"
#include "ai/ped_dustbowl_test_support.h"
#include "ai/ped_test_support.h"
#include "cars/car_dynamics.h"
#include "cars/test_car_test_support.h"
#include "game/frame_render.h"
#include "game/picking.h"
#include "physics/collision_pass.h"
#include "platform/memory.h"
#include "race/race_events_test_support.h"
#include "race/race_info.h"

namespace {

// Dustbowl with its walkers, and a car body of the player's thrown along
// the start straight's road into one of them set down there.
class PedHitHarnessTest : public PedDustbowlTest {
  protected:
    void SetUp() override {
        PedDustbowlTest::SetUp();
        race_ = tRace_record{};
        gRace_info.race = &race_;
        gSkill_level = 1;
    }
    void TearDown() override {
        if (body_.list_state != 0) {
            PRAXRemoveActiveObject(&body_);
        }
        if (body_.shapes != nullptr) {
            PRAXFreeShape(body_.shapes);
        }
        gSelf_car_spec = nullptr;
        gRace_info.race = nullptr;
        PedDustbowlTest::TearDown();
    }
    void Step() {
        PRAXStep(&gCar_step_callbacks, now_, 40);
        now_ += 40;
        Frame();
        DropPedBloodTrails();
    }
    // The first awake walker on the flat (after skipping some), its index.
    int Walker(int skip = 0) {
        for (tPedestrian* p = gPed_active_list; p != nullptr; p = p->next_active) {
            if (std::string(p->boned_actor->personality->name) != "FIDO" && p->health > 0 &&
                PedBody(p->boned_actor) != nullptr && skip-- == 0) {
                return (int)(p - gPedestrian_array);
            }
        }
        return -1;
    }
    // Sets a walker down on the road at x, z.
    void SetDown(tPedestrian& p, float x, float z) {
        br_vector3 road = {{x, 1.0f, z}};
        road.v[1] = FindGroundHeight(&road);
        SetBonedActorPosition(p.boned_actor, &road, 0);
        p.position = BonedActorPosition(p.boned_actor);
    }
    // The car's body 1.5 units from the walker at the angle (degrees about
    // the up axis), moving at it at speed.
    void Throw(const tPedestrian& p, float speed, float degrees) {
        car_.At(0, 0, 0);
        float a = degrees * 3.14159265f / 180.0f;
        br_vector3 d = {{std::sin(a), 0.0f, std::cos(a)}};
        br_actor* actor = car_.Actor();
        BrMatrix34Translate(&actor->t.t.mat, p.position.v[0] - 1.5f * d.v[0], p.position.v[1] - 0.1f,
                            p.position.v[2] - 1.5f * d.v[2]);
        body_ = tCollision_object{};
        body_.actor = actor;
        body_.owner = &car_;
        body_.owner_kind = kOwner_car_record;
        body_.mass = 1.2f;
        BrVector3Set(&body_.inertia, 0.1f, 0.1f, 0.1f);
        body_.shapes = PRAXNewBoxShape(kMem_collision_shape);
        BrVector3Set(&body_.shapes->box.min, -0.2f, -0.05f, -0.3f);
        BrVector3Set(&body_.shapes->box.max, 0.2f, 0.25f, 0.3f);
        PRAXPrepareShape(body_.shapes);
        PRAXCalcObjectBounds(&body_);
        body_.surface_level = kNo_surface_level;
        body_.matrix = actor->t.t.mat;
        car_.body = &body_;
        gSelf_car_spec = &car_;
        br_vector3 v = {{d.v[0] * speed, 0.0f, d.v[2] * speed}};
        ASSERT_EQ(PRAXAddMovingObject(&body_, &actor->t.t.mat, &v, nullptr), kPRAX_ok);
    }
    tRace_record race_{};
    TestCar car_{eDriver_local_human};
    tCollision_object body_{};
    uint32_t now_ = 0;
};

TEST_F(PedHitHarnessTest, ACarStrikingAWalkerAtSpeedSendsItFlyingDeadAndPaysTheKill) {
    struct Case {
        float speed;
        float degrees;
        bool dies;
    };
    const Case cases[] = {{3.0f, 90.0f, true}, {3.0f, -90.0f, true}, {0.3f, 90.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.speed) + " at " + std::to_string(c.degrees));
        DisposePedestrians();
        DisposeTrack(&gTrack_spec);
        DisposeOpponentPaths();
        DisposeDrones();
        EmptyStorageSpace(&gTrack_storage_space);
        gTrack_spec = tTrack_spec{};
        PRAXReset();
        InitPedProcessCache();
        LoadTrack("DUSTBOWL.TXT", &gTrack_spec, info_);
        CameraAt(0, 1, -4);
        WakeAllNearPeds();
        for (int f = 0; f < 3; f++) {
            Step();
        }
        int i = Walker();
        ASSERT_GE(i, 0);
        tPedestrian& p = gPedestrian_array[i];
        // Onto the middle of the road, clear of the kerbs' sides.
        SetDown(p, 0.0f, -4.0f);
        Step();
        const br_vector3 start = p.position;
        RecordedRaceEvents events;
        Throw(p, c.speed, c.degrees);
        bool flew = false;
        float slowest = c.speed;
        for (int f = 0; f < 25; f++) {
            Step();
            flew = flew || (p.boned_actor->physics_state & kBoner_physics_drives) != 0;
            float speed =
                std::sqrt(body_.velocity.v[0] * body_.velocity.v[0] + body_.velocity.v[2] * body_.velocity.v[2]);
            slowest = speed < slowest ? speed : slowest;
        }
        float dx = p.position.v[0] - start.v[0], dz = p.position.v[2] - start.v[2];
        EXPECT_EQ(p.health <= 0, c.dies) << (int)p.health;
        if (c.dies) {
            EXPECT_TRUE(flew);
            // Thrown ahead of the car, which goes on: a walker is no post.
            EXPECT_GT(dx * dx + dz * dz, 1.0f);
            EXPECT_GT(slowest, 0.8f * c.speed);
            EXPECT_EQ(p.action, ePed_dead);
            EXPECT_TRUE(p.flags & kPed_killed);
            EXPECT_EQ(gPed_killed_count, 1);
            ASSERT_FALSE(events.Values("credits").empty());
            EXPECT_GE(events.Values("credits")[0], 300);
        } else {
            EXPECT_TRUE(events.Values("credits").empty());
        }
        if (body_.list_state != 0) {
            PRAXRemoveActiveObject(&body_);
        }
        PRAXFreeShape(body_.shapes);
        body_.shapes = nullptr;
    }
}

// Walkers' bodies pass through each other: two set down on one spot walk
// on unhurt and out of the physics' hands (jostling, they knocked each
// other down and died where they stood). A struck figure's body still
// meets the walkers it is thrown into, and the car.
TEST_F(PedHitHarnessTest, WalkersOnOneSpotPassThroughEachOtherAndAStruckOneMeetsThem) {
    CameraAt(0, 1, -4);
    WakeAllNearPeds();
    for (int f = 0; f < 3; f++) {
        Step();
    }
    int first = Walker(), second = Walker(1), third = Walker(2);
    ASSERT_GE(third, 0);
    tPedestrian* pair[2] = {&gPedestrian_array[first], &gPedestrian_array[second]};
    SetDown(*pair[0], 0.0f, -4.0f);
    SetDown(*pair[1], 0.03f, -4.02f);
    const int health[2] = {pair[0]->health, pair[1]->health};
    bool physical = false;
    for (int f = 0; f < 25; f++) {
        Step();
        for (tPedestrian* p : pair) {
            physical = physical || (p->boned_actor->physics_state & kBoner_physics_drives) != 0;
        }
    }
    EXPECT_FALSE(physical);
    for (int k = 0; k < 2; k++) {
        EXPECT_EQ(pair[k]->health, health[k]) << k;
        EXPECT_NE(pair[k]->action, ePed_dead) << k;
    }
    tCollision_object* a = PedBody(pair[0]->boned_actor);
    tCollision_object* b = PedBody(pair[1]->boned_actor);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(PRAXObjectsMayCollide(a, b));
    // The first struck by the car: thrown, it meets the other walkers.
    Throw(*pair[0], 3.0f, 90.0f);
    for (int f = 0; f < 25 && !(pair[0]->boned_actor->physics_state & kBoner_physics_drives); f++) {
        Step();
    }
    ASSERT_TRUE(pair[0]->boned_actor->physics_state & kBoner_physics_drives);
    a = PedBody(pair[0]->boned_actor);
    EXPECT_TRUE(PRAXObjectsMayCollide(a, PedBody(gPedestrian_array[third].boned_actor)));
    EXPECT_TRUE(PRAXObjectsMayCollide(a, &body_));
}

}  // namespace
