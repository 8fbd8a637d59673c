// The career's move from race to race, the race start backup and the menus
// after a race.
#include "frontend/race_progress.h"

#include "frontend/frontend_test_support.h"
#include "game/game_flow.h"
#include "network/network.h"
#include "race/race_info.h"
#include "race/race_state.h"

namespace {

class RaceProgressTest : public FrontendTest {
  protected:
    void SetUp() override {
        FrontendTest::SetUp();
        // Two groups: races 0 and 1 lead to the final race 2; races 3 and
        // 4 to 5, the last of the career.
        for (int i = 0; i < 6; i++) {
            races_[i].flag = i == 2 || i == 5;
            races_[i].play_count = 0;
        }
        gCurrent_race = 0;
        gFinal_race_due = 0;
        gProgress.game_loaded = 0;
    }
    void TearDown() override {
        gAll_cars_open = 0;
        FrontendTest::TearDown();
    }
};

TEST_F(RaceProgressTest, TheCareerGoesThroughEachGroupToItsFinalRaceAndEndsInTheCredits) {
    EXPECT_EQ(CareerGroupCount(), 2);
    const struct {
        int next_race;
        int final_due;
        int completed;
    } steps[] = {
        {1, 0, 0},                         // race 1 is the group's least completed
        {2, 1, 0},                         // both completed once: the final race
        {3, 0, 0},                         // the final race leads to the next group
        {4, 0, 0}, {5, 1, 0}, {-1, 0, 1},  // the last final race: the credits, then any race
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(gCurrent_race);
        int from = gCurrent_race;
        if (step.completed) {
            ASSERT_TRUE(HostLoadInputScript("at 2500 key down ESCAPE\nat 2600 key up ESCAPE\n"));
        }
        EXPECT_EQ(UpdateRaceProgress(eRace_won), step.completed);
        EXPECT_EQ(races_[from].play_count, 1);
        if (step.next_race >= 0) {
            EXPECT_EQ(gCurrent_race, step.next_race);
        }
        EXPECT_EQ(gFinal_race_due, step.final_due);
        EXPECT_EQ(gCurrent_race_record, &races_[gCurrent_race]);
    }
    EXPECT_EQ(gAll_cars_open, 1);
    EXPECT_FALSE(FramesOf("Credits").empty());
    // After the career every race is a random one and the credits stay away.
    size_t frames = frames_.size();
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(UpdateRaceProgress(eRace_won), 0);
        EXPECT_GE(gCurrent_race, 0);
        EXPECT_LT(gCurrent_race, 6);
    }
    EXPECT_EQ(frames_.size(), frames);
}

TEST_F(RaceProgressTest, ARaceNotWonBringsBackTheStartCreditsAndUpgradesUnlessAGameWasLoaded) {
    const struct {
        int outcome;
        int loaded;
        int credits;
        int armour;
    } cases[] = {
        {eRace_abandoned, 0, 1000, 2}, {eRace_left, 0, 1000, 2}, {eRace_lost, 0, 1000, 2},
        {eRace_lost, 1, 400, 5},       {eRace_won, 0, 400, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome * 10 + c.loaded);
        gCurrent_race = 0;
        gCredits = 1000;
        gPlayer_upgrade_level[0] = 2;
        SaveRaceStartChoices();
        EXPECT_EQ(gProgress.game_loaded, 0);
        gCredits = 400;
        gPlayer_upgrade_level[0] = 5;
        gProgress.game_loaded = c.loaded;
        UpdateRaceProgress(c.outcome);
        EXPECT_EQ(gCredits, c.credits);
        EXPECT_EQ(gPlayer_upgrade_level[0], c.armour);
        EXPECT_EQ(races_[0].play_count, c.outcome == eRace_won ? 1 : 0);
        races_[0].play_count = 0;
    }
}

TEST_F(RaceProgressTest, AHeldGameComesBackOnceOnTheWayToTheMenus) {
    gCredits = 777;
    gSkill_level = 1;
    gCurrent_race = 4;
    HoldSinglePlayerGame();
    gCredits = 5;
    gCurrent_race = 0;
    ApplyPendingSavedGame();
    EXPECT_EQ(gCredits, 777);
    EXPECT_EQ(gCurrent_race, 4);
    gCredits = 5;
    ApplyPendingSavedGame();
    EXPECT_EQ(gCredits, 5);
}

TEST_F(RaceProgressTest, ANetworkRaceWhoseTotalsNeverArriveEndsAfterTwentySecondsWithoutAMenu) {
    gNet_mode = eNet_mode_client;
    uint32_t start = PDGetMilliseconds();
    DoPostRaceMenus(0);
    gNet_mode = 0;
    uint32_t waited = PDGetMilliseconds() - start;
    EXPECT_GE(waited, 20000u);
    EXPECT_LT(waited, 21000u);
    EXPECT_TRUE(frames_.empty());
}

}  // namespace
