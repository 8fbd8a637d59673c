/*
 * Runs the power-up calls for pick-up, use, loss, refusal, selection, gifts, network messages and
 * replay against small table entries built inside the tests. Logging actions write "got n" and
 * "lose n" into the shared gLog, so a test can check both which action ran and in what order. One
 * fixture plays key presses and 40 ms frames for a single car and collects head-up messages in a
 * list. The other records events into the replay pipe and applies them in both directions. Much of
 * the state is global, so SetUp clears the log and several tests put back the globals they change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/network.h"
#include "platform/keyboard_test_support.h"
#include "race/race_options.h"
#include "replay/pipe_events.h"
#include "replay/pipe_search.h"
#include "replay/pipe_test_support.h"
#include "replay/playback.h"
#include "replay/replay.h"
#include "world/powerups/powerup_net.h"
#include "world/powerups/powerup_test_support.h"

namespace {

constexpr int kUse_action = 61;
constexpr int kCode_a = 21;

// The got and lose actions of the test's rows: each use and loss logged.
std::vector<std::string> gLog;
// Returns the entry's number, so the result of UsePowerup shows which entry really ran: the test
// for 97 expects 0 because entry 0 took its place.
int LoggedGot(tPowerup* p, tCar_spec*) {
    gLog.push_back("got " + std::to_string(PowerupNumber(p)));
    return PowerupNumber(p);
}
void LoggedLose(tPowerup* p, tCar_spec*) { gLog.push_back("lose " + std::to_string(PowerupNumber(p))); }
// A got action signals failure with -1, and UsePowerup hands that -1 on to its caller.
int FailingGot(tPowerup*, tCar_spec*) { return -1; }

class PowerupLifeTest : public PowerupTest {
  protected:
    void SetUp() override {
        PowerupTest::SetUp();
        // Ties the use action to one key code, so that holding "A" in Frame counts as pressing the
        // use key.
        keyboard_.Start({{kUse_action, kCode_a}});
        gLog.clear();
        messages_.clear();
        // A lambda without captures can still reach a static local. The pointer is set again on
        // every SetUp because gtest builds a new fixture, and so a new messages_, for each test.
        static std::vector<std::string>* sink;
        sink = &messages_;
        gRace_events.show_headup_message = [](int, int, int, int, const char* text) {
            sink->push_back(text);
            return 0;
        };
        gCountdown = 0;
        gRace_over_time = 0;
    }
    void TearDown() override {
        // The key is let up while the test keyboard still runs, so that no held key carries over
        // into the next test.
        HoldOnlyKeys({"A"}, {});
        keyboard_.End();
        PowerupTest::TearDown();
    }
    // Entry n logging its use and loss.
    tPowerup& Logged(int n, int seconds, int hold, uint16_t mask = 0) {
        // A negative hold counts uses, a positive one is in seconds, and 0 means the power-up is
        // used as soon as it is picked up. Entries whose masks share a bit belong to a common
        // group and cannot run together on the car.
        tPowerup& p = table_.Entry(n, seconds, hold, -1);
        p.got_action = LoggedGot;
        p.lose_action = LoggedLose;
        p.group_mask = mask;
        return p;
    }
    // One frame with the use key held or not.
    void Frame(bool key) {
        // A failed ASSERT returns from this helper only, so the calling test carries on with its
        // next line.
        ASSERT_TRUE(HoldOnlyKeys({"A"}, key ? std::vector<const char*>{"A"} : std::vector<const char*>{}));
        ResetKeyStamps();
        PollKeys();
        // Keys are polled before the power-ups are processed, so a press takes effect in the same
        // frame. The clock moves on last, so the next frame starts 40 ms later.
        ProcessPowerups(40);
        Advance(40);
    }
    KeyboardForTest keyboard_;
    std::vector<std::string> messages_;
};

// Entry 20 is made current and marked as in use, then 21 is picked up and selected. A current
// power-up that counts uses (-3) ends even with the key up, while one held for seconds (5) ends
// only if the key is down.
TEST_F(PowerupLifeTest, ANewHeldKindEndsTheCurrentOneWhenItCountsUsesOrTheKeyIsDown) {
    struct tCase {
        const char* name;
        int current_hold;
        bool key_down;
        bool ends;
    };
    const tCase cases[] = {
        {"uses, key up", -3, false, true},
        {"seconds, key down", 5, true, true},
        {"seconds, key up", 5, false, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetPowerupsForRace();
        gLog.clear();
        tPowerup& current = Logged(20, -1, c.current_hold);
        Logged(21, -1, -2);
        PickUpPowerup(&car_, 20, 0, 1);
        current.start_time = 1;  // in use
        gUse_key_down = c.key_down;
        PickUpPowerup(&car_, 21, 0, 1);
        // The empty check must come first, since back() on an empty vector is undefined.
        EXPECT_EQ(!gLog.empty() && gLog.back() == "lose 20", c.ends);
        EXPECT_EQ(gCurrent_slot, 1);
        // The wait for a release is set in all three cases, including those where the key was
        // already up.
        EXPECT_EQ(gWait_for_key_release, 1);
        current.start_time = 0;
    }
    // The new selection waits for the key to come up before a press uses it.
    gUse_key_down = 0;
    gLog.clear();
    Frame(true);
    Frame(true);
    EXPECT_EQ(gLog, std::vector<std::string>{});
    Frame(false);
    Frame(true);
    EXPECT_EQ(gLog, std::vector<std::string>{"got 21"});
}

// Each press and release pair is one use, so the count goes from -2 to -1 to 0. At 0 slot 1 is
// emptied to -1 and the selection falls back to slot 0, which still holds 30.
TEST_F(PowerupLifeTest, AHoldOfMinusTwoGivesTwoUsesThenTheFirstFilledSlotIsCurrent) {
    Logged(30, -1, -5);
    Logged(31, -1, -2);
    PickUpPowerup(&car_, 30, 0, 0);
    PickUpPowerup(&car_, 31, 0, 1);
    EXPECT_EQ(gHeld_slots[1], 31);
    EXPECT_EQ(gPowerups[31].held_amount, -2);
    Frame(false);  // the selection's key release
    for (int use = 0; use < 2; use++) {
        Frame(true);
        Frame(false);
    }
    EXPECT_EQ(gLog, (std::vector<std::string>{"got 31", "got 31"}));
    EXPECT_EQ(gHeld_slots[1], -1);
    EXPECT_EQ(gCurrent_slot, 0);
}

// A last use whose action empties its own slot (the tail's drop) leaves
// the slot made current meanwhile alone.
int EmptyingOwnSlotGot(tPowerup* p, tCar_spec*) {
    EmptyHeldSlotsOf(PowerupNumber(p));
    return PowerupNumber(p);
}

// Entry 31 has a single use, and its action clears slot 1 before the use has finished, which makes
// slot 0 current. If the rest of the use then worked on the current slot instead of the one it
// began with, 30 would lose its slot or one of its five uses.
TEST_F(PowerupLifeTest, ALastUseWhoseActionEmptiedItsSlotKeepsTheOthersHeld) {
    Logged(30, -1, -5);
    table_.Entry(31, -1, -1, -1).got_action = EmptyingOwnSlotGot;
    PickUpPowerup(&car_, 30, 0, 0);
    PickUpPowerup(&car_, 31, 0, 1);
    ASSERT_EQ(gCurrent_slot, 1);
    Frame(false);
    Frame(true);
    Frame(false);
    EXPECT_EQ(gHeld_slots[0], 30);
    EXPECT_EQ(gHeld_slots[1], -1);
    EXPECT_EQ(gCurrent_slot, 0);
    EXPECT_EQ(gPowerups[30].held_amount, -5);
}

// Uses add up when the same kind is picked up again: -3 and -3 make -6. Seconds are stored as
// milliseconds: 5 becomes 5000.
TEST_F(PowerupLifeTest, AHoldOfThreeUsesPickedUpTwiceGivesSixAndFiveSecondsGiveFiveThousandMs) {
    Logged(30, -1, -3);
    Logged(32, -1, 5);
    PickUpPowerup(&car_, 30, 0, 1);
    PickUpPowerup(&car_, 30, 0, 1);
    EXPECT_EQ(gPowerups[30].held_amount, -6);
    PickUpPowerup(&car_, 32, 0, 1);
    EXPECT_EQ(gPowerups[32].held_amount, 5000);
}

// With a life of 10 seconds, a second use 3000 ms after the first ends 13000 ms after the first,
// not 20000: the time is renewed rather than added. The existing display is kept, with its phase
// at 4 instead of 0, so no second icon appears.
TEST_F(PowerupLifeTest, ATimedPowerupUsedAgainStaysSteadyWithItsEndRenewed) {
    tPowerup& p = Logged(40, 10, 0);
    p.icon = reinterpret_cast<br_pixelmap*>(&p);  // shown: any icon will do
    UsePowerup(&car_, 40, 0, 0, 0);
    ASSERT_EQ(gNumber_of_powerup_displays, 1);
    EXPECT_EQ(gPowerup_displays[0].phase, 0);
    uint32_t first_end = p.end_time;
    EXPECT_EQ(car_.power_up_slots[40], (int32_t)first_end);
    Advance(3000);
    UsePowerup(&car_, 40, 0, 0, 0);
    EXPECT_EQ(gNumber_of_powerup_displays, 1);
    EXPECT_EQ(gPowerup_displays[0].phase, 4);
    EXPECT_EQ(p.end_time, first_end + 3000);
    // The icon is a cast pointer to the entry and not a real picture, so it must not stay set
    // after the test.
    p.icon = nullptr;
}

// The masks decide who clashes: 0x3 and 0x2 share a bit, so 51 ends 50, while 0x4 shares none with
// either and 53 keeps running. The old lose must come first, or it could undo what the new got has
// just set up.
TEST_F(PowerupLifeTest, AGroupClashRunsTheOldLoseBeforeTheNewGot) {
    Logged(50, 10, 0, 0x3);
    Logged(51, 10, 0, 0x2);
    Logged(53, 10, 0, 0x4);
    UsePowerup(&car_, 50, 0, 0, 0);
    UsePowerup(&car_, 53, 0, 0, 0);
    UsePowerup(&car_, 51, 0, 0, 0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"got 50", "got 53", "lose 50", "got 51"}));
}

// Both ways in are checked, a direct use and a pick-up, and entry 0 logs each time because its
// hold of 0 means immediate use. Entry 97 itself is never started, so its start time stays 0.
TEST_F(PowerupLifeTest, NinetySevenOutsideANetworkGameActsAsPowerupZero) {
    Logged(0, -1, 0);
    Logged(97, 10, 0);
    EXPECT_EQ(UsePowerup(&car_, 97, 0, 0, 0), 0);
    PickUpPowerup(&car_, 97, 1, 1);
    EXPECT_EQ(gLog, (std::vector<std::string>{"got 0", "got 0"}));
    EXPECT_EQ(gPowerups[97].start_time, 0u);
}

TEST_F(PowerupLifeTest, TheRefusalRules) {
    // These options are globals that outlive the test, so their values are kept here and put back
    // at the end.
    int saved[3] = {gFlame_thrower_on, gMines_on, gGore_level};
    struct tCase {
        const char* name;
        int n;
        uint8_t flags;
        int net, flamer, mines, gore;
        bool refused;
    };
    const tCase cases[] = {
        {"needs pedestrians, none here", 10, kPowerup_needs_peds, 0, 1, 1, 0, true},
        {"not in network games, in one", 10, kPowerup_not_in_net, 2, 1, 1, 0, true},
        {"not in network games, outside", 10, kPowerup_not_in_net, 0, 1, 1, 0, false},
        {"97 in a network game", 97, 0, 2, 1, 1, 0, false},
        {"91 with the flamer off", 91, 0, 0, 0, 1, 0, true},
        {"52 with mines off", 52, 0, 0, 1, 0, 0, true},
        {"96 with mines off", 96, 0, 0, 1, 0, 0, true},
        {"96 with mines on", 96, 0, 0, 1, 1, 0, false},
        {"57 above gore level 0", 57, 0, 0, 1, 1, 1, true},
        {"4 at gore level 0", 4, 0, 0, 1, 1, 0, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Entries 10 and 96 appear in several rows, so each row sets up its entry and flags again
        // before asking.
        Logged(c.n, 10, 0).flags = c.flags;
        gNet_mode = c.net;
        gFlame_thrower_on = c.flamer;
        gMines_on = c.mines;
        gGore_level = c.gore;
        EXPECT_EQ(IsPowerupRefused(c.n) != 0, c.refused);
    }
    gNet_mode = 0;
    gFlame_thrower_on = saved[0];
    gMines_on = saved[1];
    gGore_level = saved[2];
}

// A gift time of 1 is already due. With no list nothing is given and the time stays at 1, so the
// gift remains due; once the list holds 30, the next frame puts it in slot 0 and sets a new time
// 1000 to 2000 ms ahead.
TEST_F(PowerupLifeTest, NetworkGiftsComeFromTheListAndAnEmptyListGivesNothing) {
    tNet_game_details game{};
    // NetGameGivesGifts needs both a current game and this option.
    game.options.auto_goody = 1;
    tNet_game_details* saved_game = gNet_current_game;
    gNet_current_game = &game;
    gNet_mode = 2;
    Logged(30, -1, -3);
    int gift = 30;
    gGift_interval_min = 1000;
    gGift_interval_diz = 2000;
    gNext_gift_time = 1;
    ProcessPowerups(40);  // an empty list
    EXPECT_EQ(gNext_gift_time, 1u);
    EXPECT_EQ(gCurrent_slot, -1);
    gGift_powerups = &gift;
    gNumber_of_gift_powerups = 1;
    ProcessPowerups(40);
    EXPECT_EQ(gHeld_slots[0], 30);
    uint32_t now = gFrame_start_time + gFrame_time;
    EXPECT_GE(gNext_gift_time, now + 1000);
    EXPECT_LE(gNext_gift_time, now + 2000);
    // The list and the game are locals of this test, so the global pointers to them must be
    // cleared before it returns.
    gGift_powerups = nullptr;
    gNumber_of_gift_powerups = 0;
    gNet_current_game = saved_game;
    gNet_mode = 0;
}

// UsePowerup is asked for a message and the entry has an icon and a duration, so each of these
// would show up if it were handled before the action's result was tested.
TEST_F(PowerupLifeTest, AFailedGotLeavesNoMessageTimerEntryOrReplayEvent) {
    tPowerup& p = table_.Entry(60, 10, 0, -1);
    p.got_action = FailingGot;
    p.flags = kPowerup_in_replay;
    p.icon = reinterpret_cast<br_pixelmap*>(&p);
    EXPECT_EQ(UsePowerup(&car_, 60, 0, 1, 0), -1);
    EXPECT_EQ(messages_, std::vector<std::string>{});
    EXPECT_EQ(gNumber_of_powerup_displays, 0);
    EXPECT_EQ(car_.power_up_slots[60], 0);
    EXPECT_EQ(p.start_time, 0u);
    p.icon = nullptr;
}

// The name holds two texts split by a slash: thawing shows the first, "Running", and freezing the
// second, "Frozen". The final pick-up passes 2 as its third argument, which marks a gift and puts
// game text 190 in front.
TEST_F(PowerupLifeTest, TheTimerToggleNamesItsStateAndAGiftAddsGameTextBeforeTheName) {
    tPowerup& p = table_.Entry(8, 30, 0, 8);
    std::snprintf(p.name, sizeof p.name, "Running/Frozen");
    UsePowerup(&car_, 8, 0, 1, 0);  // freezes the timer
    // The frozen state is set by hand after the end, so that the next use finds a frozen timer and
    // has to thaw it.
    EndPowerup(&p);
    gTest_timer_frozen = 1;
    UsePowerup(&car_, 8, 0, 1, 0);  // thaws it
    PickUpPowerup(&car_, 8, 2, 1);
    EXPECT_EQ(messages_, (std::vector<std::string>{"Frozen", "Running", std::string(GetGameText(190)) + " Frozen"}));
}

TEST_F(PowerupLifeTest, NumbersOutsideTheTableDoNothing) {
    PickUpPowerup(&car_, 100, 1, 1);
    PickUpPowerup(&car_, -1, 1, 1);
    EXPECT_EQ(UsePowerup(&car_, 100, 0, 1, 0), -1);
    EXPECT_EQ(UsePowerup(&car_, 5, 0, 1, 0), -1);  // an unused entry
    EXPECT_EQ(gCurrent_slot, -1);
    EXPECT_EQ(messages_, std::vector<std::string>{});
}

// With slots 0 to 2 filled, next goes from 0 to 1, two steps back go to 0 and then wrap to 2, and
// next wraps to 0 again. Stepping also turns on the display of all held power-ups, which the
// toggle then turns off.
TEST_F(PowerupLifeTest, TheSelectionStepsUpForNextAndDownForPreviousWrapping) {
    Logged(70, -1, 5);
    Logged(71, -1, 5);
    Logged(72, -1, 5);
    PickUpPowerup(&car_, 70, 0, 1);
    PickUpPowerup(&car_, 71, 0, 0);
    PickUpPowerup(&car_, 72, 0, 0);
    ASSERT_EQ(gCurrent_slot, 0);
    SelectNextPowerup();
    EXPECT_EQ(gCurrent_slot, 1);
    EXPECT_EQ(gShow_all_held, 1);
    SelectPreviousPowerup();
    SelectPreviousPowerup();
    EXPECT_EQ(gCurrent_slot, 2);
    SelectNextPowerup();
    EXPECT_EQ(gCurrent_slot, 0);
    ToggleShowHeldPowerups();
    EXPECT_EQ(gShow_all_held, 0);
}

TEST_F(PowerupLifeTest, LosingAllKeepsGlobalPowerupsAndOnlyForThePlayer) {
    Logged(80, 10, 0).flags = kPowerup_global;
    Logged(81, 10, 0);
    Logged(82, 10, 0).flags = kPowerup_lost_when_flagged;
    for (int n : {80, 81, 82}) UsePowerup(&car_, n, 0, 0, 0);
    PowerupCar opponent;
    opponent.driver = eDriver_oppo;
    // The opponent has its own entry for 81, yet losing all of its power-ups must leave the
    // player's running 81 alone.
    opponent.power_up_slots[81] = -1;
    LoseAllPowerups(&opponent);
    EXPECT_EQ(gPowerups[81].start_time, gFrame_start_time + gFrame_time);
    // The flagged loss ends only 82. The full loss that follows ends 81 and passes over 80, which
    // is global and keeps both its start time and its car slot.
    LoseFlaggedPowerups(&car_);
    EXPECT_EQ(gLog.back(), "lose 82");
    LoseAllPowerups(&car_);
    EXPECT_EQ(gLog.back(), "lose 81");
    EXPECT_NE(gPowerups[80].start_time, 0u);
    EXPECT_EQ(car_.power_up_slots[81], 0);
    EXPECT_NE(car_.power_up_slots[80], 0);
}

// A life of 2 seconds survives the check at 1000 ms and ends at the one at 2000 ms. The display
// entry outlives the power-up, with direction -1 while its icon shrinks.
TEST_F(PowerupLifeTest, AnExpiredTimedPowerupEndsAndItsIconShrinksOut) {
    tPowerup& p = Logged(90, 2, 0);
    p.icon = reinterpret_cast<br_pixelmap*>(&p);
    UsePowerup(&car_, 90, 0, 0, 0);
    Advance(1000);
    ProcessPowerups(40);
    EXPECT_EQ(gLog, std::vector<std::string>{"got 90"});
    Advance(1000);
    ProcessPowerups(40);
    EXPECT_EQ(gLog.back(), "lose 90");
    ASSERT_EQ(gNumber_of_powerup_displays, 1);
    EXPECT_EQ(gPowerup_displays[0].direction, -1);
    p.icon = nullptr;
}

// Contents 22 as the sender writes them: size, type, two bytes, player id,
// power-up, time, sub-kind.
std::vector<uint8_t> PowerupContents(int player, int n, int time, int sub_kind, int size = 20) {
    // Four header bytes and four 4-byte values make the 20 bytes of a message. The size argument
    // changes only the first byte, so a wrong size never makes the buffer itself too short.
    std::vector<uint8_t> c(24, 0);
    c[0] = (uint8_t)size;
    c[1] = kNet_powerup_contents_type;
    int values[4] = {player, n, time, sub_kind};
    for (int v = 0; v < 4; v++) {
        // Values go in with the low byte first: a time of 5000 is 0x1388, so bytes 12 to 15 become
        // 0x88, 0x13, 0, 0.
        for (int b = 0; b < 4; b++) c[4 + 4 * v + b] = (uint8_t)(values[v] >> (8 * b));
    }
    return c;
}

TEST_F(PowerupLifeTest, AReceivedPowerupRunsOnTheSendersCarAndBadMessagesAreDropped) {
    PowerupCar sender;
    sender.driver = eDriver_net_human;
    int saved_count = gNet_player_count;
    tNet_player saved_player = gNet_players[0];
    gNet_player_count = 1;
    gNet_players[0].id = 7;
    gNet_players[0].car = &sender;
    // ReceivePowerupMessage drops everything outside a race, so without this the bad messages
    // would be refused for the wrong reason.
    gRace_in_progress = 1;
    gNet_mode = 3;
    Logged(40, 10, 0);
    const std::vector<uint8_t> bad[] = {
        PowerupContents(7, 40, 5000, 0, 16),  // the wrong size
        PowerupContents(9, 40, 5000, 0),      // a player without a car
        PowerupContents(7, 100, 5000, 0),     // outside the table
        PowerupContents(7, 40, 5000, 3),      // no such sub-kind
    };
    for (const std::vector<uint8_t>& c : bad) ReceivePowerupMessage(c.data());
    EXPECT_EQ(gLog, std::vector<std::string>{});
    ReceivePowerupMessage(PowerupContents(7, 40, 5000, 0).data());
    EXPECT_EQ(gLog, std::vector<std::string>{"got 40"});
    // The end comes from the message's 5000 ms and not from the entry's own 10 seconds.
    EXPECT_EQ(sender.power_up_slots[40], (int32_t)(gFrame_start_time + gFrame_time + 5000));
    ReceivePowerupMessage(PowerupContents(7, 40, 0, 2).data());
    EXPECT_EQ(gLog.back(), "lose 40");
    EXPECT_EQ(sender.power_up_slots[40], 0);
    gRace_in_progress = 0;
    gNet_player_count = saved_count;
    // Player 0 points at the local sender car, so the saved record must be back before that car
    // goes out of scope.
    gNet_players[0] = saved_player;
}

// Recorded gains and losses played forwards run got then lose, and
// backwards lose then got.
class PowerupReplayTest : public PipeTest {
  protected:
    void SetUp() override {
        PipeTest::SetUp();
        saved_self_ = gSelf_car_spec;
        gSelf_car_spec = &car_;
        // The ids are given out after gSelf_car_spec points at the test car, since recorded events
        // name a car by its id.
        InitCarReplayIds();
        gReplay = {1.0f, 1, 1, 0, 0, 0, 0, 0};
        gLog.clear();
    }
    void TearDown() override {
        gSelf_car_spec = saved_self_;
        gReplay = {1.0f, 1, 1, 0, 0, 0, 0, 0};
        PipeTest::TearDown();
    }
    // A frame time event closes a frame, so whatever was recorded since the previous one belongs
    // to it.
    void EndFrame(uint32_t t) { PipeEvent(kPipe_frame_time, 0, {PipeValue(4, 0, t)}); }
    PowerupTableForTest table_;
    PowerupCar car_;
    tCar_spec* saved_self_ = nullptr;
};

TEST_F(PowerupReplayTest, AGainAndALossPlayForwardsAndBackwards) {
    Record();
    tPowerup& p = table_.Entry(45, 0, 0, -1);
    p.got_action = LoggedGot;
    p.lose_action = LoggedLose;
    p.flags = kPowerup_in_replay;
    EndFrame(1000);
    UsePowerup(&car_, 45, 0, 0, 0);
    EndFrame(1040);
    EndPowerup(&p);
    EndFrame(1080);
    EndFrame(1120);
    std::vector<int> types;
    for (const tListed_chunk& c : ListPipeChunks()) types.push_back(c.type);
    // Go by effect and not by name here: UsePowerup records kPipe_lose_powerup, which runs got
    // when played forwards, and EndPowerup records kPipe_powerup_effect, which runs lose.
    EXPECT_EQ(types, (std::vector<int>{kPipe_frame_time, kPipe_lose_powerup, kPipe_frame_time, kPipe_powerup_effect,
                                       kPipe_frame_time, kPipe_frame_time}));
    // The power-up is in effect while the gains played outnumber the losses.
    auto active = [] {
        int n = 0;
        for (const std::string& line : gLog) n += line.rfind("got", 0) == 0 ? 1 : -1;
        return n;
    };
    ASSERT_EQ(ToggleActionReplay(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    JumpReplayToStart(nullptr);
    // Cleared after the jump, so that actions run while getting to the start do not count.
    gLog.clear();
    std::vector<int> forwards;
    for (int k = 0; k < 3; k++) {
        MoveReplay(1, nullptr);
        forwards.push_back(active());
    }
    // The first step passes no event, the second plays the gain and the third the loss.
    EXPECT_EQ(forwards, (std::vector<int>{0, 1, 0}));
    gReplay.rate = -1.0f;
    std::vector<int> backwards;
    for (int k = 0; k < 2; k++) {
        MoveReplay(-1, nullptr);
        backwards.push_back(active());
    }
    // Backwards, the loss is undone first and runs got, giving 1, then the gain is undone and runs
    // lose, giving 0.
    EXPECT_EQ(backwards, (std::vector<int>{1, 0}));
}

// Each bad event differs from the good one in a single way: 120 is no table entry, 9 and 9 in
// bytes 4 and 5 match no car, and the last has 6 bytes instead of 8.
TEST_F(PowerupReplayTest, EventsNamingNoPowerupOrNoCarApplyNothing) {
    tPowerup& p = table_.Entry(45, 0, 0, -1);
    p.got_action = LoggedGot;
    for (const std::vector<uint8_t>& bytes :
         {std::vector<uint8_t>{120, 0, 0, 0, 0, 0, 0, 0}, std::vector<uint8_t>{45, 0, 0, 0, 9, 9, 0, 0},
          std::vector<uint8_t>{45, 0, 0, 0, 0, 0}}) {
        std::vector<uint8_t> event = bytes;
        ApplyPipedEvent(kPipe_lose_powerup, event.data(), (uint32_t)event.size());
    }
    EXPECT_EQ(gLog, std::vector<std::string>{});
    std::vector<uint8_t> good = {45, 0, 0, 0, 0, 0, 0, 0};
    ApplyPipedEvent(kPipe_lose_powerup, good.data(), (uint32_t)good.size());
    EXPECT_EQ(gLog, std::vector<std::string>{"got 45"});
}

}  // namespace
