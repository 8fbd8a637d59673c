// Recovery and repair of the demo car on the demo track: stuck on its roof
// or on the track's '^' mire it is put back after 3 s at a recent position;
// repairs and recoveries cost credits; the network paths with a game record.
#include "commands/car_recovery.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <cstring>
#include <vector>

#include "cars/car_dynamics.h"
#include "cars/car_setup.h"
#include "cars/cars.h"
#include "cars/cars_test_support.h"
#include "cars/crush.h"
#include "cars/crush/crush_test_support.h"
#include "cars/crush_settings.h"
#include "cars/non_car_objects.h"
#include "commands/commands.h"
#include "commands/held_keys_internal.h"
#include "game/frame_render.h"
#include "host/host.h"
#include "network/network.h"
#include "physics/collision.h"
#include "physics/physics_interface.h"
#include "physics/prax.h"
#include "platform/game_clock.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "race/game_progress.h"
#include "race/general_tables.h"
#include "race/race_state.h"
#include "world/track.h"
#include "world/world.h"

namespace {

using held_keys::gRecovery;
using held_keys::gRepair;

enum { kCode_repair = 21, kCode_recover = 22 };  // A, B
const std::vector<const char*> kKeys = {"A", "B", "RETURN"};

constexpr float kRaise = 0.28985506f;

br_matrix34 At(float x, float y, float z) {
    br_matrix34 m;
    BrMatrix34Identity(&m);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

br_vector3 Where(const tCar_spec* car) {
    const br_matrix34& m = car->car_master_actor->t.t.mat;
    return br_vector3{{m.m[3][0], m.m[3][1], m.m[3][2]}};
}

class DemoRecoveryTest : public CarTest {
  protected:
    void SetUp() override {
        CarTest::SetUp();
        UseDemoDataForCars(data_path_);
        // The keyboard as KeyboardForTest starts it, without a second
        // platform reset.
        PDInitKeyboard();
        PDInitTimers();
        ResetKeyboardForTests();
        std::memcpy(saved_mapping_, gKey_mapping, sizeof(saved_mapping_));
        for (int32_t& key : gKey_mapping) {
            key = 62;
        }
        gKey_mapping[held_keys::kAction_repair] = kCode_repair;
        gKey_mapping[held_keys::kAction_recover] = kCode_recover;
        track_.Load();
        CreatePickCamera();
        saved_state_ = gGame_state;
        gGame_state = eGame_race;
        gFrame_start_time = gRace_start_time = 0;
        gFrame_time = 40;
        gCredits = 10000;
        gSkill_level = 1;
        gGeneral_recovery_prices.recovery_cost[1] = 1000.0f;
        gGeneral_recovery_prices.trade_in_value[1] = 400;
        gGeneral_recovery_prices.repair_cost_per_point[1] = 3.0f;
        gGeneral_recovery_prices.recovery_cost[3] = 1000.0f;
        gGeneral_recovery_prices.trade_in_value[3] = 400;
        HostSleep(1000);
    }
    void TearDown() override {
        HoldOnlyKeys(kKeys, {});
        gNet_mode = 0;
        gNet_current_game = nullptr;
        gNet_player_count = 0;
        gNet_players[0] = tNet_player{};
        gNum_active_cars = 0;
        gActive_car_list[0] = gActive_car_list[1] = nullptr;
        gSelf_car_spec = &gSelf_car;
        gGame_state = saved_state_;
        gCredits = 0;
        ResetCrushForRace();
        BrActorFree(gPick_camera);
        gPick_camera = nullptr;
        track_.Dispose();
        std::memcpy(gKey_mapping, saved_mapping_, sizeof(saved_mapping_));
        ResetKeyboardForTests();
        gFrame_start_time = gRace_start_time = gFrame_time = 0;
        CarTest::TearDown();
    }

    // A car of the race at a placement, in the physics, settled for a
    // second; the first is the player's.
    tCar_spec* Place(tCar_spec* car, const br_matrix34& placement, int driver) {
        if (car->car_master_actor == nullptr) {
            Load("ZIPPER.TXT", driver, car, driver == eDriver_local_human ? 0 : 1 + gNum_active_cars);
        }
        if (gNum_active_cars == 0) {
            gCached_face_count = 0;
            gResting_timer = 0.0f;
        }
        car->car_master_actor->t.type = BR_TRANSFORM_MATRIX34;
        car->car_master_actor->t.t.mat = placement;
        InitialiseCar(car, 0);
        EXPECT_EQ(PRAXAddActiveObject(car->body), kPRAX_ok);
        PRAXSetObjectMoving(car->body, nullptr, nullptr, 1);
        gActive_car_list[gNum_active_cars++] = car;
        if (driver == eDriver_local_human) {
            gSelf_car_spec = car;
        }
        for (int i = 0; i < 25; i++) {
            Physics();
        }
        return car;
    }
    void Physics() {
        UpdatePlayerCarFaults(40);
        UpdateCarsAndPhysics(physics_clock_, 40);
        physics_clock_ += 40;
    }
    // One race frame: the held-key poll (as the dispatcher runs it), the
    // physics, the countdown.
    void Frame() {
        gFrame_start_time += 40;
        HostSleep(40);
        ResetKeyStamps();
        PollKeys();
        PollHeldKeyCommands();
        Physics();
        ShowRecoveryCountdown(held_keys::RaceTimeNow());
    }
    void StartRace() {
        KeyCommandsRaceStart();
        gRecovery.last_stuck_test = PDGetMilliseconds() - 1000;
    }
    // Frames until the car jumps (more than 0.5 away from where it was) or
    // the time runs out; the race time of the jump, 0 when none.
    uint32_t RunUntilMoved(tCar_spec* car, uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 40) {
            br_vector3 before = Where(car);
            Frame();
            br_vector3 after = Where(car);
            float dx = after.v[0] - before.v[0], dz = after.v[2] - before.v[2];
            if (dx * dx + dz * dz > 0.25f) {
                return held_keys::RaceTimeNow();
            }
        }
        return 0;
    }

    DemoTrackForTest track_;
    int32_t saved_mapping_[kKey_action_count];
    int saved_state_ = 0;
    uint32_t physics_clock_ = 0;
};

const br_matrix34 kOn_the_mire = At(3.25f, -0.045f, -4.5f);

br_matrix34 UpsideDown(float x, float z) {
    br_matrix34 m = At(x, 0.3f, z);
    m.m[0][0] = -1.0f;
    m.m[1][1] = -1.0f;
    return m;
}

// The ring: newest (1.0, -7), then the road back to the grid, the start
// placement last.
void FillRing(tCar_spec* car) {
    for (int i = 0; i < kRecovery_position_count - 1; i++) {
        car->recovery_positions[i] = At(i == 0 ? 3.0f : 0.5f, 0.0f, -7.0f - 3.0f * (float)i);
    }
}

TEST_F(DemoRecoveryTest, AStuckCarIsPutBack3000MsAfterTheStuckTestFoundIt) {
    struct Case {
        const char* name;
        br_matrix34 placement;
        int index;  // the recovery position used
    };
    // On the mire the car stands on its wheels near its newest position:
    // the second newest. On its roof its wheels hang: the newest.
    const Case cases[] = {{"mire", kOn_the_mire, 1}, {"roof", UpsideDown(0.0f, -11.0f), 0}};
    static tCar_spec cars[2];
    for (int c = 0; c < 2; c++) {
        SCOPED_TRACE(cases[c].name);
        PRAXReset();
        gNum_active_cars = 0;
        tCar_spec* car = Place(&cars[c], cases[c].placement, eDriver_local_human);
        StartRace();
        FillRing(car);
        br_matrix34 expected = car->recovery_positions[cases[c].index];
        br_matrix34 older = car->recovery_positions[2];
        Frame();
        ASSERT_EQ(gRecovery.auto_countdown, 3000);
        uint32_t found = held_keys::RaceTimeNow();
        uint32_t moved = RunUntilMoved(car, 4000);
        EXPECT_EQ(moved - found, 3000u);
        br_vector3 p = Where(car);
        // Placed by the poll, then one physics frame on.
        EXPECT_NEAR(p.v[0], expected.m[3][0], 0.02f);
        EXPECT_NEAR(p.v[2], expected.m[3][2], 0.02f);
        EXPECT_GT(p.v[1], kRaise - 0.05f);
        EXPECT_EQ(gCredits, 9000);  // the skill level's recovery cost
        // The used positions are gone: the next one is older.
        EXPECT_EQ(std::memcmp(&car->recovery_positions[cases[c].index == 0 ? 1 : 0], &older, sizeof(older)), 0);
        // It falls back onto the road from the raised placement.
        for (int k = 0; k < 15; k++) {
            Frame();
        }
        EXPECT_LT(Where(car).v[1], 0.15f);
        gCredits = 10000;
    }
}

TEST_F(DemoRecoveryTest, ThePlacementIsRaisedOnlyWithNothingAboveAndPushedClearOfOtherCars) {
    static tCar_spec car, other;
    Place(&car, At(0.5f, 0.0f, -3.0f), eDriver_local_human);
    StartRace();
    FillRing(&car);
    // The newest close by: the second newest, open to the sky, raised.
    car.recovery_positions[0] = At(0.5f, 0.0f, -4.0f);
    car.recovery_positions[1] = At(0.5f, 0.0f, -10.0f);
    gRecovery.requested = 1;
    PollHeldKeyCommands();
    EXPECT_EQ(Where(&car).v[1], kRaise);
    EXPECT_EQ(Where(&car).v[0], 0.5f);
    // Another car parked at the next position: the recovered one ends clear
    // of it.
    Place(&other, At(0.5f, 0.0f, -13.0f), eDriver_oppo);
    car.recovery_positions[0] = At(0.5f, 0.0f, -12.9f);
    car.recovery_positions[1] = At(0.5f, 0.0f, -13.0f);
    gRecovery.requested = 1;
    PollHeldKeyCommands();
    br_vector3 out;
    EXPECT_NE(TestCarAgainstBodies(&car, &out), 0);
}

TEST_F(DemoRecoveryTest, TwoRecoveriesInARowStepFurtherBack) {
    static tCar_spec car;
    Place(&car, At(0.5f, 0.0f, -3.0f), eDriver_local_human);
    StartRace();
    FillRing(&car);
    car.recovery_positions[0] = At(0.5f, 0.0f, -4.0f);
    float last_z = Where(&car).v[2];
    for (int i = 0; i < 2; i++) {
        gRecovery.requested = 1;
        PollHeldKeyCommands();
        float z = Where(&car).v[2];
        // Each further along the ring (the road back is towards -z).
        EXPECT_LT(z, last_z - 2.0f) << i;
        last_z = z;
        Physics();
    }
}

TEST_F(DemoRecoveryTest, ACarBackOnItsWheelsFirstIsLeftAlone) {
    static tCar_spec car;
    Place(&car, UpsideDown(0.0f, -11.0f), eDriver_local_human);
    StartRace();
    FillRing(&car);
    Frame();
    ASSERT_GT(gRecovery.auto_countdown, 0);
    for (int i = 0; i < 25; i++) {
        Frame();
    }
    // Righted on the road before the 3 s are up.
    PRAXSetObjectMatrices(car.body, &car.car_master_actor->t.t.mat);
    car.car_master_actor->t.t.mat = At(0.0f, 0.0f, -11.0f);
    PRAXSetObjectMatrices(car.body, &car.car_master_actor->t.t.mat);
    EXPECT_EQ(RunUntilMoved(&car, 4000), 0u);
    EXPECT_EQ(gRecovery.auto_countdown, 0);
    EXPECT_EQ(gCredits, 10000);
}

TEST_F(DemoRecoveryTest, TwoRunsPutTheCarBackBitForBit) {
    std::vector<float> runs[2];
    static tCar_spec car;
    for (int run = 0; run < 2; run++) {
        PRAXReset();
        gNum_active_cars = 0;
        gCached_face_count = 0;
        gResting_timer = 0.0f;
        Place(&car, kOn_the_mire, eDriver_local_human);
        StartRace();
        FillRing(&car);
        for (int i = 0; i < 120; i++) {
            Frame();
            const br_matrix34& m = car.car_master_actor->t.t.mat;
            runs[run].insert(runs[run].end(), &m.m[0][0], &m.m[0][0] + 12);
        }
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    EXPECT_EQ(std::memcmp(runs[0].data(), runs[1].data(), runs[0].size() * sizeof(float)), 0);
}

TEST_F(DemoRecoveryTest, ShortOfCreditsARecoverySellsRandomUpgradeLevelsUntilTheirTradeInCoversIt) {
    static tCar_spec car;
    Place(&car, At(0.5f, 0.0f, -3.0f), eDriver_local_human);
    StartRace();
    struct Case {
        int credits;
        int levels[3];
        int sold;  // levels
        int credits_after;
    };
    const Case cases[] = {
        {0, {2, 1, 3}, 3, 200},    // 3 x 400 covers 1000
        {0, {1, 0, 0}, 1, 0},      // all sold, still short: nothing left
        {600, {2, 2, 2}, 3, 800},  // the whole price is covered by trade-ins
        {5000, {1, 1, 1}, 0, 4000},
    };
    for (const Case& c : cases) {
        for (int seed : {3, 4}) {
            SeedRandom(seed);
            gCredits = c.credits;
            std::memcpy(car.upgrade_levels, c.levels, sizeof(c.levels));
            FillRing(&car);
            gRecovery.requested = 1;
            PollHeldKeyCommands();
            int before = c.levels[0] + c.levels[1] + c.levels[2];
            int after = car.upgrade_levels[0] + car.upgrade_levels[1] + car.upgrade_levels[2];
            EXPECT_EQ(before - after, c.sold) << c.credits << " seed " << seed;
            EXPECT_EQ(gCredits, c.credits_after) << c.credits;
            for (int k = 0; k < 3; k++) {
                EXPECT_GE(car.upgrade_levels[k], 0);
                EXPECT_LE(car.upgrade_levels[k], c.levels[k]);
            }
        }
    }
    // The same seed sells the same levels.
    int sold[2][3];
    for (int run = 0; run < 2; run++) {
        SeedRandom(11);
        gCredits = 0;
        const int levels[3] = {3, 3, 3};
        std::memcpy(car.upgrade_levels, levels, sizeof(levels));
        held_keys::SellUpgradesToCover(1000);
        std::memcpy(sold[run], car.upgrade_levels, sizeof(levels));
    }
    EXPECT_EQ(std::memcmp(sold[0], sold[1], sizeof(sold[0])), 0);
}

// A dented demo car with damaged units.
void Dent(tCar_spec* car) {
    for (tZorevu_unit& unit : car->zorevu_units) {
        unit.zorevu_level = 60;
    }
    br_vector3 points[2] = {{{-0.125f, 0.05f, -0.3f}}, {{-0.115f, 0.06f, -0.3f}}};
    for (br_vector3& p : points) {
        BrVector3Sub(&p, &p, &car->body->centre_of_mass);
    }
    br_vector3 impulse = {{0.15f, 0.2f, 0.5f}};
    RecordCarImpact(car, 2, points, &impulse, 99);
    UpdateCrush();
}

int TotalDamage(const tCar_spec* car) {
    int total = 0;
    for (const tZorevu_unit& unit : car->zorevu_units) {
        total += unit.zorevu_level;
    }
    return total;
}

TEST_F(DemoRecoveryTest, HoldingTheRepairKeyChargesWholeTensAndADoubleTapRepairsTheCarWhole) {
    UseTestCrushSettings();
    static tCar_spec car;
    Place(&car, At(0.5f, 0.0f, -3.0f), eDriver_local_human);
    StartRace();
    Dent(&car);
    ASSERT_EQ(car.crush_clean, 0);
    int damage = TotalDamage(&car);
    // Held for two frames: each frame's charge a whole ten.
    ASSERT_TRUE(HoldOnlyKeys(kKeys, {"A"}));
    int credits = gCredits;
    for (int i = 0; i < 2; i++) {
        Frame();
        EXPECT_EQ((credits - gCredits) % 10, 0) << i;
        credits = gCredits;
    }
    EXPECT_LT(TotalDamage(&car), damage);
    EXPECT_LE(gCredits, 10000);
    EXPECT_EQ(gRepair.hold_total, 10000 - gCredits);
    // A tap, and a second one within 1200 ms: it goes on by itself.
    ASSERT_TRUE(HoldOnlyKeys(kKeys, {}));
    Frame();
    EXPECT_EQ(gRepair.hold_total, 0);
    ASSERT_TRUE(HoldOnlyKeys(kKeys, {"A"}));
    Frame();
    ASSERT_TRUE(HoldOnlyKeys(kKeys, {}));
    EXPECT_EQ(gRepair.auto_repair, 1);
    for (int i = 0; i < 2000 && gRepair.auto_repair; i++) {
        Frame();
    }
    EXPECT_EQ(gRepair.auto_repair, 0);
    EXPECT_EQ(car.crush_clean, 1);
    EXPECT_EQ(TotalDamage(&car), 0);
    // A second tap more than 1200 ms after the release: only while held.
    Dent(&car);
    ASSERT_TRUE(HoldOnlyKeys(kKeys, {"A"}));
    Frame();
    ASSERT_TRUE(HoldOnlyKeys(kKeys, {}));
    for (int i = 0; i < 32; i++) {
        Frame();
    }
    ASSERT_TRUE(HoldOnlyKeys(kKeys, {"A"}));
    Frame();
    EXPECT_EQ(gRepair.auto_repair, 0);
}

// The network game record of the fixture: this player alone, game type 0.
class NetRecoveryTest : public DemoRecoveryTest {
  protected:
    void SetUp() override {
        DemoRecoveryTest::SetUp();
        Place(&car_, At(0.5f, 0.0f, -3.0f), eDriver_local_human);
        StartRace();
        FillRing(&car_);
        game_ = tNet_game_details{};
        gNet_current_game = &game_;
        gNet_mode = eNet_mode_host;
        gNet_player_count = 1;
        gThis_net_player_index = 0;
        gNet_players[0] = tNet_player{};
        gNet_players[0].car = &car_;
    }
    // Each test drives a car of its own, loaded once and kept: a car an
    // earlier test retired stays out of the world.
    static tCar_spec& CarOfThisTest() {
        static std::map<std::string, tCar_spec> cars;
        return cars[::testing::UnitTest::GetInstance()->current_test_info()->name()];
    }
    tNet_game_details game_;
    tCar_spec& car_ = CarOfThisTest();
};

TEST_F(NetRecoveryTest, CancellingEarlyRefundsTheCostLaterItIsTooLateAndTheCarIsPutBackAfterAFade) {
    RequestCarRecovery();
    EXPECT_EQ(gCredits, 9000);
    uint32_t due = car_.recovery_due_time;
    EXPECT_EQ(due, held_keys::RaceTimeNow() + 3000);
    // More than 600 ms before it is due: cancelled, paid back.
    while (held_keys::Since(due, held_keys::RaceTimeNow()) > 640) {
        Frame();
    }
    RequestCarRecovery();
    EXPECT_EQ(car_.recovery_due_time, 0u);
    EXPECT_EQ(gCredits, 10000);
    // Again, and within 600 ms of the due time: it goes ahead.
    RequestCarRecovery();
    due = car_.recovery_due_time;
    while (held_keys::Since(due, held_keys::RaceTimeNow()) > 560) {
        Frame();
    }
    RequestCarRecovery();
    EXPECT_EQ(car_.recovery_due_time, due);
    EXPECT_EQ(gRecovery.too_late_to_cancel, 1);
    float z = Where(&car_).v[2];
    uint32_t fade = 0;
    for (int i = 0; i < 100 && (fade == 0 || gCar_recovery_fading); i++) {
        Frame();
        if (fade == 0 && gCar_recovery_fading) {
            fade = held_keys::RaceTimeNow();
        }
    }
    ASSERT_NE(fade, 0u);
    EXPECT_EQ(gCar_recovery_fading, 0);
    EXPECT_LT(Where(&car_).v[2], z - 2.0f);
    EXPECT_EQ(gCredits, 9000);
}

TEST_F(NetRecoveryTest, AnUnpaidRecoveryOpensTheRetireWindowForTwoSeconds) {
    gCredits = 0;
    car_.upgrade_levels[0] = car_.upgrade_levels[1] = car_.upgrade_levels[2] = 0;
    RequestCarRecovery();
    EXPECT_EQ(car_.recovery_due_time, 0u);
    ASSERT_NE(gRecovery.retire_end, 0u);
    EXPECT_EQ(held_keys::Since(gRecovery.retire_end, PDGetMilliseconds()), 2000);
    // Return after the window: nothing.
    for (int i = 0; i < 51; i++) {
        Frame();
    }
    EXPECT_EQ(gRecovery.retire_end, 0u);
    ASSERT_TRUE(HoldOnlyKeys(kKeys, {"RETURN"}));
    Frame();
    EXPECT_EQ(car_.knocked_out, 0);
    // Within it: the player retires.
    ASSERT_TRUE(HoldOnlyKeys(kKeys, {}));
    RequestCarRecovery();
    ASSERT_TRUE(HoldOnlyKeys(kKeys, {"RETURN"}));
    Frame();
    EXPECT_EQ(car_.knocked_out, 1);
}

TEST(RecoveryFade, TheFactorDarkensThenBrightensAndStaysWithin0To256) {
    const struct {
        int32_t elapsed;
        int factor;
    } cases[] = {{0, 256},    {250, 192},  {499, 129},  {500, 0},    {1000, 0},
                 {1500, 128}, {1999, 255}, {2000, 256}, {5000, 256}, {0x7FFFFFFF, 256}};
    for (const auto& c : cases) {
        EXPECT_EQ(held_keys::RecoveryFadeFactor(c.elapsed), c.factor) << c.elapsed;
    }
}

TEST_F(DemoRecoveryTest, WaitingForTheRecoverKeysReleaseEndsWithTheScriptedRelease) {
    static tCar_spec car;
    Place(&car, At(0.5f, 0.0f, -3.0f), eDriver_local_human);
    StartRace();
    FillRing(&car);
    ASSERT_TRUE(HoldOnlyKeys(kKeys, {"B"}));
    ASSERT_TRUE(HostLoadInputScript("at 300 key up B\n"));
    uint32_t start = PDGetMilliseconds();
    RecoverCar(&car);
    EXPECT_GE(held_keys::Since(PDGetMilliseconds(), start), 300);
    EXPECT_EQ(ActionKeyDown(held_keys::kAction_recover), 0);
}

}  // namespace
