// Mines, the tail and the beams on cars built by hand.
#include "world/powerups/powerup_objects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cars/car_dynamics.h"
#include "cars/non_car_objects.h"
#include "cars/test_car_test_support.h"
#include "kit/actor.h"
#include "kit/model.h"
#include "network/network.h"
#include "physics/prax.h"
#include "platform/game_clock.h"
#include "platform/random.h"
#include "platform/shared_records.h"
#include "world/powerups/beam_internal.h"
#include "world/powerups/mine_internal.h"
#include "world/powerups/powerup_test_support.h"
#include "world/powerups/powerups.h"
#include "world/powerups/tail_internal.h"
#include "world/world.h"

namespace {

// Lays mines, hangs the tail and fires beams on two hand-built cars, then checks the global slot
// tables, the physics state and the actors that result. The first fixture calls the object
// functions directly; the second derives from it and goes through UsePowerup, so that table
// entries and action rows are covered as well. Mines, beams, tail and physics world are shared by
// the whole program, which is why the fixtures empty them after a test. The expected end times are
// exact and rest on the game clock standing still while a test runs.
br_bounds3 Box(float half) { return br_bounds3{{{-half, -half, -half}}, {{half, half, half}}}; }

tMine_laying Laying(float life_s, float threshold = 0.5f) {
    tMine_laying laying = {};
    // The life is given in seconds, while a mine stores its end in milliseconds: 30.0 laid at time
    // now ends at now + 30000.
    laying.f[0] = life_s;
    laying.f[1] = 2.0f;  // upward kick
    laying.f[2] = 3.0f;
    laying.f[3] = 0.5f;  // spins
    laying.f[4] = 0.5f;
    laying.f[5] = threshold;
    laying.powerup = 52;
    return laying;
}

class PowerupObjectsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PRAXReset();
        // A fixed seed gives each test the same run of random numbers.
        SeedRandom(7);
        mine_model_ = BrModelAllocate("MINE", 0, 0);
        MakeMineBodies(mine_model_, 0.05f);
        layer_.At(0.0f, 0.0f, 0.0f).WithBody(1.0f, Box(0.3f));
        // Five units apart with half sizes of 0.3, the two cars do not overlap, so contacts come
        // from the tests themselves.
        victim_.At(0.0f, 0.0f, 5.0f).WithBody(1.0f, Box(0.3f));
        victim_.crush_term = 10.0f;
        // One is the neutral factor; a test that needs a protected car raises the first of them.
        for (float& factor : victim_.power_up_factors) factor = 1.0f;
        gNet_mode = 0;
    }
    void TearDown() override {
        // The mines are emptied before the physics world is reset and before the model their
        // bodies were made from is freed.
        ResetMines();
        ClearBeams();
        PRAXReset();
        BrModelFree(mine_model_);
        gNet_mode = 0;
    }
    // Adds up the levels of the car's units, so a result above zero means damage somewhere,
    // without saying where.
    int DamageOf(const tCar_spec& car) {
        int sum = 0;
        for (const tZorevu_unit& unit : car.zorevu_units) sum += unit.zorevu_level;
        return sum;
    }

    br_model* mine_model_ = nullptr;
    TestCar layer_{eDriver_local_human};
    TestCar victim_{eDriver_oppo};
};

