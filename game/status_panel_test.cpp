/*
 * Checks which opponent the panel chooses, what its notices and remarks say, when it lets an
 * opponent go and which pixels it paints. The fixture builds a small race straight into the game's
 * globals, and its tear-down takes the borrowed pointers out again. Key commands run through
 * Notice, which reads their effect back from the headup slots, while HostSleep moves the time that
 * remarks and notices depend on. The last three tests need no race: they call the bar and meter
 * functions directly, and clean up after themselves.
 */
#include "game/status_panel.h"

#include <cstring>
#include <string>

#include "ai/opponent_records.h"
#include "cars/car.h"
#include "cars/test_car_test_support.h"
#include "game/car_icons.h"
#include "game/game_test_support.h"
#include "game/headup.h"
#include "game/overlay_test_support.h"
#include "game/race_map.h"
#include "host/host.h"
#include "kit/kit.h"
#include "network/network.h"
#include "platform/pd_services.h"
#include "platform/pixelmap_fonts.h"
#include "platform/poly_fonts.h"
#include "platform/utility.h"
#include "race/opponent_list.h"
#include "race/race_info.h"
#include "race/race_options.h"
#include "race/race_state.h"

namespace {

char gNo_target[] = "NO TARGET";
char gLocked[] = "TARGET LOCKED:";
char gReleased[] = "TARGET RELEASED";
char gRacing[] = "% races in &";
char gWasted[] = "% is wasted";

// The player (entry 0 of the opponents' car list) and three computer
// opponents, all racing.
class StatusPanelTest : public GameDataTest {
  protected:
    // Computer opponents only; the car list holds one entry more, for the player.
    enum { kOpponents = 3 };

    void SetUp() override {
        GameDataTest::SetUp();
        std::memset(&gSelf_car, 0, sizeof(gSelf_car));
        gSelf_car_spec = &gSelf_car;
        gSelf_car.driver = eDriver_local_human;
        // Notice looks for slots of kind 4, so item 4 of layout set 0 is the one given a position.
        tHeadup_item* notice = &gSelf_car.headup_layouts[0].items[4];
        notice->numbers[0] = 320;
        notice->numbers[1] = 120;
        gHeadup_layout_set = 0;
        gMap_mode = 1;
        gOpponent_cars[0] = gSelf_car_spec;
        for (int i = 0; i < kOpponents; i++) {
            tCar_spec* car = &cars_[i];
            car->car_ID = static_cast<uint16_t>(kOpponent_car_id_base + i);
            std::snprintf(car->driver_name, sizeof(car->driver_name), "Driver %d", i + 1);
            std::snprintf(car->name, sizeof(car->name), "Car %d", i + 1);
            // Clearing the whole record also sets index to 0; tests that need another entry of the
            // opponent list or icon sheet set it themselves.
            gOpponent_specs[i] = {};
            gOpponent_specs[i].car_spec = car;
            gOpponent_specs[i].objective = eObjective_complete_race;
            // The car list is shifted by one against gOpponent_specs: Driver 1 is spec 0 but car
            // 1, because the player holds car 0.
            gOpponent_cars[i + 1] = car;
        }
        gOpponent_car_count = kOpponents + 1;
        gNum_opponent_specs = kOpponents;
        gCountdown = 0;
        gAI_time = 0;
        gNet_mode = 0;
        gRace_info.race = nullptr;
        gGame_texts[250] = gNo_target;
        gGame_texts[251] = gLocked;
        gGame_texts[252] = gReleased;
        gStatus_remarks[eOpponent_status_racing][0] = gRacing;
        gStatus_remark_counts[eOpponent_status_racing] = 1;
        gStatus_remarks[eOpponent_status_knocked_out][0] = gWasted;
        gStatus_remark_counts[eOpponent_status_knocked_out] = 1;
        ResetHeadups();
        PDInitTimers();
    }
    void TearDown() override {
        // The record is a local of the test body and is already gone here, so the pointer must not
        // outlive it.
        gRace_info.race = nullptr;  // a test's own race record
        ResetStatusPanelForTests();
        ResetHeadups();
        for (int kind : {eOpponent_status_racing, eOpponent_status_knocked_out}) {
            gStatus_remarks[kind][0] = nullptr;
            gStatus_remark_counts[kind] = 0;
        }
        for (int text : {250, 251, 252}) {
            gGame_texts[text] = nullptr;
        }
        // The entries still point into cars_, which dies with the fixture; zero counts keep them
        // out of use.
        gOpponent_car_count = 0;
        gNum_opponent_specs = 0;
        gSelf_car_spec = &gSelf_car;
        GameDataTest::TearDown();
    }
    // The notice a key command shows ("" none).
    template <typename Command>
    std::string Notice(Command command) {
        // Emptying the slots first means that a notice found afterwards came from this command and
        // not an earlier one.
        ResetHeadups();
        HostSleep(5000);  // clear of the last kind-4 notice
        command();
        // The text is returned as a copy, so it stays valid when the next call resets the slots.
        for (const tHeadup_slot& slot : gHeadup_slots) {
            if (slot.state != eHeadup_free && slot.kind == 4) {
                return slot.text;
            }
        }
        return "";
    }
    tCar_spec* Opponent(int i) { return &cars_[i]; }

