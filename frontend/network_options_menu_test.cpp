// The NetworkOptions menu: the settings shown and read back, the stepped
// numbers and their limits, the target's forms, cancel.
#include "frontend/graphics_options.h"
#include "frontend/network_menus_test_support.h"

namespace {

class NetworkOptionsTest : public NetworkMenusTest {
  protected:
    // The type must be set before Create, which picks the label, the target's form and the
    // selectable items from it.
    void Create(int type) {
        gNet_options_type = type;
        gFrontend.menu = menu_;
        ASSERT_EQ(NetworkOptions_Create(menu_), 0);
    }
    // One press of an arrow, 300 ms after the last.
    void Press(tFrontend_hook* hook, int times = 1) {
        for (int i = 0; i < times; i++) {
            // Sleeping before the hook, not after it, makes every press fall due, including one
            // that follows an earlier Press.
            HostSleep(300);
            hook(menu_);
        }
    }
    tFrontend_menu* menu_ = &gNetworkOptions_menu;
};

// Items 29, 32 and 33 are the target and its two arrows, which must be selectable together or not
// at all. The times sit on both sides of the hour, where the form changes; types 0, 2 and 6 have
// no target and read as dashes whatever the number.
TEST_F(NetworkOptionsTest, TheTargetReadsAsTheTypeCountsIt) {
    const struct {
        int type, target;
        const char* text;
        int selectable;
    } cases[] = {
        {7, 5400000, "01:30:00", 1}, {7, 30000, "00:30", 1}, {7, 3599000, "59:59", 1},
        {7, 3600000, "01:00:00", 1}, {1, 5, "5", 1},         {5, 3, "3", 1},
        {0, 9, "----", -1},          {2, 20, "----", -1},    {6, 1, "----", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        gNet_game_settings.race_end_target = c.target;
        Create(c.type);
        EXPECT_STREQ(menu_->items[29].text, c.text);
        EXPECT_EQ(menu_->items[29].selectable, c.selectable);
        EXPECT_EQ(menu_->items[32].selectable, c.selectable);
        EXPECT_EQ(menu_->items[33].selectable, c.selectable);
    }
}

// Each start lies one or two steps from a limit and gets three presses, so at least one press has
// to be held at the limit. Type 0 has no range, and its 7 must stay.
TEST_F(NetworkOptionsTest, TheNumbersStepWithinTheirRangesAtMostEvery300Ms) {
    const struct {
        int type, start;
        tFrontend_hook* hook;
        int presses, end;
    } cases[] = {
        {7, 60000, NetworkOptions_TargetDown, 3, 30000}, {7, 7170000, NetworkOptions_TargetUp, 3, 7200000},
        {1, 63, NetworkOptions_TargetUp, 3, 64},         {1, 2, NetworkOptions_TargetDown, 3, 1},
        {5, 99, NetworkOptions_TargetUp, 3, 100},        {0, 7, NetworkOptions_TargetUp, 3, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type * 1000 + c.presses);
        gNet_game_settings.race_end_target = c.start;
        Create(c.type);
        Press(c.hook, c.presses);
        EXPECT_EQ(gNet_game_settings.race_end_target, c.end);
    }
    // The steps go 499500, then 500500 limited to 500000, and the third press stays there.
    gNet_game_settings.starting_credits = 498500;
    Create(0);
    Press(NetworkOptions_CreditsUp, 3);
    EXPECT_EQ(gNet_game_settings.starting_credits, 500000);
    EXPECT_STREQ(menu_->items[27].text, "500000");
    // 500 presses bring 500000 down to 0; the extra one shows that credits do not go negative.
    Press(NetworkOptions_CreditsDown, 501);
    EXPECT_EQ(gNet_game_settings.starting_credits, 0);
    // Two presses within 300 ms step once.
    HostSleep(300);
    NetworkOptions_CreditsUp(menu_);
    // One millisecond short of the interval, so the second press is refused and the credits stay
    // at 1000.
    HostSleep(299);
    NetworkOptions_CreditsUp(menu_);
    EXPECT_EQ(gNet_game_settings.starting_credits, 1000);
}

TEST_F(NetworkOptionsTest, AcceptStoresTheGroupsAsTheCurrentAndTheTypesSettings) {
    gNet_game_settings = {};
    gNet_game_settings.show_cars_on_map = 1;
    gNet_game_settings.car_choice = 2;
    gNet_game_settings.race_order = 1;
    Create(5);
    // Set flags mark the first item of a pair and cleared ones the second, hence 2 in group 1 and
    // 6 in group 2. Race order 1 is 17 + 1, car choice 2 is 23 + 2.
    EXPECT_EQ(GetSelectedGroupItem(menu_, 1), 2);
    EXPECT_EQ(GetSelectedGroupItem(menu_, 2), 6);
    EXPECT_EQ(GetSelectedGroupItem(menu_, 6), 18);
    EXPECT_EQ(GetSelectedGroupItem(menu_, 8), 25);
    SelectGroupItem(menu_, 1, 3);
    SelectGroupItem(menu_, 4, 11);
    SelectGroupItem(menu_, 5, 14);
    SelectGroupItem(menu_, 8, 24);
    Press(NetworkOptions_CreditsUp);
    NetworkOptions_Accept(menu_);
    // Type 5 is stored in block 1 + 5, beside the current settings in block 0.
    for (int block : {0, 6}) {
        SCOPED_TRACE(block);
        const tNet_settings& s = gNet_settings[block];
        EXPECT_EQ(s.show_cars_on_map, 0);
        EXPECT_EQ(s.open_game, 1);
        EXPECT_EQ(s.grid_start, 1);
        EXPECT_EQ(s.race_order, 1);
        EXPECT_EQ(s.car_choice, 1);
        EXPECT_EQ(s.starting_credits, 1000);
    }
    // Block 1 belongs to type 0 and must keep the zero the fixture gave it.
    EXPECT_EQ(gNet_settings[1].car_choice, 0);
}

TEST_F(NetworkOptionsTest, CancelPutsBackTheSettingsOfTheOpening) {
    gNet_game_settings = {};
    gNet_game_settings.starting_credits = 3000;
    gNet_game_settings.race_end_target = 5;
    Create(1);
    Press(NetworkOptions_CreditsUp, 2);
    Press(NetworkOptions_TargetUp, 2);
    // The steps show in the live settings before anything is accepted, which is what makes the
    // cancel below a real test.
    ASSERT_EQ(gNet_game_settings.starting_credits, 5000);
    NetworkOptions_Cancel(menu_);
    EXPECT_EQ(gNet_game_settings.starting_credits, 3000);
    EXPECT_EQ(gNet_game_settings.race_end_target, 5);
}

}  // namespace