TEST_F(PowerupObjectsTest, TheTwentyFirstMineReplacesTheArmedOneThatWouldEndSoonest) {
    uint32_t now = GameClockMs();
    for (int i = 0; i < kMine_count; i++) {
        // lives of 30 s down to 11 s: the last laid ends soonest
        tMine_laying laying = Laying(30.0f - (float)i);
        // While slots are free they are filled in order, so the mine number equals the loop index.
        ASSERT_EQ(LayMineFor(&layer_, &laying, 0), i);
    }
    tMine_laying laying = Laying(40.0f);
    // Slot 19 was laid with 30 - 19 = 11 s, the soonest end in the table, so the new mine of 40 s
    // takes that slot and slot 0 keeps its 30 s.
    EXPECT_EQ(LayMineFor(&layer_, &laying, 0), kMine_count - 1);
    EXPECT_EQ(gMines[kMine_count - 1].time, now + 40000u);
    EXPECT_EQ(gMines[0].time, now + 30000u);

    for (int i = 0; i < kMine_count; i++) BlowUpMine(i, now);
    int blown = 0;
    for (const tMine& mine : gMines) blown += (mine.flags & kMine_blown_up) != 0;
    EXPECT_EQ(blown, kMine_count);
    // A blown-up mine still holds its slot and is not armed, so with twenty of them there is
    // neither a free slot nor one to replace, and the laying fails with -1.
    EXPECT_EQ(LayMineFor(&layer_, &laying, 0), -1);
    blown = 0;
    // Counted again to show that the refused laying did not overwrite a slot on its way out.
    for (const tMine& mine : gMines) blown += (mine.flags & kMine_blown_up) != 0;
    EXPECT_EQ(blown, kMine_count);
}

TEST_F(PowerupObjectsTest, ACarWhoseFirstFactorIsAboveOneSetsAMineOffUnharmed) {
    struct tCase {
        float factor;
        int no_unit_damage;
        bool damaged, thrown;
    };
    // The mine blows up in each case. A factor of 1.5 spares the car both damage and throw, while
    // the no-damage flag spares it the damage but still lets it be thrown.
    for (const tCase& c : {tCase{1.0f, 0, true, true}, tCase{1.5f, 0, false, false}, tCase{1.0f, 1, false, true}}) {
        SCOPED_TRACE(c.factor + (float)c.no_unit_damage);
        ResetMines();
        // The victim is shared by the three cases, so damage and speed left by the one before are
        // wiped first.
        std::memset(victim_.zorevu_units, 0, sizeof victim_.zorevu_units);
        victim_.body->velocity = {{0.0f, 0.0f, 0.0f}};
        victim_.power_up_factors[0] = c.factor;
        victim_.race_flags[2] = c.no_unit_damage;
        tMine_laying laying = Laying(30.0f);
        int slot = LayMineFor(&layer_, &laying, 0);
        ASSERT_GE(slot, 0);
        // A knock of 1.0 is above the 0.5 threshold that Laying gives by default.
        TouchPowerupObject(gMines[slot].body, victim_.body, 1.0f);
        ProcessMines(GameClockMs());
        EXPECT_TRUE(gMines[slot].flags & kMine_blown_up);
        EXPECT_EQ(DamageOf(victim_) > 0, c.damaged);
        EXPECT_EQ(victim_.body->velocity.v[1] > 0.0f, c.thrown);
    }
    victim_.race_flags[2] = 0;
}

TEST_F(PowerupObjectsTest, KnocksSetAMineOffOnlyAboveItsThreshold) {
    tMine_laying laying = Laying(30.0f, 0.5f);
    int slot = LayMineFor(&layer_, &laying, 0);
    // laid moving into the world, 0.15 behind the car's rear
    EXPECT_EQ(PRAXGetObjectState(gMines[slot].body), kSlot_moving);
    // The box reaches 0.3 behind the centre and the gap is 0.15, which gives 0.45; positive z is
    // therefore the car's rear.
    EXPECT_NEAR(gMines[slot].body->actor->t.t.mat.m[3][2], 0.45f, 1e-5f);
    // The mine may come as first or second object and the other may be null, as in the two calls
    // of this test. 0.4 stays under the threshold of 0.5, 0.6 passes it.
    TouchPowerupObject(gMines[slot].body, nullptr, 0.4f);
    ProcessMines(GameClockMs());
    EXPECT_FALSE(gMines[slot].flags & kMine_blown_up);
    TouchPowerupObject(nullptr, gMines[slot].body, 0.6f);
    ProcessMines(GameClockMs());
    EXPECT_TRUE(gMines[slot].flags & kMine_blown_up);
    // Once blown up the mine is out of the physics world and no longer drawn, although its slot is
    // freed only later.
    EXPECT_EQ(PRAXGetObjectState(gMines[slot].body), 0);
    EXPECT_EQ(gMines[slot].body->actor->render_style, BR_RSTYLE_NONE);
    // gone 1600 ms later
    ProcessMines(GameClockMs() + 1600);
    EXPECT_FALSE(gMines[slot].flags & kMine_in_use);
}