    TestCar cars_[kOpponents];
};

// With none chosen the first call takes Driver 1 and the second Driver 2. With Driver 3 out, the
// third passes it and the player's entry 0 and comes back to Driver 1. In the last step Driver 2
// is still racing but is not a target, so the choice goes from Driver 1 to Driver 3.
TEST_F(StatusPanelTest, CyclingChoosesTheNextCarStillInSkippingThePlayer) {
    tRace_record record = {};
    record.kind = kRace_kill_targets;
    EXPECT_EQ(Notice(CycleTarget), "TARGET LOCKED: Driver 1");
    EXPECT_EQ(gStatus_opponent, Opponent(0));
    EXPECT_TRUE(gStatus_panel_on);
    CycleTarget();
    EXPECT_EQ(gStatus_opponent, Opponent(1));
    // Past the end it wraps to the first opponent, not the player.
    Opponent(2)->knocked_out = 1;
    CycleTarget();
    EXPECT_EQ(gStatus_opponent, Opponent(0));
    // A race of marked targets offers only those.
    gRace_info.race = &record;
    // Being a target is not enough: a car that is out would still be passed over, so it is put
    // back in first.
    Opponent(2)->knocked_out = 0;
    Opponent(2)->is_target = 1;
    CycleTarget();
    EXPECT_EQ(gStatus_opponent, Opponent(2));
}

TEST_F(StatusPanelTest, CyclingWhenAllOthersAreOutKeepsTheCurrentOne) {
    for (int i = 0; i < kOpponents; i++) {
        Opponent(i)->knocked_out = 1;
    }
    EXPECT_EQ(Notice(CycleTarget), "NO TARGET");
    EXPECT_EQ(gStatus_opponent, nullptr);
    EXPECT_FALSE(gStatus_panel_on);
    // Driver 2 is out as well, yet a search that finds nobody else leaves it chosen, and the
    // command locks it again and switches the panel on.
    gStatus_opponent = Opponent(1);
    EXPECT_EQ(Notice(CycleTarget), "TARGET LOCKED: Driver 2");
    EXPECT_EQ(gStatus_opponent, Opponent(1));
    EXPECT_TRUE(gStatus_panel_on);
}

TEST_F(StatusPanelTest, TheLockKeyTogglesThePanelWithItsNotice) {
    struct {
        bool chosen;
        int on_before;
        const char* notice;
        int on_after;
    } cases[] = {
        {false, 0, "NO TARGET", 0},
        {true, 0, "TARGET LOCKED: Driver 2", 1},
        {true, 1, "TARGET RELEASED", 0},
    };
    // Each case sets both globals afresh, so no case depends on what the one before it left.
    for (const auto& c : cases) {
        gStatus_opponent = c.chosen ? Opponent(1) : nullptr;
        gStatus_panel_on = c.on_before;
        EXPECT_EQ(Notice(ToggleTargetLock), c.notice);
        EXPECT_EQ(gStatus_panel_on, c.on_after) << c.notice;
    }
    // Network game type 7 shows no opponent: the keys do nothing there and
    // the frame drops the one chosen.
    tNet_game_details game = {};
    game.type = 7;
    gNet_current_game = &game;
    gNet_mode = 2;
    gStatus_opponent = Opponent(1);
    gStatus_panel_on = 0;
    EXPECT_EQ(Notice(ToggleTargetLock), "");
    EXPECT_EQ(Notice(CycleTarget), "");
    // The keys leave the choice alone in this game type; it is PrepareOpponentStatus, run each
    // frame, that clears it.
    EXPECT_EQ(gStatus_opponent, Opponent(1));
    EXPECT_FALSE(gStatus_panel_on);
    PrepareOpponentStatus();
    EXPECT_EQ(gStatus_opponent, nullptr);
    // game is a local of this test, so the global must let go of it before the test returns.
    gNet_current_game = nullptr;
    gNet_mode = 0;
}

TEST_F(StatusPanelTest, TheRemarkFollowsTheStatusAndAKindChangeRestartsItsTime) {
    // The car's name comes from its driver's entry in the opponent list.
    tOpponent list[3] = {};
    // Only entry 2 has a name, and spec 1 refers to it by its index. Looking the car up by the
    // spec's own position would give an empty name.
    std::snprintf(list[2].car_name, sizeof(list[2].car_name), "Grinder");
    gOpponents = list;
    gNumber_of_opponents = 3;
    gOpponent_specs[1].index = 2;
    gStatus_opponent = Opponent(1);
    char text[64];
    UpdateStatusRemark(PDGetMilliseconds());
    GetStatusRemark(text, sizeof(text));
    EXPECT_STREQ(text, "Driver 2 races in Grinder");
    uint32_t first = gStatus_remark_time;
    HostSleep(1000);
    UpdateStatusRemark(PDGetMilliseconds());
    // A second update with the same opponent and status keeps the old time, otherwise a remark
    // would never grow old enough to expire.
    EXPECT_EQ(gStatus_remark_time, first);
    // Being knocked out moves the status to another group, which picks a new line and restarts the
    // time.
    Opponent(1)->knocked_out = 1;
    UpdateStatusRemark(PDGetMilliseconds());
    GetStatusRemark(text, sizeof(text));
    EXPECT_STREQ(text, "Driver 2 is wasted");
    EXPECT_GE(gStatus_remark_time, first + 1000);
    // A short buffer gets a cut, terminated remark.
    GetStatusRemark(text, 6);
    EXPECT_STREQ(text, "Drive");
    gOpponents = nullptr;
    gNumber_of_opponents = 0;
}

TEST_F(StatusPanelTest, AWastedOpponentIsDroppedOnceItsRemarkHasShown2500ms) {
    gStatus_opponent = Opponent(0);
    gStatus_panel_on = 1;
    Opponent(0)->knocked_out = 1;
    // This call stamps the remark's time, from which the 2500 ms are counted. The panel is then
    // looked at after 2400 ms, when the opponent stays, and after 2600 ms, when it goes.
    UpdateStatusRemark(PDGetMilliseconds());
    HostSleep(kStatus_remark_ms - 100);
    PrepareOpponentStatus();
    EXPECT_EQ(gStatus_opponent, Opponent(0));
    HostSleep(200);
    PrepareOpponentStatus();
    EXPECT_EQ(gStatus_opponent, nullptr);
    EXPECT_FALSE(gStatus_panel_on);
    // The next one chosen is not dropped by the old remark's time.
    CycleTarget();
    PrepareOpponentStatus();
    EXPECT_EQ(gStatus_opponent, Opponent(1));
}

// On a 640 x 480 screen: the opponent's icon at (340, 406) and its bar, at
// full condition 100 pixels of green, at (378, 438).
TEST_F(StatusPanelTest, ThePanelDrawsTheIconAndTheConditionBarInPlace) {
    tOverlay_screen screen(640, 480, 0);
    // The panel font's metrics, and its polygon-font slot loaded without glyphs.
    WriteData("64X48X8/FONTS/OPPOSTAT.TXT", "@\n9\n6\n1\n32\n64\n");
    tPoly_font* slot = &gPoly_fonts[PixelmapFontSlot(23)];
    slot->loaded = 1;
    br_pixelmap* icons = BrPixelmapAllocate(BR_PMT_RGB_565, 32, 24 * 3, nullptr, 0);
    // The sheet stacks three icons of 24 rows. Only the third, from row 2 * 24 = 48, is coloured,
    // so the pixels checked below show that index 2 was used.
    BrPixelmapRectangleFill(icons, 0, 48, 32, 24, 0x1234);
    MakeCarIconTable(icons, 24);
    gOpponent_specs[1].index = 2;
    gStatus_opponent = Opponent(1);
    gStatus_panel_on = 1;

    DrawOpponentStatus(0);
    // The icon covers columns 340 to 371 and rows 406 to 429; column 372 is the first one outside.
    EXPECT_EQ(screen.Pixel(340, 406), 0x1234u);
    EXPECT_EQ(screen.Pixel(371, 429), 0x1234u);
    EXPECT_EQ(screen.Pixel(372, 429), 0u);
    // 0x07E0 is full green in RGB 565. The bar covers columns 378 to 477 and rows 438 to 444, and
    // the two black pixels lie just past its right and bottom edges.
    EXPECT_EQ(screen.Pixel(378, 438), 0x07E0u);
    EXPECT_EQ(screen.Pixel(477, 444), 0x07E0u);
    EXPECT_EQ(screen.Pixel(478, 441), 0u);
    EXPECT_EQ(screen.Pixel(428, 445), 0u);
    // Switched off, the panel is not drawn.
    BrPixelmapFill(gBack_screen, 0);
    gStatus_panel_on = 0;
    DrawOpponentStatus(0);
    EXPECT_EQ(screen.Pixel(378, 438), 0u);

    DisposeFont(23);
    slot->loaded = 0;
    // The icon table was made from the sheet, so it goes before the sheet is freed.
    DisposeCarIcons();
    BrPixelmapFree(icons);
}

// Conditions outside 0 to 100 are bounded first: 150 counts as 100 and -5 as 0. For 25, green is
// 255 * 25 / 100 = 63 with the fraction dropped, and red is the rest, 255 - 63 = 192.
TEST(StatusPanel, TheConditionBarReachesItsFullLengthAndTurnsFromRedToGreen) {
    struct {
        int condition, right, red, green;
    } cases[] = {
        {150, 100, 0, 255},
        {25, 25, 192, 63},
        {-5, 0, 255, 0},
    };
    for (const auto& c : cases) {
        br_model* bar = SetConditionBar(c.condition);
        ASSERT_NE(bar, nullptr);
        EXPECT_STREQ(bar->identifier, "OppoBar Model");
        EXPECT_EQ(bar->vertices[0].p.v[0], 0.0f);
        EXPECT_EQ(bar->vertices[1].p.v[0], static_cast<float>(c.right)) << c.condition;
        EXPECT_EQ(bar->vertices[3].p.v[0], static_cast<float>(c.right)) << c.condition;
        // The bar hangs down from y = 0, so its lower edge is negative.
        EXPECT_EQ(bar->vertices[2].p.v[1], -static_cast<float>(kCondition_bar_height));
        for (int k = 0; k < 4; k++) {
            EXPECT_EQ(bar->vertices[k].red, c.red) << c.condition;
            EXPECT_EQ(bar->vertices[k].green, c.green) << c.condition;
            EXPECT_EQ(bar->vertices[k].blue, 0);
        }
    }
    // There is no fixture here to free the bar model, so the test does it.
    ResetStatusPanelForTests();
}

// The height difference times 0.46 is the share of the half strip, rounded to a pixel: 1.0 gives
// 0.46 * 32 = 14.72, so 15. A player above the opponent gives a positive length, one below a
// negative.
TEST(StatusPanel, TheAltitudeBarStopsAtTheStripsEnd) {
    struct {
        float player, opponent;
        int expect;
    } cases[] = {
        {1.0f, 0.0f, 15},      // 0.46 of the half
        {2.1739f, 0.0f, 32},   // the whole half
        {100.0f, 0.0f, 32},    // bounded
        {-50.0f, 20.0f, -32},  // the opponent above
        {3.0f, 3.0f, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AltitudeBarLength(c.player, c.opponent, 32), c.expect) << c.player << " " << c.opponent;
    }
}

// An 8 x 20 strip at (4, 2) of a 16 x 24 screen: ticks on rows 1 and 18 of
// the strip, the centre line on row 10 and the bar over the middle columns.
TEST(StatusPanel, TheAltitudeMeterMarksItsStripAndKeepsTheBarInside) {
    // Four different colours, so each pixel tells which part was drawn last there, and the
    // screen's own colour shows that nothing spilled over.
    enum { kTick = 0xFFFF, kBar = 0xFFE0, kStrip = 0x1234, kScreen = 0x0001 };
    br_pixelmap* screen = BrPixelmapAllocate(BR_PMT_RGB_565, 16, 24, nullptr, 0);
    br_pixelmap* strip = BrPixelmapAllocate(BR_PMT_RGB_565, 8, 20, nullptr, 0);
    BrPixelmapFill(strip, kStrip);
    struct {
        float player, opponent;
        int first_row, last_row;  // of the bar in the strip
    } cases[] = {
        {100.0f, 0.0f, 11, 19},  // down to the strip's last row, no further
        {0.0f, 100.0f, 0, 9},
        {1.0f, 0.0f, 11, 15},
    };
    // Half the strip is 10 rows. A difference of 1.0 gives 4.6, rounded to 5, so rows 11 to 15
    // below the centre line. The full length upwards fills rows 0 to 9; downwards only 11 to 19
    // remain.
    for (const auto& c : cases) {
        BrPixelmapFill(screen, kScreen);
        DrawAltitudeMeter(screen, strip, 4, 2, c.player, c.opponent);
        for (int row = 0; row < 20; row++) {
            bool tick = row == 1 || row == 18 || row == 10;
            bool bar = row >= c.first_row && row <= c.last_row;
            // The bar is looked at before the ticks because it covers them where they meet, as on
            // row 18 in the first case.
            br_uint32 middle = bar ? kBar : tick ? kTick : kStrip;
            EXPECT_EQ(BrPixelmapPixelGet(screen, 4 + 4, 2 + row), middle) << c.player << " row " << row;
            // The strip's first column lies beside the bar, so here the ticks and the centre line
            // show whatever the bar's length.
            EXPECT_EQ(BrPixelmapPixelGet(screen, 4, 2 + row), tick ? kTick : kStrip) << row;
        }
        // The strip fills screen rows 2 to 21; rows 22 and 1 are its neighbours below and above.
        EXPECT_EQ(BrPixelmapPixelGet(screen, 8, 22), (br_uint32)kScreen);
        EXPECT_EQ(BrPixelmapPixelGet(screen, 8, 1), (br_uint32)kScreen);
    }
    BrPixelmapFree(strip);
    BrPixelmapFree(screen);
}

}  // namespace
