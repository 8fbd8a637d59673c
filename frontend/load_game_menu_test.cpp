// The LoadGame menu: the saved games eight at a time and the restoring of
// one, or the refusal of a record that is not a saved game.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/frontend_test_support.h"
#include "frontend/menu_hooks.h"
#include "game/saved_games.h"
#include "platform/win32_main.h"

namespace {

std::string Press(int ms, const char* key) {
    return "at " + std::to_string(ms) + " key down " + key + "\nat " + std::to_string(ms + 60) + " key up " + key +
           "\n";
}

class LoadGameTest : public FrontendTest {
  protected:
    void SetUp() override {
        FrontendTest::SetUp();
        DisposeSavedGamesList();
    }
    void TearDown() override {
        // A menu left open by a test still holds the list.
        DisposeSavedGamesList();
        std::filesystem::remove(Path());
        FrontendTest::TearDown();
    }
    std::string Path() const { return gData_folder->path() + "/DATA/SAVEDGAMES.ARS"; }
    // count games, the newest (the last) with its magic spoiled when asked;
    // game i has 1000 + i credits.
    void WriteSavedGames(int count, int spoil_newest) {
        std::string bytes;
        for (int i = 0; i < count; i++) {
            tSaved_game game;
            FillSavedGame(&game);
            game.credits = 1000 + i;
            game.race_index = i % 6;
            uint8_t record[kSaved_game_size];
            EncodeSavedGame(&game, record);
            if (spoil_newest && i == count - 1) {
                record[0] ^= 0xFF;
            }
            bytes.append(reinterpret_cast<const char*>(record), sizeof record);
        }
        std::ofstream(Path(), std::ios::binary) << bytes;
    }
};

TEST_F(LoadGameTest, TenSavedGamesScrollToTheThirdAndTheRangeSaysSo) {
    WriteSavedGames(10, 0);
    FRONTEND_Setup(kFrontend_main_menus);
    FRONTEND_SwitchMenu(&gOptions_menu, 1);
    FRONTEND_SwitchMenu(&gLoadGame_menu, 1);
    gFrontend.transition.countdown = 0;
    for (int k = 0; k < 6; k++) {
        LoadGame_ScrollDown(&gLoadGame_menu);
        HostSleep(60);
        LoadGame_DoFrame(&gLoadGame_menu);
    }
    EXPECT_EQ(FRONTEND_LoadGameTop(), 2);
    EXPECT_STREQ(gLoadGame_menu.items[15].text, "3-10 (10)");
    EXPECT_LT(gLoadGame_menu.items[18].selectable, 0);
    EXPECT_GT(gLoadGame_menu.items[17].selectable, 0);
    // Back up to the top, not past it.
    for (int k = 0; k < 4; k++) {
        LoadGame_ScrollUp(&gLoadGame_menu);
        HostSleep(60);
        LoadGame_DoFrame(&gLoadGame_menu);
    }
    EXPECT_EQ(FRONTEND_LoadGameTop(), 0);
    EXPECT_STREQ(gLoadGame_menu.items[15].text, "1-8 (10)");
}

TEST_F(LoadGameTest, AChosenGameIsRestoredAndAWrongMagicIsRefusedBothLeavingTheMenu) {
    const struct {
        int spoil;
        int credits;
    } cases[] = {{0, 1002}, {1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spoil);
        TearDown();
        SetUp();
        WriteSavedGames(3, c.spoil);
        gCredits = 0;
        // Escape: Options at Graphics; down to Load game; the first slot by
        // the mouse; then Start race in Main (and OK in newgame).
        std::string script = Press(1500, "ESCAPE") + Press(2500, "DOWN") + Press(2800, "RETURN") +
                             "at 3800 mouse 100 130\nat 4000 double left\nat 5500 mouse 420 410\n" +
                             "at 5700 double left\n" + Press(7000, "RETURN");
        EXPECT_EQ(Run(kFrontend_main_menus, script), 1);
        EXPECT_FALSE(FramesOf("LoadGame").empty());
        EXPECT_EQ(gCredits, c.credits);
        EXPECT_EQ(frames_.back().menu, "StartGame");
    }
}

TEST_F(LoadGameTest, AnEmptySlotStaysInTheMenu) {
    FRONTEND_Setup(kFrontend_main_menus);
    FRONTEND_SwitchMenu(&gOptions_menu, 1);
    FRONTEND_SwitchMenu(&gLoadGame_menu, 1);
    gFrontend.selected = 1;
    EXPECT_EQ(LoadGame_Slot(&gLoadGame_menu), 0);
    EXPECT_EQ(gLoadGame_menu.items[1].target, nullptr);
}

TEST_F(LoadGameTest, TheMouseHeldOnScrollDownScrollsAgain175MsAfterThePressThenEvery25) {
    WriteSavedGames(30, 0);
    FRONTEND_Setup(kFrontend_main_menus);
    FRONTEND_SwitchMenu(&gOptions_menu, 1);
    FRONTEND_SwitchMenu(&gLoadGame_menu, 1);
    gFrontend.transition.countdown = 0;
    const tFrontend_item& down = gLoadGame_menu.items[18];
    std::string at = "mouse " + std::to_string(down.x + 2) + " " + std::to_string(down.y + 2);
    ASSERT_TRUE(HostLoadInputScript(at.c_str()));
    for (int frame = 0; frame < 3; frame++) {
        HostSleep(10);
        LoadGame_DoFrame(&gLoadGame_menu);
    }
    ASSERT_EQ(gFrontend.selected, 18);
    // Held from here, 10 ms a frame.
    PDWindowProc(gMain_window, kPD_msg_left_down, 0, 0);
    std::vector<int> tops;  // top after each 10 ms
    for (int frame = 0; frame < 40; frame++) {
        HostSleep(10);
        LoadGame_DoFrame(&gLoadGame_menu);
        tops.push_back(FRONTEND_LoadGameTop());
    }
    PDWindowProc(gMain_window, kPD_msg_left_up, 0, 0);
    // The press scrolls once; the next step comes 175 ms after it, then one
    // each 25 ms (frames of 10 ms meet it every third frame).
    std::vector<int> steps;  // the frames that scrolled
    for (int frame = 0; frame < 40; frame++) {
        if (tops[frame] != (frame > 0 ? tops[frame - 1] : 0)) {
            steps.push_back(frame);
            EXPECT_EQ(tops[frame], static_cast<int>(steps.size())) << frame;
        }
    }
    ASSERT_GE(steps.size(), 5u);
    EXPECT_EQ(steps[0], 0);
    EXPECT_GE((steps[1] - steps[0]) * 10, 175);
    EXPECT_LE((steps[1] - steps[0]) * 10, 185);
    for (size_t k = 2; k < steps.size(); k++) {
        EXPECT_EQ((steps[k] - steps[k - 1]) * 10, 30) << k;
    }
    // Let go, it stops.
    for (int frame = 0; frame < 10; frame++) {
        HostSleep(10);
        LoadGame_DoFrame(&gLoadGame_menu);
    }
    EXPECT_EQ(FRONTEND_LoadGameTop(), tops[39]);
}

}  // namespace