TEST_F(PowerupObjectsTest, AReceivedMineStateWaitsForThePhysicsStep) {
    tMine_laying laying = Laying(30.0f);
    int slot = LayMineFor(&layer_, &laying, 0);
    ASSERT_GE(slot, 0);
    tMine& mine = gMines[slot];
    br_matrix34 laid = mine.body->matrix;
    // The body is moved by 4 just long enough to pack that state, then put back. A later offset of
    // 4 can thus come only from the received state.
    mine.body->matrix.m[3][0] += 4.0f;
    // The state starts 12 bytes in and may take 60, which together make the 72 bytes of a mine
    // message.
    ASSERT_GT(NetPackPhysicsTree(mine.body, mine.net_state + 12, 60), 0);
    mine.body->matrix = laid;
    mine.net_state_waiting = 1;
    gNet_mode = eNet_mode_client;
    // With no active cars or other objects, the pre-step below has just the mine to deal with.
    gNum_active_cars = 0;
    gNum_active_non_cars = 0;
    // Processing the mines must leave both the position and the waiting mark alone; applying the
    // state belongs to the physics step.
    ProcessMines(GameClockMs());
    EXPECT_EQ(mine.body->matrix.m[3][0], laid.m[3][0]);
    EXPECT_EQ(mine.net_state_waiting, 1);
    // The pre-step applies the waiting state and clears the mark, so the same state is not applied
    // twice.
    OnPhysicsPreStep();
    EXPECT_FLOAT_EQ(mine.body->matrix.m[3][0], laid.m[3][0] + 4.0f);
    EXPECT_EQ(mine.net_state_waiting, 0);
}

TEST_F(PowerupObjectsTest, AMineMessageIsDroppedWhenShortFromNoCarOrOutOfItsTables) {
    int saved_count = gNumber_of_powerups;
    // With 98 power-ups the numbers run from 0 to 97, which makes 98 the first one outside the
    // table.
    gNumber_of_powerups = 98;
    gNet_player_count = 1;
    gNet_players[0] = tNet_player{};
    // The only player has id 5, so a message from sender 6 finds no car to lay the mine for.
    gNet_players[0].id = 5;
    gNet_players[0].car = &layer_;
    struct tCase {
        const char* what;
        uint8_t size, slot, powerup;
        int sender;
        bool laid;
    };
    // Each refused case differs from the sound one in a single value, so a mine laid by mistake
    // points to the check that let it through.
    const tCase cases[] = {
        {"sound", 72, 3, 52, 5, true},        {"short", 40, 3, 52, 5, false},  {"slot 20", 72, 20, 52, 5, false},
        {"power-up 98", 72, 3, 98, 5, false}, {"no car", 72, 3, 52, 6, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        ResetMines();
        // Byte 0 is the size, byte 2 the slot, byte 3 the laying count and byte 4 the power-up.
        // The short case only states a size of 40; the array itself keeps its 72 bytes.
        uint8_t message[72] = {c.size, 49, c.slot, 1, c.powerup, 0, 0xff, 0xff, 0, 0, 0, 0};
        LayMineFromNet(message, c.sender);
        int laid = 0;
        for (const tMine& mine : gMines) laid += (mine.flags & kMine_in_use) != 0;
        EXPECT_EQ(laid, c.laid ? 1 : 0);
        if (c.laid) {
            // The mine goes into the slot the message names, not into the first free one, so that
            // slot 3 is used though 0 to 2 are empty.
            EXPECT_TRUE(gMines[3].flags & kMine_in_use);
            EXPECT_EQ(gMines[3].laying_count, 1);
        }
    }
    gNet_player_count = 0;
    gNet_players[0] = tNet_player{};
    gNumber_of_powerups = saved_count;
}

// A tail built again with fewer links puts its ball on a body that was a
// link: each body takes the shape its place asks for (the ball's sphere was
// written into the link's box before).
TEST_F(PowerupObjectsTest, ATailBuiltAgainShorterGivesItsBallASphere) {
    br_model* link = BrModelAllocate("LINK", 0, 0);
    br_model* ball = BrModelAllocate("BALL", 0, 0);
    link->bounds = br_bounds3{{{-0.02f, -0.02f, 0.0f}}, {{0.02f, 0.02f, 0.12f}}};
    ball->bounds = Box(0.06f);
    BuildTail(link, ball, 5);
    DisposeTail();
    // With five links the ball was body 4 and body 2 was a link; with three, body 2 becomes the
    // ball and has to change from a box to a sphere.
    BuildTail(link, ball, 3);
    ASSERT_EQ(TailLinkCount(), 3);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(TailBody(i)->shapes->type, i == 2 ? kShape_sphere : kShape_box) << i;
    }
    // The cast is valid only for a body whose shape type is sphere, which the loop has just
    // checked.
    auto* sphere = reinterpret_cast<tCollision_shape_sphere*>(TailBody(2)->shapes);
    // The radius is the half size of the ball model's bounds, 0.06.
    EXPECT_FLOAT_EQ(sphere->radius, 0.06f);
    DisposeTail();
    BrModelFree(link);
    BrModelFree(ball);
}

TEST_F(PowerupObjectsTest, ASecondAttachTailFailsWithoutTrace) {
    br_model* link = BrModelAllocate("LINK", 0, 0);
    br_model* ball = BrModelAllocate("BALL", 0, 0);
    link->bounds = br_bounds3{{{-0.02f, -0.02f, 0.0f}}, {{0.02f, 0.02f, 0.12f}}};
    ball->bounds = Box(0.06f);
    BuildTail(link, ball, 5);
    ASSERT_EQ(TailLinkCount(), 5);
    EXPECT_EQ(AttachTail(&layer_), 0);
    EXPECT_EQ(gTail_state, kTail_attached);
    tCollision_object* root = TailBody(0);
    EXPECT_EQ(root->parent, layer_.body);
    // A copy of the root's placing, compared byte by byte after the refused attach to show that
    // the tail did not jump to the second car.
    br_matrix34 placed = root->actor->t.t.mat;

    // While the tail hangs on a car another attach returns -1 and must leave state, owner, parent
    // and placing as they were.
    EXPECT_EQ(AttachTail(&victim_), -1);
    EXPECT_EQ(gTail_state, kTail_attached);
    EXPECT_EQ(TailCar(), &layer_);
    EXPECT_EQ(root->parent, layer_.body);
    EXPECT_EQ(std::memcmp(&placed, &root->actor->t.t.mat, sizeof placed), 0);

    // Dropping frees the root from its car; after that the tail can go to another one.
    DropTail();
    EXPECT_EQ(gTail_state, kTail_lying_free);
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_EQ(AttachTail(&victim_), 0);
    EXPECT_EQ(root->parent, victim_.body);
    DisposeTail();
    EXPECT_EQ(gTail_state, kTail_never_placed);
    EXPECT_EQ(root->parent, nullptr);
    BrModelFree(link);
    BrModelFree(ball);
}

TEST_F(PowerupObjectsTest, ASeventhBeamReplacesTheOldest) {
    MakeBeamActors(nullptr);
    br_vector3 a = {{0.0f, 0.0f, 0.0f}}, b = {{1.0f, 0.0f, 0.0f}};
    const uint32_t starts[kBeam_count] = {500, 300, 700, 200, 900, 600};
    // The start times are deliberately out of order, so that the oldest beam, 200, sits in slot 3
    // and not in the first slot.
    for (int i = 0; i < kBeam_count; i++) {
        EXPECT_EQ(AddBeamEffect(starts[i], &layer_, &victim_, &a, &b, 0.06f, 0.12f), i);
    }
    // With six slots taken the start times decide: 200 is the smallest, so slot 3 is given to the
    // new beam.
    EXPECT_EQ(AddBeamEffect(1000, &layer_, &victim_, &a, &b, 0.06f, 0.12f), 3);
    EXPECT_EQ(gBeams[3].start_time, 1000u);
    // The victim is the second car of every beam here, so removing its beams empties the whole
    // table. A start time of 0 marks an empty slot.
    RemoveCarBeams(&victim_);
    for (const tBeam& beam : gBeams) EXPECT_EQ(beam.start_time, 0u);
}

TEST_F(PowerupObjectsTest, ABeamFadesOverItsLastTenths) {
    struct tCase {
        uint32_t age;
        int blend;
    };
    // A beam lives 700 ms and keeps its full blend for the first 490. After that it loses 25 at
    // each further tenth of its life, at 490, 560 and 630; the cases sit on both sides of these
    // edges.
    for (const tCase& c : {tCase{0, 100}, tCase{489, 100}, tCase{490, 75}, tCase{559, 75}, tCase{560, 50},
                           tCase{629, 50}, tCase{630, 25}, tCase{699, 25}}) {
        EXPECT_EQ(BeamBlend(c.age), c.blend) << c.age;
    }
    MakeBeamActors(nullptr);
    br_vector3 a = {{0.0f, 0.0f, 0.0f}}, b = {{1.0f, 0.0f, 0.0f}};
    // Without cars the beam runs between the two given positions.
    int slot = AddBeamEffect(1000, nullptr, nullptr, &a, &b, 0.06f, 0.12f);
    UpdateBeams(1000 + 600);
    EXPECT_EQ(gBeams[slot].blend, 50);
    // At an age of exactly 700 the beam is over: its slot is emptied and its actor hidden.
    UpdateBeams(1000 + 700);
    EXPECT_EQ(gBeams[slot].start_time, 0u);
    EXPECT_EQ(gBeams[slot].actor->render_style, BR_RSTYLE_NONE);
}

// The objects reached through the table's entries and their action rows.
class PowerupObjectActionsTest : public PowerupObjectsTest {
  protected:
    void SetUp() override {
        PowerupObjectsTest::SetUp();
        saved_self_ = gSelf_car_spec;
        // The layer is made the player's own car, so held slots and tail uses in these tests are
        // the player's.
        gSelf_car_spec = &layer_;
        saved_start_ = gFrame_start_time;
        // A start time of 0 means that a power-up is not active, so the clock is set well away
        // from zero.
        gFrame_start_time = 100000;
        saved_mines_on_ = gMines_on;
        gMines_on = 1;
    }
    void TearDown() override {
        // The tail may still hang on a car, so it is taken off before the base fixture resets the
        // physics world.
        DisposeTail();
        gFrame_start_time = saved_start_;
        gMines_on = saved_mines_on_;
        gSelf_car_spec = saved_self_;
        PowerupObjectsTest::TearDown();
    }
    // Entry 52: the mine of row 34, laid in front when in_front.
    tPowerup& MineEntry(int in_front) {
        // The eight floats are, in order, the life in seconds, two upward kicks, two spins, the
        // threshold and the launch up and back; the one whole number chooses front or rear.
        return table_.Entry(52, -1, -3, 34, {20.0f, 0.5f, 1.0f, 1.5f, 2.5f, 0.05f, 0.3f, 0.5f}, {in_front});
    }
    void Advance(uint32_t ms) { gFrame_start_time += ms; }
    PowerupTableForTest table_;
    tCar_spec* saved_self_ = nullptr;
    uint32_t saved_start_ = 0;
    int saved_mines_on_ = 0;
};

TEST_F(PowerupObjectActionsTest, RowThirtyFourLaysAMineFromItsEntrysParameters) {
    struct tCase {
        int in_front;
        uint8_t flags;
        float z;
    };
    // Laying in front adds the bit 0x40 to the flags and mirrors the position to z = -0.45.
    for (const tCase& c : {tCase{0, 0x05, 0.45f}, tCase{1, 0x45, -0.45f}}) {
        SCOPED_TRACE(c.in_front);
        ResetMines();
        tPowerup& p = MineEntry(c.in_front);
        uint32_t now = GameClockMs();
        // UsePowerup answers with the power-up's number when it worked and with -1 when it was
        // refused.
        EXPECT_EQ(UsePowerup(&layer_, 52, 0, 0, 0), 52);
        const tMine& mine = gMines[0];
        EXPECT_EQ(mine.flags, c.flags);
        EXPECT_EQ(mine.time, now + 20000u);
        EXPECT_EQ(mine.kick_up[0], 0.5f);
        EXPECT_EQ(mine.kick_up[1], 1.0f);
        EXPECT_EQ(mine.spin[0], 1.5f);
        EXPECT_EQ(mine.spin[1], 2.5f);
        EXPECT_EQ(mine.threshold, 0.05f);
        EXPECT_EQ(mine.launch_up, 0.3f);
        EXPECT_EQ(mine.launch_back, 0.5f);
        EXPECT_EQ(mine.powerup, 52);
        EXPECT_EQ(mine.layer, &layer_);
        EXPECT_NEAR(mine.body->actor->t.t.mat.m[3][2], c.z, 1e-5f);
        EXPECT_EQ(p.start_time, 0u);  // used at once, nothing stays active
    }
}

TEST_F(PowerupObjectActionsTest, ThroughTheActionTheTwentyFirstMineReplacesTheSoonestAndNoneWhenAllBlewUp) {
    tPowerup& p = MineEntry(0);
    uint32_t now = GameClockMs();
    for (int i = 0; i < kMine_count; i++) {
        // The entry's life is changed before each use, which gives the mines ends from 30 s down
        // to 11 s.
        p.float_params[0] = 30.0f - (float)i;
        ASSERT_EQ(UsePowerup(&layer_, 52, 0, 0, 0), 52);
    }
    p.float_params[0] = 40.0f;
    EXPECT_EQ(UsePowerup(&layer_, 52, 0, 0, 0), 52);
    EXPECT_EQ(gMines[kMine_count - 1].time, now + 40000u);
    // The neighbour in slot 18 keeps its 30 - 18 = 12 s, so one mine was replaced and no other
    // moved.
    EXPECT_EQ(gMines[kMine_count - 2].time, now + 12000u);
    for (int i = 0; i < kMine_count; i++) BlowUpMine(i, now);
    // The refusal to lay passes through the action row and comes back as the result of using the
    // power-up.
    EXPECT_EQ(UsePowerup(&layer_, 52, 0, 0, 0), -1);
    for (const tMine& mine : gMines)
        EXPECT_EQ(mine.flags & (kMine_in_use | kMine_blown_up), kMine_in_use | kMine_blown_up);
}

TEST_F(PowerupObjectActionsTest, TheTailDroppedEmptiesTheHeldDropAndEndsTheTail) {
    br_model* link = BrModelAllocate("LINK", 0, 0);
    br_model* ball = BrModelAllocate("BALL", 0, 0);
    link->bounds = br_bounds3{{{-0.02f, -0.02f, 0.0f}}, {{0.02f, 0.02f, 0.12f}}};
    ball->bounds = Box(0.06f);
    BuildTail(link, ball, 5);
    table_.Entry(9, 0, 5, -1);
    table_.Entry(94, 0, 0, 52);
    table_.Entry(95, -1, -1, 53);
    // A held power-up is taken first, so that the tail's drop lands in slot 1 and the closing up
    // of the list can be seen later.
    PickUpPowerup(&layer_, 9, 0, 1);
    // Using the tail attaches it, puts its drop, number 95, among the held power-ups and makes
    // that slot the current one.
    EXPECT_EQ(UsePowerup(&layer_, 94, 0, 0, 0), 94);
    EXPECT_NE(gPowerups[94].start_time, 0u);
    // The car's entry for the tail is -1 while the tail is active and returns to 0 when it ends.
    EXPECT_EQ(layer_.power_up_slots[94], -1);
    EXPECT_EQ(gTail_state, kTail_attached);
    ASSERT_EQ(gHeld_slots[1], 95);
    EXPECT_EQ(gCurrent_slot, 1);
    // a second tail is refused without trace
    uint32_t started = gPowerups[94].start_time;
    // The clock moves on by 40 ms; a refused tail that restarted the entry would show a different
    // start time.
    Advance(40);
    EXPECT_EQ(UsePowerup(&layer_, 94, 0, 0, 0), -1);
    EXPECT_EQ(gPowerups[94].start_time, started);

    // Using the drop sets the tail free, removes 95 from the held list with the current slot
    // falling back to 0, and ends power-up 94.
    EXPECT_EQ(UsePowerup(&layer_, 95, 0, 0, 0), 95);
    EXPECT_EQ(gTail_state, kTail_lying_free);
    EXPECT_EQ(gTail_drop_time, GameClockMs());
    for (int slot : gHeld_slots) EXPECT_NE(slot, 95);
    EXPECT_EQ(gHeld_slots[0], 9);
    EXPECT_EQ(gCurrent_slot, 0);
    EXPECT_EQ(gPowerups[94].start_time, 0u);
    EXPECT_EQ(layer_.power_up_slots[94], 0);
    DisposeTail();
    BrModelFree(link);
    BrModelFree(ball);
}

TEST_F(PowerupObjectActionsTest, RaceStartClearsBeamsAndCloaksAndRaceEndTheMinesAndTheTail) {
    br_model* link = BrModelAllocate("LINK", 0, 0);
    br_model* ball = BrModelAllocate("BALL", 0, 0);
    link->bounds = br_bounds3{{{-0.02f, -0.02f, 0.0f}}, {{0.02f, 0.02f, 0.12f}}};
    ball->bounds = Box(0.06f);
    BuildTail(link, ball, 5);
    MakeBeamActors(nullptr);
    br_vector3 a = {{0.0f, 0.0f, 0.0f}}, b = {{1.0f, 0.0f, 0.0f}};
    int beam = AddBeamEffect(GameClockMs(), &layer_, &victim_, &a, &b, 0.06f, 0.12f);
    // The beam has to be updated once so that its actor is visible; otherwise finding it hidden
    // later would prove nothing.
    UpdateBeams(GameClockMs());
    ASSERT_NE(gBeams[beam].actor->render_style, BR_RSTYLE_NONE);
    CloakCar(&victim_);
    MineEntry(0);
    ASSERT_EQ(UsePowerup(&layer_, 52, 0, 0, 0), 52);
    ASSERT_EQ(AttachTail(&layer_), 0);

    // The race start empties the beams and uncloaks the cars, both of which are set up above for
    // this purpose.
    ResetPowerupsForRace();
    EXPECT_EQ(gBeams[beam].start_time, 0u);
    EXPECT_EQ(gBeams[beam].actor->render_style, BR_RSTYLE_NONE);
    EXPECT_EQ(CloakedCarCount(), 0);

    // The race end takes the mines out of their slots, the world and the drawing, and parts the
    // tail from its car.
    DisposePowerupObjects();
    for (const tMine& mine : gMines) EXPECT_FALSE(mine.flags & kMine_in_use);
    EXPECT_EQ(gMines[0].body->actor->render_style, BR_RSTYLE_NONE);
    EXPECT_EQ(PRAXGetObjectState(gMines[0].body), 0);
    EXPECT_EQ(gTail_state, kTail_never_placed);
    EXPECT_EQ(TailBody(0)->parent, nullptr);
    BrModelFree(link);
    BrModelFree(ball);
}

}  // namespace
